// The demo portal's accounts: log-in, registration, the profile and its
// changes, and the avatar uploaded for it.
#include "DemoPortalImpl.h"
#include "PasswordHash.h"

using json = nlohmann::json;

// Each entry pairs an endpoint kind with its pattern (a script name or a path regex) and a
// handler; the handlers capture this and share the portal's data and avatars under mutex.
DemoPortal::Impl::Endpoints DemoPortal::Impl::accountEndpoints() {
  using Kind = Endpoint::Kind;
  return {
      {Kind::Script, "login.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         // The accounts of the name, checked once the lock is let go: a
         // hash takes a while, and the other requests need not wait for it.
         std::vector<json> named;
         {
           // The lock covers only copying the matching accounts, so the slow hashing below runs
           // without it.
           std::lock_guard lock(mutex);
           for (const auto& u : data["users"]) {
             if (u["username"] == paramOr(req, "username")) named.push_back(u);
           }
         }
         // Every account with the name is tried, and the first whose password matches is the one
         // logged in; no match, or no account, gives the same failure reply.
         for (const auto& u : named) {
           if (passwordMatches(u, paramOr(req, "password"))) {
             reply(res, {{"status", 1}, {"user", publicUser(u)}});
             return;
           }
         }
         reply(res, {{"status", 0}, {"msg", "用户名或密码错误"}});
       }},
      {Kind::Script, "reg.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         const std::string password = paramOr(req, "password");
         // Hashed before the lock is taken, as the log-in checks after it.
         const std::optional<json> hashed = password.empty() ? std::nullopt : PasswordHash::make(password);
         std::lock_guard lock(mutex);
         const std::string name = paramOr(req, "username");
         // An existing name is reported before empty fields are checked, so an empty name already
         // held by an account gets the name-taken reply.
         for (const auto& u : data["users"]) {
           if (u["username"] == name) {
             reply(res, {{"status", 0}, {"msg", "用户名已存在"}});
             return;
           }
         }
         if (name.empty() || password.empty()) {
           reply(res, {{"status", 0}, {"msg", "请填写用户名和密码"}});
           return;
         }
         if (!hashed) {
           // An account kept without its password's hash could never log in.
           reply(res, {{"status", 0}, {"msg", "注册失败，请稍后再试"}});
           return;
         }
         // The id counts the accounts held: with 3 accounts, the new one gets "103".
         json user = {{"id", std::to_string(100 + data["users"].size())},
                      {"username", name},
                      {"passwordHash", *hashed},
                      {"nickname", paramOr(req, "truename")},
                      {"email", paramOr(req, "email")},
                      {"sex", paramOr(req, "sex")}};
         data["users"].push_back(user);
         // Saved while the lock is still held, so no other change can come between the push and
         // the save.
         saveState();
         reply(res, {{"status", 1}, {"user", publicUser(user)}});
       }},
      {Kind::Script, "member.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         std::lock_guard lock(mutex);
         for (const auto& u : data["users"]) {
           if (u["id"] == paramOr(req, "uid")) {
             json profile = publicUser(u);
             profile["email"] = u.value("email", "");
             profile["sex"] = u.value("sex", "1");
             profile["question"] = u.value("question", "");
             reply(res, {{"status", 1}, {"user", profile}});
             return;
           }
         }
         reply(res, {{"status", 0}, {"msg", "用户不存在"}});
       }},
      {Kind::Script, "memberinfo.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         // A password parameter that is present counts as a change even when empty, and its hash
         // is made before the lock is taken.
         const bool newPassword = req.has_param("password");
         const std::optional<json> hashed =
             newPassword ? PasswordHash::make(req.get_param_value("password")) : std::nullopt;
         std::lock_guard lock(mutex);
         for (auto& u : data["users"]) {
           if (u["id"] == paramOr(req, "uid")) {
             if (newPassword && !hashed) {
               // Nothing is changed: without its hash the account could never log in again.
               reply(res, {{"status", 0}, {"msg", "修改失败，请稍后再试"}});
               return;
             }
             // Only the parameters sent are changed; truename is stored under nickname, the others
             // under their own names.
             for (const char* key : {"truename", "email", "question", "sex"}) {
               if (req.has_param(key)) u[std::string(key) == "truename" ? "nickname" : key] = req.get_param_value(key);
             }
             if (hashed) {
               u["passwordHash"] = *hashed;
               // Once a hash is stored, any plain password still kept is dropped, since the log-in
               // checks the hash first.
               u.erase("password");
             }
             saveState();
             reply(res, {{"status", 1}, {"msg", "修改成功"}});
             return;
           }
         }
         reply(res, {{"status", 0}, {"msg", "用户不存在"}});
       }},
      // The new avatar is kept and served under a new address, which the user's
      // profile carries from now on.
      {Kind::Script, "icon.php",
       [this](const httplib::Request& req, httplib::Response& res) {
         // The uid may come as a part of a multipart upload or as a plain parameter.
         const std::string uid = req.has_file("uid") ? req.get_file_value("uid").content : paramOr(req, "uid");
         const std::string picture = req.has_file("onefile") ? req.get_file_value("onefile").content : "";
         if (picture.empty()) {
           reply(res, {{"isOK", false}, {"msg", "请选择头像图片"}});
           return;
         }
         std::lock_guard lock(mutex);
         json* user = nullptr;
         for (auto& u : data["users"]) {
           // No break: when ids repeat, the last account with the id gets the avatar.
           if (u["id"] == uid) user = &u;
         }
         if (!user) {
           reply(res, {{"isOK", false}, {"msg", "用户不存在"}});
           return;
         }
         // Digits only, so the name fits the avatar route's pattern: uid "101" with 2 avatars
         // already held gives "101_3", served as demo/avatar/101_3.jpg.
         const std::string name = digitsOnly(uid) + "_" + std::to_string(avatars.size() + 1);
         avatars[name] = picture;
         (*user)["icon"] = "demo/avatar/" + name + ".jpg";
         saveState(uploadFile("avatar_" + name, picture));
         reply(res, {{"isOK", true}, {"icon", absolute((*user)["icon"])}, {"msg", "上传成功"}});
       }},
      {Kind::Path, R"(/demo/avatar/([0-9]+_[0-9]+)\.jpg)",
       [this](const httplib::Request& req, httplib::Response& res) {
         std::lock_guard lock(mutex);
         // The first capture group is the avatar's name as the upload made it.
         auto it = avatars.find(req.matches[1]);
         if (it == avatars.end()) {
           res.status = 404;
           return;
         }
         // Content that starts with the PNG signature is served as PNG, any other as JPEG.
         res.set_content(it->second, it->second.rfind("\x89PNG", 0) == 0 ? "image/png" : "image/jpeg");
       }},
  };
}

std::string DemoPortal::Impl::userName(const std::string& uid) const {
  for (const auto& u : data["users"]) {
    if (u["id"] == uid) return u["username"];
  }
  // An unknown uid gets a fixed placeholder name rather than an empty one.
  return "网友";
}

json DemoPortal::Impl::publicUser(const json& u) const {
  return {{"id", u["id"]},
          {"name", u["username"]},
          {"truename", u.value("nickname", "")},
          {"icon", absolute(u.value("icon", "demo/img/avatar_" + u["id"].get<std::string>() + ".png"))}};
}

bool DemoPortal::Impl::passwordMatches(const json& user, const std::string& password) {
  // A stored hash decides on its own; a plain password is consulted only when there is no hash.
  if (user.contains("passwordHash")) return PasswordHash::matches(user["passwordHash"], password);
  // A sample account as the bundled data gives it, until the state keeps it hashed.
  if (user.contains("password") && user["password"].is_string()) {
    return PasswordHash::same(password, user["password"].get<std::string>());
  }
  return false;
}

bool DemoPortal::Impl::keepPasswordHashed(json& user) {
  // Returns whether the account was changed: false when there is no plain password or its hash
  // could not be made.
  if (!user.contains("password")) return false;
  if (user["password"].is_string() && !user.contains("passwordHash")) {
    auto hashed = PasswordHash::make(user["password"].get<std::string>());
    // Without its hash the password stays as it was: the account still logs in.
    if (!hashed) return false;
    user["passwordHash"] = *hashed;
  }
  // Reached also when a hash already exists or the password is not a string, so the plain field is
  // always dropped here.
  user.erase("password");
  return true;
}
