// Typing into the field being edited: text, backspace, clear, return; and
// the command as the terminal repeats it, with what goes into a password
// field as asterisks.
#include "program/TerminalConsole.h"

#include "foundation/StringText.h"
#include "foundation/UTF8.h"
#include "program/ConsoleArguments.h"
#include "uikit/UIResponder.h"
#include "uikit/UITextInput.h"
#include "uikit/UIView.h"

// Each lambda gets the field through the driver, and a null field answers "no text field shows"
// before anything is typed, deleted or cleared. A driver result becomes "" when it went through,
// or "refused: REASON" through refusedText.
TerminalConsole::Commands TerminalConsole::typingCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"type"},
       {{"type TEXT",
         "type into the field being edited (else the first field shown); echoed as * in a password field"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         auto field = console.driver_.focusedTextInput();
         if (!field) return "no text field shows\n";
         return refusedText(console.driver_.typeText(field, arguments.text()));
       }},
      {{"backspace"},
       {{"backspace [N]", "delete N characters (default 1) of the field being edited"}},
       [](TerminalConsole& console, const std::string&, Arguments& arguments) -> std::string {
         // N defaults to 1. If an argument is given, it must be one whole number of at least 1 and
         // nothing after it. "backspace 0", "backspace x" and "backspace 2 3" all answer the usage
         // line.
         long count = 1;
         if (!arguments.empty()) {
           const auto asked = arguments.integer();
           if (!asked || *asked < 1 || !arguments.atEnd()) return "backspace [N]\n";
           count = *asked;
         }
         auto field = console.driver_.focusedTextInput();
         if (!field) return "no text field shows\n";
         long deleted = 0;
         // The driver reports how many characters it actually removed in deleted. A failed result
         // is answered as refused before that count is looked at.
         const auto result = console.driver_.deleteBackward(field, count, &deleted);
         if (!result) return refusedText(result);
         // A short count is reported and a full one stays silent. For example, "backspace 5" on a
         // three-character field that removes 3 answers "deleted 3 (...)".
         return deleted < count ? "deleted " + std::to_string(deleted) + " (the field is empty or refused more)\n" : "";
       }},
      {{"clear"},
       {{"clear", "delete every character of the field being edited"}},
       [](TerminalConsole& console, const std::string&, Arguments&) -> std::string {
         auto field = console.driver_.focusedTextInput();
         if (!field) return "no text field shows\n";
         return refusedText(console.driver_.clearText(field));
       }},
      {{"return"},
       {{"return", "the return key of the field being edited (a text view starts a new line)"}},
       [](TerminalConsole& console, const std::string&, Arguments&) -> std::string {
         // Return goes to the current first responder, not to the driver's focused input, so only
         // a field actually being edited takes it. A view that is not there and a press the driver
         // turns down both give the same answer.
         auto field = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
         if (!field || !console.driver_.pressReturn(field)) return "no field is being edited\n";
         return "";
       }},
  };
}

// runOnMain echoes a line before executing it, so the field checked here is the one the "type"
// command will then type into.
std::string TerminalConsole::echoOf(const std::string& line) const {
  const std::string command = StringText::trim(line);
  // What is typed into a secure field shows as its count of characters.
  const auto space = command.find(' ');
  // Only a first word of exactly "type" with text after it is masked. A bare "type", or any other
  // command, is echoed trimmed and unchanged.
  if (command.substr(0, space) != "type" || space == std::string::npos) return command;
  auto input = std::dynamic_pointer_cast<UITextInput>(driver_.focusedTextInput());
  if (!input || !input->isSecureTextEntry()) return command;
  // The asterisks count UTF-8 characters of the trimmed text. For example, "type  héllo " in a
  // secure field echoes as "type *****".
  return "type " + std::string(UTF8::count(StringText::trim(command.substr(space + 1))), '*');
}
