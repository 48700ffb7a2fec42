#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "DemoPortal.h"
#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"
#include "net/HTTPEngine.h"
#include "portal/FCHTTPClient+User.h"
#include "portal/FCHTTPClient.h"
#include "portal/FCUser.h"
#include "portal/Settings.h"
#include "support/OrbentaTest.h"

namespace {

class DemoPortalAvatarTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    ASSERT_TRUE(demo.start());
    // Uploads go to the server root of the settings.
    Settings::resetForTesting();
    Settings::setServerRoot(demo.serverRoot());
    client = FCHTTPClient::initWithBaseURL(NSURL::URLWithString(demo.serverRoot() + "do/myapi/"));
  }
  // Logs the demo's user in; false when no answer came.
  bool logIn(std::shared_ptr<FCUser>& user) {
    bool answered = false;
    FCHTTPClient_User::loginWithUserName_pass_completion(*client, std::string("lanvey"), std::string("demo123"),
                                                         [&](std::shared_ptr<FCUser> u, std::shared_ptr<NSError>) {
                                                           user = u;
                                                           answered = true;
                                                         });
    return waitFor([&] { return answered; });
  }
  void TearDown() override {
    demo.stop();
    Settings::resetForTesting();
    OrbentaTest::TearDown();
  }

  // The avatar address the demo answers to an upload (nothing when refused).
  std::optional<std::string> upload(const std::string& uid, const std::string& file, std::string* refusal = nullptr) {
    bool done = false;
    std::optional<std::string> icon;
    FCHTTPClient_User::updateUserIcon_params_progress_completion(
        *client, file, {{"uid", uid}}, nullptr,
        [&](std::optional<std::string> address, std::shared_ptr<NSError> error) {
          done = true;
          icon = address;
          if (error && refusal) *refusal = error->localizedDescription();
        });
    EXPECT_TRUE(waitFor([&] { return done; }));
    return icon;
  }

  // The body at an address of the demo.
  std::string fetch(const std::string& address, int* status) {
    HTTPRequest request;
    request.URLString = address;
    std::optional<HTTPTransferResult> result;
    std::shared_ptr<NSError> error;
    HTTPEngine::shared().start(
        request, std::nullopt, nullptr,
        [&](HTTPTransferResult done) { RunLoop::main().post([&, done] { result = done; }); }, &error);
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    if (!result) return "";
    *status = static_cast<int>(result->response.statusCode);
    return result->body;
  }

  DemoPortal demo;
  std::shared_ptr<FCHTTPClient> client;
};

// An uploaded avatar is kept: the demo answers its address, serves the
// picture there and gives it as the user's icon from then on.
TEST_F(DemoPortalAvatarTest, AnUploadedAvatarIsKeptAndItsAddressAnswered) {
  const std::string picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, 'a');
  const std::string file = FileUtil::join(Sandbox::temporaryDirectory(), "face.png");
  ASSERT_TRUE(FileUtil::writeFileAtomically(file, picture));
  const auto first = upload("8", file);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rfind(demo.serverRoot() + "demo/avatar/", 0), 0u) << *first;
  int status = 0;
  EXPECT_EQ(fetch(*first, &status), picture);
  EXPECT_EQ(status, 200);

  const std::string second = std::string("\xff\xd8\xff", 3) + std::string(100, 'b');
  ASSERT_TRUE(FileUtil::writeFileAtomically(file, second));
  const auto next = upload("8", file);
  ASSERT_TRUE(next);
  EXPECT_NE(*next, *first) << "a new picture gets a new address, so no cache shows the old one";
  EXPECT_EQ(fetch(*next, &status), second);
  EXPECT_EQ(fetch(*first, &status), picture) << "the old address keeps its picture";

  std::shared_ptr<FCUser> user;
  ASSERT_TRUE(logIn(user));
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->icon, next);

  std::string refusal;
  EXPECT_FALSE(upload("999", file, &refusal)) << "no such user";
  EXPECT_NE(refusal.find("用户不存在"), std::string::npos) << refusal;
  fetch(demo.serverRoot() + "demo/avatar/999_1.jpg", &status);
  EXPECT_EQ(status, 404);
}

// The avatars the demo gives its users and posters are square pictures, as a
// face cut for one is, so they fill the round and square frames they show in;
// its other pictures stay wide.
TEST_F(DemoPortalAvatarTest, ItsAvatarsAreSquareAndItsOtherPicturesWide) {
  std::shared_ptr<FCUser> user;
  ASSERT_TRUE(logIn(user));
  ASSERT_NE(user, nullptr);
  ASSERT_TRUE(user->icon);
  struct Case {
    const char* name;
    std::string address;
    bool square;
  };
  const Case cases[] = {
      {"the user's avatar", *user->icon, true},
      {"a poster's avatar", demo.serverRoot() + "demo/img/avatar_0101.png", true},
      {"a post's picture", demo.serverRoot() + "demo/img/post_0101.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = 0;
    auto image = UIImage::imageWithData(fetch(c.address, &status));
    EXPECT_EQ(status, 200) << c.address;
    ASSERT_TRUE(image) << c.address;
    const CGSize size = image->size();
    if (c.square) {
      EXPECT_EQ(size.width, size.height);
    } else {
      EXPECT_GT(size.width, size.height * 1.5);
    }
  }
}

// With a state folder the demo keeps what it accepted: after a restart (on
// another port) a registered account logs in, an uploaded avatar and a
// comment are still there, at addresses of the new port. Without one a
// restart forgets them; a damaged state file starts afresh.
TEST_F(DemoPortalAvatarTest, WhatTheDemoAcceptedLastsAcrossARestartInItsStateFolder) {
  const std::string state = FileUtil::join(Sandbox::root(), "Library/DemoPortal");
  struct Case {
    const char* name;
    bool keeps;
    const char* damage;  // written over the state file before the restart
  };
  const Case cases[] = {{"kept", true, nullptr}, {"not kept", false, nullptr}, {"damaged", false, "{\"users\": [1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileUtil::removeItem(state);
    int status = 0;
    std::string root;
    {
      DemoPortal first("", c.keeps || c.damage ? state : "");
      ASSERT_TRUE(first.start());
      root = first.serverRoot();
      fetch(root + "do/myapi/reg.php?username=ming01&password=secret1&truename=%E5%B0%8F%E6%98%8E", &status);
      ASSERT_EQ(status, 200);
      fetch(root + "do/myapi/conmment.php?aid=12&uid=101&content=good", &status);
      Settings::setServerRoot(root);
      client = FCHTTPClient::initWithBaseURL(NSURL::URLWithString(root + "do/myapi/"));
      const std::string file = FileUtil::join(Sandbox::temporaryDirectory(), "face.png");
      ASSERT_TRUE(FileUtil::writeFileAtomically(file, std::string("\x89PNG\r\n\x1a\n", 8) + "face"));
      ASSERT_TRUE(upload("101", file));
      first.stop();
    }
    if (c.damage) {
      ASSERT_TRUE(FileUtil::writeFileAtomically(FileUtil::join(state, "portal-state.json"), c.damage));
    }
    DemoPortal again("", c.keeps || c.damage ? state : "");
    ASSERT_TRUE(again.start());
    const std::string newRoot = again.serverRoot();
    const std::string login = fetch(newRoot + "do/myapi/login.php?username=ming01&password=secret1", &status);
    const std::string comments = fetch(newRoot + "do/myapi/conmmentlist.php?aid=12", &status);
    if (!c.keeps) {
      EXPECT_NE(login.find("用户名或密码错误"), std::string::npos) << login;
      EXPECT_EQ(comments.find("good"), std::string::npos) << comments;
      again.stop();
      continue;
    }
    EXPECT_NE(login.find("\"status\":1"), std::string::npos) << login;
    EXPECT_NE(login.find("小明"), std::string::npos) << login;
    EXPECT_NE(comments.find("\"content\":\"good\",\"id\":\"100\",\"posttime\""), std::string::npos) << comments;
    EXPECT_NE(comments.find("ming01"), std::string::npos) << "the comment is still the user's\n" << comments;
    const std::string avatar = newRoot + "demo/avatar/101_1.jpg";
    EXPECT_NE(login.find(avatar), std::string::npos) << login;
    EXPECT_EQ(fetch(avatar, &status), std::string("\x89PNG\r\n\x1a\n", 8) + "face");
    EXPECT_EQ(status, 200);
    again.stop();
  }
}

}  // namespace

namespace {

// The demo portal starts without waiting for its thread: one stopped at once
// still ends (its thread is not left taking connections) and frees its port.
TEST(DemoPortalStartTest, AStopRightAfterTheStartEndsTheServer) {
  for (int round = 0; round < 20; ++round) {
    DemoPortal demo;
    ASSERT_TRUE(demo.start());
    const int port = demo.port();
    demo.stop();
    DemoPortal again;
    ASSERT_TRUE(again.start(port)) << "round " << round;
    again.stop();
  }
}

}  // namespace
