/*
 * Implements the account requests. Log-in and registration share one reply handler: it builds an
 * FCUser, writes the password into it and saves it before completing. The profile read, avatar
 * upload, profile update and comment post each adapt the reply to their own completion type. All
 * of them except the avatar upload check the reply's "status" with "msg" as the error text; the
 * avatar upload checks "isOK" instead.
 */
#include "portal/FCHTTPClient+User.h"

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"

namespace FCHTTPClient_User {

namespace {

// NSFileWriteUnknownError of the platform's file-system errors.
constexpr long kUserNotSavedCode = 512;

// The shared handling of the log-in and registration replies.
PortalRequest::Handler savingUser(Text pass, UserCompletion completion) {
  // The password is captured by value, so it outlives the caller's arguments and can be written
  // into the saved user once the reply arrives.
  return [pass = std::move(pass), completion = std::move(completion)](const nlohmann::json* reply,
                                                                      std::shared_ptr<NSError> error) {
    // Checked first, so a failed request never reaches the reply checks or the save.
    if (error) {
      if (completion) completion(nullptr, std::move(error));
      return;
    }
    // checkStatus also fails a null or non-object reply, which is what makes the dereference of
    // reply on the next lookup hold.
    if (auto rejected = FCHTTPClient::checkStatus(reply, "msg")) {
      if (completion) completion(nullptr, rejected);
      return;
    }
    const nlohmann::json* userObject = JSON::objectOrNil(*reply, "user");
    // A "user" that is present but not an object, such as a string, is rejected the same way as a
    // missing one.
    if (!userObject || !userObject->is_object()) {
      // Without a user there is nobody to log in.
      if (completion) completion(nullptr, PortalRequest::wholeReplyError(reply));
      return;
    }
    auto user = std::make_shared<FCUser>();
    user->initWithDictionary(*userObject);
    // Set after initWithDictionary, so the password given by the caller is what the saved user
    // holds, whatever the parsing filled in.
    user->pwd = pass;
    // When saving fails, the built user is not handed back at all; the caller gets code 512 in the
    // Cocoa domain instead.
    if (!FCUser::saveCurrentUser(user)) {
      if (completion) {
        completion(nullptr, NSError::withDescription(NSCocoaErrorDomain, kUserNotSavedCode,
                                                     "The logged-in user could not be saved."));
      }
      return;
    }
    // Reached only after a successful save.
    if (completion) completion(user, nullptr);
  };
}

// Completes with neither result nor error when the status check passes.
PortalRequest::Handler statusOnly(XBWebRequestCompletion completion) {
  return [completion = std::move(completion)](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
    if (!completion) return;
    // A transport error skips the status check and is passed on as it is; the reply itself is
    // never given to the completion.
    if (!error) error = FCHTTPClient::checkStatus(reply, "msg");
    completion(nullptr, std::move(error));
  };
}

}  // namespace

Operation loginWithUserName_pass_completion(FCHTTPClient& client, const Text& userName, const Text& pass,
                                            UserCompletion completion) {
  HTTPParameters fields;
  PortalRequest::setIfNotNil(fields, "username", userName);
  PortalRequest::setIfNotNil(fields, "password", pass);
  // The same password sent in the form is the one written into the saved user.
  return PortalRequest::POSTForm(client, "login.php", fields, savingUser(pass, std::move(completion)));
}

Operation signinWithUserName_pass_nickname_email_sex_completion(FCHTTPClient& client, const Text& userName,
                                                                const Text& pass, const Text& nickname,
                                                                const Text& email, const Text& sex,
                                                                UserCompletion completion) {
  HTTPParameters fields;
  PortalRequest::setIfNotNil(fields, "username", userName);
  PortalRequest::setIfNotNil(fields, "password", pass);
  PortalRequest::setIfNotNil(fields, "sex", sex);
  PortalRequest::setIfNotNil(fields, "truename", nickname);
  PortalRequest::setIfNotNil(fields, "email", email);
  // Registration shares the log-in handler, so a successful sign-up also saves the new user as the
  // current one.
  return PortalRequest::POSTForm(client, "reg.php", fields, savingUser(pass, std::move(completion)));
}

Operation getUserInofWithID_completion(FCHTTPClient& client, const Text& uid, UserInfoCompletion completion) {
  HTTPParameters parameters;
  PortalRequest::setIfNotNil(parameters, "uid", uid);
  return PortalRequest::GET(
      client, "member.php", parameters,
      [completion = std::move(completion)](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
        if (!completion) return;
        if (!error) error = FCHTTPClient::checkStatus(reply, "msg");
        if (error) return completion(nullptr, std::move(error));
        auto info = std::make_shared<UserInfo>();
        const nlohmann::json* userObject = JSON::objectOrNil(*reply, "user");
        // Unlike log-in, a missing or non-object "user" is not an error: the completion then gets
        // a UserInfo that was constructed but never filled.
        if (userObject && userObject->is_object()) info->initWithDictionary(*userObject);
        completion(info, nullptr);
      });
}

Operation updateUserIcon_params_progress_completion(FCHTTPClient& client, const std::string& filePath,
                                                    const HTTPParameters& params, XBWebRequestProgress progress,
                                                    IconCompletion completion) {
  // The path is passed on even when empty, unlike the tip upload, which drops an empty path.
  return PortalRequest::POSTMultipart(
      client, "do/myapi/icon.php", params, filePath, std::move(progress),
      [completion = std::move(completion)](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
        if (!completion) return;
        if (!error) error = FCHTTPClient::checkIsOK(reply, "msg");
        if (error) return completion(std::nullopt, std::move(error));
        // Only the "icon" text is returned; checkIsOK has already proven that reply is a non-null
        // object by this point.
        completion(PortalRequest::textForKey(reply, "icon"), nullptr);
      });
}

Operation updateUserInfo_completion(FCHTTPClient& client, const HTTPParameters& fields,
                                    XBWebRequestCompletion completion) {
  return PortalRequest::POSTForm(client, "memberinfo.php", fields, statusOnly(std::move(completion)));
}

Operation submitComment_content_articleid_completion(FCHTTPClient& client, const Text& uid, const Text& content,
                                                     const Text& articleid, XBWebRequestCompletion completion) {
  HTTPParameters fields;
  PortalRequest::setIfNotNil(fields, "uid", uid);
  PortalRequest::setIfNotNil(fields, "content", content);
  PortalRequest::setIfNotNil(fields, "id", articleid);
  // The article id is percent-encoded for the query, and an absent id leaves "aid=" with nothing
  // after it. This posts to the same endpoint as FCHTTPClient_Comment but checks "status" with
  // "msg" instead of "isOK" with "errMessage".
  const std::string endpoint = "conmment.php?aid=" + NSURL::percentEncodeQueryComponent(articleid.value_or(""));
  return PortalRequest::POSTForm(client, endpoint, fields, statusOnly(std::move(completion)));
}

}  // namespace FCHTTPClient_User
