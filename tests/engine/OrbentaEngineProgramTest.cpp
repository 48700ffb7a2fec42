#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/UIImage.h"
#include "support/ChildProcesses.h"
#include "support/ProgramTest.h"
#include "support/RunningProgram.h"
#include "support/Watchdog.h"

namespace {

// The orbenta program with real pages (it shares this program's display).
class OrbentaEngineProgramTest : public ProgramTest {};

// The program's answer to the n-th (from 1) command that starts with `command`:
// what it said and the screen after it.
std::string answerTo(const std::string& out, const std::string& command, int occurrence = 1) {
  std::size_t at = 0;
  for (int seen = 0; seen < occurrence; ++seen) {
    at = out.find("> " + command, seen == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "";
  }
  const auto end = out.find("=== end ===", at);
  return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The article page shows the demo article; a link the page does not have is
// refused; a tap on its first picture opens the photo browser there.
TEST_F(OrbentaEngineProgramTest, TheArticlePageShowsThePageAndTakesTaps) {
  const std::string png = sandboxRoot + "/article.png";
  std::string out;
  const int status =
      run("scroll right\nscroll right\ntapat 160 300\n"  // the first run's guide
          "push 12 台风预警\n"
          "alert 1\n"
          "until aid=12 \"新能源公交车全面上线\"\n"  // the page and its title
          "until not (loading)\n"                    // its pictures too
          "png " +
              png +
              "\n"
              "page link 没有这个链接\n"
              "page finish\n"
              "page click 160 270\n"
              "until photo browser 1 / 3\n"
              "quit\n",
          out);
  EXPECT_EQ(status, 0) << readAll(sandboxRoot + "/err.txt");
  EXPECT_FALSE(anUntilRanOut(out)) << out;
  EXPECT_NE(out.find("/wap/showplay.php?aid=12 \"新能源公交车全面上线\""), std::string::npos) << out;
  EXPECT_NE(out.find("refused: not found: no link of the page shows 没有这个链接"), std::string::npos) << out;
  EXPECT_NE(out.find("the page loads by itself"), std::string::npos) << out;
  // At its own size (or still loading its picture, on a busy machine).
  const std::string click = answerTo(out, "page click");
  EXPECT_NE(click.find("photo browser 1 / 3 "), std::string::npos) << out;
  EXPECT_EQ(click.find("zoom"), click.find("zoom 1.00x")) << out;
  EXPECT_NE(out.find("written " + png), std::string::npos) << out;
  EXPECT_TRUE(UIImage::imageWithContentsOfFile(png));
}

// The processes `parent` started that run the program `name`.
std::vector<int> childProcessesNamed(int parent, const std::string& name) {
  std::vector<int> found;
  for (const int child : runningChildProcesses(parent)) {
    std::string comm = readProcFile("/proc/" + std::to_string(child) + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm == name) found.push_back(child);
  }
  return found;
}

// What SQLite's own check says of a database file ("ok" when it is sound).
std::string databaseIntegrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string answer = "cannot be opened";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    answer = "cannot be checked";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
      answer.clear();
      while (sqlite3_step(check) == SQLITE_ROW) answer += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    }
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return answer;
}

// Text the program never prints: a wait for it reads all the program prints
// until it ends.
constexpr const char* kUntilTheOutputEnds = "\n(nothing the program prints)\n";
constexpr const char* kDemoArticleShown = "/wap/showplay.php?aid=12 \"新能源公交车全面上线\"";
constexpr const char* kDisplayGone = "(not shown: the display for web pages has gone";

// Without a display of its own the program starts a private one for its
// pages. That display killed while an article shows: the program answers
// its next commands, its pages say why they show nothing (the article shown
// and the next one opened), it ends as asked, and its database is sound.
TEST_F(OrbentaEngineProgramTest, TheProgramRunsOnWhenItsPrivateDisplayIsKilled) {
  RunningProgramOptions options;
  options.unsetEnvironment = {"DISPLAY", "XAUTHORITY"};
  const std::string errors = sandboxRoot + "/err.txt";
  RunningProgram program(programPath(), sandboxRoot + "/app", errors, options);
  program.send(std::string(kOrbentaCloseGuide) + "push 12 台风预警\nalert 1\nuntil aid=12 \"新能源公交车全面上线\"\n");
  ASSERT_TRUE(program.waitForOutput(kDemoArticleShown, kWatchdogSeconds)) << program.output() << readAll(errors);
  const auto displays = childProcessesNamed(program.pid(), "Xvfb");
  ASSERT_EQ(displays.size(), 1u) << "the program started no private display";
  program.clearOutput();
  ASSERT_EQ(kill(displays.front(), SIGKILL), 0);
  program.send(std::string("until ") + kDisplayGone + "\nshow\npush 12 台风预警\nalert 1\nshow\nquit\n");
  program.waitForOutput(kUntilTheOutputEnds, kWatchdogSeconds);
  EXPECT_EQ(program.waitForExit(kWatchdogSeconds), 0) << program.output() << readAll(errors);
  const std::string& out = program.output();
  EXPECT_FALSE(anUntilRanOut(out)) << out << readAll(errors);
  const auto after = out.find("> show");
  ASSERT_NE(after, std::string::npos) << out << readAll(errors);
  // (Its title went with its process.)
  const auto shown = out.find("web page: ", after);
  ASSERT_NE(shown, std::string::npos) << out;
  const std::string line = out.substr(shown, out.find('\n', shown) - shown);
  EXPECT_NE(line.find("/wap/showplay.php?aid=12"), std::string::npos) << line;
  EXPECT_NE(line.find(kDisplayGone), std::string::npos) << line;
  const auto reopened = out.find("> alert 1", after);
  ASSERT_NE(reopened, std::string::npos) << out << readAll(errors);
  EXPECT_NE(out.find(kDisplayGone, reopened), std::string::npos) << out;
  EXPECT_NE(readAll(errors).find("web pages cannot be shown any more: the display for web pages has gone"),
            std::string::npos)
      << readAll(errors);
  EXPECT_EQ(databaseIntegrity(sandboxRoot + "/app/Documents/drq.db"), "ok");
}

// Within limits the web engine cannot start in (it would abort the whole
// program as it starts, or as its library loads), the article page says
// why, as on a machine without the engine, and the program runs on. A tight
// limit the engine runs within shows the article.
TEST_F(OrbentaEngineProgramTest, UnderTightLimitsThePageSaysWhyAndTheProgramRunsOn) {
  struct Case {
    const char* name;
    int resource;
    rlim_t value;
    const char* reason;  // nullptr: the article shows
  };
  constexpr rlim_t kGB = 1ULL << 30;
  const Case cases[] = {
      {"ulimit -n 64", RLIMIT_NOFILE, 64, nullptr},
      {"ulimit -n 20", RLIMIT_NOFILE, 20, "ulimit -n allows 20)"},
      {"ulimit -v 4G", RLIMIT_AS, 4 * kGB, "ulimit -v allows 4.0 GB)"},
      {"ulimit -v 2G", RLIMIT_AS, 2 * kGB, "ulimit -v allows 2.0 GB)"},
      {"ulimit -v 1G", RLIMIT_AS, kGB, "ulimit -v allows 1.0 GB)"},
      {"ulimit -v 512M", RLIMIT_AS, kGB / 2, "ulimit -v allows 0.5 GB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The address checker reserves terabytes of address space for itself:
    // this build of the program cannot start under any address limit.
    if (c.resource == RLIMIT_AS) continue;
#endif
#endif
    RunningProgramOptions options;
    options.unsetEnvironment = {"DISPLAY", "XAUTHORITY"};
    options.limits = {{c.resource, c.value}};
    const std::string errors = sandboxRoot + "/err-" + std::to_string(&c - cases) + ".txt";
    RunningProgram program(programPath(), sandboxRoot + "/app", errors, options);
    program.send(std::string(kOrbentaCloseGuide) + "push 12 台风预警\nalert 1\n" +
                 (c.reason ? "until (not shown: \n" : "until aid=12 \"新能源公交车全面上线\"\nuntil not (loading)\n") +
                 "quit\n");
    program.waitForOutput(kUntilTheOutputEnds, kWatchdogSeconds);
    EXPECT_EQ(program.waitForExit(kWatchdogSeconds), 0) << program.output() << readAll(errors);
    EXPECT_FALSE(anUntilRanOut(program.output())) << program.output();
    if (!c.reason) {
      EXPECT_EQ(program.output().find("(not shown: "), std::string::npos) << program.output() << readAll(errors);
      EXPECT_NE(program.output().find("/wap/showplay.php?aid=12 \"新能源公交车全面上线\""), std::string::npos)
          << program.output() << readAll(errors);
      continue;
    }
    EXPECT_NE(program.output().find("(not shown: the web engine needs "), std::string::npos)
        << program.output() << readAll(errors);
    EXPECT_NE(program.output().find(c.reason), std::string::npos) << program.output();
  }
}

}  // namespace
