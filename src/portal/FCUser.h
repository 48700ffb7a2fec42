#pragma once

#include <memory>
#include <optional>
#include <string>

#include "portal/RUVKModel.h"

// The logged-in user. Kept in the archive file "user" of the documents folder
// (id, name, nickname, avatar) with the password in the secure credential
// store, never in the file. Read afresh on every call: the file alone says
// whether somebody is logged in.
class FCUser : public RUVKModel {
 public:
  // mid is the user id (sent as "uid"), name the log-in name.
  std::optional<std::string> nickname;  // "truename"
  std::optional<std::string> icon;      // avatar URL text
  std::optional<std::string> pwd;       // the password typed at log-in, registration or change

  // From the "user" object of a log-in or registration reply; pwd stays empty.
  void initWithDictionary(const nlohmann::json& dic) override;

  // Archive coding: "uid", "name", "nickname", "icon" (absent fields are left
  // out). initWithCoder also reads an old "pwd" entry when present.
  void encodeWithCoder(nlohmann::json& coder) const;
  void initWithCoder(const nlohmann::json& coder);

  // The logged-in user read from the archive, its pwd from the password item;
  // nullptr when logged out or when the archive cannot be read. An old archive
  // that still holds "pwd" has it moved into the credential store.
  static std::shared_ptr<FCUser> currentUser();
  // Writes the user's archive (atomically) and its password item (deleted when
  // pwd is empty); the user becomes the logged-in user. Answers false, with
  // the stored state left as it was, when either cannot be written.
  static bool saveCurrentUser(const std::shared_ptr<FCUser>& user);
  // Log-out: deletes the archive file and the password item.
  static void clearCurrentUser();
  // At start: deletes the password item when nobody is logged in (no
  // readable archive). A run ended between writing or removing the archive
  // and the item leaves the password behind without its user.
  static void removePasswordWithoutUser();
  // The archive file's path.
  static std::string userSavedPath();

  // Service and account names of the password item: the settings
  // "keychainService" and "keychainAccount" (environment
  // ORBENTA_KEYCHAIN_SERVICE, ORBENTA_KEYCHAIN_ACCOUNT), with defaults.
  static std::string passwordItemService();
  static std::string passwordItemAccount();
};
