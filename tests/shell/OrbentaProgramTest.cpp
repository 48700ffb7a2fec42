#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/ChildProcess.h"
#include "foundation/Sandbox.h"
#include "kits/DatabaseQueue.h"
#include "kits/SecureStore.h"
#include "portal/FCUser.h"
#include "support/ChildProcesses.h"
#include "support/ProgramTest.h"
#include "support/RunningProgram.h"
#include "support/Watchdog.h"

namespace {

class OrbentaProgramTest : public ProgramTest {};

// The demo user's password shows only where a typed command was echoed,
// never on a screen.
void expectDemoPasswordOnlyInTypedCommands(const std::string& out) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("demo123") != std::string::npos) {
      EXPECT_EQ(line.rfind("> type", 0), 0u) << line;
    }
  }
}

TEST_F(OrbentaProgramTest, HelpListsTheCommands) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  std::string out;
  EXPECT_EQ(run("", out, "--help"), 0);
  for (const char* command : {"tap TEXT",
                              "tapimage NAME",
                              "tab N|TITLE",
                              "scroll",
                              "back",
                              "type TEXT",
                              "alert N",
                              "push ID",
                              "remote play",
                              "net wifi",
                              "resign",
                              "open [NAME",
                              "pick photo FILE",
                              "pick movie FILE",
                              "pick cancel",
                              "camera allow|deny|none",
                              "library allow|deny",
                              "png FILE",
                              "quit",
                              "--sandbox"}) {
    EXPECT_NE(out.find(command), std::string::npos) << command;
  }
}

// The picker commands answer for a picker on screen only; the permissions take their words only.
TEST_F(OrbentaProgramTest, PickerAndPermissionCommandsCheckTheirInput) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  std::string out;
  const int status = run("pick cancel\npick photo " + sandboxRoot +
                             "/none.jpg\npick video x\n"
                             "camera none\ncamera maybe\nlibrary deny\nlibrary later\nquit\n",
                         out);
  EXPECT_EQ(status, 0) << readAll(sandboxRoot + "/err.txt");
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  EXPECT_NE(out.find("no photo picker shows"), std::string::npos) << out;
  EXPECT_NE(out.find("pick photo FILE | pick movie FILE | pick cancel"), std::string::npos) << out;
  EXPECT_NE(out.find("camera allow|deny|none\n"), std::string::npos) << out;
  EXPECT_NE(out.find("library allow|deny\n"), std::string::npos) << out;
}

// A server root that is not an http(s) address: given with --server, the
// program refuses it in one line naming it, and runs nothing; as the
// setting "serverRoot", it says so once and runs on the demo portal.
TEST_F(OrbentaProgramTest, AServerRootThatIsNotHTTPIsRefused) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  struct Case {
    const char* name;
    const char* arguments;
    const char* setting;  // the settings file's "serverRoot"
    const char* address;  // what the error names
    int status;
  };
  const Case cases[] = {
      {"--server ftp", "--server ftp://x/", nullptr, "ftp://x/", 2},
      {"--server file", "--server file:///etc/", nullptr, "file:///etc/", 2},
      {"--server without a host", "--server http://", nullptr, "http://", 2},
      {"the setting", "", "ftp://y/", "ftp://y/", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(sandboxRoot + "/app");
    std::filesystem::remove(sandboxRoot + "/app/settings.json");
    if (c.setting) {
      std::ofstream(sandboxRoot + "/app/settings.json") << "{\"serverRoot\": \"" << c.setting << "\"}";
    }
    std::string out;
    EXPECT_EQ(run("quit\n", out, c.arguments), c.status) << readAll(sandboxRoot + "/err.txt");
    const std::string errors = readAll(sandboxRoot + "/err.txt");
    std::istringstream lines(errors);
    int naming = 0;
    for (std::string line; std::getline(lines, line);) naming += line.find(c.address) != std::string::npos;
    EXPECT_EQ(naming, 1) << errors;
    if (c.status == 2) {
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
      EXPECT_EQ(out.find("demo portal on"), std::string::npos) << out;
    } else {
      EXPECT_NE(out.find("demo portal on"), std::string::npos) << out;
    }
  }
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
                             "png " +
                             png +
                             "\n"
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

// The program's sandbox holds the demo user logged in, password and all: a
// start keeps both (the personal centre shows the user). Without the
// archive, as a run killed between the log-in's two writes leaves it, the
// next start removes the password.
TEST_F(OrbentaProgramTest, AStartRemovesAPasswordLeftWithoutItsUserAndKeepsALoggedInOnes) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  std::string out;
  ASSERT_EQ(run("quit\n", out), 0);  // the first run shows the guide
  // The program's sandbox, seen from here for its archive and keychain.
  const auto inProgramSandbox = [this](const std::function<void()>& step) {
    Sandbox::setRoot(sandboxRoot + "/app");
    step();
    Sandbox::setRoot(sandboxRoot);
  };
  std::optional<std::string> item;
  const auto readItem = [&] {
    item = SecureStore::passwordForService(FCUser::passwordItemService(), FCUser::passwordItemAccount());
  };
  inProgramSandbox([] {
    auto user = std::make_shared<FCUser>();
    user->initWithDictionary({{"id", "8"}, {"name", "lanvey"}, {"truename", "兰维市民"}});
    user->pwd = "demo123";
    ASSERT_TRUE(FCUser::saveCurrentUser(user));
  });

  ASSERT_EQ(run(std::string(kOrbentaLaunchPicturesGone) + "tab 4\nuntil 兰维市民\nquit\n", out), 0)
      << readAll(sandboxRoot + "/err.txt");
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  inProgramSandbox(readItem);
  EXPECT_EQ(item, "demo123");

  inProgramSandbox([] { ASSERT_TRUE(FileUtil::removeItem(FCUser::userSavedPath())); });
  ASSERT_EQ(run(std::string(kOrbentaLaunchPicturesGone) + "quit\n", out), 0) << readAll(sandboxRoot + "/err.txt");
  inProgramSandbox(readItem);
  EXPECT_EQ(item, std::nullopt);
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
  EXPECT_NE(
      out.find("screens to open:\n  LMListViewController\n  NQLMGridViewController\n  VQBroadcastViewController\n  "
               "VQCommentListViewController ID [NAME]\n  VQLiveListViewController\n  VQLivePlayerViewController ID "
               "[TYPE]\n  VQNewsListViewController LMID [TITLE] [NTYPE]\n  VQOtherViewController LMID TITLE\n  "
               "VQPagePicViewController\n  VQPagedVideoViewController\n  VQTJProListViewController\n  "
               "VQTabedLiveViewController\n  VQVodGridShowViewController ID TITLE\n"),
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

namespace {

// The files a running process has mapped (libraries, fonts...), one per line.
std::string mappedFiles(pid_t pid) {
  std::istringstream maps(readProcFile("/proc/" + std::to_string(pid) + "/maps"));
  std::string files;
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash != std::string::npos) files += line.substr(slash) + "\n";
  }
  return files;
}

// The libraries an ELF program names for the system's loader to load before
// its main (its DT_NEEDED entries); empty when the file is not a 64-bit ELF.
std::vector<std::string> neededLibraries(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, file.tellg())), '\0');
  file.seekg(0);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::vector<std::string> needed;
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header) return needed;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return needed;
  auto section = [&](std::size_t index) {
    Elf64_Shdr shdr{};
    const std::size_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
    if (index < header.e_shnum && at + sizeof shdr <= bytes.size()) std::memcpy(&shdr, bytes.data() + at, sizeof shdr);
    return shdr;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr dynamic = section(i);
    if (dynamic.sh_type != SHT_DYNAMIC) continue;
    const Elf64_Shdr strings = section(dynamic.sh_link);
    for (std::size_t at = dynamic.sh_offset;
         at + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size && at + sizeof(Elf64_Dyn) <= bytes.size();
         at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      std::memcpy(&entry, bytes.data() + at, sizeof entry);
      if (entry.d_tag == DT_NULL) break;
      const std::size_t name = strings.sh_offset + entry.d_un.d_val;
      if (entry.d_tag == DT_NEEDED && name < bytes.size()) needed.emplace_back(bytes.c_str() + name);
    }
  }
  return needed;
}

// The processes whose parent is `pid`, with their names.
std::vector<std::pair<pid_t, std::string>> childProcesses(pid_t pid) {
  std::vector<std::pair<pid_t, std::string>> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = readProcFile(entry.path() / "stat");
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > text.size()) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string state, parent;
    fields >> state >> parent;
    if (parent == std::to_string(pid) && state != "Z")
      children.emplace_back(std::stoi(name), text.substr(open + 1, close - open - 1));
  }
  return children;
}

// Whether the process is gone (or a zombie) within `seconds`.
bool processEnds(pid_t pid, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = readProcFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = text.rfind(')');
    if (text.empty() || (close != std::string::npos && text.compare(close + 2, 1, "Z") == 0)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The HTTP library (with its TLS and Kerberos libraries), the crypto library,
// the barcode decoder and the web engine load with dlopen when first needed
// (the first two during the launch's pause), never before main.
TEST_F(OrbentaProgramTest, LibrariesLoadedOnFirstUseAreNotLoadedBeforeMain) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  const std::vector<std::string> needed = neededLibraries(programPath());
  ASSERT_FALSE(needed.empty());
  EXPECT_NE(std::find(needed.begin(), needed.end(), "libc.so.6"), needed.end());
  for (const auto& library : needed) {
    for (const char* later : {"libcurl", "libssl", "libcrypto", "libgnutls", "libZXing", "libwebkit", "libgst"}) {
      EXPECT_EQ(library.find(later), std::string::npos) << library << " is loaded before main";
    }
  }
}

// What the home tab does not need loads later: at the home tab, with its
// banner in from the portal, the program has loaded the HTTP library but
// neither the barcode decoder nor a web server (the demo portal serves from
// a process of its own, which ends with the program, however it ends). The
// community clip's still, made by a helper program, loads no FFmpeg either.
TEST_F(OrbentaProgramTest, TheHomeTabLoadsNeitherTheBarcodeDecoderNorAServer) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the program killed" : "the program quits");
    RunningProgram program(programPath(), sandboxRoot + "/app", sandboxRoot + "/err.txt");
    ASSERT_GT(program.pid(), 0);
    program.send("show all\n");
    ASSERT_TRUE(program.waitForOutput("AdInfoView", kWatchdogSeconds)) << program.output() << readAll(sandboxRoot + "/err.txt");

    const std::string files = mappedFiles(program.pid());
    EXPECT_NE(files.find("/libcurl"), std::string::npos) << files;
    for (const char* unneeded : {"libZXing", "liborbenta_barcode", "libcpp-httplib"}) {
      EXPECT_EQ(files.find(unneeded), std::string::npos) << unneeded << " is loaded:\n" << files;
    }
    if (!killed) {
      // The clip's row shows its still once made (the placeholder picture gone).
      program.send("tab 3\n");
      const std::string stillShown = "UILabel \"江边的晚霞太美了\"\n";
      bool shown = false;
      const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
      while (!shown && std::chrono::steady_clock::now() < deadline) {
        program.send("show all\n");  // the first-run guide covers the tabs
        ASSERT_TRUE(program.waitForOutput("=== end ===", kWatchdogSeconds));
        const std::string& out = program.output();
        for (auto at = out.find(stillShown); at != std::string::npos && !shown; at = out.find(stillShown, at + 1)) {
          const auto next = at + stillShown.size();
          const std::string row = out.substr(next, out.find('\n', next) - next);
          shown = row.find("UIImageView [image: video_playbtn_s.png]") != std::string::npos;
        }
        if (!shown) program.clearOutput();
      }
      ASSERT_TRUE(shown) << program.output();
      const std::string after = mappedFiles(program.pid());
      for (const char* unneeded : {"libavcodec", "libavformat"}) {
        EXPECT_EQ(after.find(unneeded), std::string::npos) << unneeded << " is loaded:\n" << after;
      }
    }
    pid_t demo = -1;
    for (const auto& [child, name] : childProcesses(program.pid())) {
      if (name == "orbenta-demo") demo = child;
    }
    ASSERT_GT(demo, 0) << "no demo portal process";

    if (killed) {
      kill(program.pid(), SIGKILL);
    } else {
      program.send("quit\n");
    }
    program.waitForExit(kWatchdogSeconds);
    EXPECT_TRUE(processEnds(demo, kWatchdogSeconds)) << "the demo portal outlives the program";
  }
}

// The regular files under a folder, by their path below it.
std::vector<std::string> filesUnder(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (!it->is_directory(typeError)) files.push_back(std::filesystem::relative(it->path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// How a running program is told to end.
struct EndCase {
  const char* name;
  int signal;  // 0: the quit command
  bool toTheGroup;
};

// Being told to end ends the program as `quit` does: it answers 0 and leaves
// no file of its own in the sandbox's temporary folder, where its private
// display keeps its cookie while a web page shows.
class OrbentaProgramEndTest : public OrbentaProgramTest {
 protected:
  void expectAnEndLeavesNothingInTheTemporaryFolder(const EndCase& c);
};

void OrbentaProgramEndTest::expectAnEndLeavesNothingInTheTemporaryFolder(const EndCase& c) {
  SCOPED_TRACE(c.name);
  const std::string sandbox = sandboxRoot + "/" + c.name;
  const std::string errors = sandboxRoot + "/err-" + c.name + ".txt";
  RunningProgramOptions options;
  // No display of its own: the web engine starts a private one; and a process group of its own, as a
  // terminal's job has (its Ctrl-C goes to the group).
  options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.ownProcessGroup = true;
  RunningProgram program(programPath(), sandbox, errors, options);
  ASSERT_GT(program.pid(), 0);
  program.send(std::string(kOrbentaCloseGuide) + "push 12 台风预警\nalert 1\nshow\n");
  ASSERT_TRUE(program.waitForOutput("web page: ", kWatchdogSeconds)) << program.output() << readAll(errors);
  // Until the page has come, or the page says why it cannot show.
  while (program.output().find("新能源公交车全面上线") == std::string::npos &&
         program.output().find("(not shown") == std::string::npos) {
    program.send("show\n");
    ASSERT_TRUE(program.waitForOutput("=== end ===", kWatchdogSeconds)) << program.output();
    if (program.output().find("新能源公交车全面上线") == std::string::npos) program.clearOutput();
  }
  const std::string temporary = sandbox + "/tmp";
  if (program.output().find("新能源公交车全面上线") != std::string::npos) {
    const std::string cookie = "WebKit/display-cookie-" + std::to_string(program.pid());
    const auto files = filesUnder(temporary);
    EXPECT_NE(std::find(files.begin(), files.end(), cookie), files.end()) << "the private display shows the page";
  }
  if (c.signal == 0) {
    program.send("quit\n");
  } else {
    ASSERT_EQ(kill(c.toTheGroup ? -program.pid() : program.pid(), c.signal), 0);
  }
  EXPECT_EQ(program.waitForExit(kWatchdogSeconds), 0) << readAll(errors);
  EXPECT_EQ(filesUnder(temporary), std::vector<std::string>{});
}

// Quit, a kill's SIGTERM, and SIGINT or SIGHUP sent to the program alone; a
// terminal's Ctrl-C and hang-up reach every process of the program's group,
// its helpers too. Each case a program of its own, side by side.
constexpr EndCase kEndCases[] = {
    {"quit", 0, false},
    {"SIGTERM", SIGTERM, false},
    {"SIGINT", SIGINT, false},
    {"SIGHUP", SIGHUP, false},
    {"Ctrl-C", SIGINT, true},
    {"a terminal's hang-up", SIGHUP, true},
};

class OrbentaProgramEndCaseTest : public OrbentaProgramEndTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OrbentaProgramEndCaseTest, AnEndLeavesNothingInTheTemporaryFolder) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  expectAnEndLeavesNothingInTheTemporaryFolder(kEndCases[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(EachCase, OrbentaProgramEndCaseTest, ::testing::Range<std::size_t>(0, std::size(kEndCases)));

// The private display a program without a display started for its pages
// ends with it when it is killed outright (it cannot end it itself then).
TEST_F(OrbentaProgramEndTest, AKilledProgramsPrivateDisplayEndsWithIt) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  const std::string errors = sandboxRoot + "/err.txt";
  RunningProgramOptions options;
  options.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"};
  RunningProgram program(programPath(), sandboxRoot + "/app", errors, options);
  ASSERT_GT(program.pid(), 0);
  program.send(std::string(kOrbentaCloseGuide) + "push 12 台风预警\nalert 1\nshow\n");
  ASSERT_TRUE(program.waitForOutput("web page: ", kWatchdogSeconds)) << program.output() << readAll(errors);
  pid_t display = -1;
  const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
  while (display < 0 && std::chrono::steady_clock::now() < deadline) {
    for (const auto& [child, name] : childProcesses(program.pid())) {
      if (name == "Xvfb") display = child;
    }
    if (display < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GT(display, 0) << "the program started no private display\n" << readAll(errors);
  ASSERT_EQ(kill(program.pid(), SIGKILL), 0);
  program.waitForExit(kWatchdogSeconds);
  const bool ended = processEnds(display, kWatchdogSeconds);
  EXPECT_TRUE(ended) << "the private display outlives the program";
  if (!ended) kill(display, SIGKILL);
}

// A start removes what a killed run left of the program's own temporary
// files, in every folder it writes to (the album, the keychain, the
// defaults, the temporary folder, the caches, the documents) and the cookie
// of a private display whose program is gone; a file of the user's, and the
// cookie of a program still running on the same sandbox, stay.
TEST_F(OrbentaProgramTest, AStartRemovesWhatAKilledRunLeftAndNothingElse) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  // The number of a process that has ended.
  ChildProcess::Launch ended;
  ended.arguments = {"/bin/true"};
  std::string error;
  const auto goneProcess = ChildProcess::start(ended, &error);
  ASSERT_TRUE(goneProcess) << error;
  goneProcess->wait();
  const pid_t gone = goneProcess->pid();
  struct Case {
    std::string path;  // below the sandbox
    bool removed;
  };
  const Case cases[] = {
      {"Documents/PhotoAlbum/.IMG_0006.png.Ab12Cd", true},
      {"Documents/PhotoAlbum/.IMG.png.orbenta-Ab12Cd", true},
      {"Documents/PhotoAlbum/IMG_0003.png", false},
      {"Documents/PhotoAlbum/.holiday.backup", false},
      {"Documents/PhotoAlbum/.IMG_0003.png.backup.jpg", false},
      {"Library/Keychain/.items.json.Q1w2E3", true},
      {"Library/Keychain/.install.key.orbenta-Q1w2E3", true},
      {"Library/Preferences/.NSUserDefaults.json.Zx9Yw8", true},
      {"Library/Preferences/.other.plist.Zx9Yw8", false},
      {"tmp/.o_17000000001.jpg.orbenta-Aa1Bb2", true},
      {"tmp/WebKit/display-cookie-" + std::to_string(gone), true},
      {"tmp/WebKit/display-cookie-" + std::to_string(getpid()), false},
      {"tmp/notes.txt", false},
      {"Documents/.xcz.orbenta-Zx9Yw8", true},
      {"Documents/notes.txt", false},
  };
  const std::string sandbox = sandboxRoot + "/app";
  for (const auto& c : cases) {
    const auto path = std::filesystem::path(sandbox) / c.path;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "left";
  }
  std::string out;
  ASSERT_EQ(run("quit\n", out), 0) << out << readAll(sandboxRoot + "/err.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(std::filesystem::exists(std::filesystem::path(sandbox) / c.path), !c.removed);
  }
}

// Another process holds a new database file locked while the program
// starts (it cannot make its tables then), and lets go: the next favourite
// is kept, and it is in the file.
TEST_F(OrbentaProgramTest, AFavouriteAfterTheDatabaseWasLockedAtTheStartIsKept) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << "build the orbenta target: " << programPath();
  const std::string sandbox = sandboxRoot + "/app";
  const std::string file = sandbox + "/Documents/drq.db";
  std::filesystem::create_directories(sandbox + "/Documents");
  Database other(file);
  ASSERT_TRUE(other.open());
  ASSERT_TRUE(other.executeUpdate("BEGIN EXCLUSIVE"));
  RunningProgram program(programPath(), sandbox, sandboxRoot + "/err.txt");
  ASSERT_GT(program.pid(), 0);
  // The first screen shows once the launch has run (and found the file locked).
  ASSERT_TRUE(program.waitForOutput("=== end ===", kWatchdogSeconds)) << program.output();
  ASSERT_TRUE(other.executeUpdate("ROLLBACK"));
  program.send(std::string(kOrbentaCloseGuide) + "push 12 台风预警\nalert 1\ntapimage tabbar_favor\nquit\n");
  // The screen after the tap comes before the echo of quit.
  ASSERT_TRUE(program.waitForOutput("> quit", kWatchdogSeconds)) << program.output();
  const std::string& out = program.output();
  const auto tap = out.find("> tapimage tabbar_favor");
  ASSERT_NE(tap, std::string::npos) << out;
  const std::string favourite = out.substr(tap, out.find("> quit") - tap);
  // The button shows the article kept (its toast may have gone on a busy machine).
  EXPECT_NE(favourite.find("[image: tabbar_favor_selected]"), std::string::npos) << favourite;
  EXPECT_EQ(favourite.find("收藏失败"), std::string::npos) << favourite;
  EXPECT_EQ(program.waitForExit(kWatchdogSeconds), 0);
  auto rows = other.executeQuery("SELECT itemid FROM t_collection");
  ASSERT_TRUE(rows && rows->next()) << "no favourite in the file";
  EXPECT_EQ(rows->stringForColumn("itemid"), "12");
}

}  // namespace
