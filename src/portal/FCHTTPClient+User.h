#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "portal/FCUser.h"
#include "portal/PortalRequest.h"
#include "portal/UserInfo.h"

// The portal's account interface. Rejected replies complete with the code-5
// error "Response Param Error[<the reply's msg>]".
namespace FCHTTPClient_User {
using Operation = std::shared_ptr<HTTPRequestOperation>;
using Text = std::optional<std::string>;
using UserCompletion = std::function<void(std::shared_ptr<FCUser> user, std::shared_ptr<NSError> error)>;
using UserInfoCompletion = std::function<void(std::shared_ptr<UserInfo> info, std::shared_ptr<NSError> error)>;
using IconCompletion = std::function<void(std::optional<std::string> icon, std::shared_ptr<NSError> error)>;

// Form POST of "login.php" with "username" and "password". Accepted ("status"
// 1 and a "user" object): the user, with pwd set to the password given, is
// saved as the logged-in user before the completion gets it. A reply without
// a "user" object is rejected with the whole reply; a user that cannot be
// saved completes with the save error. A rejected reply stores nothing.
Operation loginWithUserName_pass_completion(FCHTTPClient& client, const Text& userName, const Text& pass,
                                            UserCompletion completion);
// Form POST of "reg.php" with "username", "password", "sex" ("1" or "2"),
// "truename" (the nickname) and "email"; the reply as for log-in.
Operation signinWithUserName_pass_nickname_email_sex_completion(FCHTTPClient& client, const Text& userName,
                                                                const Text& pass, const Text& nickname,
                                                                const Text& email, const Text& sex,
                                                                UserCompletion completion);
// GET of "member.php" with "uid": the profile made of the reply's "user".
Operation getUserInofWithID_completion(FCHTTPClient& client, const Text& uid, UserInfoCompletion completion);
// Multipart POST to the server root followed by "do/myapi/icon.php": the
// fields, then the image as the part "onefile". A missing file completes at
// once with code 1 "file does not exists" and sends nothing. Accepted when
// "isOK" is true: the reply's "icon" (the new avatar URL; nothing when absent).
Operation updateUserIcon_params_progress_completion(FCHTTPClient& client, const std::string& filePath,
                                                    const HTTPParameters& params, XBWebRequestProgress progress,
                                                    IconCompletion completion);
// Form POST of "memberinfo.php" with the fields as given ("uid" and one of
// "truename", "email", "question", "sex", "password"). Accepted: (nullptr, nullptr).
Operation updateUserInfo_completion(FCHTTPClient& client, const HTTPParameters& fields,
                                    XBWebRequestCompletion completion);
// Form POST of "conmment.php?aid=<article id>" with "uid", "content" and "id"
// (the article id). Accepted: (nullptr, nullptr).
Operation submitComment_content_articleid_completion(FCHTTPClient& client, const Text& uid, const Text& content,
                                                     const Text& articleid, XBWebRequestCompletion completion);
}  // namespace FCHTTPClient_User
