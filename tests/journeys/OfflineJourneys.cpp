// Without a network the program is offline as a phone is: lists, pages and
// streams fail at once, and come back with the network.

#include <string>

#include <gtest/gtest.h>

#include "journeys/Journey.h"

namespace {

class OfflineJourney : public JourneyTest {};

// `net none` while the radio plays stops it; the news tab, a pushed article
// and the TV tab then fail as offline; with the network back the news load.
TEST_F(OfflineJourney, WithoutANetworkListsPagesAndStreamsFailUntilItComesBack) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "tab 2\n"
                                     "tap 电台\n"
                                     "tap 兰维交通广播 FM101.8\n"
                                     "until media (playing\n"
                                     "net none\n"
                                     "media\n"
                                     "tab 1\n"
                                     "push 12 台风预警\n"
                                     "alert 1\n"
                                     "back\n"
                                     "net wifi\n"
                                     "tapimage velto_loadfail_bg.png\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_EQ(run.after("media").said, "no media stream is open\n") << "the radio's stream failed with the network";
  EXPECT_NE(run.after("media").screen.find("[image: video_control_btn_play.png]"), std::string::npos)
      << run.after("media").screen;
  const std::string& news = run.after("tab 1").screen;
  EXPECT_NE(news.find("[image: velto_loadfail_bg.png]"), std::string::npos) << news;
  EXPECT_FALSE(showsText(news, "本地")) << "no sub-columns came";
  const std::string& article = run.after("alert 1").screen;
  EXPECT_NE(article.find("> GWebViewController"), std::string::npos) << article;
  // The page was asked for and failed: no title, not loading.
  EXPECT_NE(article.find("/wap/showplay.php?aid=12\n=== end"), std::string::npos) << article;
  const std::string& back = run.after("tapimage velto_loadfail_bg.png").screen;
  EXPECT_TRUE(showsText(back, "本地")) << back;
  EXPECT_EQ(back.find("velto_loadfail_bg.png"), std::string::npos) << back;
}

// The home page fills the part of the screen its tab shows: its last rows
// scroll up above the tab bar, and offline its load-failure picture stands in
// the middle of the page, where a tap loads again.
TEST_F(OfflineJourney, TheHomePageFitsItsTabAndOfflineShowsItsFailurePictureInIt) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "scroll down 3000\n"
                                     "scroll up 3000\n"
                                     "net none\n"
                                     "scroll up 200\n"
                                     "show frames\n"
                                     "net wifi\n"
                                     "tapimage velto_loadfail_bg.png\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_TRUE(showsText(run.after("scroll down").screen, "探店：老街上的三家百年小吃"))
      << "the last row shows above the tab bar\n"
      << run.after("scroll down").screen;
  const std::string& failed = run.after("show frames").screen;
  EXPECT_NE(failed.find("UIImageView (0, 64, 320, 450) [image: velto_loadfail_bg.png]"), std::string::npos)
      << "over the page the tab shows, not the whole screen\n"
      << failed;
  const std::string& again = run.after("tapimage velto_loadfail_bg.png").screen;
  EXPECT_EQ(again.find("velto_loadfail_bg.png"), std::string::npos) << again;
  EXPECT_TRUE(showsText(again, "兰维要闻")) << again;
}

// A pull on a home page that shows its news, without a network: the failure
// picture comes over the page, the news stay and the page still scrolls;
// with the network back, a pull (starting on the picture) loads the page
// again and the picture goes, as after the first load.
TEST_F(OfflineJourney, APulledHomePageKeepsItsNewsOfflineAndAPullLoadsItWhenTheNetworkIsBack) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "until 兰维要闻\n"
                                     "net none\n"
                                     "scroll up 200\n"
                                     "show frames\n"
                                     "scroll down 400\n"
                                     "scroll up 400\n"
                                     "net wifi\n"
                                     "scroll up 200\n"
                                     "until not velto_loadfail_bg.png\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string& failed = run.after("show frames").screen;
  EXPECT_NE(failed.find("UIImageView (0, 64, 320, 450) [image: velto_loadfail_bg.png]"), std::string::npos)
      << failed;
  const JourneyStep& scrolled = run.after("scroll down 400");
  EXPECT_EQ(scrolled.said.find("refused"), std::string::npos) << scrolled.said;
  EXPECT_TRUE(showsText(scrolled.screen, "老城区燃气管网改造完成八成")) << "the news stay\n" << scrolled.screen;
  EXPECT_TRUE(showsText(scrolled.screen, "视听兰维")) << scrolled.screen;
  const JourneyStep& pulled = run.after("scroll up 200", 2);
  EXPECT_EQ(pulled.said.find("refused"), std::string::npos) << pulled.said;
  const std::string& back = run.after("until not velto_loadfail_bg.png").screen;
  EXPECT_EQ(back.find("velto_loadfail_bg.png"), std::string::npos) << run.transcript();
  EXPECT_TRUE(showsText(back, "兰维要闻")) << back;
}

// The lists load their next page when dragged past their last row (a news
// column's eleventh item, the community's last two posts), and the
// community's pull without a network puts the failure picture over the list,
// whose tap loads it again once the network is back.
TEST_F(OfflineJourney, ListsLoadTheirNextPageAtTheBottomAndAFailedPullShowsTheFailurePicture) {
  const JourneyRun run = journey(std::string(kCloseGuide) +
                                     "until 兰维要闻\n"
                                     "tab 1\n"
                                     "until 城西菜市场完成升级改造\n"
                                     "scroll down 3000\n"
                                     "until 新能源公交车全面上线\n"
                                     "tab 3\n"
                                     "until 雨后的古城墙\n"
                                     "scroll down 3000\n"
                                     "scroll down 3000\n"
                                     "until 楼下的早点铺搬走了，有谁知道搬到哪里去了吗？\n"
                                     "net none\n"
                                     "scroll up 9000\n"
                                     "until velto_loadfail_bg.png\n"
                                     "net wifi\n"
                                     "tapimage velto_loadfail_bg.png\n"
                                     "until not velto_loadfail_bg.png\n"
                                     "until 雨后的古城墙\n",
                                 "--mute");
  ASSERT_EQ(run.status, 0) << run.transcript();
  EXPECT_EQ(run.out.find("refused"), std::string::npos) << run.transcript();
  struct Case {
    const char* list;      // the command that shows the list's first page
    const char* nextPage;  // an item only the next page holds
  };
  const Case cases[] = {
      {"tab 1", "新能源公交车全面上线"},
      {"tab 3", "楼下的早点铺搬走了，有谁知道搬到哪里去了吗？"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_FALSE(showsText(run.after(c.list).screen, c.nextPage)) << run.after(c.list).screen;
    EXPECT_TRUE(showsText(run.after(std::string("until ") + c.nextPage).screen, c.nextPage));
  }
  const std::string& failed = run.after("until velto_loadfail_bg.png").screen;
  EXPECT_NE(failed.find("[image: velto_loadfail_bg.png]"), std::string::npos) << failed;
  const std::string& back = run.after("until 雨后的古城墙", 2).screen;
  EXPECT_EQ(back.find("velto_loadfail_bg.png"), std::string::npos) << back;
}

}  // namespace
