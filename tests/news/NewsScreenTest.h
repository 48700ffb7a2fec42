#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/ShellTest.h"
#include "support/TestPortal.h"

class UIViewController;

// The application launched on a loopback portal; news screens are opened
// through the registry of unopened screens and driven on the root
// navigation controller.
class NewsScreenTest : public ShellTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::string apiPath(const std::string& name) { return "/do/myapi/" + name; }
  // A "status"/"list" reply of news items; an id ending in "v" is a video
  // item, one ending in "n" has no picture.
  static std::string newsReply(const std::vector<std::string>& ids, int status = 1);
  // Opens a registered screen on the launched application and turns the loop.
  std::shared_ptr<UIViewController> openScreen(const std::string& name, const std::vector<std::string>& arguments);
  std::shared_ptr<UIViewController> topController() const;

  TestPortal portal;
};
