#pragma once

#include <atomic>
#include <condition_variable>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "testing/UITestDriver.h"

class PhotoBrowser;
class UIWebView;

// The orbenta program's terminal front end. It shows the current screen as
// text (navigation stack, selected tab, the views that show with their texts,
// alerts with numbered buttons, toasts and overlays) and takes one command a
// line. Lines are read on a thread of their own and run on the main run loop;
// after each command the screen is shown again once the application has had
// a moment to settle (replies of the portal, animations).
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
  // The screen as text.
  std::string screenText() const;
  bool quitRequested() const { return quit_; }

  // The commands, as `orbenta --help` lists them.
  static std::string helpText();
  // Left alone, a stream opened on an http(s) URL plays as a live stream:
  // playable (and able to play through) 0.5 s after it opens.
  static void playWebStreamsByThemselves();

  // Real seconds the application gets to settle before the screen shows.
  void setSettleSeconds(double seconds) { settle_ = seconds; }
  // Whether the end of the input quits (by default it does).
  void setQuitsAtEndOfInput(bool quits) { quitsAtEnd_ = quits; }

 private:
  void readLoop();
  // Runs the command on the main loop, waits for the settle and shows the screen.
  void runOnMain(const std::string& line);
  std::string mediaCommand(const std::string& argument);
  std::string netCommand(const std::string& argument);
  // The frontmost web view that shows, and the photo browser on top, if any.
  std::shared_ptr<UIWebView> frontWebView() const;
  std::shared_ptr<PhotoBrowser> frontPhotoBrowser() const;

  std::istream& in_;
  std::ostream& out_;
  UITestDriver driver_;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable shown_;
  bool done_ = false;
  std::atomic<bool> quit_ = false;
  double settle_ = 0.4;
  bool quitsAtEnd_ = true;
};
