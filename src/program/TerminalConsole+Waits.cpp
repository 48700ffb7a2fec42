// The command reader, and the waits before the screen shows after a
// command: the settle (the portal's replies in, animations done), "wait" for
// a while and "until" what a command names.
#include "program/TerminalConsole.h"

#include <cstdio>
#include <ostream>

#include "broadcast/DRQMoviePlayerControls.h"
#include "foundation/NSLog.h"
#include "foundation/NumberText.h"
#include "foundation/RunLoop.h"
#include "foundation/StringText.h"
#include "program/ConsoleArguments.h"

namespace {

using StringText::trim;

// The log's line for a screen shown when the settle limit passed after a
// command (its first word only: the rest may be a password typed).
std::string consoleUnsettledLine(double limit, const std::string& command) {
  char text[64];
  std::snprintf(text, sizeof text, "%g s", limit);
  return "the screen did not settle within " + std::string(text) + " after the command " + command + ": shown as it is";
}

}  // namespace

TerminalConsole::Commands TerminalConsole::waitCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"wait"},
       {{"wait SECONDS", "let the application run for a while, then show the screen"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         // Anything but a positive number of seconds waits for the settle as other commands do.
         if (const auto seconds = arguments.number(); seconds && *seconds > 0) console.waitSeconds_ = *seconds;
         return "";
       }},
      {{"until"},
       {{"until [not] TEXT", "wait until the screen shows TEXT (not: no longer shows it), 60 s at most"},
        {"until [not] TEXT then COMMAND", "the same, and run COMMAND as soon as it holds"},
        {"until media [not] TEXT", "the same for what `media` lists"},
        {"until media advances", "wait until the newest stream has played on by half a second, 60 s at most"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         console.until_ = parseUntil(arguments.text());
         return console.until_ ? "" : "until [media] [not] TEXT\n";
       }},
  };
}

void TerminalConsole::start() {
  reader_ = std::thread([this] { readLoop(); });
}

void TerminalConsole::readLoop() {
  runOnMain("show");
  std::string line;
  while (!quit_ && std::getline(in_, line)) {
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    runOnMain(line);
  }
  if (!quit_ && quitsAtEnd_) runOnMain("quit");
}

void TerminalConsole::runOnMain(const std::string& line) {
  {
    std::lock_guard lock(mutex_);
    if (done_) return;
  }
  auto finished = std::make_shared<bool>(false);
  RunLoop::main().post([this, line, finished] {
    out_ << "> " << echoOf(line) << "\n";
    // "wait N" lets the application run N seconds; "until ..." waits for what
    // it names; every other command shows the screen once the application has
    // settled (or after settleLimit_).
    waitSeconds_ = 0;
    until_.reset();
    // What the program answers and shows never carries a credential.
    const std::string said = Log::withoutCredentials(execute(line));
    out_ << said << std::flush;
    auto show = [this, finished] {
      if (!quit_) {
        std::string screen = screenText(nextDetail_);
        if (stillBusy_) {
          screen.insert(screen.find('\n') + 1,
                        "busy: still at work after " + NumberText::general(settleLimit_) + " s, shown as it is\n");
        }
        out_ << Log::withoutCredentials(screen) << std::flush;
      }
      stillBusy_ = false;
      nextDetail_ = ScreenDetail::Visible;
      {
        std::lock_guard lock(mutex_);
        *finished = true;
      }
      shown_.notify_all();
      if (quit_) RunLoop::main().stop();
    };
    if (quit_) {
      show();
    } else if (waitSeconds_ > 0) {
      RunLoop::main().dispatchAfter(waitSeconds_, show);
    } else if (until_) {
      Until condition = *until_;
      if (condition.advances) condition.from = newestStreamPosition().value_or(0);
      showWhen(condition, RunLoop::main().now() + kUntilLimit, show);
    } else {
      const std::string command = trim(line);
      settlingCommand_ = command.substr(0, command.find(' '));
      showWhenSettled(RunLoop::main().now() + settleLimit_, false, show);
    }
  });
  std::unique_lock lock(mutex_);
  shown_.wait(lock, [&] { return *finished || done_; });
}

std::optional<TerminalConsole::Until> TerminalConsole::parseUntil(const std::string& argument) {
  Until until;
  std::string rest = trim(argument);
  auto takeWord = [&rest](const char* word) {
    const std::string prefix = std::string(word) + " ";
    if (rest.rfind(prefix, 0) != 0) return false;
    rest = trim(rest.substr(prefix.size()));
    return true;
  };
  // "until TEXT then COMMAND": the command runs as soon as the condition holds.
  if (const auto then = rest.find(" then "); then != std::string::npos) {
    until.then = trim(rest.substr(then + 6));
    rest = trim(rest.substr(0, then));
    if (until.then.empty()) return std::nullopt;
  }
  until.media = takeWord("media");
  until.advances = until.media && rest == "advances";
  if (until.advances) return until;
  until.negated = takeWord("not");
  if (rest.empty()) return std::nullopt;
  until.text = rest;
  return until;
}

bool TerminalConsole::holds(const Until& until) {
  if (until.condition) return until.condition();
  if (until.advances) {
    const auto position = newestStreamPosition();
    return position && *position >= until.from + kAdvance;
  }
  const std::string shown = until.media ? mediaCommand("") : screenText(ScreenDetail::Visible);
  return (shown.find(until.text) != std::string::npos) != until.negated;
}

void TerminalConsole::showWhen(const Until& until, double deadline, std::function<void()> show) {
  if (holds(until) && !until.then.empty()) {
    // Acted on in the very turn it shows; the screen then shows once settled.
    // What the command brings may not last either (a tap on a video brings its
    // controls back for a few seconds): the screen shows when the command's
    // animations have ended, as for "until" itself, unless the command waits
    // for something of its own.
    until_.reset();
    out_ << Log::withoutCredentials(execute(until.then)) << std::flush;
    showWhenSettled(RunLoop::main().now() + settleLimit_, false, std::move(show), !until_);
    return;
  }
  if (holds(until)) {
    // What "until" names may not last (a clip's controls hide by themselves a few seconds after
    // they show), while work behind what is in front (a banner's next picture loading) can keep
    // the application from settling for longer on a busy machine: once it shows, the screen is
    // shown when its animations have ended, not when every transfer has. A command's own wait (a
    // picker closing) still ends with the settle.
    showWhenSettled(RunLoop::main().now() + settleLimit_, false, std::move(show), !until.condition);
    return;
  }
  if (RunLoop::main().now() >= deadline) {
    if (until.condition) {
      out_ << "refused: " << until.failure << " after " << kUntilLimit << " s\n";
    } else if (until.advances) {
      out_ << "refused: no stream played on after " << kUntilLimit << " s\n";
    } else {
      out_ << "refused: " << (until.media ? "media " : "") << (until.negated ? "still shows " : "does not show ")
           << until.text << " after " << kUntilLimit << " s\n";
    }
    show();
    return;
  }
  RunLoop::main().dispatchAfter(kUntilPoll, [this, until, deadline, show = std::move(show)]() mutable {
    showWhen(until, deadline, std::move(show));
  });
}

void TerminalConsole::showWhenSettled(double deadline, bool settledBefore, std::function<void()> show,
                                      bool restOnly) {
  // Settled twice in a row, a poll apart: a reply handed over between the
  // HTTP worker (a large one) and the main loop is not missed.
  const bool settled = restOnly ? driver_.isAtRest() : driver_.isSettled() && !videoLoading();
  if (settled && settledBefore) {
    show();
    return;
  }
  if (RunLoop::main().now() >= deadline) {
    // Something still moves on: the screen says so, and why the answer took long; said
    // where the log goes too, as an answer that took the whole limit has a cause worth finding.
    NSLog(consoleUnsettledLine(settleLimit_, settlingCommand_));
    stillBusy_ = true;
    show();
    return;
  }
  RunLoop::main().dispatchAfter(kSettlePoll, [this, deadline, settled, restOnly, show = std::move(show)]() mutable {
    showWhenSettled(deadline, settled, std::move(show), restOnly);
  });
}

bool TerminalConsole::videoLoading() const {
  for (auto& controls : driver_.findViewsOfClass<DRQMoviePlayerControls>()) {
    if (controls->state() == DRQMoviePlayerControlsStateLoading && driver_.isShowing(controls)) return true;
  }
  return false;
}
