#include "portal/FCUser.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSKeyedArchiver.h"
#include "foundation/Sandbox.h"
#include "kits/SecureStore.h"
#include "portal/Settings.h"
#include "portal/XBPathUtil.h"

namespace {

constexpr const char* kArchiveClass = "FCUser";

std::string setting(const char* key, const char* fallback) {
  auto value = Settings::value(key);
  return value && !value->empty() ? *value : fallback;
}

// The stored password item, or its absence.
std::optional<std::string> storedPassword() {
  return SecureStore::passwordForService(FCUser::passwordItemService(), FCUser::passwordItemAccount());
}

// Sets the password item to password, or deletes it for an absent or empty one.
bool storePassword(const std::optional<std::string>& password) {
  if (password && !password->empty()) {
    return SecureStore::setPassword(*password, FCUser::passwordItemService(), FCUser::passwordItemAccount());
  }
  return SecureStore::deletePassword(FCUser::passwordItemService(), FCUser::passwordItemAccount());
}

// The archive's entries when the file is a user's archive.
std::optional<nlohmann::json> readArchive() {
  auto archive = NSKeyedUnarchiver::unarchiveObjectWithFile(FCUser::userSavedPath());
  if (!archive || JSON::stringValue(JSON::objectOrNil(*archive, "$class")) != kArchiveClass) return std::nullopt;
  return archive;
}

bool writeArchive(const FCUser& user) {
  nlohmann::json entries = nlohmann::json::object();
  user.encodeWithCoder(entries);
  return NSKeyedArchiver::archiveRootObject(kArchiveClass, entries, FCUser::userSavedPath());
}

}  // namespace

std::string FCUser::passwordItemService() { return setting("keychainService", "city.lanvey.orbenta"); }
std::string FCUser::passwordItemAccount() { return setting("keychainAccount", "currentUser"); }

void FCUser::initWithDictionary(const nlohmann::json& dic) {
  mid = textForKey(dic, "id");
  name = textForKey(dic, "name");
  nickname = textForKey(dic, "truename");
  icon = textForKey(dic, "icon");
}

void FCUser::encodeWithCoder(nlohmann::json& coder) const {
  if (mid) coder["uid"] = *mid;
  if (name) coder["name"] = *name;
  if (nickname) coder["nickname"] = *nickname;
  if (icon) coder["icon"] = *icon;
}

void FCUser::initWithCoder(const nlohmann::json& coder) {
  mid = textForKey(coder, "uid");
  name = textForKey(coder, "name");
  nickname = textForKey(coder, "nickname");
  icon = textForKey(coder, "icon");
  pwd = textForKey(coder, "pwd");
}

std::string FCUser::userSavedPath() { return FileUtil::join(XBPathUtil::documentsDirectory(), "user"); }

std::shared_ptr<FCUser> FCUser::currentUser() {
  const auto archive = readArchive();
  if (!archive) return nullptr;

  auto user = std::make_shared<FCUser>();
  user->initWithCoder(*archive);
  const std::optional<std::string> archivedPassword = user->pwd;
  user->pwd = storedPassword();

  // An archive from before the credential store: move its password there and
  // rewrite the file without it. When an item exists it holds the newer
  // password, so the archived one is only dropped.
  if (archive->contains("pwd")) {
    bool moved = true;
    if (!user->pwd && archivedPassword && !archivedPassword->empty()) {
      user->pwd = archivedPassword;
      moved = storePassword(archivedPassword);
    }
    if (moved) writeArchive(*user);
  }
  return user;
}

// The item is written before the archive, and removed after it on log-out:
// a run ended between the two steps of a log-in or a log-out leaves the
// password without its user, which the next start removes
// (removePasswordWithoutUser), rather than a user without the password.
bool FCUser::saveCurrentUser(const std::shared_ptr<FCUser>& user) {
  if (!user) return false;
  const std::optional<std::string> previous = storedPassword();
  if (!storePassword(user->pwd)) return false;
  if (!writeArchive(*user)) {
    storePassword(previous);  // leave the stored state as it was
    return false;
  }
  return true;
}

void FCUser::clearCurrentUser() {
  FileUtil::removeItem(userSavedPath());
  SecureStore::deletePassword(passwordItemService(), passwordItemAccount());
}

void FCUser::removePasswordWithoutUser() {
  if (!readArchive()) SecureStore::deletePassword(passwordItemService(), passwordItemAccount());
}
