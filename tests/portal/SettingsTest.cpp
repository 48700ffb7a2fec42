/*
 * Tests how Settings resolves the server root and other values, from a root set in code, through
 * the ORBENTA_SERVER_ROOT environment variable and the sandbox settings file, down to the built-in
 * demo root. The fixture clears Settings and the variable before each test and restores both
 * afterwards, so no test sees leftover configuration and the runner's environment ends as it
 * began.
 */
#include "portal/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/NSLog.h"
#include "foundation/Sandbox.h"
#include "support/OrbentaTest.h"

namespace {

class SettingsTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    Settings::resetForTesting();
    // Saves the runner's value, since the tests below set and clear this variable; getenv returns
    // null when it is unset, which becomes nullopt.
    saved_ = std::getenv("ORBENTA_SERVER_ROOT") ? std::optional<std::string>(std::getenv("ORBENTA_SERVER_ROOT"))
                                                : std::nullopt;
    ::unsetenv("ORBENTA_SERVER_ROOT");
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("ORBENTA_SERVER_ROOT", saved_->c_str(), 1);
    } else {
      ::unsetenv("ORBENTA_SERVER_ROOT");
    }
    // Resetting again after the variable is restored keeps values set by this test from reaching
    // the next one.
    Settings::resetForTesting();
    OrbentaTest::TearDown();
  }
  void writeSettingsFile(const std::string& json) {
    // ASSERT inside a helper only returns from the helper, so the calling test goes on after a
    // failed write.
    ASSERT_TRUE(FileUtil::writeFileAtomically(Settings::settingsFilePath(), json));
  }

  std::optional<std::string> saved_;
};

TEST_F(SettingsTest, ServerRootComesFromValueEnvironmentFileOrTheDemoDefault) {
  EXPECT_EQ(Settings::settingsFilePath(), Sandbox::root() + "/settings.json");
  EXPECT_FALSE(Settings::hasConfiguredServerRoot());
  EXPECT_EQ(Settings::serverRoot(), Settings::kDemoServerRoot);
  EXPECT_EQ(Settings::apiBaseURL(), std::string(Settings::kDemoServerRoot) + "do/myapi");

  // The file's root has no trailing slash, so the checks below show serverRoot adding one and
  // apiBaseURL appending "do/myapi" after it.
  writeSettingsFile(R"({"serverRoot":"http://file.example/portal","wechatAppId":"wx1"})");
  EXPECT_TRUE(Settings::hasConfiguredServerRoot());
  EXPECT_EQ(Settings::serverRoot(), "http://file.example/portal/");  // "/" added
  EXPECT_EQ(Settings::apiBaseURL(), "http://file.example/portal/do/myapi");
  EXPECT_EQ(Settings::value("wechatAppId"), "wx1");
  EXPECT_FALSE(Settings::value("qqAppId"));

  ::setenv("ORBENTA_SERVER_ROOT", "http://env.example/", 1);
  EXPECT_EQ(Settings::serverRoot(), "http://env.example/");

  Settings::setServerRoot("http://127.0.0.1:9/");
  EXPECT_EQ(Settings::serverRoot(), "http://127.0.0.1:9/");
  EXPECT_EQ(Settings::apiBaseURL(), "http://127.0.0.1:9/do/myapi");
  // An explicit apiBaseURL overrides the one built from the server root, and its trailing slash is
  // dropped.
  Settings::setValue("apiBaseURL", "http://api.example/v1/");
  EXPECT_EQ(Settings::apiBaseURL(), "http://api.example/v1");

  // Clearing the root set in code falls back to the environment, not to the file or the demo.
  Settings::setServerRoot(std::nullopt);
  EXPECT_EQ(Settings::serverRoot(), "http://env.example/");
}

TEST_F(SettingsTest, AServerRootThatIsNotAnHTTPURLFallsBackToTheDemo) {
  for (const char* root : {"ftp://x/", "not a url", "/relative/", "file:///etc/"}) {
    SCOPED_TRACE(root);
    Settings::setServerRoot(root);
    EXPECT_FALSE(Settings::hasConfiguredServerRoot());
    Log::beginCapture();
    // Each rejected root logs exactly one message when read, then serves the demo root.
    EXPECT_EQ(Settings::serverRoot(), Settings::kDemoServerRoot);
    EXPECT_EQ(Log::endCapture().size(), 1u);
  }
}

TEST_F(SettingsTest, EnvironmentNamesAreUpperSnakeCase) {
  // Each camel-case key becomes ORBENTA_ plus its words in upper case joined by underscores; a run
  // of capitals such as "URL" stays one word.
  EXPECT_EQ(Settings::environmentName("serverRoot"), "ORBENTA_SERVER_ROOT");
  EXPECT_EQ(Settings::environmentName("apiBaseURL"), "ORBENTA_API_BASE_URL");
  EXPECT_EQ(Settings::environmentName("qqAppKey"), "ORBENTA_QQ_APP_KEY");
}

}  // namespace
