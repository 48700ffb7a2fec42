// The demo portal's article pages as its lists lead to them: the page of an
// item a list marks as a video (it has a video id) begins with the sample
// clip, served over http in the byte ranges a player asks for; the page of
// any other item keeps its text and pictures only.
#include <httplib.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DemoPortal.h"
#include "support/OrbentaTest.h"

namespace {

using json = nlohmann::json;

class DemoArticlePageTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    ASSERT_TRUE(demo.start(0));
  }
  void TearDown() override {
    demo.stop();
    OrbentaTest::TearDown();
  }

  httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", demo.port());
    return client.Get(path.c_str(), headers);
  }
  json list(const std::string& script) {
    auto reply = get("/do/myapi/" + script);
    EXPECT_TRUE(reply && reply->status == 200) << script;
    return reply ? json::parse(reply->body, nullptr, false)["list"] : json::array();
  }

  DemoPortal demo;
};

// What a list says of an item: its video id and its picture (a banner's is one address, a row's a list).
struct ListedItem {
  bool video = false;
  std::string picture;
};

// The attribute's value in the tag, or "(none)".
std::string attribute(const std::string& tag, const std::string& name) {
  const auto at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return "(none)";
  const auto start = at + name.size() + 3;
  return tag.substr(start, tag.find('"', start) - start);
}

TEST_F(DemoArticlePageTest, TheArticleOfAVideoItemBeginsWithTheClipAndOthersKeepTheirPictures) {
  // The lists a person opens articles from: the home page's banners and
  // rows, a news column's banners and first page, 微视, an on-demand
  // column, and the community's posts.
  std::map<std::string, ListedItem> items;
  auto add = [&](const json& item) {
    ListedItem& listed = items[item["id"].get<std::string>()];
    const json& picture = item["picurl"];
    const std::string first = picture.is_string() ? picture.get<std::string>()
                              : picture.empty()   ? ""
                                                  : picture[0].get<std::string>();
    // An item is a video where any list shows it as one.
    if (!item.value("vodid", "").empty()) {
      listed.video = true;
      if (!first.empty()) listed.picture = first;
    } else if (listed.picture.empty()) {
      listed.picture = first;
    }
  };
  for (const auto& banner : list("index_top.php")) add(banner);
  for (const auto& section : list("index.php"))
    for (const auto& item : section["listdata"]) add(item);
  for (const char* script : {"xwimg.php?id=2", "xwlist.php?lmid=2", "vodlist.php?lmid=70", "vodimg.php?id=3",
                             "vodlist.php?lmid=3", "baoliao.php?lmid=71"}) {
    for (const auto& item : list(script)) add(item);
  }

  int videos = 0, others = 0;
  for (const auto& [id, listed] : items) {
    SCOPED_TRACE("article " + id);
    auto page = get("/wap/showplay.php?aid=" + id);
    ASSERT_TRUE(page && page->status == 200);
    const std::string& html = page->body;
    // Every article keeps its headline, text and three pictures.
    EXPECT_NE(html.find("<h1>"), std::string::npos);
    EXPECT_NE(html.find("<img src=\"" + demo.serverRoot() + "demo/img/article_" + id + "_3.png\""), std::string::npos);
    const auto video = html.find("<video ");
    if (!listed.video) {
      ++others;
      EXPECT_EQ(video, std::string::npos) << html;
      continue;
    }
    ++videos;
    ASSERT_NE(video, std::string::npos) << html;
    EXPECT_EQ(html.find("<video ", video + 1), std::string::npos) << "one clip";
    const std::string tag = html.substr(video, html.find('>', video) - video);
    EXPECT_EQ(attribute(tag, "src"), demo.serverRoot() + "demo/video/riverside.mp4") << tag;
    if (!listed.picture.empty()) {
      EXPECT_EQ(attribute(tag, "poster"), listed.picture) << tag;
    }
    EXPECT_NE(attribute(tag, "poster"), "(none)") << tag;
    EXPECT_NE(tag.find(" controls"), std::string::npos) << tag;
    // Before the text: it is what the article is about.
    EXPECT_LT(video, html.find("<p>")) << html;
  }
  // The home page's video banner and rows, the column's video banner, 微视's
  // items and the community's video post were among them.
  for (const char* id : {"1002", "2101", "2102", "2103", "2303", "2025", "70026", "71106"}) {
    EXPECT_TRUE(items[id].video) << id;
  }
  EXPECT_GT(videos, 15);
  EXPECT_GT(others, 15);
}

// The clip comes whole, or in the byte ranges a player asks for; a range
// past its end is refused.
TEST_F(DemoArticlePageTest, TheClipIsServedInByteRanges) {
  auto whole = get("/demo/video/riverside.mp4");
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->status, 200);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
  const std::string& clip = whole->body;
  ASSERT_GT(clip.size(), 10000u);
  const std::string size = std::to_string(clip.size());
  struct Case {
    std::string range;
    std::size_t from, to;  // the bytes answered, [from, to]
  };
  const std::vector<Case> cases = {
      {"bytes=0-1", 0, 1},
      {"bytes=100-4195", 100, 4195},
      {"bytes=" + std::to_string(clip.size() - 500) + "-", clip.size() - 500, clip.size() - 1},
      {"bytes=-800", clip.size() - 800, clip.size() - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    auto part = get("/demo/video/riverside.mp4", {{"Range", c.range}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Range"),
              "bytes " + std::to_string(c.from) + "-" + std::to_string(c.to) + "/" + size);
    EXPECT_TRUE(part->body == clip.substr(c.from, c.to - c.from + 1)) << part->body.size() << " bytes";
  }
  auto past = get("/demo/video/riverside.mp4", {{"Range", "bytes=" + size + "-"}});
  ASSERT_TRUE(past);
  EXPECT_EQ(past->status, 416);
  EXPECT_TRUE(past->body.empty());
}

}  // namespace
