#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/ProgramTest.h"

namespace {

class OrbentaProgramTest : public ProgramTest {};

// The demo user's password shows only where a typed command was echoed,
// never on a screen.
void expectDemoPasswordOnlyInTypedCommands(const std::string& out) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("demo123") != std::string::npos) EXPECT_EQ(line.rfind("> type", 0), 0u) << line;
  }
}

TEST_F(OrbentaProgramTest, HelpListsTheCommands) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  std::string out;
  EXPECT_EQ(run("", out, "--help"), 0);
  for (const char* command : {"tap TEXT", "tapimage NAME", "tab N|TITLE", "scroll", "back", "type TEXT", "alert N", "push ID",
                              "remote play", "net wifi", "resign", "open [NAME", "pick photo FILE", "pick movie FILE", "pick cancel",
                              "camera allow|deny|none", "library allow|deny", "png FILE", "quit", "--sandbox"}) {
    EXPECT_NE(out.find(command), std::string::npos) << command;
  }
}

// The picker commands answer for a picker on screen only; the permissions take their words only.
TEST_F(OrbentaProgramTest, PickerAndPermissionCommandsCheckTheirInput) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  std::string out;
  const int status = run("pick cancel\npick photo " + sandboxRoot + "/none.jpg\npick video x\n"
                         "camera none\ncamera maybe\nlibrary deny\nlibrary later\nquit\n",
                         out);
  EXPECT_EQ(status, 0) << readAll(sandboxRoot + "/err.txt");
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  EXPECT_NE(out.find("no photo picker shows"), std::string::npos) << out;
  EXPECT_NE(out.find("pick photo FILE | pick movie FILE | pick cancel"), std::string::npos) << out;
  EXPECT_NE(out.find("camera allow|deny|none\n"), std::string::npos) << out;
  EXPECT_NE(out.find("library allow|deny\n"), std::string::npos) << out;
}

TEST_F(OrbentaProgramTest, RunsAgainstTheDemoPortalAndTakesCommands) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  const std::string png = sandboxRoot + "/screen.png";
  std::string out;
  const int status = run(std::string(kOrbentaCloseGuide) +
                         "tab 资讯\n"
                         "tab 9\n"
                         "push 0042 台风预警\n"
                         "alert 1\n"
                         "until GWebViewController\n"
                         "back\n"
                         "until not GWebViewController\n"
                         "remote play\n"
                         "png " + png + "\n"
                         "quit\n",
                         out);
  EXPECT_EQ(status, 0) << readAll(sandboxRoot + "/err.txt");
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  // The first screen: the home tab over the root tab container.
  EXPECT_NE(out.find("demo portal on http://127.0.0.1:"), std::string::npos) << out;
  EXPECT_NE(out.find("stack: NQMainPagedViewController"), std::string::npos) << out;
  EXPECT_NE(out.find("tab: 0 首页"), std::string::npos) << out;
  EXPECT_NE(out.find("tab: 1 资讯"), std::string::npos) << out;
  EXPECT_NE(out.find("no such tab: 9"), std::string::npos) << out;
  // The push alert with its buttons, then the article page it opened.
  EXPECT_NE(out.find("推送消息"), std::string::npos) << out;
  EXPECT_NE(out.find("启动"), std::string::npos) << out;
  // The article page sets no title of its own.
  EXPECT_NE(out.find("stack: NQMainPagedViewController > GWebViewController\n"), std::string::npos) << out;
  EXPECT_NE(out.find("not delivered: remote control is off"), std::string::npos) << out;
  EXPECT_NE(out.find("written " + png), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(png));
  // The database is kept in the sandbox.
  EXPECT_TRUE(std::filesystem::exists(sandboxRoot + "/app/Documents/drq.db"));
}

TEST_F(OrbentaProgramTest, VideoTabPlaysTheFirstDemoChannelAndTakesNetworkCommands) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  std::string out;
  // The stream may take long to start on a loaded machine (the media
  // engine's first load included): the test waits for it.
  const int status = run(std::string(kOrbentaCloseGuide) +
                         "tab 2\n"
                         "until media news.m3u8 (playing\n"
                         "until 播放中\n"
                         "media\n"
                         "show all\n"
                         "net cellular\n"
                         "net satellite\n"
                         "page finish\n"
                         "page jump\n"
                         "quit\n",
                         out);
  EXPECT_EQ(status, 0) << readAll(sandboxRoot + "/err.txt");
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  EXPECT_NE(out.find("兰维新闻综合"), std::string::npos) << out;
  EXPECT_NE(out.find("播放中"), std::string::npos) << out;
  EXPECT_NE(out.find("/demo/live/news.m3u8 (playing"), std::string::npos) << out;
  EXPECT_NE(out.find("net wifi|cellular|none"), std::string::npos) << out;
  EXPECT_NE(out.find("no web page shows"), std::string::npos) << out;
}

// A person logs in from the right bar button with the demo portal's user;
// the personal centre then shows the nickname the portal sent.
TEST_F(OrbentaProgramTest, LogsInThroughTheFormAgainstTheDemoPortal) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  std::string out;
  ASSERT_EQ(run("quit\n", out), 0);  // the first run shows the guide
  const int status = run(std::string(kOrbentaLaunchPicturesGone) + kOrbentaDemoLogIn +
                         "tab 4\n"
                         "until 兰维市民\n"
                         "quit\n",
                         out);
  EXPECT_EQ(status, 0) << readAll(sandboxRoot + "/err.txt");
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  EXPECT_NE(out.find("NQMainPagedViewController > VQLoginViewController \"登录\""), std::string::npos) << out;
  EXPECT_EQ(out.find("refused"), std::string::npos) << out;
  EXPECT_NE(out.find("UILabel \"兰维市民\""), std::string::npos) << out;
  expectDemoPasswordOnlyInTypedCommands(out);
}

}  // namespace

namespace {

TEST_F(OrbentaProgramTest, OpenListsAndPushesScreensNoScreenOpens) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  std::string out;
  const int status = run(std::string(kOrbentaCloseGuide) +
                         "open\n"
                         "open VQNewsListViewController 65 美食\n"
                         "open NQLMGridViewController\n"
                         "until 兰维故事\n"
                         "show all\n"
                         "open VQOtherViewController 46 便民 服务\n"
                         "until 教育\n"
                         "show all\n"
                         "open VQNoSuchViewController\n"
                         "quit\n",
                         out);
  EXPECT_EQ(status, 0) << readAll(sandboxRoot + "/err.txt");
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  EXPECT_NE(out.find("screens to open:\n  LMListViewController\n  NQLMGridViewController\n  VQBroadcastViewController\n  VQCommentListViewController ID [NAME]\n  VQLiveListViewController\n  VQLivePlayerViewController ID [TYPE]\n  VQNewsListViewController LMID [TITLE] [NTYPE]\n  VQOtherViewController LMID TITLE\n  VQPagePicViewController\n  VQPagedVideoViewController\n  VQTJProListViewController\n  VQTabedLiveViewController\n  VQVodGridShowViewController ID TITLE\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("stack: NQMainPagedViewController > VQNewsListViewController \"美食\" > NQLMGridViewController"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("UILabel \"兰维故事\""), std::string::npos) << out;
  // The pager of column "46" under its two-word title, with that column's four services.
  EXPECT_NE(out.find("> NQLMGridViewController > VQOtherViewController"), std::string::npos) << out;
  EXPECT_NE(out.find("UILabel \"便民 服务\""), std::string::npos) << out;
  EXPECT_NE(out.find("UIButton \"教育\""), std::string::npos) << out;
  EXPECT_EQ(out.find("UIButton \"文旅\""), std::string::npos) << out;
  EXPECT_NE(out.find("no such screen: VQNoSuchViewController"), std::string::npos) << out;
}

}  // namespace

namespace {

// The community lists against the demo portal: the post list with its masked
// names and the sample clip's row, and a vote page opened after logging in,
// whose address never shows the password.
TEST_F(OrbentaProgramTest, CommunityListsAndAVotePageWithoutThePasswordOnScreen) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  std::string out;
  ASSERT_EQ(run("quit\n", out), 0);  // the first run shows the guide
  const int status = run(std::string(kOrbentaLaunchPicturesGone) +
                         "tab 3\n"
                         "until 江边的晚霞太美了\n"
                         "until 138****5678\n"
                         "tab 0\n" +
                         kOrbentaDemoLogIn +
                         "tap 活动\n"
                         "until 评选最美社区工作者\n"
                         "tap 评选最美社区工作者\n"
                         "until password=****\n"
                         "quit\n",
                         out);
  EXPECT_EQ(status, 0) << readAll(sandboxRoot + "/err.txt");
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  EXPECT_NE(out.find("UILabel \"138****5678\""), std::string::npos) << out;
  EXPECT_NE(out.find("UILabel \"江边的晚霞太美了\""), std::string::npos) << out;
  EXPECT_NE(out.find("VQSubjectVoteListViewController \"活动专题\" > GWebViewController"), std::string::npos) << out;
  EXPECT_NE(out.find("showplayatc.php?id=3002&username=lanvey&password=****"), std::string::npos) << out;
  expectDemoPasswordOnlyInTypedCommands(out);
}

}  // namespace
