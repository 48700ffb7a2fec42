// Forms and the way back as a person meets them: typing without a tap first,
// a password never repeated, a picked video, and `back` out of the photo
// browser and the alerts and action sheets.

#include <string>

#include <gtest/gtest.h>

#include "journeys/Journey.h"

namespace {

class FormsAndBackJourney : public JourneyTest {};

// With no field being edited, typing goes to the first field shown (用户名);
// what is typed into the password field is repeated as one * a character.
TEST_F(FormsAndBackJourney, TypingFillsTheFirstFieldAndAPasswordIsNeverRepeated) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "tapimage menu-button-right.png\n"
                                     "type lanvey\n"
                                     "tap 密码\n"
                                     "type demo123\n"
                                     "tap 登录\n"
                                     "tab 4\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string& typed = run.after("type lanvey").screen;
  EXPECT_NE(typed.find("UITextField \"lanvey\" [editing]"), std::string::npos) << typed;
  EXPECT_NE(typed.find("UITextField placeholder \"密码\""), std::string::npos) << "the password stays empty\n" << typed;
  EXPECT_EQ(run.out.find("demo123"), std::string::npos) << run.transcript();
  EXPECT_FALSE(run.after("type *******").command.empty()) << run.transcript();
  EXPECT_TRUE(showsText(run.after("tab 4").screen, "兰维市民")) << "logged in\n" << run.after("tab 4").screen;
}

// `pick 1` shows the screen once the picker has closed, also for a video,
// which is made ready off the main thread first.
TEST_F(FormsAndBackJourney, APickedVideoShowsTheFormAgain) {
  const JourneyRun run = journey(std::string(kCloseGuide) + kOrbentaDemoLogIn +
                                     "tab 3\n"
                                     "tapimage publish.png\n"
                                     "tap 上传视频\n"
                                     "alert 0\n"
                                     "pick 1\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_NE(run.after("alert 0").screen.find("| modal: UIViewController \"照片\""), std::string::npos)
      << run.after("alert 0").screen;
  const std::string& picked = run.after("pick 1").screen;
  EXPECT_EQ(run.after("pick 1").said, "");
  EXPECT_NE(picked.find("stack: NQMainPagedViewController > VQBLViewController \"爆料\"\n"), std::string::npos)
      << picked;
}

// A video tip, once sent, shows first in its list as a video post that plays
// the video sent.
TEST_F(FormsAndBackJourney, ASentVideoTipPlaysTheVideoSent) {
  const JourneyRun run = journey(std::string(kCloseGuide) + kOrbentaDemoLogIn +
                                     "tab 3\n"
                                     "tapimage publish.png\n"
                                     "tap 上传视频\n"
                                     "alert 0\n"
                                     "pick 1\n"
                                     "type 江边视频\n"
                                     "tap 提交\n"
                                     "until not VQBLViewController\n"
                                     "scroll up 200\n"
                                     "until 江边视频\n"
                                     "tapat 58 196\n"
                                     "until media playing\n"
                                     "media\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_TRUE(showsText(run.after("until 江边视频").screen, "江边视频")) << run.after("until 江边视频").screen;
  EXPECT_NE(run.after("tapat 58 196").screen.find("| popup: SinglePlayerView"), std::string::npos)
      << run.after("tapat 58 196").screen;
  const JourneyStep& playing = run.after("until media playing");
  EXPECT_EQ(playing.said.find("refused"), std::string::npos) << run.transcript();
  EXPECT_NE(run.after("media").said.find("/demo/tipvideo/"), std::string::npos) << run.after("media").said;
}

// The photo browser shown over a post closes with `back`, as its 完成 does,
// also once a tap on the picture has hidden its bars.
TEST_F(FormsAndBackJourney, BackClosesThePhotoBrowserWithOrWithoutItsBars) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "tab 3\n"
                                     "tapat 58 196\n"
                                     "back\n"
                                     "tapat 58 196\n"
                                     "tapat 160 300\n"
                                     "back\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  for (int shown : {1, 2}) {
    SCOPED_TRACE(shown);
    EXPECT_NE(run.after("tapat 58 196", shown).screen.find("| modal: PhotoBrowser"), std::string::npos)
        << run.after("tapat 58 196", shown).screen;
    const JourneyStep& back = run.after("back", shown);
    EXPECT_EQ(back.said, "");
    EXPECT_EQ(back.screen.find("PhotoBrowser"), std::string::npos) << back.screen;
    EXPECT_NE(back.screen.find("tab: 3 互动"), std::string::npos) << back.screen;
  }
  // The guide took the first tap there.
  EXPECT_NE(run.after("tapat 160 300", 2).screen.find("[controls hidden]"), std::string::npos)
      << run.after("tapat 160 300", 2).screen;
}

// `back` answers an alert or action sheet by its cancel button, and only
// that: the push alert's 关闭 opens nothing, the scanner stays under its
// failure alert, the avatar sheet's 取消 opens no picker.
TEST_F(FormsAndBackJourney, BackTapsTheCancelButtonOfAnAlertOrActionSheet) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "push 0042 台风预警\n"
                                     "back\n"
                                     "camera deny\n"
                                     "tapimage menu-button-left.png\n"
                                     "back\n"
                                     "back\n" +
                                     kOrbentaDemoLogIn +
                                     "tab 4\n"
                                     "tapid avatar\n"
                                     "tap 头像\n"
                                     "back\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  struct Case {
    const char* name;
    const char* opens;  // the command that shows it
    const char* shows;
    int back;           // which `back` answers it
    const char* stack;  // the stack line then
  };
  const Case cases[] = {
      {"the push alert", "push", "[alert] 推送消息", 1, "stack: NQMainPagedViewController\n"},
      {"the scanner's failure alert", "tapimage menu-button-left.png", "[alert]", 2,
       "stack: NQMainPagedViewController > DRQQRCodeViewController"},
      {"the avatar sheet", "tap 头像", "[action sheet]", 4,
       "stack: NQMainPagedViewController > VQUserInfoViewController \"用户信息\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(run.after(c.opens).screen.find(c.shows), std::string::npos) << run.after(c.opens).screen;
    const JourneyStep& back = run.after("back", c.back);
    EXPECT_EQ(back.said, "");
    EXPECT_EQ(back.screen.find("[alert]"), std::string::npos) << back.screen;
    EXPECT_EQ(back.screen.find("[action sheet]"), std::string::npos) << back.screen;
    EXPECT_EQ(back.screen.find("modal:"), std::string::npos) << back.screen;
    EXPECT_NE(back.screen.find(c.stack), std::string::npos) << back.screen;
  }
}

// `back` says no to what an alert asks whichever button it calls its cancel
// one: on 清理缓存 (its 确定 declared the cancel button) it keeps the cache,
// where 确定 clears it. In the article, `back` first closes the font panel
// and keeps the article; the next `back` leaves it.
TEST_F(FormsAndBackJourney, BackKeepsTheCacheAndClosesTheFontPanelBeforeTheArticle) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "until not ProgressHUD\n"
                                     "tab 4\n"
                                     "tap 清理缓存\n"
                                     "back\n"
                                     "tap 清理缓存\n"
                                     "alert 0\n"
                                     "until 0.0M\n"
                                     "push 12 台风预警\n"
                                     "alert 1\n"
                                     "until 新能源公交车全面上线\n"
                                     "tapimage tabbar_font\n"
                                     "slide 1.5\n"
                                     "back\n"
                                     "back\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string& centre = run.after("tab 4").screen;
  EXPECT_EQ(centre.find("\"0.0M\""), std::string::npos) << "pictures are in the cache\n" << centre;
  EXPECT_NE(run.after("tap 清理缓存").screen.find("[alert] 清理缓存"), std::string::npos)
      << run.after("tap 清理缓存").screen;
  const JourneyStep& declined = run.after("back");
  EXPECT_EQ(declined.said, "");
  EXPECT_EQ(declined.screen.find("[alert]"), std::string::npos) << declined.screen;
  EXPECT_EQ(declined.screen.find("\"0.0M\""), std::string::npos) << "the cache was cleared\n" << declined.screen;
  EXPECT_NE(run.after("until 0.0M").screen.find("\"0.0M\""), std::string::npos) << "确定 clears it\n"
                                                                                << run.after("until 0.0M").screen;

  const std::string& panel = run.after("tapimage tabbar_font").screen;
  EXPECT_TRUE(showsText(panel, "字体大小")) << panel;
  const JourneyStep& closed = run.after("back", 2);
  EXPECT_EQ(closed.said, "");
  EXPECT_FALSE(showsText(closed.screen, "字体大小")) << closed.screen;
  EXPECT_NE(closed.screen.find("> GWebViewController\n"), std::string::npos) << "the article stays\n" << closed.screen;
  const JourneyStep& left = run.after("back", 3);
  EXPECT_EQ(left.said, "");
  EXPECT_EQ(left.screen.find("GWebViewController"), std::string::npos) << left.screen;
}

}  // namespace
