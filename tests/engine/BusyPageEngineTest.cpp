// Pages that never rest: very large, endless, stuck in an alert, reloading
// themselves. None of them holds the program: its run loop and its screens
// go on, scripts given to such a page are not waited for, and the page's
// bytes stay in the engine's own processes.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "support/OrbentaTest.h"
#include "support/ProgramTest.h"
#include "support/TestPortal.h"
#include "uikit/NSURLRequest.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIWebView.h"

namespace {

constexpr std::size_t kBusyMegabyte = 1024 * 1024;
// Far more than any test waits for: these pages end only when the client goes.
constexpr std::size_t kBusyNeverEnds = std::size_t{64} * 1024 * kBusyMegabyte;

constexpr const char* kBusyHead =
    "<!DOCTYPE html><html><head><meta charset='utf-8'><title>巨型页面</title></head>"
    "<body><div id='contentShow'>";
constexpr const char* kBusyParagraph = "<p>兰维新闻　记者从市有关部门获悉，各项进展顺利，市民反响良好。</p>\n";

// How a busy page is made by the test portal.
struct BusyPage {
  const char* name;
  // An announced length the page never reaches, else chunked without an end.
  std::optional<std::size_t> announcedLength;
};

const BusyPage kBusyPages[] = {
    {"a page of 1.2 GB", std::size_t{1200} * kBusyMegabyte},
    {"a page that never ends", std::nullopt},
};

// The resident memory of this process, in bytes (0 when unknown).
std::size_t busyResidentBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  std::size_t kilobytes = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmRSS: %zu kB", &kilobytes) == 1) break;
  }
  std::fclose(status);
  return kilobytes * 1024;
}

class BusyPageEngineTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    webView = std::make_shared<UIWebView>(CGRect{0, 0, 320, 480});
  }
  void TearDown() override {
    webView.reset();
    for (auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex_animated(0, false);
    OrbentaTest::TearDown();
  }
  void load(const std::string& url) { webView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(url))); }
  std::string script(const std::string& text) { return webView->stringByEvaluatingJavaScriptFromString(text); }

  TestPortal portal;
  std::shared_ptr<UIWebView> webView;
};

// A page that streams is shown while it comes: the view settles with it still
// loading, and a script given to it meanwhile is not waited for (nothing says
// the page kept the caller waiting); the program holds none of its bytes.
TEST_F(BusyPageEngineTest, AStreamingPageHoldsNeitherTheCallerNorItsBytes) {
  for (const auto& page : kBusyPages) {
    SCOPED_TRACE(page.name);
    portal.replyEndlessPage("/busy.html", kBusyHead, kBusyParagraph, 64 * 1024, kBusyNeverEnds, page.announcedLength);
    webView = std::make_shared<UIWebView>(CGRect{0, 0, 320, 480});
    const std::size_t residentBefore = busyResidentBytes();
    load(portal.url("/busy.html"));
    ASSERT_TRUE(waitFor([&] { return webView->isLoading() && webView->isSettled(); }, 60));
    EXPECT_EQ(webView->pageTitle(), "巨型页面");
    // The engine takes the page at its own pace; 64 MB of it have come.
    ASSERT_TRUE(waitFor([&] { return portal.streamedBytes("/busy.html") >= 64 * kBusyMegabyte; }, 60));
    Log::beginCapture();
    for (double scale : {150.0, 75.0, 100.0}) {
      char adjust[128];
      std::snprintf(adjust, sizeof adjust,
                    "document.getElementById('contentShow').style.webkitTextSizeAdjust= '%f%%'", scale);
      EXPECT_EQ(script(adjust), "");
    }
    const auto lines = Log::endCapture();
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_TRUE(webView->isLoading()) << "the page is still coming";
    EXPECT_LT(busyResidentBytes(), residentBefore + 48 * kBusyMegabyte)
        << "the program holds the page's bytes (" << portal.streamedBytes("/busy.html") / kBusyMegabyte << " MB sent)";
  }
}

// A page in its alert waits for a person: the view settles, and a script is
// not waited for; the page runs it once the alert is answered.
TEST_F(BusyPageEngineTest, APageInItsAlertRunsScriptsOnceAnswered) {
  portal.replyJSON("/alert.html",
                   "<html><head><title>提示</title></head><body>"
                   "<script>alert('投票已截止');</script><p>after</p></body></html>",
                   "text/html; charset=utf-8");
  load(portal.url("/alert.html"));
  ASSERT_TRUE(waitFor([&] { return !UIAlertView::visibleAlerts().empty(); }, 30));
  ASSERT_TRUE(waitFor([&] { return webView->isSettled(); }));
  Log::beginCapture();
  EXPECT_EQ(script("document.title = 'ran'"), "");
  const auto lines = Log::endCapture();
  EXPECT_TRUE(lines.empty()) << lines.front();
  EXPECT_TRUE(webView->isPageBusy());
  UIAlertView::visibleAlerts().back()->clickButtonAtIndex(0);
  EXPECT_TRUE(waitFor([&] { return webView->pageTitle() == "ran"; }, 30)) << webView->pageTitle();
  EXPECT_TRUE(waitFor([&] { return !webView->isPageBusy() && webView->isSettled(); }, 30));
  EXPECT_EQ(script("document.body.innerText.trim()"), "after");
}

// A page that reloads itself again and again settles as it goes on.
TEST_F(BusyPageEngineTest, APageThatReloadsItselfSettles) {
  portal.replyJSON("/again.html", "<html><body><p>again</p><script>location.reload();</script></body></html>",
                   "text/html; charset=utf-8");
  load(portal.url("/again.html"));
  ASSERT_TRUE(waitFor([&] { return portal.requestCount("/again.html") >= 4; }, 30));
  EXPECT_TRUE(waitFor([&] { return webView->isSettled(); }, 30));
  EXPECT_GE(portal.requestCount("/again.html"), 4u);
}

// The program on busy pages: the article's bar, its slider and the back
// button answer while the page still streams (or keeps reloading), and every
// command's screen settles (the console never waits out its limit).
class BusyPageProgramTest : public ProgramTest {};

TEST_F(BusyPageProgramTest, TheArticlesBarAnswersOnAPageThatNeverRests) {
  struct Case {
    const char* name;
    std::function<void(TestPortal&)> serve;
    bool streams;
  };
  const std::vector<Case> cases = {
      {"a page of 1.2 GB",
       [](TestPortal& portal) {
         portal.replyEndlessPage("/wap/showplay.php", kBusyHead, kBusyParagraph, 64 * 1024, kBusyNeverEnds,
                                 std::size_t{1200} * kBusyMegabyte);
       },
       true},
      {"a page that never ends",
       [](TestPortal& portal) {
         portal.replyEndlessPage("/wap/showplay.php", kBusyHead, kBusyParagraph, 64 * 1024, kBusyNeverEnds);
       },
       true},
      {"a page that reloads itself",
       [](TestPortal& portal) {
         portal.replyJSON("/wap/showplay.php",
                          "<html><head><title>巨型页面</title></head><body><div id='contentShow'><p>again</p></div>"
                          "<script>location.reload();</script></body></html>",
                          "text/html; charset=utf-8");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPortal portal;
    c.serve(portal);
    std::filesystem::remove_all(sandboxRoot + "/app");  // a first run each time: the guide shows
    std::string out;
    const int status = run("scroll right\nscroll right\ntapat 160 300\n"  // the first run's guide
                           "push 1 巨型页面\n"
                           "alert 1\n"
                           "tapimage tabbar_font\n"
                           "slide 1.5\n"
                           "tapimage tabbar_font\n"
                           "back\n"
                           "quit\n",
                           out, "--server " + portal.rootURL() + " --mute");
    const std::string err = readAll(sandboxRoot + "/err.txt");
    EXPECT_EQ(status, 0) << err;
    auto answer = [&](const std::string& command) {
      const auto at = out.find("> " + command + "\n");
      if (at == std::string::npos) return std::string();
      return out.substr(at, out.find("=== end ===", at) - at);
    };
    const std::string page = answer("alert 1");
    EXPECT_NE(page.find("> GWebViewController\n"), std::string::npos) << page;
    EXPECT_NE(page.find("web page: " + portal.url("/wap/showplay.php") + "?aid=1"), std::string::npos) << page;
    const std::string panel = answer("tapimage tabbar_font");
    EXPECT_NE(panel.find("UILabel \"字体大小\""), std::string::npos) << panel;
    if (c.streams) {
      EXPECT_NE(panel.find("(loading)"), std::string::npos) << "the page still comes\n" << panel;
    }
    // Moved, without a word (the page takes the text size when it gets to it).
    EXPECT_EQ(answer("slide 1.5").rfind("> slide 1.5\n=== screen ===\n", 0), 0u) << answer("slide 1.5");
    const std::string back = answer("back");
    EXPECT_EQ(back.find("GWebViewController"), std::string::npos) << back;
    EXPECT_EQ(err.find("did not settle"), std::string::npos) << err << out;
    EXPECT_EQ(err.find("web page script failed"), std::string::npos) << err;
    if (c.streams) {
      EXPECT_LT(portal.streamedBytes("/wap/showplay.php"), kBusyNeverEnds);
    }
  }
}

}  // namespace
