/*
 * Implements the HomePageTest helpers shared by the home page tests. SetUp points Settings at the
 * test portal and resets the shared HTTP client, and TearDown resets it again after the shell
 * fixture. `serveHome` queues the banner and section replies. `launchHome` launches the
 * application and waits until both have reached the visible home page, which `home` finds in the
 * main pager.
 */
#include "VQMainViewControllerTest.h"

#include "foundation/NSLog.h"
#include "framework/RUVKLazyloadPageViewController.h"
#include "framework/XBListFetcher.h"
#include "kits/DatabaseQueue.h"
#include "portal/DRQDatabase.h"
#include "portal/FCHTTPClient.h"
#include "portal/Settings.h"
#include "portal/VQImageObj.h"
#include "shell/NQMainPagedViewController.h"
#include "shell/VQMainViewController.h"

void HomePageTest::SetUp() {
  ShellTest::SetUp();
  Settings::setServerRoot(portal.rootURL());
  // The reset comes after the server root is set, and again after teardown, so no client from one
  // test carries into the next.
  FCHTTPClient::resetSharedClientForTesting();
}

void HomePageTest::TearDown() {
  ShellTest::TearDown();
  FCHTTPClient::resetSharedClientForTesting();
}

void HomePageTest::serveHome() {
  // Three banners, the second with a vodid. The two index sections each hold two items; in the
  // second section the first item has a vodid and the second does not.
  portal.replyJSON(apiPath("index_top.php"), R"({"status":1,"list":[
      {"id":"1001","title":"滨江步道贯通"},
      {"id":"1002","title":"美食节开幕","vodid":"v1002"},
      {"id":"1003","title":"地铁试运行"}]})");
  portal.replyJSON(apiPath("index.php"), R"({"status":1,"list":[
      {"id":"11","name":"要闻","listdata":[{"id":"2001","title":"民生实事"},{"id":"2002","title":"管网改造"}]},
      {"id":"12","name":"视听","listdata":[{"id":"2101","title":"湿地航拍","vodid":"v2101"},
                                          {"id":"2102","title":"剪纸人生"}]}]})");
}

std::shared_ptr<VQMainViewController> HomePageTest::launchHome() {
  launch();
  auto page = home();
  if (!page) return nullptr;
  // Waits for both replies: the list fetcher's response date means the index reply was handled,
  // and non-empty banners mean the banner reply was. Failing either wait is recorded but still
  // returns the page.
  EXPECT_TRUE(waitFor([&] { return page->listFetcher()->responseDate().has_value() && !page->banners().empty(); }));
  driver.runUntilIdle();
  return page;
}

std::shared_ptr<VQMainViewController> HomePageTest::home() const {
  if (!app || !app->mainvc()) return nullptr;
  // Null when there is no application or main controller, or when the pager's visible page is not
  // the home page, for example after a tab switch.
  return std::dynamic_pointer_cast<VQMainViewController>(app->mainvc()->pageViewController()->visibleController());
}

// For example, `item("5", true, false)` gives mid "5", name "标题5", vodid "v5" and unread.
std::shared_ptr<VQImageObj> HomePageTest::item(const std::string& id, bool video, bool read) {
  auto obj = std::make_shared<VQImageObj>();
  obj->mid = id;
  obj->name = "标题" + id;
  if (video) obj->vodid = "v" + id;
  obj->isRead = read;
  return obj;
}

int HomePageTest::queriesDuring(const std::function<void()>& body) {
  Log::beginCapture();
  // `body` runs inside the application's database queue, and only the captured log lines that
  // contain "refused" are counted.
  app->dbqueue()->inDatabase([&](Database&) { body(); });
  int count = 0;
  for (const auto& line : Log::endCapture())
    if (line.find("refused") != std::string::npos) ++count;
  return count;
}
