// The terminal console itself: its life, the table of every command (each
// area's table, joined in the order `help` lists them), running one command
// line, and the console's own commands, "help" and "quit".
#include "program/TerminalConsole.h"

#include <algorithm>
#include <iostream>

#include "foundation/NSNotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/StringText.h"
#include "media/MPMoviePlayerController.h"
#include "program/ConsoleArguments.h"
#include "program/InFront.h"

TerminalConsole::TerminalConsole(std::istream& in, std::ostream& out) : in_(in), out_(out) {
  // A player going full screen says so; the stack line names it while it is.
  for (const char* name : {MPMoviePlayerWillEnterFullscreenNotification, MPMoviePlayerDidEnterFullscreenNotification}) {
    subscriptions_.push_back(
        NSNotificationCenter::defaultCenter().addObserverForName(name, [this](const NSNotification& note) {
          auto player = note.objectAs<MPMoviePlayerController>();
          if (!player) return;
          std::erase_if(fullscreenPlayers_, [&](const std::weak_ptr<NSObject>& kept) {
            auto alive = kept.lock();
            return !alive || alive == player;
          });
          fullscreenPlayers_.push_back(player);
        }));
  }
}

TerminalConsole::~TerminalConsole() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  shown_.notify_all();
  if (!reader_.joinable()) return;
  // A read from a string or file ends by itself once done_ is set, so the reader
  // is joined. A read blocked on the terminal cannot be interrupted: the program
  // keeps its console until the process ends instead of destroying it.
  if (&in_ == &std::cin) {
    reader_.detach();
  } else {
    reader_.join();
  }
}

const TerminalConsole::Commands& TerminalConsole::commands() {
  // `help` keeps the order a person meets the commands in: an area whose
  // commands it lists in two places gives two tables (the screen, touches, the device).
  static const Commands table = [] {
    Commands all;
    for (auto area : {showCommands, touchCommands, typingCommands, controlCommands, webPageCommands, shareCommands,
                      albumCommands, remoteCommands, mediaCommands, deviceCommands, pictureCommands, waitCommands,
                      consoleCommands}) {
      for (auto& command : area()) all.push_back(std::move(command));
    }
    return all;
  }();
  return table;
}

TerminalConsole::Commands TerminalConsole::consoleCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"help"}, {{"help", "this list"}}, [](TerminalConsole&, const std::string&, Arguments&) { return helpText(); }},
      {{"quit", "exit"},
       {{"quit", "end the program"}},
       [](TerminalConsole& console, const std::string&, Arguments&) -> std::string {
         console.quit_ = true;
         return "";
       }},
  };
}

std::string TerminalConsole::helpText() {
  // The usage in a column of its own; a longer usage is followed by three spaces.
  constexpr std::size_t kUsageColumn = 26;
  std::string text = "Commands (one a line):\n";
  for (const auto& command : commands()) {
    for (const auto& [usage, what] : command.help) {
      text += "  " + usage + std::string(std::max(kUsageColumn, usage.size() + 3) - usage.size(), ' ') + what + "\n";
    }
  }
  return text;
}

std::string TerminalConsole::execute(const std::string& rawLine) {
  const std::string line = StringText::trim(rawLine);
  if (line.empty() || line[0] == '#') return "";
  const auto space = line.find(' ');
  const std::string name = line.substr(0, space);
  ConsoleArguments arguments(space == std::string::npos ? std::string_view()
                                                        : std::string_view(line).substr(space + 1));
  for (const auto& command : commands()) {
    if (std::find(command.names.begin(), command.names.end(), name) != command.names.end()) {
      return command.run(*this, name, arguments);
    }
  }
  return "unknown command: " + name + " (help lists them)\n";
}

std::string TerminalConsole::refusedText(const UITouchResult& result) {
  return result ? std::string() : "refused: " + result.reason + "\n";
}

std::string TerminalConsole::back() {
  return InFront::back(RunLoop::main().now() + settleLimit_);
}
