// The share sheet: sharing on one of its platforms with the outside's
// answer, or closing it.
#include "program/TerminalConsole.h"

#include "kits/ShareService.h"
#include "program/ConsoleArguments.h"

TerminalConsole::Commands TerminalConsole::shareCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"share"},
       {{"share PLATFORM [CODE]", "share on a platform of the open share sheet (code 200 unless given)"},
        {"share dismiss", "close the share sheet without sharing"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         auto share = ShareService::shared();
         // The sheet is checked before the arguments, so any `share` command with no sheet open
         // answers "no share sheet shows".
         if (!share->visibleSheet()) return "no share sheet shows\n";
         const auto platform = arguments.word();
         if (!platform) return "share PLATFORM [CODE] | share dismiss\n";
         // `dismiss` is taken as the command, so a platform with that name can never be shared to.
         if (*platform == "dismiss") return share->dismissSheet() ? "" : "no share sheet shows\n";
         // The code defaults to `ShareResponseCodeSuccess`. A given code must parse as an integer
         // and is narrowed to `int`, and words after it are ignored.
         long code = ShareResponseCodeSuccess;
         if (const auto codeText = arguments.word()) {
           const auto given = Arguments::integerOf(*codeText);
           if (!given) return "share PLATFORM [CODE]\n";
           code = *given;
         }
         return share->completeShare(*platform, static_cast<int>(code)) ? ""
                                                                        : "the sheet does not show " + *platform + "\n";
       }},
  };
}
