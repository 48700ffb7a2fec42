// Measuring any text takes a bounded time: lines a label cannot show are
// not laid out.

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"

namespace {

double textBoundsSeconds(const std::function<void()>& work) {
  const auto started = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}


}  // namespace

TEST(TextBounds, HostileTextsAreCutAndMeasuredQuickly) {
  struct Case {
    const char* name;
    std::string text;
    int numberOfLines;
    double maxHeight;
    int expectedLines;  // lines laid out
    bool truncated;
  };
  const std::string breaks(300000, '\n');
  const Case cases[] = {
      {"300,000 line breaks in a two-line title", "Title" + breaks, 2, 0, 2, true},
      {"300,000 line breaks in a free caption", "Caption" + breaks, 0, 0, 500, true},
      {"300,000 line breaks in a 100-point box", breaks, 0, 100, 5, true},
      {"a megabyte without a break", std::string(1 << 20, 'w'), 3, 0, 3, true},
      {"a short text as it is", "one\ntwo\nthree", 0, 0, 3, false},
      {"two lines of three kept", "one\ntwo\nthree", 2, 0, 2, true},
  };
  auto font = UIFont::systemFontOfSize(17);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle style;
    style.font = font;
    style.maxWidth = 300;
    style.numberOfLines = c.numberOfLines;
    style.maxHeight = c.maxHeight;
    TextLayoutResult result;
    const double seconds = textBoundsSeconds([&] { result = TextMeasure::layoutText(c.text, style); });
    EXPECT_LT(seconds, 2.0);
    if (c.maxHeight > 0) {
      EXPECT_LE(result.size.height, c.maxHeight);
      EXPECT_GE(result.lineCount, c.expectedLines);
    } else {
      EXPECT_EQ(result.lineCount, c.expectedLines);
    }
    EXPECT_EQ(result.truncated, c.truncated);
  }
}

TEST(TextBounds, CutsKeepWholeCharacters) {
  // 100,000 three-byte characters on one line: the cut falls between them.
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "\xE4\xB8\xAD";
  TextStyle style;
  style.maxWidth = 320;
  style.numberOfLines = 0;
  const auto result = TextMeasure::layoutText(text, style);
  EXPECT_TRUE(result.truncated);
  ASSERT_FALSE(result.lines.empty());
  EXPECT_EQ(result.lines.back().size() % 3, 0u);
  EXPECT_EQ(result.lines.back().find("\xEF\xBF\xBD"), std::string::npos) << "no replacement character";
}
