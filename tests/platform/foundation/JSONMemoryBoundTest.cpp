#include "foundation/JSON.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "support/HeapBytes.h"

namespace {

// About `bytes` bytes of text: `element` repeated in one array.
std::string repeated(const std::string& element, std::size_t bytes) {
  std::string text = "[";
  text.reserve(bytes + element.size() + 2);
  while (text.size() + element.size() + 1 < bytes) {
    if (text.size() > 1) text += ',';
    text += element;
  }
  return text + "]";
}

}  // namespace

// A text whose value would take more memory than the bound is refused as the
// value reaches it, whatever its shape; the memory taken on the way stays
// under the bound.
TEST(JSONMemoryBound, ATextWhoseValueOutgrowsTheBoundIsRefusedWithinIt) {
  constexpr std::size_t kText = 128 << 10;
  constexpr std::size_t kBound = 1 << 20;
  struct Case {
    const char* name;
    std::string text;
  };
  // Each takes 12 to 30 times its text once parsed.
  const Case cases[] = {
      {"empty objects", repeated("{}", kText)},
      {"empty arrays", repeated("[]", kText)},
      {"zeros", repeated("0", kText)},
      {"short texts", repeated(R"("a")", kText)},
      {"one-member objects", repeated(R"({"a":1})", kText)},
      {"the list of a reply", R"({"status":1,"list":)" + repeated(R"({"id":"1"})", kText) + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PeakHeapBytes peak;
    EXPECT_FALSE(JSON::parse(c.text, kBound));
    EXPECT_LT(peak.growth(), kBound) << peak.growth();
    // Under a bound it fits, the same text parses.
    EXPECT_TRUE(JSON::parse(c.text, 64 * kText));
  }
}

// A list page as the portal sends it, of the longest size the portal sends,
// parses under the default bound and takes a few times its text.
TEST(JSONMemoryBound, AReplyOfRecordsParsesInAFewTimesItsSize) {
  const std::string text = R"({"status":1,"list":)" +
                           repeated(R"({"id":"12345","title":"兰维新闻标题一则","img":"http://127.0.0.1/a/b/c.jpg",)"
                                    R"("time":"2026-12-14 08:00:00","hits":"12"})",
                                    2 << 20) +
                           "}";
  PeakHeapBytes peak;
  const auto parsed = JSON::parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_GT(parsed->at("list").size(), 10000u);
  EXPECT_LT(peak.growth(), 8 * text.size()) << peak.growth() << " bytes for " << text.size();
}

// Without a bound of its own, a text may become four times its size plus
// 16 MB, and never more than 128 MB: a text of a shape that takes many
// times its size is refused within that, however long it is.
TEST(JSONMemoryBound, TheDefaultBoundFollowsTheTextsSize) {
  constexpr std::size_t MB = 1 << 20;
  const std::pair<std::size_t, std::size_t> bounds[] = {
      {0, 16 * MB}, {1 * MB, 20 * MB}, {28 * MB, 128 * MB}, {32 * MB, 128 * MB}, {std::size_t(-1), 128 * MB}};
  for (const auto& [text, bound] : bounds) EXPECT_EQ(JSON::maximumParsedBytesOfText(text), bound) << text;

  const std::string text = repeated("{}", 2 * MB);
  PeakHeapBytes peak;
  EXPECT_FALSE(JSON::parse(text));
  EXPECT_LT(peak.growth(), JSON::maximumParsedBytesOfText(text.size())) << peak.growth();
}
