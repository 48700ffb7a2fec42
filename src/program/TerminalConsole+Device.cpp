// What comes to the application from outside: a push, a lock-screen or
// headset command; the device's network, the status bar's orientation and
// the application's state (active, in the background).
#include "program/TerminalConsole.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "foundation/JSON.h"
#include "foundation/StringText.h"
#include "net/Reachability.h"
#include "program/ConsoleArguments.h"
#include "uikit/UIApplication.h"
#include "uikit/UIEvent.h"

namespace {

// The command word must equal one of these names exactly to select its event subtype.
const std::pair<const char*, UIEventSubtype> kRemoteCommands[] = {
    {"play", UIEventSubtypeRemoteControlPlay},      {"pause", UIEventSubtypeRemoteControlPause},
    {"stop", UIEventSubtypeRemoteControlStop},      {"toggle", UIEventSubtypeRemoteControlTogglePlayPause},
    {"next", UIEventSubtypeRemoteControlNextTrack}, {"previous", UIEventSubtypeRemoteControlPreviousTrack},
};

}  // namespace

TerminalConsole::Commands TerminalConsole::remoteCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"push"},
       {{"push ID [ALERT TEXT]", "deliver a push payload {\"id\":ID,\"aps\":{\"alert\":TEXT}}"},
        {"push {JSON}", "deliver a push payload as written"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         nlohmann::json payload;
         // Arguments starting with `{` are read as a whole JSON payload; `text()[0]` is reached
         // only after the empty check.
         if (!arguments.empty() && arguments.text()[0] == '{') {
           auto parsed = JSON::parse(arguments.text());
           // An unparsable payload is reported and nothing is delivered.
           if (!parsed) return "not JSON: " + arguments.text() + "\n";
           payload = *parsed;
         } else {
           // Otherwise the first word becomes the id as a string, or `""` for a bare `push`. For
           // example, `push 42 hello world` gives `{"id":"42","aps":{"alert":"hello world"}}`, and
           // `aps` is left out when only an id is given.
           payload["id"] = arguments.word().value_or("");
           if (!arguments.atEnd()) payload["aps"]["alert"] = arguments.rest();
         }
         UIApplication::sharedApplication()->deliverRemoteNotification(payload);
         return "";
       }},
      {{"remote"},
       {{"remote play|pause|next|previous|stop|toggle", "a lock-screen or headset command"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         // The whole argument text is compared, so `remote play now` matches nothing and prints
         // the usage.
         for (const auto& [name, subtype] : kRemoteCommands) {
           if (arguments.text() != name) continue;
           // A command that is not delivered is reported, since remote control may be off.
           return UIApplication::sharedApplication()->deliverRemoteControlEvent(subtype)
                      ? ""
                      : "not delivered: remote control is off\n";
         }
         return "remote play|pause|next|previous|stop|toggle\n";
       }},
  };
}

TerminalConsole::Commands TerminalConsole::deviceCommands() {
  using Arguments = ConsoleArguments;
  return {
      {{"net"},
       {{"net wifi|cellular|none", "the device's network (none: requests, pages and streams fail as offline)"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         // This is the only command here that trims its argument, so `net wifi ` with a trailing
         // space is accepted.
         const std::string network = StringText::trim(arguments.text());
         if (network == "wifi")
           Reachability::setNetworkStatus(ReachableViaWiFi);
         else if (network == "cellular")
           Reachability::setNetworkStatus(ReachableViaWWAN);
         else if (network == "none")
           Reachability::setNetworkStatus(NotReachable);
         else
           return "net wifi|cellular|none\n";
         return "";
       }},
      {{"rotate"},
       {{"rotate N", "turn the status bar (1 portrait, 2 upside down, 3 and 4 landscape)"}},
       [](TerminalConsole&, const std::string&, Arguments& arguments) -> std::string {
         const auto orientation = Arguments::integerOf(arguments.text());
         // Only 1 to 4 are accepted. The number is cast unchanged, so `rotate 3` sets the
         // orientation whose value is 3.
         if (!orientation || *orientation < 1 || *orientation > 4) return "rotate 1|2|3|4\n";
         UIApplication::sharedApplication()->setStatusBarOrientation(static_cast<UIInterfaceOrientation>(*orientation));
         return "";
       }},
      {{"resign", "active"},
       {{"resign | active", "the application resigns or becomes active"}},
       [](TerminalConsole&, const std::string& name, Arguments&) -> std::string {
         auto application = UIApplication::sharedApplication();
         // One handler serves both words, and the word typed chooses the call.
         if (name == "resign")
           application->resignActive();
         else
           application->becomeActive();
         return "";
       }},
      {{"background", "foreground"},
       {{"background | foreground", "the application leaves for or comes back from the background"}},
       [](TerminalConsole&, const std::string& name, Arguments&) -> std::string {
         auto application = UIApplication::sharedApplication();
         if (name == "background") {
           application->enterBackground();
         } else {
           // Coming back from the background always makes the application active as well;
           // `background` calls only `enterBackground`.
           application->enterForeground();
           application->becomeActive();
         }
         return "";
       }},
  };
}
