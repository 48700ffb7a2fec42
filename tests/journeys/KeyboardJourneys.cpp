// The keyboard and the forms as a person meets them: the drawn keyboard's
// keys type and nothing under it is reached, the registration form scrolls
// its buttons above it, 取消 is the way back, and the clear button empties a
// field.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "graphics/CGGeometry.h"
#include "graphics/UIImage.h"
#include "journeys/Journey.h"

namespace {

class KeyboardJourney : public JourneyTest {};

// The frame (x, y, w, h) shown by `show frames` on the first line that starts
// with the class and holds the text; false when there is none.
bool frameOf(const std::string& screen, const std::string& className, const std::string& text, CGRect& frame) {
  for (std::size_t at = 0; at < screen.size();) {
    const std::size_t end = std::min(screen.find('\n', at), screen.size());
    const std::string line = screen.substr(at, end - at);
    at = end + 1;
    const auto start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.compare(start, className.size() + 2, className + " (") != 0) continue;
    if (line.find(text) == std::string::npos) continue;
    double x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(line.c_str() + line.find('('), "(%lf, %lf, %lf, %lf)", &x, &y, &w, &h) != 4) return false;
    frame = CGRectMake(x, y, w, h);
    return true;
  }
  return false;
}

// From the personal centre to the registration form.
constexpr const char* kOpenRegistration =
    "tab 4\n"
    "tapid avatar\n"
    "until 注册\n"
    "tap 注册\n"
    "until 确认密码\n";

// At 320 × 568 the keyboard covers the form's buttons: a click there presses
// the key under it (x, here), not 注册; the drawn keys type; the form
// scrolls far enough for its buttons to show above the keyboard, and then a
// click reaches 注册.
TEST_F(KeyboardJourney, TheKeyboardTypesAndTheFormScrollsItsButtonsAboveIt) {
  const JourneyRun run = journey(std::string(kCloseGuide) + kOpenRegistration +
                                     "tap 确认密码\n"
                                     "type ab\n"
                                     "tapat 97 487\n"   // the x key
                                     "tapat 240 368\n"  // on 注册, under the keyboard
                                     "show frames\n"
                                     "scroll down 100\n"
                                     "show frames\n"
                                     "tap 注册\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string& keyed = run.after("tapat 97 487").screen;
  EXPECT_NE(keyed.find("UITextField \"•••\" [editing]"), std::string::npos) << "a, b and x typed\n" << keyed;
  const std::string& under = run.after("tapat 240 368").screen;
  EXPECT_EQ(under.find("请输入昵称"), std::string::npos) << "注册 was not reached\n" << under;
  EXPECT_NE(under.find("UITextField \"••••\" [editing]"), std::string::npos) << "a key typed\n" << under;
  EXPECT_NE(under.find("\nkeyboard"), std::string::npos) << under;
  // Scrolled: both buttons wholly above the keyboard (its top at 352).
  const std::string& scrolled = run.after("show frames", 2).screen;
  for (const char* button : {"\"取消\"", "\"注册\""}) {
    CGRect frame;
    ASSERT_TRUE(frameOf(scrolled, "UIButton", button, frame)) << button << "\n" << scrolled;
    EXPECT_LE(CGRectGetMaxY(frame), 352) << button << "\n" << scrolled;
  }
  EXPECT_NE(run.after("tap 注册", 2).screen.find("请输入昵称"), std::string::npos) << run.after("tap 注册", 2).screen;
  EXPECT_EQ(run.after("tap 注册", 2).said, "") << run.transcript();
}

// What the picture of the form shows: a caret in the field being edited, and
// the keyboard's rows down to its bottom (no band of bare grey under them).
TEST_F(KeyboardJourney, TheFieldBeingEditedShowsACaretAndTheKeysFillTheKeyboard) {
  const std::string picture = sandboxRoot + "/form.png";
  const JourneyRun run = journey(std::string(kCloseGuide) + kOpenRegistration +
                                     "tap 确认密码\n"
                                     "type ab\n"
                                     "png " + picture + "\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  auto image = UIImage::imageWithContentsOfFile(picture);
  ASSERT_TRUE(image) << run.transcript();
  const double scale = image->pixelWidth() / 320.0;  // pixels a point (the screen is 320 points wide)
  auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xff); };
  auto count = [&](const CGRect& points, const auto& test) {
    int n = 0;
    for (int y = int(points.origin.y * scale); y < int(CGRectGetMaxY(points) * scale); ++y)
      for (int x = int(points.origin.x * scale); x < int(CGRectGetMaxX(points) * scale); ++x)
        n += test(image->pixelAt(x, y)) ? 1 : 0;
    return n;
  };
  auto blue = [&](uint32_t p) { return channel(p, 16) < 40 && channel(p, 8) > 90 && channel(p, 0) > 220; };
  EXPECT_GT(count(CGRectMake(10, 240, 300, 40), blue), 15 * scale * scale) << "the caret in 确认密码";
  // The keyboard's ground is (209, 213, 219); its keys white or darker grey.
  auto ground = [&](uint32_t p) {
    return std::abs(channel(p, 16) - 209) <= 3 && std::abs(channel(p, 8) - 213) <= 3 && std::abs(channel(p, 0) - 219) <= 3;
  };
  const CGRect nearBottom = CGRectMake(0, 568 - 14, 320, 4);
  EXPECT_LT(count(nearBottom, ground), count(nearBottom, [](uint32_t) { return true; }) / 2)
      << "keys within 14 points of the keyboard's bottom";
}

// On the comment screen a click on a key types it and keeps the keyboard; a
// click beside the field closes it.
TEST_F(KeyboardJourney, OnTheCommentScreenKeysTypeAndAClickBesideTheFieldClosesTheKeyboard) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "open VQCommentListViewController 101 新闻标题\n"
                                     "tap 输入评论...\n"
                                     "type a\n"
                                     "tapat 97 487\n"  // the x key
                                     "tapat 160 200\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string& keyed = run.after("tapat 97 487").screen;
  EXPECT_NE(keyed.find("UITextField \"ax\" [editing]"), std::string::npos) << keyed;
  EXPECT_NE(keyed.find("\nkeyboard\n"), std::string::npos) << keyed;
  const std::string& beside = run.after("tapat 160 200").screen;
  EXPECT_NE(beside.find("UITextField \"ax\"\n"), std::string::npos) << beside;
  EXPECT_EQ(beside.find("\nkeyboard\n"), std::string::npos) << beside;
}

// On the comment screen the keyboard lifts the whole screen, its back button
// out of sight: `back` (Escape in the window) first closes the keyboard,
// keeping what was typed, and then goes back.
TEST_F(KeyboardJourney, BackClosesTheCommentKeyboardThatHidesTheBackButtonThenGoesBack) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "open VQCommentListViewController 101 新闻标题\n"
                                     "tap 输入评论...\n"
                                     "type ab\n"
                                     "back\n"
                                     "back\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  const JourneyStep& first = run.after("back");
  EXPECT_EQ(first.said, "") << run.transcript();
  EXPECT_NE(first.screen.find("UITextField \"ab\"\n"), std::string::npos) << first.screen;
  EXPECT_EQ(first.screen.find("\nkeyboard"), std::string::npos) << first.screen;
  EXPECT_NE(first.screen.find("VQCommentListViewController"), std::string::npos) << first.screen;
  const JourneyStep& second = run.after("back", 2);
  EXPECT_EQ(second.said, "") << run.transcript();
  EXPECT_EQ(second.screen.find("VQCommentListViewController"), std::string::npos) << second.screen;
}

// `back` (Escape in the window) on a screen whose way back is its 取消 taps
// it: the registration form (its own button, under the keyboard) and the
// nickname editor (its bar's left button).
TEST_F(KeyboardJourney, BackTapsTheCancelOfAScreenWithoutABackButton) {
  const JourneyRun run = journey(std::string(kCloseGuide) + kOpenRegistration +
                                     "tap 确认密码\n"
                                     "back\n"
                                     "until not VQSignInViewController\n" +
                                     kOrbentaDemoLogIn +
                                     "tab 4\n"
                                     "tapid avatar\n"
                                     "until 昵称\n"
                                     "tap 昵称\n"
                                     "until 保存\n"
                                     "back\n"
                                     "until not 保存\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_EQ(run.after("back").said, "") << run.transcript();
  EXPECT_EQ(run.after("back").screen.find("VQSignInViewController"), std::string::npos) << run.after("back").screen;
  EXPECT_EQ(run.after("back", 2).said, "") << run.transcript();
  const std::string& closed = run.after("until not 保存").screen;
  EXPECT_NE(closed.find("VQUserInfoViewController \"用户信息\"\n"), std::string::npos) << closed;
  EXPECT_EQ(closed.find("| modal"), std::string::npos) << closed;
}

// The nickname editor's clear button ⓧ, at the right end of its field,
// empties the field; its text stands clear of the field's left edge.
TEST_F(KeyboardJourney, TheClearButtonEmptiesTheNicknameField) {
  const JourneyRun run = journey(std::string(kCloseGuide) + kOrbentaDemoLogIn +
                                     "tab 4\n"
                                     "tapid avatar\n"
                                     "until 昵称\n"
                                     "tap 昵称\n"
                                     "until 保存\n"
                                     "show frames\n"
                                     "tapat 306 89\n",  // ⓧ of the field (0, 74, 320, 30)
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  CGRect field;
  ASSERT_TRUE(frameOf(run.after("show frames").screen, "UITextField", "[editing]", field))
      << run.after("show frames").screen;
  ASSERT_EQ(field, CGRectMake(0, 74, 320, 30)) << run.after("show frames").screen;
  EXPECT_NE(run.after("show frames").screen.find("\"兰维市民\" [editing]"), std::string::npos)
      << run.after("show frames").screen;
  const std::string& after = run.after("tapat 306 89").screen;
  EXPECT_NE(after.find("UITextField [editing]"), std::string::npos) << after;
  EXPECT_EQ(after.find("兰维市民\" [editing]"), std::string::npos) << after;
}

}  // namespace
