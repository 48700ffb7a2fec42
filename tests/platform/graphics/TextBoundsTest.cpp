// Measuring any text takes a bounded time: lines a label cannot show are
// not laid out.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/ViewRenderer.h"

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
    // Laid out whole, these texts take from half a minute to minutes; cut to what
    // shows, well under a second. The bound leaves room for a loaded machine.
    EXPECT_LT(seconds, 10.0);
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

// A word too long for a line breaks between its characters, as it would,
// and its lines read as the text: nothing added, nothing lost.
TEST(TextBounds, AnOverlongWordBreaksBetweenCharactersAsTheText) {
  const std::string word(400, 'x');
  for (const std::string& text : {word, "before " + word + " after", "\xE4\xB8\xAD" + word}) {
    SCOPED_TRACE(text.substr(0, 10));
    TextStyle style;
    style.maxWidth = 200;
    const auto result = TextMeasure::layoutText(text, style);
    EXPECT_GT(result.lineCount, 5);
    EXPECT_FALSE(result.truncated);
    std::string joined;
    for (const auto& line : result.lines) joined += line;
    std::string expected = text;
    std::erase(expected, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, expected);
    EXPECT_LE(result.size.width, 200);
  }
  // Words that fit keep to their breaks.
  TextStyle style;
  style.maxWidth = 200;
  EXPECT_EQ(TextMeasure::layoutText("one two three", style).lines, std::vector<std::string>{"one two three"});
}

// Laying out one word of many thousand characters costs about what the same
// characters cost in words: not the square of its length. Compared with the
// words, so the machine's speed does not matter.
TEST(TextBounds, AnOverlongWordCostsAboutWhatWordsCost) {
  TextStyle style;
  style.maxWidth = 300;
  TextMeasure::layoutText("warm-up", style);  // the font loads once
  const std::string word(16000, 'm');
  std::string words;
  while (words.size() < word.size()) words += "mmmmmmmmm ";
  TextLayoutResult oneWord, manyWords;
  const double wordSeconds = textBoundsSeconds([&] { oneWord = TextMeasure::layoutText(word, style); });
  const double wordsSeconds = textBoundsSeconds([&] { manyWords = TextMeasure::layoutText(words, style); });
  EXPECT_EQ(oneWord.lineCount, 500);
  EXPECT_EQ(manyWords.lineCount, 500);
  EXPECT_LT(wordSeconds, 4 * wordsSeconds + 0.5) << wordSeconds << " s for the word, " << wordsSeconds << " s for words";
}

// A label shows a few lines however long the one word it holds: measuring it
// and drawing it lay out no more than its bounds show.
TEST(TextBounds, ALabelWithAHugeWordDrawsQuickly) {
  for (const long lines : {0L, 2L}) {
    SCOPED_TRACE(lines);
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 300, 44));
    label->setNumberOfLines(lines);
    label->setText(std::string(1 << 20, 'w'));
    const double seconds = textBoundsSeconds([&] {
      const auto image = ViewRenderer::renderView(label);
      EXPECT_TRUE(image);
      const CGRect shown = label->textRectForBounds_limitedToNumberOfLines(label->bounds(), lines);
      EXPECT_LE(shown.size.height, 44);
      EXPECT_GT(shown.size.height, 30);
    });
    // Laid out whole, these texts take from half a minute to minutes; cut to what
    // shows, well under a second. The bound leaves room for a loaded machine.
    EXPECT_LT(seconds, 10.0);
  }
}
