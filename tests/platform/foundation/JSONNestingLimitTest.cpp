#include "foundation/JSON.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "support/HeapBytes.h"

namespace {

std::string nestedArrays(std::size_t depth, const std::string& core = "1") {
  return std::string(depth, '[') + core + std::string(depth, ']');
}

std::string nestedObjects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += R"({"a":)";
  text += "null";
  text += std::string(depth, '}');
  return text;
}

// A list of count small records, two levels deep each.
std::string wideList(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += i ? R"(,{"id":[1]})" : R"({"id":[1]})";
  return text + "]";
}

}  // namespace

TEST(JSONNestingLimit, DeeperThanTheLimitIsInvalidAndStopsEarly) {
  const std::size_t limit = JSON::kMaximumNestingDepth;
  // What a parse given up at the limit may hold at its most: the limit's
  // containers (about 26 kB) with room to spare, a tenth of what 100,000
  // levels take.
  constexpr std::size_t kGivenUpBytes = 512 * 1024;
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"arrays at the limit", nestedArrays(limit), true},
      {"objects at the limit", nestedObjects(limit), true},
      {"mixed at the limit", nestedArrays(limit - 2, R"({"k":[1,2]})"), true},
      {"mixed one past", nestedArrays(limit - 1, R"({"k":[1,2]})"), false},
      {"arrays one past", nestedArrays(limit + 1), false},
      {"objects one past", nestedObjects(limit + 1), false},
      {"100,000 open brackets, never closed", std::string(100000, '['), false},
      {"100,000 levels closed", nestedArrays(100000), false},
      {"a list reply nested deep inside", R"({"status":1,"list":[)" + nestedArrays(20000) + "]}", false},
      {"wide but shallow", wideList(2000), true},
      {"not JSON at all", "{\"a\":", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t held = 0;
    {
      PeakHeapBytes peak;
      const auto parsed = JSON::parse(c.text);
      held = peak.growth();
      EXPECT_EQ(parsed.has_value(), c.valid);
    }
    // A text too deep is given up at its first bracket past the limit: no
    // more than the limit's containers were ever made of it.
    if (!c.valid && PeakHeapBytes::measures()) {
      EXPECT_LT(held, kGivenUpBytes);
    }
  }
}

TEST(JSONNestingLimit, AcceptedValuesAreWhole) {
  const auto parsed = JSON::parse(R"({"status":1,"list":[{"id":"7","pics":["a","b"]}],"n":null})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ((*parsed)["list"][0]["pics"][1], "b");
  EXPECT_TRUE((*parsed)["n"].is_null());
  // A value deep at the limit survives copying, comparing and describing.
  const auto deep = JSON::parse(nestedArrays(JSON::kMaximumNestingDepth));
  ASSERT_TRUE(deep);
  const nlohmann::json copy = *deep;
  EXPECT_EQ(copy, *deep);
  EXPECT_FALSE(JSON::description(&copy).empty());
  // Trailing text after a value is still refused.
  EXPECT_FALSE(JSON::parse("[1] [2]"));
}
