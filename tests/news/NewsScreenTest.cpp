/*
 * Shared fixture for the news screen tests. SetUp points the server root at the loopback portal
 * and resets the shared HTTP client before the application launches. TearDown resets the client
 * again after the shell has been torn down. newsReply builds the JSON that the portal replies
 * with. openScreen opens a screen through the registry and waits out the push animation, so the
 * first tap is not dropped.
 */
#include "NewsScreenTest.h"

#include <nlohmann/json.hpp>

#include "portal/FCHTTPClient.h"
#include "portal/Settings.h"
#include "program/UnopenedScreens.h"
#include "uikit/UINavigationController.h"

void NewsScreenTest::SetUp() {
  ShellTest::SetUp();
  // Both the root and the client reset come before launch(), so the launched application already
  // uses the portal.
  Settings::setServerRoot(portal.rootURL());
  FCHTTPClient::resetSharedClientForTesting();
  launch();
}

void NewsScreenTest::TearDown() {
  ShellTest::TearDown();
  FCHTTPClient::resetSharedClientForTesting();
}

// Each id must be non-empty, because its last character is read. For example, "5v" gives vodid
// "vod5v" plus a one-item picurl array. "7n" gives neither of these, and "11" gives only the
// picture.
std::string NewsScreenTest::newsReply(const std::vector<std::string>& ids, int status) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& id : ids) {
    nlohmann::json item = {{"id", id}, {"title", "新闻" + id}, {"hits", "12"}, {"posttime", "0"}};
    if (id.back() == 'v') item["vodid"] = "vod" + id;
    if (id.back() != 'n') item["picurl"] = nlohmann::json::array({"http://127.0.0.1:1/pic/" + id + ".png"});
    list.push_back(item);
  }
  return nlohmann::json{{"status", status}, {"list", list}}.dump();
}

std::shared_ptr<UIViewController> NewsScreenTest::openScreen(const std::string& name,
                                                             const std::vector<std::string>& arguments) {
  std::string problem;
  // When opening fails, problem holds the reason, and the expectation reports it.
  auto screen = UnopenedScreens::open(name, arguments, &problem);
  EXPECT_TRUE(screen) << problem;
  driver.runUntilIdle();
  // Pushed with an animation: a tap while it moves in would be dropped.
  driver.advance(UINavigationControllerTransitionDuration);
  return screen;
}

std::shared_ptr<UIViewController> NewsScreenTest::topController() const {
  auto nav = navigation();
  // Returns nullptr when there is no navigation controller.
  return nav ? nav->topViewController() : nullptr;
}
