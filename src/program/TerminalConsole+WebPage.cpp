// Web pages: a click or a link of the frontmost page, and the answers for a
// recorded page (no web engine).
#include "program/TerminalConsole.h"

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "program/ConsoleArguments.h"
#include "uikit/UIWebView.h"

// The single "page" command is routed to the member pageCommand, so it can reach the console's
// driver and its front web view.
TerminalConsole::Commands TerminalConsole::webPageCommands() {
  return {
      {{"page"},
       {{"page click X Y",
         "a finger taps the frontmost web page at X Y (points in the page; refused where something covers it)"},
        {"page link TEXT", "the first link of the frontmost web page showing TEXT is clicked"},
        {"page finish|fail", "a recorded page (no web engine) finishes or fails loading"}},
       &TerminalConsole::pageCommand},
  };
}

// The words accepted depend on whether the front page has a web engine. With one, "click" and
// "link" go through the driver as touches. On a recorded page, "finish", "fail" and "link URL"
// drive the page's load directly.
std::string TerminalConsole::pageCommand(const std::string&, ConsoleArguments& arguments) {
  auto page = frontWebView();
  if (!page) return "no web page shows\n";
  const std::string what = arguments.word().value_or("");
  if (page->showsRealPages()) {
    if (what == "click") {
      // X and Y are taken in that order, and a missing or non-numeric one answers the usage line.
      const auto x = arguments.number(), y = arguments.number();
      if (!x || !y) return "page click X Y\n";
      return refusedText(driver_.tapWebPage(page, CGPointMake(*x, *y)));
    }
    if (what == "link") {
      const std::string text = arguments.rest();
      if (text.empty()) return "page link TEXT\n";
      const auto result = driver_.tapWebPageLink(page, text);
      return result ? "clicked\n" : "refused: " + result.reason + "\n";
    }
    // With an engine the load ends by itself, so it cannot be forced.
    if (what == "finish" || what == "fail") return "the page loads by itself\n";
    return "page click X Y|link TEXT\n";
  }
  // "finish" acts only while the page is loading. The comma expression calls finishLoad, then
  // answers "".
  if (what == "finish") return page->isLoading() ? (page->finishLoad(), "") : "the page is not loading\n";
  if (what == "fail") {
    if (!page->isLoading()) return "the page is not loading\n";
    page->failLoad(
        NSError::withDescription("NSURLErrorDomain", -1009, "The Internet connection appears to be offline."));
    return "";
  }
  if (what == "link") {
    // On a recorded page, "link" takes a URL word, not link text. A word that does not parse as a
    // URL is named back.
    const std::string address = arguments.word().value_or("");
    auto url = NSURL::URLWithString(address);
    if (!url) return "not a URL: " + address + "\n";
    return page->clickLink(url) ? "followed\n" : "the page did not follow the link\n";
  }
  return "page finish|fail|link URL\n";
}
