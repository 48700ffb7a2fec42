#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ShellTest.h"
#include "support/TestPortal.h"

class VQImageObj;
class VQMainViewController;

// The application launched on a loopback portal that serves the home page's
// banners ("index_top.php") and sections ("index.php"); the home page is the
// first tab's page.
class HomePageTest : public ShellTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::string apiPath(const std::string& name) { return "/do/myapi/" + name; }
  // Canned replies: three banners (the second a video) and two sections
  // ("要闻": two news items; "视听": a video item, then a news item).
  void serveHome();
  // Launches and waits for both first replies.
  std::shared_ptr<VQMainViewController> launchHome();
  std::shared_ptr<VQMainViewController> home() const;

  // A record with id, title "标题<id>", a video id when asked, and isRead.
  static std::shared_ptr<VQImageObj> item(const std::string& id, bool video, bool read);
  // Runs body while the database queue is busy, so every read-mark look-up
  // it makes is refused and logged: answers how many it made.
  int queriesDuring(const std::function<void()>& body);

  TestPortal portal;
};

// The state table of the two home row cells: badge, tag, title colour and
// the read-mark look-up, for video or news items, read in memory or not,
// with or without a mark in t_read.
struct HomeCellCase {
  const char* name;
  bool video;
  bool readInMemory;
  bool markedInDatabase;
  bool greyTitle;
  int queries;
};

inline const HomeCellCase kHomeCellCases[] = {
    {"news, unread, no mark", false, false, false, false, 1},
    {"news, unread, marked", false, false, true, true, 1},
    {"news, read", false, true, true, true, 0},
    {"video, unread, no mark", true, false, false, false, 1},
    {"video, unread, marked", true, false, true, true, 1},
    {"video, read", true, true, false, true, 0},
};
