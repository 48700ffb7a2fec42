#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/Subscription.h"

#include "driver/UITestDriver.h"

class ConsoleArguments;
class NSObject;
class UIImagePickerController;
class UIWebView;

// The orbenta program's terminal front end. It shows the current screen as
// text (navigation stack, selected tab, the views that show with their texts,
// alerts with numbered buttons, toasts and overlays) and takes one command a
// line. Lines are read on a thread of their own and run on the main run loop;
// after each command the screen is shown again as soon as the application
// has settled (the portal's replies in, animations done).
//
// The class is written in a file per job: the table of commands, `execute`
// and `help` here; each area's commands in TerminalConsole+Area.cpp; the
// screen as text in TerminalConsole+Screen.cpp; the reader and the waits
// before the screen shows in TerminalConsole+Waits.cpp. What "back" closes
// is InFront's, which Escape in the window runs too.
class TerminalConsole {
 public:
  TerminalConsole(std::istream& in, std::ostream& out);
  ~TerminalConsole();
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Starts reading commands; the screen is shown first. End of input quits.
  void start();

  // Runs one command on the main thread; answers what it says (the screen is
  // shown separately). Sets quitRequested for "quit".
  std::string execute(const std::string& line);
  // How much of the screen a dump shows: what a person sees, the same with
  // each view's frame in screen points, or every view of the windows.
  enum class ScreenDetail { Visible, VisibleWithFrames, All };
  // The screen as text.
  std::string screenText(ScreenDetail detail = ScreenDetail::Visible) const;
  // The stack line's screens: the navigation stack, then the modal screens,
  // the popup and a full-screen video in front of it.
  std::string stackText() const;
  bool quitRequested() const { return quit_; }
  // "back" (and Escape in the window): leaves what is in front the way a
  // person does: an alert or action sheet by the button that declines, a
  // full-screen video by its 完成, a share sheet by its 取消, a popup by a
  // tap on its shade, the photo browser by its 完成, a screen's panel (the
  // article's font panel) as a touch beside it, a pushed screen by the
  // navigation bar's back button (InFront::back, a hidden video's controls
  // awaited within the settle limit). Main thread; answers
  // what the terminal says ("" when it went back).
  std::string back();

  // The commands, as `orbenta --help` lists them (made from the table of commands).
  static std::string helpText();
  // Left alone, a stream opened on an http(s) URL plays as a live stream:
  // playable (and able to play through) 0.5 s after it opens.
  static void playWebStreamsByThemselves();
  // What the terminal answers for a touch: "" when it went through, else why not.
  static std::string refusedText(const UITouchResult& result);

  // Whether the end of the input quits (by default it does).
  void setQuitsAtEndOfInput(bool quits) { quitsAtEnd_ = quits; }

 private:
  // A command of the console: the names it answers to, the lines `help`
  // lists for it (its usage, then what it does), and what it does, given the
  // name it was called by and its argument; it answers what the terminal
  // says before the screen shows.
  struct Command {
    std::vector<std::string> names;
    std::vector<std::pair<std::string, std::string>> help;
    std::function<std::string(TerminalConsole&, const std::string&, ConsoleArguments&)> run;
  };
  using Commands = std::vector<Command>;
  // Every command, in the order `help` lists them: the areas' tables below, joined.
  static const Commands& commands();

  // The screen (TerminalConsole+Screen.cpp): "show", and "png".
  static Commands showCommands();
  static Commands pictureCommands();
  // The frontmost web view that shows, if any.
  std::shared_ptr<UIWebView> frontWebView() const;

  // Touches and navigation (TerminalConsole+Touch.cpp): tap ... back, and the
  // slider, the alerts and the screens to open.
  static Commands touchCommands();
  static Commands controlCommands();
  std::string tabCommand(const std::string& name, ConsoleArguments& arguments);
  std::string scrollCommand(const std::string& name, ConsoleArguments& arguments);

  // Typing (TerminalConsole+Typing.cpp).
  static Commands typingCommands();
  // The command as the terminal repeats it: what is typed into a secure
  // field shows as asterisks, one a character.
  std::string echoOf(const std::string& line) const;

  // Web pages (TerminalConsole+WebPage.cpp).
  static Commands webPageCommands();
  std::string pageCommand(const std::string& name, ConsoleArguments& arguments);

  // The share sheet (TerminalConsole+Share.cpp).
  static Commands shareCommands();

  // The photo album, the pickers and their permissions (TerminalConsole+Album.cpp).
  static Commands albumCommands();
  std::string pickCommand(const std::string& name, ConsoleArguments& arguments);
  // The screen after a pick shows once the picker has closed (or stays
  // open with nothing more to do).
  void awaitPickerClosing(const std::shared_ptr<UIImagePickerController>& picker);

  // What comes from outside the application (TerminalConsole+Device.cpp):
  // pushes and remote controls; then the network, the orientation and the
  // application's state.
  static Commands remoteCommands();
  static Commands deviceCommands();

  // Media streams (TerminalConsole+Media.cpp).
  static Commands mediaCommands();
  std::string mediaCommand(const std::string& argument);
  std::optional<double> newestStreamPosition() const;

  // The reader and the waits before the screen shows (TerminalConsole+Waits.cpp):
  // "wait" and "until".
  static Commands waitCommands();
  void readLoop();
  // Runs the command on the main loop, waits for the settle and shows the screen.
  void runOnMain(const std::string& line);
  // What "until" waits for: a text in the screen shown (or in what `media`
  // lists), or with "not" its absence; or the newest stream's position
  // moving on from `from`; or a command's own condition.
  struct Until {
    bool media = false;
    bool negated = false;
    std::string text;
    bool advances = false;
    double from = 0;
    // Or a condition of the command's own, and what it waits for (said at
    // the limit: "the picker did not close").
    std::function<bool()> condition;
    std::string failure;
    // A command run in the turn the condition is seen to hold ("then"), for
    // what shows only for a while (a video's controls).
    std::string then;
  };
  static std::optional<Until> parseUntil(const std::string& argument);
  bool holds(const Until& until);
  // Shows the screen once a text condition holds and the screen is at rest
  // (a command's own condition: once it holds and the application has
  // settled); at the deadline it says the condition failed and shows it.
  void showWhen(const Until& until, double deadline, std::function<void()> show);
  // Shows the screen once the application has settled (restOnly: once the
  // screen is at rest, see UITestDriver::isAtRest), or at the deadline.
  void showWhenSettled(double deadline, bool settledBefore, std::function<void()> show, bool restOnly = false);
  // Whether a video on screen is still loading (its spinner turning): the
  // screen has not settled until it plays or fails.
  bool videoLoading() const;

  // The console's own (here): "help" and "quit".
  static Commands consoleCommands();

  std::istream& in_;
  std::ostream& out_;
  UITestDriver driver_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable shown_;
  bool done_ = false;
  std::atomic<bool> quit_ = false;
  static constexpr double kSettlePoll = 0.015;
  // How long "until" waits at most: far beyond what a loaded machine needs.
  static constexpr double kUntilLimit = 60;
  static constexpr double kUntilPoll = 0.05;
  // How far a stream plays on for "until media advances".
  static constexpr double kAdvance = 0.5;
  // The longest a command waits (real seconds) for the application to
  // settle before the screen shows.
  double settleLimit_ = 8.0;
  // Whether the screen about to show is shown at the settle limit, the
  // application still at work (its "busy:" line says so).
  bool stillBusy_ = false;
  // What the screen shown after the command being run waits for, when not
  // for the settle: a while ("wait") or a condition ("until").
  double waitSeconds_ = 0;
  std::optional<Until> until_;
  bool quitsAtEnd_ = true;
  // What the next screen shown after a command includes ("show all", "show frames").
  ScreenDetail nextDetail_ = ScreenDetail::Visible;
  // The command word whose screen is waited for (named in the log when it does not settle).
  std::string settlingCommand_;
  // Players that went full screen (their notifications), while they live.
  std::vector<std::weak_ptr<NSObject>> fullscreenPlayers_;
  std::vector<Subscription> subscriptions_;
};
