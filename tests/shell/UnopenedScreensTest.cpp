/*
 * Tests UnopenedScreens, which builds a screen controller from a class name and string arguments
 * with no application running. When it refuses, it reports a usage line or "no such screen"
 * through an optional problem string. The table checks which calls succeed and the exact problem
 * text, then checks that the arguments reach the built controllers and that `listText` matches the
 * names that can be made. `open` needs a navigation controller, which is absent without a launched
 * application.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "news/NQLMGridViewController.h"
#include "news/VQNewsListViewController.h"
#include "news/VQOtherViewController.h"
#include "portal/RUVKModel.h"
#include "program/UnopenedScreens.h"
#include "support/OrbentaTest.h"

namespace {

class UnopenedScreensTest : public OrbentaTest {};

// Screens that take no arguments refuse extra ones with a usage line that ends in a space. NTYPE
// must be a number, so "two" is refused, and a name missing from the list gives "no such screen"
// whatever its arguments.
TEST_F(UnopenedScreensTest, ScreensAreMadeFromTheirArgumentsOrRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool made;
    const char* problem;
  };
  const Case cases[] = {
      {"LMListViewController", {}, true, ""},
      {"NQLMGridViewController", {}, true, ""},
      {"NQLMGridViewController", {"42"}, false, "usage: open NQLMGridViewController "},
      {"VQNewsListViewController", {"65", "美食", "2"}, true, ""},
      {"VQNewsListViewController", {}, false, "usage: open VQNewsListViewController LMID [TITLE] [NTYPE]"},
      {"VQNewsListViewController",
       {"65", "美食", "two"},
       false,
       "usage: open VQNewsListViewController LMID [TITLE] [NTYPE]"},
      {"VQOtherViewController", {"46", "便民", "服务"}, true, ""},
      {"VQOtherViewController", {"46"}, false, "usage: open VQOtherViewController LMID TITLE"},
      {"VQPagePicViewController", {}, true, ""},
      {"VQTJProListViewController", {"1"}, false, "usage: open VQTJProListViewController "},
      {"VQBLViewController", {"61"}, false, "no such screen: VQBLViewController"},
      {"VQVodGridShowViewController", {"43", "兰维", "故事"}, true, ""},
      {"VQVodGridShowViewController", {"43"}, false, "usage: open VQVodGridShowViewController ID TITLE"},
      {"VQMissingViewController", {}, false, "no such screen: VQMissingViewController"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    // `problem` starts empty and must stay empty when a screen is made, since each made case
    // expects "".
    auto screen = UnopenedScreens::make(c.name, c.arguments, &problem);
    EXPECT_EQ(static_cast<bool>(screen), c.made);
    EXPECT_EQ(problem, c.problem);
  }
  // A null problem pointer is accepted when the call succeeds.
  auto list = std::dynamic_pointer_cast<VQNewsListViewController>(
      UnopenedScreens::make("VQNewsListViewController", {"65", "美食", "2"}, nullptr));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->model()->mid, "65");
  EXPECT_EQ(list->colTitle(), "美食");
  EXPECT_EQ(list->nType(), 2);
  auto pager = std::dynamic_pointer_cast<VQOtherViewController>(
      UnopenedScreens::make("VQOtherViewController", {"46", "便民", "服务"}, nullptr));
  ASSERT_TRUE(pager);
  EXPECT_EQ(pager->lmid(), "46");
  // Arguments after LMID are joined with a single space: {"46", "便民", "服务"} gives the title "便民
  // 服务".
  EXPECT_EQ(pager->cusTitle(), "便民 服务");
  // One line per screen, indented by two spaces, with the name followed by its argument synopsis,
  // in byte order ("VQPagePic" before "VQPagedVideo", "VQTJ" before "VQTabed"). VQBLViewController
  // is absent, which matches its refusal above.
  EXPECT_EQ(
      UnopenedScreens::listText(),
      "  LMListViewController\n  NQLMGridViewController\n  VQBroadcastViewController\n  VQCommentListViewController ID "
      "[NAME]\n  VQLiveListViewController\n  VQLivePlayerViewController ID [TYPE]\n  VQNewsListViewController LMID "
      "[TITLE] [NTYPE]\n  VQOtherViewController LMID TITLE\n  VQPagePicViewController\n  VQPagedVideoViewController\n  "
      "VQTJProListViewController\n  VQTabedLiveViewController\n  VQVodGridShowViewController ID TITLE\n");
}

// No application is launched here, so `open` fails and names the missing navigation controller.
TEST_F(UnopenedScreensTest, NothingOpensWithoutTheApplication) {
  std::string problem;
  EXPECT_FALSE(UnopenedScreens::open("NQLMGridViewController", {}, &problem));
  EXPECT_EQ(problem, "no navigation controller");
}

}  // namespace
