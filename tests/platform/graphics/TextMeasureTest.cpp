/*
 * Checks text measurement and layout against the fonts they draw with: one-line sizes from a
 * font's line height, wrapping by word and by character, line limits, spacing and truncation,
 * fonts looked up by name, and measuring from another thread. Expected widths are taken from
 * TextMeasure itself on shorter strings, so the cases hold whatever the glyph metrics are. The
 * last two tests watch kept layouts in two ways: a LayoutWorkCounter's layout count tells a reused
 * layout from a fresh one, and layoutCacheUse reports how many layouts and bytes of text are kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

#include "graphics/CGContext.h"
#include "graphics/TextMeasure.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"

namespace {

// Only the width of the unconstrained size, used to build limits just wider than a given piece of
// text.
double widthOf(const std::string& text, const std::shared_ptr<UIFont>& font) {
  return TextMeasure::sizeOfText(text, font).width;
}

TEST(TextMeasureTest, OneLineTakesTheFontsLineHeight) {
  auto font = UIFont::systemFontOfSize(17);
  const CGSize size = TextMeasure::sizeOfText("Lanvey", font);
  EXPECT_GT(size.width, 17 * 2);
  EXPECT_LT(size.width, 17 * 6);
  // The height is the line height rounded up to a whole point; subtracting 1e-6 first keeps a line
  // height such as 20.0000001, which is 20 up to rounding error, from becoming 21.
  EXPECT_EQ(size.height, std::ceil(font->lineHeight() - 1e-6));
  EXPECT_GT(font->lineHeight(), 17);
  EXPECT_LT(font->lineHeight(), 17 * 1.6);
  // Ascender minus descender equal to the line height means one line adds no leading beyond its
  // ascent and descent.
  EXPECT_NEAR(font->ascender() - font->descender(), font->lineHeight(), 1e-6);

  // An empty string measures as nothing at all, not as one empty line of the font's height.
  EXPECT_EQ(TextMeasure::sizeOfText("", font), CGSizeMake(0, 0));
  // Twice the size, about twice the width.
  EXPECT_NEAR(widthOf("Lanvey", UIFont::systemFontOfSize(34)), 2 * size.width, 2);
}

TEST(TextMeasureTest, WrapsWhereItShould) {
  auto font = UIFont::systemFontOfSize(15);
  // The limits below are these widths plus one or two points, so "hello world" just fits and
  // "hello world foo" does not.
  const double helloWorld = widthOf("hello world", font);
  const double helloWor = widthOf("hello wor", font);
  const double han = widthOf("中", font);
  // Three ideographs measure three times one within 1.5 points, so a limit of 3.5 of them holds
  // exactly three and 2.5 holds two, as the Chinese cases assume.
  EXPECT_NEAR(widthOf("中文字", font), 3 * han, 1.5);

  struct Case {
    const char* name;
    std::string text;
    double width;
    NSLineBreakMode mode;
    std::vector<std::string> lines;
  } cases[] = {
      {"fits on one line", "hello world", helloWorld + 2, NSLineBreakByWordWrapping, {"hello world"}},
      {"by word", "hello world foo", helloWorld + 2, NSLineBreakByWordWrapping, {"hello world", "foo"}},
      {"by word, narrow", "hello world foo", helloWor + 1, NSLineBreakByWordWrapping, {"hello", "world foo"}},
      {"by character", "hello world foo", helloWor + 1, NSLineBreakByCharWrapping, {"hello wor", "ld foo"}},
      {"a long word breaks inside",
       "abcdefghijklmabcdefghijklm",
       widthOf("abcdefghijklm", font) + 1,
       NSLineBreakByWordWrapping,
       {"abcdefghijklm", "abcdefghijklm"}},
      {"Chinese between any characters", "中文字符测试", 3.5 * han, NSLineBreakByWordWrapping, {"中文字", "符测试"}},
      {"Chinese by character", "中文字符测试", 2.5 * han, NSLineBreakByCharWrapping, {"中文", "字符", "测试"}},
      {"line breaks in the text", "one\ntwo", 500, NSLineBreakByWordWrapping, {"one", "two"}},
  };
  // With the narrow limit, "hello wor" fits but "hello world" does not, so word wrapping breaks at
  // the space after "hello", while character wrapping fills the line up to "hello wor" and carries
  // "ld foo". A word longer than the line is broken inside it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle style;
    style.font = font;
    style.maxWidth = c.width;
    style.lineBreakMode = c.mode;
    const TextLayoutResult r = TextMeasure::layoutText(c.text, style);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.lineCount, int(c.lines.size()));
    // The reported width is rounded up, so it is compared with the limit rounded up the same way.
    EXPECT_LE(r.size.width, std::ceil(c.width));
    EXPECT_FALSE(r.truncated);
  }
}

TEST(TextMeasureTest, LineLimitsSpacingAndTruncation) {
  auto font = UIFont::systemFontOfSize(14);
  const std::string text = "一二三四五六七八九十一二三四五六七八九十";
  const double han = widthOf("一", font);
  const double lh = font->lineHeight();

  TextStyle style;
  style.font = font;
  // Twenty ideographs at five per line: 20 / 5 = 4 lines.
  style.maxWidth = 5.5 * han;  // four lines of five
  TextLayoutResult all = TextMeasure::layoutText(text, style);
  EXPECT_EQ(all.lineCount, 4);
  EXPECT_NEAR(all.size.height, 4 * lh, 1.0);

  // Two lines out of four: the rest is dropped and truncated says so.
  style.numberOfLines = 2;
  TextLayoutResult two = TextMeasure::layoutText(text, style);
  EXPECT_EQ(two.lineCount, 2);
  EXPECT_TRUE(two.truncated);
  EXPECT_NEAR(two.size.height, 2 * lh, 1.0);

  style.lineBreakMode = NSLineBreakByTruncatingTail;
  TextLayoutResult tail = TextMeasure::layoutText(text, style);
  EXPECT_EQ(tail.lineCount, 2);
  EXPECT_TRUE(tail.truncated);

  style.numberOfLines = 0;
  style.lineBreakMode = NSLineBreakByWordWrapping;
  // Spacing goes only between lines: four lines have three gaps, so the height is 4 × lh + 3 × 4.
  style.lineSpacing = 4;
  TextLayoutResult spaced = TextMeasure::layoutText(text, style);
  EXPECT_NEAR(spaced.size.height, 4 * lh + 3 * 4, 1.0);

  style.lineSpacing = 0;
  // A height of 2.5 lines allows two whole lines; the half line is not shown.
  style.maxHeight = 2.5 * lh;  // whole lines only
  EXPECT_EQ(TextMeasure::layoutText(text, style).lineCount, 2);
}

TEST(TextMeasureTest, OneLineIsCutAtTheWidth) {
  auto font = UIFont::systemFontOfSize(14);
  const std::string text = "a headline far too long for its narrow label";
  // Whatever the break mode, word wrapping included, a one-line limit of 100 points cuts the
  // headline to that width and marks it truncated.
  for (NSLineBreakMode mode : {NSLineBreakByTruncatingTail, NSLineBreakByClipping, NSLineBreakByWordWrapping}) {
    SCOPED_TRACE(int(mode));
    const TextLayoutResult r = TextMeasure::layoutText(text, {font, 100, 0, 1, mode});
    EXPECT_EQ(r.lineCount, 1);
    EXPECT_TRUE(r.truncated);
    EXPECT_LE(r.size.width, 100);
    EXPECT_EQ(r.size.height, std::ceil(font->lineHeight() - 1e-6));
  }
  // Text that fits is not marked truncated and keeps its one line whole.
  const TextLayoutResult fits = TextMeasure::layoutText("short", {font, 100, 0, 1, NSLineBreakByTruncatingTail});
  EXPECT_FALSE(fits.truncated);
  EXPECT_EQ(fits.lines, std::vector<std::string>{"short"});
}

TEST(TextMeasureTest, FontsByName) {
  EXPECT_EQ(UIFont::fontWithName_size("", 12), nullptr);
  auto arial = UIFont::fontWithName_size("Arial", 13);
  ASSERT_TRUE(arial);
  EXPECT_EQ(arial->fontName(), "Arial");
  EXPECT_EQ(arial->pointSize(), 13);
  EXPECT_FALSE(arial->isBold());
  // Boldness follows from the face name "Helvetica-Bold" as well as from boldSystemFontOfSize.
  EXPECT_TRUE(UIFont::fontWithName_size("Helvetica-Bold", 13)->isBold());
  EXPECT_TRUE(UIFont::boldSystemFontOfSize(20)->isBold());
  EXPECT_EQ(UIFont::systemFontOfSize(20)->fontWithSize(9)->pointSize(), 9);
  // Any face draws with the bundled family, so Arial measures as the system face.
  EXPECT_EQ(widthOf("Lanvey", arial), widthOf("Lanvey", UIFont::systemFontOfSize(13)));
}

TEST(TextMeasureTest, MeasuresFromAnyThread) {
  auto font = UIFont::systemFontOfSize(16);
  const CGSize here = TextMeasure::sizeOfText("澜溪新闻 Lanvey", font, 60);
  CGSize there;
  // The worker shares the same font object and writes through the reference; join() finishes it
  // before the sizes are compared, so both threads must give equal results.
  std::thread worker([&] { there = TextMeasure::sizeOfText("澜溪新闻 Lanvey", font, 60); });
  worker.join();
  EXPECT_EQ(here, there);
}

// A text asked again in the same style reuses its layout; one that differs in
// anything that decides the layout (text, face, width, lines, cut, alignment,
// spacing, the box it shows in) is laid out afresh. Either way it measures and
// draws as it would on a thread that never laid it out before.
TEST(TextMeasureTest, AKeptLayoutMeasuresAndDrawsAsAFreshOne) {
  // Each case first lays out the text in base, then the case's text and style. The count is 1 when
  // the second call reuses the first layout and 2 when it lays out again. "An equal font of its
  // own" is a separate font object of the same size, and it must still reuse the layout.
  TextStyle base;
  base.font = UIFont::systemFontOfSize(15);
  base.maxWidth = 120;
  const std::string text = "兰维新闻 Lanvey news of the day, told in a few lines";
  struct Case {
    const char* name;
    std::string text;
    std::function<void(TextStyle&)> change;
    bool laidOutAgain;
  };
  const Case cases[] = {
      {"the same text and style", text, [](TextStyle&) {}, false},
      {"the same text in an equal font of its own", text,
       [](TextStyle& s) { s.font = UIFont::systemFontOfSize(15); }, false},
      {"another text", text + "!", [](TextStyle&) {}, true},
      {"a larger font", text, [](TextStyle& s) { s.font = UIFont::systemFontOfSize(16); }, true},
      {"a bold font", text, [](TextStyle& s) { s.font = UIFont::boldSystemFontOfSize(15); }, true},
      {"a narrower width", text, [](TextStyle& s) { s.maxWidth = 100; }, true},
      {"one line", text, [](TextStyle& s) { s.numberOfLines = 1; }, true},
      {"two lines cut with an ellipsis", text,
       [](TextStyle& s) {
         s.numberOfLines = 2;
         s.lineBreakMode = NSLineBreakByTruncatingTail;
       },
       true},
      {"by character", text, [](TextStyle& s) { s.lineBreakMode = NSLineBreakByCharWrapping; }, true},
      {"centred", text, [](TextStyle& s) { s.alignment = NSTextAlignmentCenter; }, true},
      {"right", text, [](TextStyle& s) { s.alignment = NSTextAlignmentRight; }, true},
      {"spaced lines", text, [](TextStyle& s) { s.lineSpacing = 4; }, true},
      {"a lower box", text, [](TextStyle& s) { s.visibleHeight = 20; }, true},
      {"a lower limit", text, [](TextStyle& s) { s.maxHeight = 40; }, true},
  };
  // What a style draws in a box 120 points wide, as pixels.
  auto drawn = [](const std::string& text, const TextStyle& style) {
    // Each drawing goes into its own 120 × 120 context at scale 1 and covers the full box, so
    // equal inputs give equal pixel vectors.
    CGContext context(120, 120, 1, true);
    context.drawText(text, CGRectMake(0, 0, 120, 120), style, nullptr);
    return context.makeImage()->pixels();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle style = base;
    c.change(style);
    TextLayoutResult kept;
    std::vector<uint32_t> keptPixels;
    {
      // The counter starts with nothing kept, so the priming call always lays out exactly once.
      TextMeasure::LayoutWorkCounter counter;
      TextMeasure::layoutText(text, base);
      kept = TextMeasure::layoutText(c.text, style);
      EXPECT_EQ(counter.work().layouts, c.laidOutAgain ? 2u : 1u);
      // Drawing base first leaves its layout kept, so the case's drawing uses whatever layoutText
      // kept or made for it.
      drawn(text, base);
      keptPixels = drawn(c.text, style);
    }
    // The first counter has gone out of scope and this one starts empty again, so afresh is
    // computed from scratch; any difference from kept comes from the reuse.
    TextMeasure::LayoutWorkCounter fresh;  // nothing kept
    const TextLayoutResult afresh = TextMeasure::layoutText(c.text, style);
    EXPECT_EQ(kept.size, afresh.size);
    EXPECT_EQ(kept.lines, afresh.lines);
    EXPECT_EQ(kept.lineCount, afresh.lineCount);
    EXPECT_EQ(kept.truncated, afresh.truncated);
    // Compared with == rather than EXPECT_EQ, so a failure does not print two vectors of 14,400
    // pixels.
    EXPECT_TRUE(keptPixels == drawn(c.text, style)) << "drawn otherwise than afresh";
  }
}

// The layouts kept are bounded in count and in bytes of text, the least
// recently used going first.
TEST(TextMeasureTest, KeptLayoutsAreBoundedTheOldestGoingFirst) {
  TextMeasure::LayoutWorkCounter counter;
  TextStyle style;
  style.font = UIFont::systemFontOfSize(13);
  style.maxWidth = 200;
  // There are 50 more texts than the count bound, each laid out once. Afterwards exactly
  // kLayoutCacheEntries are kept, and labels 0 to 49, the least recently used, have gone.
  const std::size_t texts = TextMeasure::kLayoutCacheEntries + 50;
  for (std::size_t i = 0; i < texts; ++i) TextMeasure::layoutText("label " + std::to_string(i), style);
  EXPECT_EQ(TextMeasure::layoutCacheUse().layouts, TextMeasure::kLayoutCacheEntries);
  EXPECT_EQ(counter.work().layouts, texts);
  // The newest are kept (50 on), the oldest went; one asked again becomes the most recent.
  TextMeasure::layoutText("label " + std::to_string(texts - 1), style);
  TextMeasure::layoutText("label 50", style);
  EXPECT_EQ(counter.work().layouts, texts);
  // Label 50 was asked for again, so it is now newer than label 51. Label 0 costs one more layout
  // and pushes out 51.
  TextMeasure::layoutText("label 0", style);  // pushes out 51, not 50
  EXPECT_EQ(counter.work().layouts, texts + 1);
  TextMeasure::layoutText("label 50", style);
  EXPECT_EQ(counter.work().layouts, texts + 1);
  TextMeasure::layoutText("label 51", style);
  EXPECT_EQ(counter.work().layouts, texts + 2);

  // Long texts: the bytes kept stay within the bound, and the latest is kept.
  TextStyle oneLine;
  oneLine.font = style.font;
  // Twelve texts of 102,400 bytes each. After every one, the kept bytes stay within
  // kLayoutCacheBytes, and at least one long text stays kept.
  const std::size_t longText = 100 * 1024;
  for (char letter = 'a'; letter < 'a' + 12; ++letter) {
    TextMeasure::layoutText(std::string(longText, letter), oneLine);
    EXPECT_LE(TextMeasure::layoutCacheUse().bytes, TextMeasure::kLayoutCacheBytes);
  }
  EXPECT_GE(TextMeasure::layoutCacheUse().bytes, longText);
  const std::size_t before = counter.work().layouts;
  // The latest long text is still kept, so it costs no layout; the first one, 'a', was pushed out
  // and is laid out again.
  TextMeasure::layoutText(std::string(longText, 'a' + 11), oneLine);
  EXPECT_EQ(counter.work().layouts, before);
  TextMeasure::layoutText(std::string(longText, 'a'), oneLine);
  EXPECT_EQ(counter.work().layouts, before + 1);
}

}  // namespace
