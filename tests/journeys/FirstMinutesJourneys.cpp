// A new user's first minutes on the demo portal: the guide, the lists, a
// video's controls, the gallery, the personal centre and typing.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "journeys/Journey.h"

namespace {

class FirstMinutesJourney : public JourneyTest {};

TEST_F(FirstMinutesJourney, TheGuideClosesWithATapOnItsLastPage) {
  const JourneyRun run = journey(std::string("tapat 160 300\n") + kCloseGuide);
  ASSERT_EQ(run.status, 0) << run.transcript();
  const std::string& start = run.steps.front().screen;
  EXPECT_NE(start.find("[image: 2guide1.jpg]"), std::string::npos) << start;
  EXPECT_EQ(start.find("兰维要闻"), std::string::npos) << "the guide covers the home page\n" << start;
  const std::string& firstPage = run.after("tapat").screen;
  EXPECT_NE(firstPage.find("[image: 2guide1.jpg]"), std::string::npos) << "a tap on the first page does nothing\n"
                                                                        << firstPage;
  const std::string& lastPage = run.after("scroll right", 2).screen;
  EXPECT_NE(lastPage.find("[image: 2guide3.jpg]"), std::string::npos) << lastPage;
  EXPECT_EQ(lastPage.find("[image: 2guide1.jpg]"), std::string::npos) << lastPage;
  const std::string& home = run.after("tapat", 2).screen;
  EXPECT_EQ(home.find("VQWelcomeView"), std::string::npos) << home;
  EXPECT_TRUE(showsText(home, "兰维要闻")) << home;
  EXPECT_EQ(run.out.find("refused"), std::string::npos) << run.transcript();
}

}  // namespace
