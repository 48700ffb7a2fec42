// Account, comment, community and news-tip requests of the portal client,
// over real HTTP.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSLog.h"
#include "foundation/Sandbox.h"
#include "kits/SecureStore.h"
#include "portal/FCHTTPClient+BL.h"
#include "portal/FCHTTPClient+Comment.h"
#include "portal/FCHTTPClient+HuDong.h"
#include "portal/FCHTTPClient+User.h"
#include "PortalRequestFixture.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Form = std::map<std::string, std::string>;

namespace {

// A successful log-in reply: status 1 and a user object. The tests check that its id becomes mid
// and its truename becomes nickname.
constexpr const char* kUserReply =
    R"({"status":1,"msg":"ok","user":{"id":"77","name":"lin","truename":"Lin","icon":"http://p/u.png"}})";

class AccountRequestsTest : public PortalRequestFixture {
 protected:
  // Result of a user completion; loggedInWhenCalled records whether a current user existed at the
  // moment the completion ran.
  struct UserResult : Outcome {
    std::shared_ptr<FCUser> user;
    bool loggedInWhenCalled = false;
  };
  // value stays empty unless the completion receives a non-null JSON pointer.
  struct JSONResult : Outcome {
    std::optional<json> value;
  };

  FCHTTPClient_User::UserCompletion userInto(UserResult& result) {
    // The completion captures result by reference, so the result object must outlive the request.
    return [this, &result](std::shared_ptr<FCUser> user, std::shared_ptr<NSError> error) {
      record(result, std::move(error));
      result.user = std::move(user);
      // Read inside the completion, so a test can tell whether the user was saved before the
      // caller was told.
      result.loggedInWhenCalled = FCUser::currentUser() != nullptr;
    };
  }
  XBWebRequestCompletion jsonInto(JSONResult& result) {
    return [this, &result](const json* value, std::shared_ptr<NSError> error) {
      record(result, std::move(error));
      // A null value pointer leaves value empty, which is how the tests tell a call without a
      // result from one with a result.
      if (value) result.value = *value;
    };
  }

  static std::optional<std::string> passwordItem() {
    // Reads the password stored under the service and account that FCUser names for it; the tests
    // expect nullopt when nothing was stored.
    return SecureStore::passwordForService(FCUser::passwordItemService(), FCUser::passwordItemAccount());
  }

  // The default password holds & and =, so the form must carry those characters through encoding
  // unchanged.
  void login(UserResult& result, const char* password = "pa&ss=w0rd") {
    FCHTTPClient_User::loginWithUserName_pass_completion(*client, "lin", std::string(password), userInto(result));
    finish(result);
  }

  // Stores a different user first, so tests can show that a failing request leaves the previous
  // user and password untouched.
  void saveSomeoneElse() {
    auto other = std::make_shared<FCUser>();
    other->mid = "1";
    other->name = "previous";
    other->pwd = "previous-pw";
    // An ASSERT inside a helper only returns from the helper; the calling test goes on running.
    ASSERT_TRUE(FCUser::saveCurrentUser(other));
  }
  void expectSomeoneElseStillLoggedIn() {
    auto current = FCUser::currentUser();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->mid, "1");
    EXPECT_EQ(current->pwd, "previous-pw");
  }

  // A small file in the sandbox.
  std::string makeFile(const std::string& name, const std::string& bytes) {
    // Written atomically into the sandbox's temporary directory; the path is returned for the
    // upload tests.
    const std::string path = FileUtil::join(Sandbox::temporaryDirectory(), name);
    EXPECT_TRUE(FileUtil::writeFileAtomically(path, bytes));
    return path;
  }
};

// ---------------------------------------------------------------- log-in and registration

TEST_F(AccountRequestsTest, LoginSavesTheUserWithItsPasswordInTheStoreOnly) {
  // Only the log-in path gets a reply; the capture around the call collects every line logged in
  // the meantime.
  portal.replyJSON("/do/myapi/login.php", kUserReply);
  Log::beginCapture();
  auto& result = track<UserResult>();
  login(result);
  const auto lines = Log::endCapture();

  ASSERT_EQ(result.error, nullptr) << result.description();
  ASSERT_NE(result.user, nullptr);
  EXPECT_EQ(result.user->mid, "77");
  EXPECT_EQ(result.user->nickname, "Lin");
  EXPECT_EQ(result.user->pwd, "pa&ss=w0rd");
  EXPECT_TRUE(result.loggedInWhenCalled) << "saved before the completion runs";

  const auto request = *portal.lastRequest("/do/myapi/login.php");
  EXPECT_EQ(request.method, "POST");
  // The password is sent in a POST form exactly as given, & and = included, together with version
  // 1.0.0; the query stays empty.
  EXPECT_EQ(request.form, (Form{{"username", "lin"}, {"password", "pa&ss=w0rd"}, {"version", "1.0.0"}}));
  EXPECT_TRUE(request.query.empty());

  auto current = FCUser::currentUser();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->name, "lin");
  EXPECT_EQ(current->pwd, "pa&ss=w0rd");
  EXPECT_EQ(passwordItem(), "pa&ss=w0rd");
  // The saved archive holds uid, name, nickname and icon but no password, which lives only in the
  // secure store.
  std::string archive;
  ASSERT_TRUE(FileUtil::readFile(FCUser::userSavedPath(), archive));
  EXPECT_EQ(json::parse(archive),
            json::parse(R"({"$class":"FCUser","uid":"77","name":"lin","nickname":"Lin","icon":"http://p/u.png"})"));
  // No logged line may contain even the start of the password.
  for (const auto& line : lines) EXPECT_EQ(line.find("pa&ss"), std::string::npos) << line;
}

TEST_F(AccountRequestsTest, LoginRepliesThatLogNobodyIn) {
  struct Case {
    const char* name;
    const char* body;
    std::string description;
  };
  // Replies with status 1 but no usable user; for these the expected description is the whole
  // reply, built by wholeReply.
  const std::string noUser = R"({"status":1,"msg":"ok"})";
  const std::string userNotObject = R"({"status":1,"user":"77"})";
  // Status 0, as a number or as text, puts msg in brackets. A missing msg shows as (null) and a
  // JSON null as <null>, so the two cases can be told apart.
  const Case cases[] = {
      {"status 0 with msg", R"({"status":0,"msg":"密码错误"})", "Response Param Error[密码错误]"},
      {"status text 0", R"({"status":"0","msg":"no"})", "Response Param Error[no]"},
      {"msg missing", R"({"status":0})", "Response Param Error[(null)]"},
      {"msg null", R"({"status":0,"msg":null})", "Response Param Error[<null>]"},
      {"status 1 without user", noUser.c_str(), wholeReply(noUser)},
      {"status 1 with a user that is no object", userNotObject.c_str(), wholeReply(userNotObject)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Saved anew in each round, so every case starts from the same previous user.
    saveSomeoneElse();
    portal.replyJSON("/do/myapi/login.php", c.body);
    auto& result = track<UserResult>();
    login(result);
    expectCode5(result, c.description);
    EXPECT_EQ(result.user, nullptr);
    expectSomeoneElseStillLoggedIn();
  }
}

TEST_F(AccountRequestsTest, LoginAcceptsStatusAsNumberOrText) {
  // Status 1 as a number, as text, and as text with a leading space all count as success.
  for (const char* status : {"1", R"("1")", R"(" 1")"}) {
    SCOPED_TRACE(status);
    // Cleared so the check below sees only the user saved in this round.
    FCUser::clearCurrentUser();
    portal.replyJSON("/do/myapi/login.php", std::string(R"({"status":)") + status + R"(,"user":{"id":"5"}})");
    auto& result = track<UserResult>();
    login(result, "pw");
    EXPECT_EQ(result.error, nullptr);
    ASSERT_NE(FCUser::currentUser(), nullptr);
    EXPECT_EQ(FCUser::currentUser()->mid, "5");
  }
}

TEST_F(AccountRequestsTest, LoginTransferFailureStoresNothing) {
  saveSomeoneElse();
  // A 500 status whose body would otherwise succeed. The error comes from the transfer, not from
  // XBWebRequestErrorDomain, and the previous user stays saved.
  portal.replyStatus("/do/myapi/login.php", 500, R"({"status":1})");
  auto& result = track<UserResult>();
  login(result);
  ASSERT_NE(result.error, nullptr);
  EXPECT_NE(result.error->domain(), XBWebRequestErrorDomain);
  expectSomeoneElseStillLoggedIn();
}

TEST_F(AccountRequestsTest, LoginReportsAUserThatCannotBeSaved) {
  // A folder where the archive goes: the file cannot be written.
  fs::create_directories(FileUtil::join(FCUser::userSavedPath(), "blocker"));
  portal.replyJSON("/do/myapi/login.php", kUserReply);
  auto& result = track<UserResult>();
  login(result);
  // A save that fails turns the log-in into an error with no user, no current user and no stored
  // password.
  ASSERT_NE(result.error, nullptr);
  EXPECT_EQ(result.user, nullptr);
  EXPECT_EQ(FCUser::currentUser(), nullptr);
  EXPECT_EQ(passwordItem(), std::nullopt);
}

TEST_F(AccountRequestsTest, RegistrationSendsItsFieldsAndLogsTheUserIn) {
  portal.replyJSON("/do/myapi/reg.php", kUserReply);
  auto& result = track<UserResult>();
  // The arguments are user name, password, nickname, e-mail and sex; the e-mail is nullopt here.
  FCHTTPClient_User::signinWithUserName_pass_nickname_email_sex_completion(*client, "lin", "pw1", "Lin", std::nullopt,
                                                                           "2", userInto(result));
  finish(result);
  ASSERT_EQ(result.error, nullptr) << result.description();
  EXPECT_EQ(portal.lastRequest("/do/myapi/reg.php")->form,
            (Form{{"username", "lin"}, {"password", "pw1"}, {"sex", "2"}, {"truename", "Lin"}, {"version", "1.0.0"}}))
      << "a missing e-mail leaves its field out";
  auto current = FCUser::currentUser();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->mid, "77");
  EXPECT_EQ(current->pwd, "pw1");

  // A rejected second registration leaves the first user's password in place.
  portal.replyJSON("/do/myapi/reg.php", R"({"status":0,"msg":"用户名已存在"})");
  auto& rejected = track<UserResult>();
  FCHTTPClient_User::signinWithUserName_pass_nickname_email_sex_completion(*client, "lin", "other", "Lin", "e@x", "1",
                                                                           userInto(rejected));
  finish(rejected);
  expectCode5(rejected, "Response Param Error[用户名已存在]");
  EXPECT_EQ(FCUser::currentUser()->pwd, "pw1");
}

// ---------------------------------------------------------------- profile

TEST_F(AccountRequestsTest, ProfileIsAGetOfMemberWithUid) {
  struct Result : Outcome {
    std::shared_ptr<UserInfo> info;
  };
  // A reply whose status is text. The test expects sex "1" to come back as the text below and
  // question to become referee.
  portal.replyJSON("/do/myapi/member.php",
                   R"({"status":"1","user":{"id":"77","name":"lin","truename":"Lin","email":"l@x.cn","sex":"1",
                       "question":"wang","icon":"http://p/u.png"}})");
  auto& result = track<Result>();
  FCHTTPClient_User::getUserInofWithID_completion(*client, "77", [&](auto info, auto error) {
    record(result, error);
    result.info = info;
  });
  finish(result);
  ASSERT_EQ(result.error, nullptr);
  ASSERT_NE(result.info, nullptr);
  EXPECT_EQ(result.info->sex, "男");
  EXPECT_EQ(result.info->email, "l@x.cn");
  EXPECT_EQ(result.info->referee, "wang");
  const auto request = *portal.lastRequest("/do/myapi/member.php");
  EXPECT_EQ(request.method, "GET");
  // The profile is a GET with only uid in the query.
  EXPECT_EQ(request.query, (Form{{"uid", "77"}}));
  EXPECT_EQ(FCUser::currentUser(), nullptr) << "nothing stored";

  portal.replyJSON("/do/myapi/member.php", R"({"status":0,"msg":"no such user"})");
  auto& rejected = track<Result>();
  FCHTTPClient_User::getUserInofWithID_completion(*client, "78", [&](auto info, auto error) {
    record(rejected, error);
    rejected.info = info;
  });
  finish(rejected);
  expectCode5(rejected, "Response Param Error[no such user]");
  EXPECT_EQ(rejected.info, nullptr);
}

TEST_F(AccountRequestsTest, ProfileChangeSendsTheFieldsUnchanged) {
  struct Case {
    const char* name;
    const char* body;
    std::string description;  // "" when accepted
  };
  const Case cases[] = {
      {"accepted", R"({"status":1,"msg":"ok"})", ""},
      {"accepted as text", R"({"status":"1"})", ""},
      {"rejected", R"({"status":0,"msg":"昵称太长"})", "Response Param Error[昵称太长]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.replyJSON("/do/myapi/memberinfo.php", c.body);
    auto& result = track<JSONResult>();
    // The fields go out as given, the & and the space kept, with version 1.0.0 added.
    FCHTTPClient_User::updateUserInfo_completion(*client, {{"uid", "77"}, {"truename", "New & nick"}},
                                                 jsonInto(result));
    finish(result);
    EXPECT_FALSE(result.value) << "no result";
    if (c.description.empty()) {
      EXPECT_EQ(result.error, nullptr);
    } else {
      expectCode5(result, c.description);
    }
    EXPECT_EQ(portal.lastRequest("/do/myapi/memberinfo.php")->form,
              (Form{{"uid", "77"}, {"truename", "New & nick"}, {"version", "1.0.0"}}));
  }
}

TEST_F(AccountRequestsTest, SubmitCommentPutsTheArticleIdIntoTheURLEncoded) {
  struct Case {
    const char* name;
    std::optional<std::string> articleid;
    std::string target;
  };
  // The id is percent-escaped into the aid of the URL, so "1&x=2#" becomes 1%26x%3D2%23 and cannot
  // add a parameter or a fragment; no id leaves aid empty.
  const Case cases[] = {
      {"plain digits", "12", "/do/myapi/conmment.php?aid=12"},
      {"reserved characters", "1&x=2#", "/do/myapi/conmment.php?aid=1%26x%3D2%23"},
      {"no id", std::nullopt, "/do/myapi/conmment.php?aid="},
  };
  portal.replyJSON("/do/myapi/conmment.php", R"({"status":1})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared in each round, so lastRequest returns this round's request.
    portal.clearRequests();
    auto& result = track<JSONResult>();
    FCHTTPClient_User::submitComment_content_articleid_completion(*client, "77", "Good", c.articleid, jsonInto(result));
    finish(result);
    EXPECT_EQ(result.error, nullptr);
    const auto request = *portal.lastRequest("/do/myapi/conmment.php");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, c.target);
    Form form = {{"uid", "77"}, {"content", "Good"}, {"version", "1.0.0"}};
    // Only with an id does the form carry it, as id, and the query carry aid.
    if (c.articleid) {
      form["id"] = *c.articleid;
      EXPECT_EQ(request.query, (Form{{"aid", *c.articleid}}));
    }
    EXPECT_EQ(request.form, form);
  }
  portal.replyJSON("/do/myapi/conmment.php", R"({"status":0,"msg":"closed"})");
  auto& rejected = track<JSONResult>();
  FCHTTPClient_User::submitComment_content_articleid_completion(*client, "77", "Good", "12", jsonInto(rejected));
  finish(rejected);
  expectCode5(rejected, "Response Param Error[closed]");
}

// ---------------------------------------------------------------- uploads

TEST_F(AccountRequestsTest, AvatarUploadSendsFieldsAndTheFileAsOnefile) {
  struct Case {
    const char* name;
    const char* body;
    std::optional<std::string> icon;
    std::string description;  // "" when accepted
  };
  // Success depends on isOK alone (true, "true" or "1"). The icon is passed on when it is a
  // string. A refusal puts msg in the description, and a reply with only status fails because isOK
  // is missing.
  const Case cases[] = {
      {"accepted with icon", R"({"isOK":true,"icon":"http://p/new.png"})", "http://p/new.png", ""},
      {"accepted without icon", R"({"isOK":true})", std::nullopt, ""},
      {"icon null", R"({"isOK":"true","icon":null})", std::nullopt, ""},
      {"isOK as text 1", R"({"isOK":"1","icon":"i"})", "i", ""},
      {"refused", R"({"isOK":false,"msg":"too big"})", std::nullopt, "Response Param Error[too big]"},
      {"isOK missing", R"({"msg":"what"})", std::nullopt, "Response Param Error[what]"},
      {"status is not what counts", R"({"status":1,"icon":"i"})", std::nullopt, "Response Param Error[(null)]"},
  };
  // Eight leading bytes plus 40000 filler bytes make 40008, the size the onefile part must carry.
  const std::string file = makeFile("avatar.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40000, 'x'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.replyJSON("/do/myapi/icon.php", c.body);
    portal.clearRequests();
    struct Result : Outcome {
      std::optional<std::string> icon;
      // Keep the last progress call's numbers so the test can check that the upload reached its
      // expected total.
      std::uint64_t lastSent = 0, lastExpected = 0;
      int progressCalls = 0;
    };
    auto& result = track<Result>();
    FCHTTPClient_User::updateUserIcon_params_progress_completion(
        *client, file, {{"uid", "77"}},
        [&](std::uint64_t sent, std::uint64_t expected) {
          ++result.progressCalls;
          result.lastSent = sent;
          result.lastExpected = expected;
        },
        [&](std::optional<std::string> icon, std::shared_ptr<NSError> error) {
          record(result, error);
          result.icon = icon;
        });
    finish(result);
    EXPECT_EQ(result.icon, c.icon);
    if (c.description.empty()) {
      EXPECT_EQ(result.error, nullptr) << result.description();
    } else {
      expectCode5(result, c.description);
    }
    EXPECT_GT(result.progressCalls, 0);
    // The last progress report has as many bytes sent as expected.
    EXPECT_EQ(result.lastSent, result.lastExpected);

    const auto request = *portal.lastRequest("/do/myapi/icon.php");
    EXPECT_EQ(request.method, "POST");
    ASSERT_EQ(request.parts.size(), 2u) << "no \"version\" part";
    ASSERT_NE(request.part("uid"), nullptr);
    EXPECT_EQ(request.part("uid")->bytes, "77");
    const auto* part = request.part("onefile");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->filename, "avatar.png");
    EXPECT_EQ(part->contentType, "image/png");
    // The file is sent whole: all 40008 bytes.
    EXPECT_EQ(part->bytes.size(), 40008u);
  }
}

TEST_F(AccountRequestsTest, UploadsOfAMissingFileSendNothing) {
  portal.replyJSON("/do/myapi/icon.php", R"({"isOK":true})");
  portal.replyJSON("/do/myapi/upload.php", R"({"isOK":true})");
  const std::string missing = FileUtil::join(Sandbox::temporaryDirectory(), "gone.jpg");
  const std::string folder = Sandbox::temporaryDirectory();

  // A path that does not exist and a path that is a directory are both rejected as missing files.
  for (const std::string& path : {missing, folder}) {
    SCOPED_TRACE(path);
    auto& avatar = track<Outcome>();
    bool returned = false;
    // The completion runs before the call returns, with code 1 in XBWebRequestErrorDomain, and the
    // call returns no operation.
    auto operation = FCHTTPClient_User::updateUserIcon_params_progress_completion(
        *client, path, {{"uid", "77"}}, nullptr, [&](std::optional<std::string>, std::shared_ptr<NSError> error) {
          EXPECT_FALSE(returned) << "called back before returning";
          record(avatar, error);
        });
    // Set only once the call has returned, so a completion run during the call sees false.
    returned = true;
    EXPECT_EQ(operation, nullptr);
    ASSERT_EQ(avatar.calls, 1);
    EXPECT_EQ(avatar.error->domain(), XBWebRequestErrorDomain);
    EXPECT_EQ(avatar.error->code(), 1);
    EXPECT_EQ(avatar.description(), "file does not exists");

    auto& tip = track<JSONResult>();
    // The news-tip upload rejects a missing file the same way, synchronously, with code 1.
    EXPECT_EQ(
        FCHTTPClient_BL::postFile_params_progress_completion(*client, path, {{"uid", "77"}}, nullptr, jsonInto(tip)),
        nullptr);
    ASSERT_EQ(tip.calls, 1);
    EXPECT_EQ(tip.error->code(), 1);
    EXPECT_EQ(tip.description(), "file does not exists");
  }
  // Once everything is idle, the server has received no request at all.
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount(), 0u);
}

TEST_F(AccountRequestsTest, NewsTipSendsTextPartsAndAnOptionalFile) {
  const std::string video = makeFile("clip.mp4", std::string(1000, 'v'));
  // The text fields include non-ASCII text and &; each must arrive as its own part, unescaped,
  // with no version part added.
  const Form fields = {{"uid", "77"}, {"message", "路面塌陷 & more"}, {"type", "1"}, {"lmid", "73"}};
  struct Case {
    const char* name;
    std::optional<std::string> path;
    bool withFile;
  };
  // No path and an empty path both send no file part.
  const Case cases[] = {
      {"no path", std::nullopt, false},
      {"empty path", std::string(), false},
      {"a video", video, true},
  };
  portal.replyJSON("/do/myapi/upload.php", R"({"isOK":1,"msg":"ok","id":"5"})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.clearRequests();
    auto& result = track<JSONResult>();
    FCHTTPClient_BL::postFile_params_progress_completion(*client, c.path, {fields.begin(), fields.end()}, nullptr,
                                                         jsonInto(result));
    finish(result);
    EXPECT_EQ(result.error, nullptr) << result.description();
    // The completion receives the whole reply, not one field of it.
    EXPECT_EQ(result.value, json::parse(R"({"isOK":1,"msg":"ok","id":"5"})")) << "the whole reply";
    const auto request = *portal.lastRequest("/do/myapi/upload.php");
    EXPECT_EQ(request.method, "POST");
    Form texts;
    for (const auto& part : request.parts) {
      // Parts without a filename are the text fields; the file part is checked separately below.
      if (part.filename.empty()) texts[part.name] = part.bytes;
    }
    EXPECT_EQ(texts, fields) << "no \"version\"";
    const auto* file = request.part("onefile");
    EXPECT_EQ(file != nullptr, c.withFile);
    if (file) {
      EXPECT_EQ(file->filename, "clip.mp4");
      EXPECT_EQ(file->contentType, "video/mp4");
      EXPECT_EQ(file->bytes, std::string(1000, 'v'));
    }
  }
  portal.replyJSON("/do/myapi/upload.php", R"({"isOK":false,"msg":"内容为空"})");
  auto& refused = track<JSONResult>();
  // A refusal with isOK false gives an error with msg in its description and no value.
  FCHTTPClient_BL::postFile_params_progress_completion(*client, std::nullopt, {{"uid", "77"}}, nullptr,
                                                       jsonInto(refused));
  finish(refused);
  expectCode5(refused, "Response Param Error[内容为空]");
  EXPECT_FALSE(refused.value);
}

// ---------------------------------------------------------------- comments and community

TEST_F(AccountRequestsTest, CommentPostingChecksIsOKAndReportsErrMessage) {
  struct Case {
    const char* name;
    const char* body;
    std::string description;  // "" when accepted
  };
  // isOK true, "true" or "1" counts as success. A refusal's description carries errMessage and
  // never msg, and shows (null) when errMessage is absent.
  const Case cases[] = {
      {"isOK true", R"({"isOK":true})", ""},
      {"isOK text true", R"({"isOK":"true"})", ""},
      {"isOK text 1", R"({"isOK":"1"})", ""},
      {"isOK false", R"({"isOK":false,"errMessage":"请先登录","msg":"not this"})", "Response Param Error[请先登录]"},
      {"isOK text false", R"({"isOK":"false","errMessage":"x"})", "Response Param Error[x]"},
      {"no errMessage", R"({"isOK":0,"msg":"m"})", "Response Param Error[(null)]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.replyJSON("/do/myapi/conmment.php", c.body);
    auto& result = track<JSONResult>();
    FCHTTPClient_Comment::contentComment_userId_activeId_completion(*client, "Nice", "77", std::nullopt,
                                                                    jsonInto(result));
    finish(result);
    EXPECT_FALSE(result.value);
    if (c.description.empty()) {
      EXPECT_EQ(result.error, nullptr);
    } else {
      expectCode5(result, c.description);
    }
    const auto request = *portal.lastRequest("/do/myapi/conmment.php");
    // Without an article id the target has no query string at all, whereas submitComment sends an
    // empty aid.
    EXPECT_EQ(request.target, "/do/myapi/conmment.php");
    EXPECT_EQ(request.form, (Form{{"uid", "77"}, {"content", "Nice"}, {"version", "1.0.0"}}))
        << "a missing article id leaves \"id\" out";
  }
}

TEST_F(AccountRequestsTest, ReportNeedsStatusAndAJubaoValue) {
  struct Case {
    const char* name;
    const char* body;
    std::optional<json> value;  // nothing: rejected with the whole reply
  };
  // Success needs status 1, as a number or as text, and a non-null jubao, and the value passed on
  // is jubao itself, string or number. Any other reply fails with the whole reply as its
  // description.
  const Case cases[] = {
      {"status 1 with jubao", R"({"status":1,"jubao":"3"})", json("3")},
      {"status text 1, jubao a number", R"({"status":"1","jubao":0})", json(0)},
      {"jubao missing", R"({"status":1})", std::nullopt},
      {"jubao null", R"({"status":1,"jubao":null})", std::nullopt},
      {"status 0", R"({"status":0,"jubao":"3"})", std::nullopt},
  };
  portal.clearRequests();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.replyJSON("/do/myapi/jubao.php", c.body);
    auto& result = track<JSONResult>();
    FCHTTPClient_HuDong::jubaoWithID_completion(*client, "31", jsonInto(result));
    finish(result);
    if (c.value) {
      EXPECT_EQ(result.error, nullptr);
      EXPECT_EQ(result.value, c.value);
    } else {
      expectCode5(result, wholeReply(c.body));
      EXPECT_FALSE(result.value);
    }
    // Each report is a GET with the id in the query.
    const auto request = *portal.lastRequest("/do/myapi/jubao.php");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.query, (Form{{"id", "31"}}));
  }
}

TEST_F(AccountRequestsTest, RequestsWithoutCompletionAreStillSent) {
  portal.replyJSON("/do/myapi/login.php", kUserReply);
  portal.replyJSON("/do/myapi/memberinfo.php", R"({"status":1})");
  // With no completion the requests are still sent, and the log-in still saves the user together
  // with its password.
  FCHTTPClient_User::loginWithUserName_pass_completion(*client, "lin", "pw", nullptr);
  FCHTTPClient_User::updateUserInfo_completion(*client, {{"uid", "77"}}, nullptr);
  ASSERT_TRUE(portal.waitForRequests("/do/myapi/login.php"));
  ASSERT_TRUE(portal.waitForRequests("/do/myapi/memberinfo.php"));
  ASSERT_TRUE(waitFor([] { return FCUser::currentUser() != nullptr; })) << "the log-in still saves the user";
  EXPECT_EQ(FCUser::currentUser()->pwd, "pw");
}

}  // namespace
