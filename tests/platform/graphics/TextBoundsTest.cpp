// Measuring any text costs a bounded amount of work: lines a label cannot
// show are not laid out, and no run of characters without a place to break
// reaches pango longer than a line (pango's cost for one grows with its
// square). The work is counted, not timed (speed is in bench/bench_hostile).

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/ViewRenderer.h"

namespace {

// What laying out the work handed to pango.
TextMeasure::LayoutWork textBoundsWork(const std::function<void()>& work) {
  TextMeasure::LayoutWorkCounter counter;
  work();
  return counter.work();
}

// Far more than what a screen of 300 points shows, far less than the
// hostile texts below: laid out whole, they took from half a minute to
// minutes.
constexpr std::size_t kShownBytes = 16 * 1024;
// More characters than a line of 300 points holds at 17 points.
constexpr std::size_t kLineCharacters = 200;

}  // namespace

TEST(TextBounds, HostileTextsAreCutToWhatShowsBeforeTheyAreLaidOut) {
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
    const auto work = textBoundsWork([&] { result = TextMeasure::layoutText(c.text, style); });
    EXPECT_EQ(work.layouts, 1u);
    EXPECT_LE(work.bytes, kShownBytes);
    EXPECT_LE(work.longestUnbrokenRun, kLineCharacters);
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

// One word of many thousand characters reaches pango in pieces no longer
// than a line, and costs about what the same characters cost in words: not
// the square of its length.
TEST(TextBounds, AnOverlongWordReachesPangoInPiecesNoLongerThanALine) {
  TextStyle style;
  style.maxWidth = 300;
  const std::string word(16000, 'm');
  std::string words;
  while (words.size() < word.size()) words += "mmmmmmmmm ";
  TextLayoutResult oneWord, manyWords;
  const auto wordWork = textBoundsWork([&] { oneWord = TextMeasure::layoutText(word, style); });
  const auto wordsWork = textBoundsWork([&] { manyWords = TextMeasure::layoutText(words, style); });
  EXPECT_EQ(oneWord.lineCount, 500);
  EXPECT_EQ(manyWords.lineCount, 500);
  EXPECT_LE(wordWork.longestUnbrokenRun, kLineCharacters);
  EXPECT_LE(wordsWork.longestUnbrokenRun, 10u);
  // Each character with its break opportunity: a few times the bytes, no more.
  EXPECT_LE(wordWork.bytes, 5 * wordsWork.bytes);
}

// A label shows a few lines however long the one word it holds: measuring it
// and drawing it lay out no more than its bounds show.
TEST(TextBounds, ALabelWithAHugeWordLaysOutOnlyWhatItShows) {
  for (const long lines : {0L, 2L}) {
    SCOPED_TRACE(lines);
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 300, 44));
    label->setNumberOfLines(lines);
    label->setText(std::string(1 << 20, 'w'));
    const auto work = textBoundsWork([&] {
      const auto image = ViewRenderer::renderView(label);
      EXPECT_TRUE(image);
      const CGRect shown = label->textRectForBounds_limitedToNumberOfLines(label->bounds(), lines);
      EXPECT_LE(shown.size.height, 44);
      EXPECT_GT(shown.size.height, 30);
    });
    // Measuring may reuse the layout drawing made (the same text in the same box).
    EXPECT_GE(work.layouts, 1u);
    EXPECT_LE(work.bytes, kShownBytes);
    EXPECT_LE(work.longestUnbrokenRun, kLineCharacters);
  }
}
