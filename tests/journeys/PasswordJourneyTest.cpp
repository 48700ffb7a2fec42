// A person logs in with the demo user and opens the pages whose addresses
// carry the password (the forum, a vote): afterwards the password is nowhere
// in the program's sandbox nor in anything it printed or logged, but in the
// commands the person typed.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/ProgramTest.h"

namespace {

constexpr const char* kJourneyPassword = "demo123";

class PasswordJourneyTest : public ProgramTest {};

// The files under a folder whose bytes hold the text (links are not followed).
std::vector<std::string> journeyFilesHolding(const std::string& folder, const std::string& text) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    if (!it->is_regular_file(error)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find(text) != std::string::npos) found.push_back(it->path().string());
  }
  return found;
}

TEST_F(PasswordJourneyTest, TheTypedPasswordIsNeitherKeptNorPrinted) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  std::string out;
  ASSERT_EQ(run("quit\n", out, "--mute"), 0);  // the first run shows the guide
  const int status = run(std::string(kOrbentaLaunchPicturesGone) + kOrbentaDemoLogIn +
                             "tap 论坛\n"
                             "until LiveWebViewPlayerViewController \"论坛\"\n"
                             "back\n"
                             "until not LiveWebViewPlayerViewController\n"
                             "tap 活动\n"
                             "until 评选最美社区工作者\n"
                             "tap 评选最美社区工作者\n"
                             "until password=**** \"评选最美社区工作者\"\n"  // the page and its title
                             "until not (loading)\n"                         // and whatever the page loads besides
                             "back\n"
                             "until not GWebViewController\n"
                             "quit\n",
                         out, "--mute");
  const std::string err = readAll(sandboxRoot + "/err.txt");
  EXPECT_EQ(status, 0) << err;
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  // Both pages were shown, the vote page's address masked.
  EXPECT_NE(out.find("NQMainPagedViewController > LiveWebViewPlayerViewController \"论坛\""), std::string::npos) << out;
  EXPECT_NE(out.find("/wap/showplayatc.php?id=3002&username=lanvey&password=****"), std::string::npos) << out;
  // The vote page answers the text-size script the app runs on it.
  EXPECT_EQ(err.find("web page script failed"), std::string::npos) << err;

  // Typed into the password field, it is echoed as one * a character.
  EXPECT_EQ(out.find(kJourneyPassword), std::string::npos) << out;
  EXPECT_NE(out.find("> type " + std::string(std::string_view(kJourneyPassword).size(), '*') + "\n"), std::string::npos)
      << out;
  EXPECT_EQ(err.find(kJourneyPassword), std::string::npos) << err;
  EXPECT_EQ(journeyFilesHolding(sandboxRoot + "/app", kJourneyPassword), std::vector<std::string>{});
}

}  // namespace
