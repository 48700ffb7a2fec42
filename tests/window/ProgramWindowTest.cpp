// The orbenta program with its window on the tests' display server: a
// person's keys and pointer reach it through the server, as on a desktop,
// while its terminal takes commands beside it.

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ProgramTest.h"
#include "support/RunningProgram.h"

// The display server's own headers last: their macros would clash above.
#include "window/DesktopPerson.h"
#include "support/Watchdog.h"

namespace {

// The program started with its window, fed commands one at a time.
class WindowedProgram {
 public:
  ~WindowedProgram() {
    if (!program_) return;
    // As a person ends it (it may have ended already); killed when it has not ended by then.
    program_->write("quit\n");
    program_->closeInput();
    program_->waitForExit(kWatchdogSeconds);
  }

  // Starts the program and waits for its window and its first screen.
  bool start(const std::string& program, const std::string& sandbox, Display* display, std::string* error) {
    RunningProgramOptions options;
    options.arguments = {"--mute"};
    program_ = std::make_unique<RunningProgram>(program, sandbox + "/app", sandbox + "/err.txt", options);
    if (program_->pid() <= 0) return fail(error, program_->startError());
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    while (!window_ && std::chrono::steady_clock::now() < deadline) {
      window_ = windowOfProcess(display, program_->pid());
      if (!window_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!window_) return fail(error, "no window");
    if (readScreen().empty()) return fail(error, "no first screen");
    return true;
  }
  Window window() const { return window_; }

  // Sends a command; answers what came for it, through the end of its screen
  // ("" when nothing came within 90 s).
  std::string command(const std::string& line) {
    if (!program_->write(line + "\n")) return "";
    return readScreen();
  }

 private:
  static bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
  }
  std::string readScreen() {
    static const std::string kEnd = "=== end ===\n";
    if (!program_->waitForOutput(kEnd, kWatchdogSeconds)) return "";
    return program_->takeOutput(program_->output().find(kEnd) + kEnd.size());
  }

  std::unique_ptr<RunningProgram> program_;
  Window window_ = 0;
};

class ProgramWindowTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(person.display()) << "no display server";
    std::string error;
    ASSERT_TRUE(program.start(programPath(), sandboxRoot, person.display(), &error))
        << error << "\n"
        << readAll(sandboxRoot + "/err.txt");
    // The screen at scale 2, the window unscaled on the tests' tall display.
    person.setWindow(program.window(), 2);
    for (const char* line : {"scroll right", "scroll right", "tapat 160 300"}) command(line);
  }
  std::string command(const std::string& line) {
    const std::string said = program.command(line);
    EXPECT_FALSE(said.empty()) << line << ": no screen\n" << readAll(sandboxRoot + "/err.txt");
    return said;
  }
  static bool refused(const std::string& said) { return said.find("refused") != std::string::npos; }

  DesktopPerson person;
  WindowedProgram program;
};

// Escape does what `back` does: it closes the photo browser, the share sheet
// and a popup in front, none of which a navigation bar's back button closes.
TEST_F(ProgramWindowTest, EscapeClosesWhatIsInFront) {
  struct Case {
    const char* name;
    const char* tab;
    const char* opens;  // the command that puts it in front
    const char* shows;  // what the screen then shows
  };
  const Case cases[] = {
      {"photo browser", "tab 3", "tapat 58 196", "| modal: PhotoBrowser"},
      {"share sheet", "tab 4", "tap 推荐给朋友", "<ShareSheet"},
      {"popup", "tab 3", "tap 江边的晚霞太美了", "| popup: SinglePlayerView"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    command(c.tab);
    const std::string opened = command(c.opens);
    ASSERT_NE(opened.find(c.shows), std::string::npos) << opened;
    person.key(XK_Escape);
    const std::string closed = command(std::string("until not ") + c.shows);
    EXPECT_FALSE(refused(closed)) << closed;
    EXPECT_NE(closed.find("stack: NQMainPagedViewController\n"), std::string::npos) << closed;
  }
  // A clip in full screen over its popup: the first Escape leaves full screen, the second closes the popup.
  command("tap 江边的晚霞太美了");
  // Its controls show once its stream has started, and hide again by themselves a few seconds
  // later: the button is tapped in the turn they are seen.
  const std::string full = command("until movieFullscreen.png then tapimage movieFullscreen.png");
  EXPECT_FALSE(refused(full)) << full;
  ASSERT_NE(full.find("| full-screen video"), std::string::npos) << full;
  person.key(XK_Escape);
  const std::string windowed = command("until not full-screen video");
  EXPECT_FALSE(refused(windowed)) << windowed;
  EXPECT_NE(windowed.find("| popup: SinglePlayerView\n"), std::string::npos) << windowed;
  person.key(XK_Escape);
  const std::string closed = command("until not popup:");
  EXPECT_FALSE(refused(closed)) << closed;
}

// Up and down, the wheel turns nothing over a page of the video tab that
// fits (the TV channels' grid, the radio's list): the tab's pages turn only
// under a tilted wheel or Shift with the wheel, to the right (Shift and
// down) the next page.
TEST_F(ProgramWindowTest, OnlyATiltedOrShiftedWheelTurnsTheVideoTabsPages) {
  command("tab 2");
  ASSERT_NE(command("show").find("\"电视\" [selected]"), std::string::npos);
  const CGPoint at{160, 340};
  auto shifted = [&](int notches) {
    person.hold(XK_Shift_L, true);
    person.wheel(at, notches);
    person.hold(XK_Shift_L, false);
  };
  // Each step's page shows only once its last turn of the wheel has been
  // read, and no turn before it in the step leads there even by mistake.
  struct Step {
    const char* name;
    std::function<void()> turn;
    const char* selected;  // the page shown after it
  };
  const Step steps[] = {
      {"tilted right", [&] { person.tilt(at, 1); }, "电台"},
      {"down three notches over the radio's list, then tilted left",
       [&] {
         person.wheel(at, 3);
         person.tilt(at, -1);
       },
       "电视"},
      {"Shift and down twice", [&] { shifted(2); }, "点播"},
      {"Shift and up", [&] { shifted(-1); }, "电台"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.turn();
    const std::string shown = command(std::string("until \"") + step.selected + "\" [selected]");
    EXPECT_FALSE(refused(shown)) << shown;
    // A page shown for the first time covers the window with its loading
    // overlay until its list comes; `until` does not wait for it, and the
    // overlay takes the next turn of the wheel as it would take a tap.
    const std::string loaded = command("until not ProgressHUD");
    EXPECT_FALSE(refused(loaded)) << loaded;
  }
}

// While an alert or action sheet shows, Escape taps its cancel button and
// Return an alert's only button, or of two the one that is not cancel; the
// screen under the dialog stays.
TEST_F(ProgramWindowTest, EscapeAndReturnAnswerAlertsAndActionSheets) {
  struct Case {
    const char* name;
    std::string opens;  // the commands that show it, one a line
    const char* shows;  // the dialog's line on the screen
    KeySym key;
    const char* until;  // what shows once it is answered
    const char* stack;  // the stack line then
    const char* leave;  // the command back to the home screen, if any
  };
  const char* kScanner = "camera deny\ntapimage menu-button-left.png";
  const Case cases[] = {
      {"the push alert, Escape: 关闭", "push 0042 台风预警", "[alert] 推送消息", XK_Escape, "tab: 0 首页",
       "stack: NQMainPagedViewController\n", nullptr},
      {"the push alert, Return: 启动", "push 0042 台风预警", "[alert] 推送消息", XK_Return, "GWebViewController",
       "stack: NQMainPagedViewController > GWebViewController\n", "back"},
      {"the scanner's failure alert, Escape", kScanner, "[alert]", XK_Escape, "DRQQRCodeViewController",
       "stack: NQMainPagedViewController > DRQQRCodeViewController", "back"},
      {"the scanner's failure alert, Return", kScanner, "[alert]", XK_Return, "DRQQRCodeViewController",
       "stack: NQMainPagedViewController > DRQQRCodeViewController", "back"},
      {"the avatar sheet, Escape: 取消", std::string(kOrbentaDemoLogIn) + "tab 4\ntapid avatar\ntap 头像",
       "[action sheet]", XK_Escape, "用户信息",
       "stack: NQMainPagedViewController > VQUserInfoViewController \"用户信息\"\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string opened;
    std::istringstream lines(c.opens);
    for (std::string line; std::getline(lines, line);) opened = command(line);
    ASSERT_NE(opened.find(c.shows), std::string::npos) << opened;
    person.key(c.key);
    const std::string answered = command(std::string("until not ") + c.shows);
    EXPECT_FALSE(refused(answered)) << answered;
    const std::string after = command(std::string("until ") + c.until);
    EXPECT_FALSE(refused(after)) << after;
    EXPECT_NE(after.find(c.stack), std::string::npos) << after;
    EXPECT_EQ(after.find("[action sheet]"), std::string::npos) << after;
    EXPECT_EQ(after.find("modal:"), std::string::npos) << "a choice was taken\n" << after;
    if (!c.leave) continue;
    command(c.leave);
    command(std::string("until not ") + c.until);
  }
}

// Escape says no to every alert and action sheet the program shows and
// Return yes, whatever button a dialog declares its cancel one: on 清理缓存
// (its 确定 declared the cancel button) Escape keeps the cache and Return
// clears it; the photo browser's sheet saves on Return only; a sheet of
// several choices (the tip form's, the avatar's, the audio routes') takes no
// Return (what follows shows it chose nothing), and Escape leaves it by its
// 取消. The push alert and the scanner's alerts are above.
TEST_F(ProgramWindowTest, EscapeSaysNoAndReturnYesToEveryDialog) {
  struct Case {
    const char* name;
    std::string opens;  // the commands that show it, one a line
    const char* shows;  // the dialog's line on the screen
    std::vector<KeySym> keys;
    const char* until;   // what the screen shows once it is answered
    const char* stays;   // what shows still then, if anything
    const char* absent;  // what must not show then, if anything
    std::string leave;   // the commands after it, one a line
  };
  const Case cases[] = {
      {"清理缓存, Escape: the cache stays",
       "tab 4\ntap 清理缓存",
       "[alert] 清理缓存",
       {XK_Escape},
       "not [alert]",
       "\"  清理缓存\"",
       "\"0.0M\"",
       ""},
      {"清理缓存, Return: the cache is cleared",
       "tap 清理缓存",
       "[alert] 清理缓存",
       {XK_Return},
       "\"0.0M\"",
       nullptr,
       "[alert]",
       ""},
      {"the photo browser's sheet, Escape: nothing saved",
       "push 12 台风预警\nalert 1\nuntil 新能源公交车全面上线\nuntil not (loading)\nscroll down 300\n"
       "page click 160 260\nuntil 2 / 3 zoom then tapid photo-browser-action",
       "[action sheet]",
       {XK_Escape},
       "not [action sheet]",
       "| modal: PhotoBrowser",
       "已保存",
       ""},
      {"the photo browser's sheet, Return: 保存图片",
       "tapid photo-browser-action",
       "[action sheet]",
       {XK_Return},
       "已保存",
       "| modal: PhotoBrowser",
       "[action sheet]",
       "back\nback"},
      {"the tip form's sheet: Return chooses nothing, Escape its 取消",
       "tab 0\n" + std::string(kOrbentaDemoLogIn) + "tab 3\ntapimage publish.png\ntap 上传视频",
       "[action sheet]",
       {XK_Return, XK_Escape},
       "not [action sheet]",
       "VQBLViewController \"爆料\"\n",
       "modal:",
       "back"},
      {"the avatar sheet: Return chooses nothing, Escape its 取消",
       "tab 4\ntapid avatar\ntap 头像",
       "[action sheet]",
       {XK_Return, XK_Escape},
       "not [action sheet]",
       "VQUserInfoViewController \"用户信息\"\n",
       "modal:",
       "back"},
      {"the route sheet: Return chooses no route, Escape its 取消",
       "tab 3\ntap 江边的晚霞太美了\nuntil AirPlay then tapid AirPlay",
       "[action sheet]",
       {XK_Return, XK_Escape},
       "not [action sheet]",
       "| popup: SinglePlayerView",
       nullptr,
       "back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string opened;
    std::istringstream lines(c.opens);
    for (std::string line; std::getline(lines, line);) opened = command(line);
    ASSERT_NE(opened.find(c.shows), std::string::npos) << opened;
    for (const KeySym key : c.keys) person.key(key);
    const std::string answered = command(std::string("until ") + c.until);
    EXPECT_FALSE(refused(answered)) << answered;
    // Once what the answer started has settled (the cache cleared or not).
    const std::string after = command("show");
    if (c.stays) {
      EXPECT_NE(after.find(c.stays), std::string::npos) << after;
    }
    if (c.absent) {
      EXPECT_EQ(after.find(c.absent), std::string::npos) << after;
    }
    std::istringstream leave(c.leave);
    for (std::string line; std::getline(leave, line);) command(line);
  }
}

// With the article's font panel showing, Escape closes the panel as a touch
// on the page does and keeps the article; the next Escape leaves it.
TEST_F(ProgramWindowTest, EscapeClosesTheArticlesFontPanelBeforeTheArticle) {
  command("push 12 台风预警");
  command("alert 1");
  ASSERT_FALSE(refused(command("until 新能源公交车全面上线")));
  const std::string panel = command("tapimage tabbar_font");
  ASSERT_NE(panel.find("\"字体大小\""), std::string::npos) << panel;
  person.key(XK_Escape);
  const std::string closed = command("until not \"字体大小\"");
  EXPECT_FALSE(refused(closed)) << closed;
  EXPECT_NE(closed.find("> GWebViewController\n"), std::string::npos) << "the article stays\n" << closed;
  person.key(XK_Escape);
  const std::string left = command("until not GWebViewController");
  EXPECT_FALSE(refused(left)) << left;
}

// A clip in full screen shows in a landscape window, upright, as a person
// turning the phone sees it; left (Escape), the window is upright again.
TEST_F(ProgramWindowTest, AFullScreenClipTurnsTheWindowToLandscapeAndBack) {
  auto size = [&] {
    XWindowAttributes attributes{};
    XGetWindowAttributes(person.display(), program.window(), &attributes);
    return std::make_pair(attributes.width, attributes.height);
  };
  auto waitForSize = [&](bool landscape) {
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto [width, height] = size();
      if (landscape ? width > height : height > width) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  const auto [portraitWidth, portraitHeight] = size();
  ASSERT_GT(portraitHeight, portraitWidth);
  command("tab 3");
  command("tap 江边的晚霞太美了");
  const std::string full = command("until movieFullscreen.png then tapimage movieFullscreen.png");
  ASSERT_FALSE(refused(full)) << full;
  ASSERT_TRUE(waitForSize(true)) << size().first << " x " << size().second;
  EXPECT_EQ(size(), std::make_pair(portraitHeight, portraitWidth));
  person.key(XK_Escape);
  EXPECT_FALSE(refused(command("until not full-screen video")));
  ASSERT_TRUE(waitForSize(false)) << size().first << " x " << size().second;
  EXPECT_EQ(size(), std::make_pair(portraitWidth, portraitHeight));
}

// While the radio plays in the window (its disc turning for ever) every
// answer comes once the application has settled, not at the settle limit.
TEST_F(ProgramWindowTest, AnswersComeAtOnceWhileTheRadioPlays) {
  command("tab 2");
  command("tap 电台");
  command("tap 兰维交通广播 FM101.8");
  ASSERT_FALSE(refused(command("until media (playing")));
  for (const char* line : {"show", "tap 电台", "media", "show"}) {
    SCOPED_TRACE(line);
    const std::string said = command(line);
    EXPECT_EQ(said.find("busy:"), std::string::npos) << said;
  }
}

// The floating radio button follows the pointer that drags it and, let go
// right of the middle, goes to the right edge at the height it was left; a
// click on it there stops the radio.
TEST_F(ProgramWindowTest, TheFloatingRadioButtonFollowsADragAndGoesToTheNearerEdge) {
  command("tab 2");
  command("tap 电台");
  command("tap 兰维交通广播 FM101.8");
  ASSERT_FALSE(refused(command("until media (playing")));
  ASSERT_NE(command("show").find("#DrqFloatView"), std::string::npos);
  // From the middle of the button (15, 428, 50 × 50 on a 320 × 568 screen)
  // by (210, −193): its window at (225, 235), which snaps to (270, 235).
  person.drag({40, 453}, {250, 260}, 30);
  person.click({295, 260});
  const std::string stopped = command("until video_control_btn_play.png");
  EXPECT_FALSE(refused(stopped)) << stopped;
  EXPECT_EQ(stopped.find("#DrqFloatView"), std::string::npos) << "the button goes with the radio\n" << stopped;
}

// On the log-in form Tab moves typing from 用户名 to the password field, and
// Shift+Tab back, each field keeping what was typed into it.
TEST_F(ProgramWindowTest, TabAndShiftTabMoveTypingBetweenTheLogInFields) {
  command("tapimage menu-button-right.png");
  ASSERT_NE(command("until 用户名").find("placeholder \"用户名\""), std::string::npos);
  ASSERT_FALSE(refused(command("tap 用户名")));
  person.type("a");
  person.key(XK_Tab);
  person.type("b");
  const std::string moved = command("until UITextField \"•\" [editing]");
  EXPECT_FALSE(refused(moved)) << moved;
  EXPECT_NE(moved.find("UITextField \"•\" [editing]"), std::string::npos) << moved;
  EXPECT_NE(moved.find("UITextField \"a\"\n"), std::string::npos) << moved;
  person.hold(XK_Shift_L, true);
  person.key(XK_Tab);
  person.hold(XK_Shift_L, false);
  person.type("c");
  const std::string back = command("until UITextField \"ac\" [editing]");
  EXPECT_FALSE(refused(back)) << back;
  EXPECT_NE(back.find("UITextField \"ac\" [editing]"), std::string::npos) << back;
  EXPECT_NE(back.find("UITextField \"•\"\n"), std::string::npos) << back;
}

// A double click goes one step, as on the phone, where a tap while a screen
// moves in or out is dropped: the second click lands while the first one's
// screen moves. On a list's row it opens the row's article only (under the
// second click, the article's comment button); on the comment screen's back
// button it goes back to the article only (under the second click, the
// article's back button). The two clicks go in together, the quickest double
// click a person makes.
TEST_F(ProgramWindowTest, ADoubleClickGoesOneStep) {
  const std::string kArticle =
      "stack: NQMainPagedViewController > VQNewsListViewController \"新闻联播\" > GWebViewController\n";
  auto doubleClick = [&](const CGPoint& at) {
    person.click(at);
    person.click(at);
  };
  command("tab 2");
  command("tap 点播");
  command("until not ProgressHUD");
  command("tap 新闻联播");
  // The list's fifth row, partly above the screen's bottom edge (524 to 568), where the article's
  // bar shows its comment button (80 to 160, from 519).
  const std::string list = command("until 兰维港开通新的国际航线");
  ASSERT_NE(list.find("> VQNewsListViewController \"新闻联播\"\n"), std::string::npos) << list;
  doubleClick({120, 550});
  const std::string article = command("until GWebViewController");
  EXPECT_FALSE(refused(article)) << article;
  EXPECT_NE(article.find(kArticle), std::string::npos) << article;

  const std::string comments = command("tapat 120 543");
  ASSERT_NE(comments.find(" > VQCommentListViewController"), std::string::npos) << comments;
  doubleClick({34, 42});  // 返回, at the same place on the article
  const std::string back = command("until not VQCommentListViewController");
  EXPECT_FALSE(refused(back)) << back;
  EXPECT_NE(back.find(kArticle), std::string::npos) << back;
}

}  // namespace
