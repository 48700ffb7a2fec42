#include "graphics/TextMeasure.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/UTF8.h"
#include "graphics/PangoText.h"
#include "graphics/UIFont.h"

namespace PangoText {

PangoContext* threadContext() {
  struct Holder {
    PangoFontMapPtr map;
    PangoContextPtr context;
    Holder() : map(pango_cairo_font_map_new()), context(pango_font_map_create_context(map.get())) {
      pango_cairo_context_set_resolution(context.get(), 72.0);
      CairoFontOptionsPtr options(cairo_font_options_create());
      cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
      cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
      cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
      pango_cairo_context_set_font_options(context.get(), options.get());
      pango_context_set_round_glyph_positions(context.get(), FALSE);
      pango_context_set_language(context.get(), pango_language_from_string("zh-cn"));
    }
  };
  thread_local Holder holder;
  return holder.context.get();
}

PangoFontDescriptionPtr fontDescription(const UIFont& font) {
  PangoFontDescriptionPtr desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), UIFont::drawingFamily());
  pango_font_description_set_weight(desc.get(), font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(desc.get(), font.pointSize() * PANGO_SCALE);
  return desc;
}

namespace {

bool isTruncating(NSLineBreakMode mode) {
  return mode == NSLineBreakByTruncatingHead || mode == NSLineBreakByTruncatingTail ||
         mode == NSLineBreakByTruncatingMiddle;
}

PangoEllipsizeMode ellipsizeFor(NSLineBreakMode mode) {
  switch (mode) {
    case NSLineBreakByTruncatingHead:
      return PANGO_ELLIPSIZE_START;
    case NSLineBreakByTruncatingMiddle:
      return PANGO_ELLIPSIZE_MIDDLE;
    case NSLineBreakByTruncatingTail:
      return PANGO_ELLIPSIZE_END;
    default:
      return PANGO_ELLIPSIZE_NONE;
  }
}

PangoAlignment alignmentFor(NSTextAlignment alignment) {
  switch (alignment) {
    case NSTextAlignmentCenter:
      return PANGO_ALIGN_CENTER;
    case NSTextAlignmentRight:
      return PANGO_ALIGN_RIGHT;
    default:
      return PANGO_ALIGN_LEFT;
  }
}

struct LineBox {
  double width = 0, bottom = 0;
  std::string text;
};

std::vector<LineBox> lineBoxes(PangoLayout* layout) {
  std::vector<LineBox> boxes;
  const char* text = pango_layout_get_text(layout);
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    LineBox box;
    box.width = double(logical.width) / PANGO_SCALE;
    box.bottom = double(logical.y + logical.height) / PANGO_SCALE;
    box.text.assign(text + line->start_index, size_t(line->length));
    // Spaces where a line breaks are not shown.
    while (!box.text.empty() && (box.text.back() == ' ' || box.text.back() == '\n')) box.text.pop_back();
    boxes.push_back(std::move(box));
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return boxes;
}

double roundUp(double v) { return std::ceil(v - 1e-6); }

// Any text is laid out within these bounds, so measuring or drawing it takes
// a bounded time whatever it holds. A screen shows a few dozen lines; the
// longest text the portal sends (an article or a comment) is far under
// both. Past them the text is cut, and the layout says it was truncated.
constexpr size_t kMaximumLaidOutLines = 500;
constexpr size_t kMaximumLaidOutBytes = 128 * 1024;

// The most characters a line of the style can hold (none is narrower than a
// fifth of the font's size); 0 without a width.
size_t charactersPerLine(const TextStyle& style, double pointSize) {
  if (style.maxWidth <= 0) return 0;
  return size_t(std::min(double(kMaximumLaidOutBytes), std::ceil(style.maxWidth / (pointSize / 5)) + 1));
}

// The part of text that can show: at most one paragraph more than the lines
// kept (each paragraph takes a line at least; the extra one lets the cut
// show as it would on the whole text), and no more characters than those
// lines can hold, within the bounds above.
std::string_view showablePart(std::string_view text, const TextStyle& style, const UIFont& font) {
  const double pointSize = std::max(1.0, font.pointSize());
  size_t lines = kMaximumLaidOutLines;
  if (style.numberOfLines > 0) lines = std::min(lines, size_t(style.numberOfLines));
  double shownHeight = style.maxHeight;
  if (style.visibleHeight > 0 && (shownHeight <= 0 || style.visibleHeight < shownHeight))
    shownHeight = style.visibleHeight;
  if (shownHeight > 0) {
    // No line is shorter than half the font's size.
    const double lineHeight = std::max(1.0, pointSize / 2 + std::max(0.0, style.lineSpacing));
    lines = std::min(lines, size_t(shownHeight / lineHeight) + 1);
  }
  // Never in the middle of a character.
  size_t end = text.size() > kMaximumLaidOutBytes ? UTF8::prefixBytes(text, kMaximumLaidOutBytes) : text.size();
  if (const size_t perLine = charactersPerLine(style, pointSize)) {
    // Whole characters, however many bytes each takes.
    const size_t characters = (lines + 1) * perLine;
    size_t counted = 0, i = 0;
    for (; i < end && counted < characters; ++counted) i += UTF8::sequenceLength(text, i);
    end = i;
  }
  size_t breaks = 0;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n' && ++breaks > lines) return text.substr(0, i);
  }
  return text.substr(0, end);
}

// Pango wraps a word wider than the line by trying ever shorter pieces of
// it, a cost that grows with the square of the word's length: seconds for a
// few thousand characters. A word longer than any line can hold breaks
// between characters anyway, so each of its characters is followed by a
// zero-width space, a break opportunity pango finds at once. Answers
// whether any was put in.
constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

bool breakOverlongWords(std::string& text, size_t longestWord) {
  const glong characters = g_utf8_strlen(text.data(), gssize(text.size()));
  if (longestWord == 0 || size_t(characters) <= longestWord) return false;
  std::vector<PangoLogAttr> attrs(size_t(characters) + 1);
  pango_get_log_attrs(text.data(), int(text.size()), -1, pango_language_from_string("zh-cn"), attrs.data(),
                      int(attrs.size()));
  // Character positions where a break is allowed, the text's end included.
  std::vector<size_t> starts;
  for (size_t i = 1; i < attrs.size(); ++i) {
    if (attrs[i].is_line_break || i + 1 == attrs.size()) starts.push_back(i);
  }
  std::string out;
  bool inserted = false;
  const char* p = text.data();
  size_t runStart = 0, next = 0;
  for (size_t i = 0; i < size_t(characters); ++i) {
    while (next < starts.size() && starts[next] <= i) runStart = starts[next++];
    const size_t runEnd = next < starts.size() ? starts[next] : size_t(characters);
    const char* after = g_utf8_next_char(p);
    out.append(p, size_t(after - p));
    if (runEnd - runStart > longestWord && i + 1 < runEnd) {
      out += kZeroWidthSpace;
      inserted = true;
    }
    p = after;
  }
  if (inserted) text = std::move(out);
  return inserted;
}

// The layout work counted while a TextMeasure::LayoutWorkCounter lives.
std::atomic<bool> gCountingWork{false};
std::mutex gWorkMutex;
TextMeasure::LayoutWork gWork;  // guarded by gWorkMutex

// The most characters of text between two places where a line may break.
size_t longestUnbrokenRun(const std::string& text) {
  const glong characters = g_utf8_strlen(text.data(), gssize(text.size()));
  if (characters <= 0) return 0;
  std::vector<PangoLogAttr> attrs(size_t(characters) + 1);
  pango_get_log_attrs(text.data(), int(text.size()), -1, pango_language_from_string("zh-cn"), attrs.data(),
                      int(attrs.size()));
  size_t longest = 0, runStart = 0;
  for (size_t i = 1; i <= size_t(characters); ++i) {
    if (attrs[i].is_line_break || i == size_t(characters)) {
      longest = std::max(longest, i - runStart);
      runStart = i;
    }
  }
  return longest;
}

void countWork(const std::string& laidOut, bool wraps) {
  if (!gCountingWork.load(std::memory_order_relaxed)) return;
  const size_t run = wraps ? longestUnbrokenRun(laidOut) : 0;
  std::lock_guard lock(gWorkMutex);
  ++gWork.layouts;
  gWork.bytes += laidOut.size();
  gWork.longestUnbrokenRun = std::max(gWork.longestUnbrokenRun, run);
}

void removeZeroWidthSpaces(std::string& text) {
  for (size_t at = text.find(kZeroWidthSpace); at != std::string::npos; at = text.find(kZeroWidthSpace, at)) {
    text.erase(at, kZeroWidthSpace.size());
  }
}

}  // namespace

Prepared prepare(const std::string& text, const TextStyle& style) {
  Prepared out;
  const auto font = style.font ? style.font : UIFont::systemFontOfSize(17);
  out.layout.reset(pango_layout_new(threadContext()));
  PangoLayout* layout = out.layout.get();
  auto desc = fontDescription(*font);
  pango_layout_set_font_description(layout, desc.get());
  // Pango refuses invalid UTF-8; show what can be read instead of nothing.
  const std::string_view shown = showablePart(text, style, *font);
  std::string laidOut = UTF8::withReplacements(shown);
  const bool wraps = style.maxWidth > 0 && style.numberOfLines != 1;
  const bool brokenWords =
      wraps && breakOverlongWords(laidOut, charactersPerLine(style, std::max(1.0, font->pointSize())));
  pango_layout_set_text(layout, laidOut.data(), int(laidOut.size()));
  countWork(laidOut, wraps);
  // Words broken across lines get no hyphen, as on the platform.
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_spacing(layout, int(std::lround(style.lineSpacing * PANGO_SCALE)));
  pango_layout_set_alignment(layout, alignmentFor(style.alignment));
  pango_layout_set_justify(layout, style.alignment == NSTextAlignmentJustified);

  if (text.empty()) return out;

  const bool singleLine = style.numberOfLines == 1;
  const bool limitedWidth = style.maxWidth > 0;
  bool manualAlign = false;
  if (limitedWidth) {
    if (!singleLine) {
      pango_layout_set_width(layout, int(style.maxWidth * PANGO_SCALE));
      pango_layout_set_wrap(layout,
                            style.lineBreakMode == NSLineBreakByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    } else if (isTruncating(style.lineBreakMode)) {
      // One line per paragraph, cut with an ellipsis.
      pango_layout_set_width(layout, int(style.maxWidth * PANGO_SCALE));
      pango_layout_set_ellipsize(layout, ellipsizeFor(style.lineBreakMode));
    } else {
      manualAlign = true;  // one unwrapped line, clipped at the width
    }
  } else {
    manualAlign = true;
  }

  auto boxes = lineBoxes(layout);
  size_t limit = std::min(kMaximumLaidOutLines, style.numberOfLines > 0 ? size_t(style.numberOfLines) : SIZE_MAX);
  if (style.maxHeight > 0) {
    size_t fit = 0;
    while (fit < boxes.size() && boxes[fit].bottom <= style.maxHeight + 0.5) ++fit;
    limit = std::min(limit, std::max<size_t>(fit, 1));
  }
  if (boxes.size() > limit) {
    out.result.truncated = true;
    if (limitedWidth && !singleLine && isTruncating(style.lineBreakMode)) {
      // Keep the lines that fit and put the ellipsis on the last of them.
      pango_layout_set_ellipsize(layout, ellipsizeFor(style.lineBreakMode));
      pango_layout_set_height(layout, int(std::floor(boxes[limit - 1].bottom * PANGO_SCALE)));
      boxes = lineBoxes(layout);
    }
    if (boxes.size() > limit) boxes.resize(limit);
  }
  if (pango_layout_is_ellipsized(layout) || shown.size() < text.size()) out.result.truncated = true;

  double width = 0;
  for (const auto& box : boxes) width = std::max(width, box.width);
  if (limitedWidth && width > style.maxWidth) {
    out.result.truncated = true;
    width = style.maxWidth;
  }
  const double height = boxes.empty() ? 0 : boxes.back().bottom;
  out.visibleHeight = height;
  out.result.size = CGSizeMake(roundUp(width), roundUp(height));
  out.result.lineCount = int(boxes.size());
  for (auto& box : boxes) {
    if (brokenWords) removeZeroWidthSpaces(box.text);
    out.result.lines.push_back(std::move(box.text));
  }

  if (manualAlign && limitedWidth && out.result.lineCount > 0) {
    // Pango aligns only within a set width; an unwrapped line is placed here.
    const double spare = std::max(0.0, style.maxWidth - width);
    if (style.alignment == NSTextAlignmentCenter) out.xOffset = spare / 2;
    if (style.alignment == NSTextAlignmentRight) out.xOffset = spare;
  }
  return out;
}

}  // namespace PangoText

namespace TextMeasure {

CGSize sizeOfText(const std::string& text, const std::shared_ptr<UIFont>& font, double maxWidth, NSLineBreakMode mode,
                  int numberOfLines) {
  TextStyle style;
  style.font = font;
  style.maxWidth = maxWidth;
  style.lineBreakMode = mode;
  style.numberOfLines = numberOfLines;
  return layoutText(text, style).size;
}

TextLayoutResult layoutText(const std::string& text, const TextStyle& style) {
  return PangoText::prepare(text, style).result;
}

LayoutWorkCounter::LayoutWorkCounter() {
  std::lock_guard lock(PangoText::gWorkMutex);
  PangoText::gWork = {};
  PangoText::gCountingWork.store(true);
}

LayoutWorkCounter::~LayoutWorkCounter() { PangoText::gCountingWork.store(false); }

LayoutWork LayoutWorkCounter::work() const {
  std::lock_guard lock(PangoText::gWorkMutex);
  return PangoText::gWork;
}

std::vector<std::size_t> cursorOffsets(const std::string& text) {
  std::vector<std::size_t> offsets{0};
  // Pango reads well-formed UTF-8 only: each run of it is asked on its own,
  // and every other byte is one position.
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t runEnd = i;
    std::vector<std::size_t> starts;
    while (runEnd < text.size()) {
      const std::size_t n = UTF8::sequenceLength(text, runEnd);
      if (n == 1 && static_cast<unsigned char>(text[runEnd]) >= 0x80) break;
      starts.push_back(runEnd);
      runEnd += n;
    }
    if (runEnd == i) {
      offsets.push_back(++i);
      continue;
    }
    std::vector<PangoLogAttr> attrs(starts.size() + 1);
    pango_get_log_attrs(text.data() + i, int(runEnd - i), -1, pango_language_from_string("zh-cn"), attrs.data(),
                        int(attrs.size()));
    for (std::size_t k = 1; k < starts.size(); ++k) {
      if (attrs[k].is_cursor_position) offsets.push_back(starts[k]);
    }
    offsets.push_back(runEnd);
    i = runEnd;
  }
  return offsets;
}

}  // namespace TextMeasure
