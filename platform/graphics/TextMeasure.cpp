#include "graphics/TextMeasure.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/ThreadStorageRoot.h"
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
  thread_local ThreadStorageRoot<Holder> holder;
  return holder->context.get();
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
static_assert(kMaximumLaidOutBytes < TextMeasure::kLayoutCacheBytes / 4, "a laid-out text fits among those kept");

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

// Lays out the part of a text that can show (`shown`, a start of the text;
// `cut` when the text goes on past it).
Prepared layOut(std::string_view shown, bool cut, const TextStyle& style, const UIFont& font) {
  Prepared out;
  out.layout.reset(pango_layout_new(threadContext()));
  PangoLayout* layout = out.layout.get();
  auto desc = fontDescription(font);
  pango_layout_set_font_description(layout, desc.get());
  // Pango refuses invalid UTF-8; show what can be read instead of nothing.
  std::string laidOut = UTF8::withReplacements(shown);
  const bool wraps = style.maxWidth > 0 && style.numberOfLines != 1;
  const bool brokenWords =
      wraps && breakOverlongWords(laidOut, charactersPerLine(style, std::max(1.0, font.pointSize())));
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

  if (shown.empty() && !cut) return out;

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
  if (pango_layout_is_ellipsized(layout) || cut) out.result.truncated = true;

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

// What decides a layout: the part of the text laid out, whether the text goes
// on past it, the face (weight and size: every font draws with one family)
// and the style's measures.
struct LayoutKey {
  std::string shown;
  bool cut = false;
  bool bold = false;
  double pointSize = 0;
  double maxWidth = 0, maxHeight = 0, lineSpacing = 0, visibleHeight = 0;
  int numberOfLines = 0;
  NSLineBreakMode lineBreakMode = NSLineBreakByWordWrapping;
  NSTextAlignment alignment = NSTextAlignmentLeft;

  bool operator==(const LayoutKey&) const = default;
};

struct LayoutKeyHash {
  std::size_t operator()(const LayoutKey& key) const {
    std::size_t hash = std::hash<std::string>()(key.shown);
    auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    for (const double value : {key.pointSize, key.maxWidth, key.maxHeight, key.lineSpacing, key.visibleHeight})
      mix(std::hash<double>()(value));
    mix(std::size_t(key.numberOfLines));
    mix(std::size_t(key.lineBreakMode) << 8 | std::size_t(key.alignment) << 4 | std::size_t(key.cut) << 1 |
        std::size_t(key.bold));
    return hash;
  }
};

// The layouts made last on this thread, kept for the next ask of the same
// text in the same style: a screen draws its labels again at each frame, and
// laying a text out (shaping it) is most of what drawing it costs. A layout
// belongs to its thread's pango context, so each thread keeps its own. Bounded
// in layouts and in bytes of text; the least recently used goes first.
class LayoutCache {
 public:
  static LayoutCache& forThisThread() {
    thread_local ThreadStorageRoot<LayoutCache> cache;
    return *cache;
  }

  std::shared_ptr<const Prepared> find(const LayoutKey& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.end(), entries_, it->second);  // now the most recent
    return it->second->second;
  }

  void add(LayoutKey key, std::shared_ptr<const Prepared> prepared) {
    const std::size_t cost = costOf(key);  // within the bound: no text is laid out past kMaximumLaidOutBytes
    if (const auto it = index_.find(key); it != index_.end()) {
      bytes_ -= costOf(it->first);
      entries_.erase(it->second);
      index_.erase(it);
    }
    entries_.emplace_back(key, std::move(prepared));
    index_.emplace(std::move(key), std::prev(entries_.end()));
    bytes_ += cost;
    while (!entries_.empty() &&
           (entries_.size() > TextMeasure::kLayoutCacheEntries || bytes_ > TextMeasure::kLayoutCacheBytes)) {
      const auto it = index_.find(entries_.front().first);
      bytes_ -= costOf(it->first);
      index_.erase(it);
      entries_.pop_front();
    }
  }

  void clear() {
    index_.clear();
    entries_.clear();
    bytes_ = 0;
  }

  TextMeasure::LayoutCacheUse use() const { return {entries_.size(), bytes_}; }

 private:
  // The text's bytes and a share for the layout around them.
  static std::size_t costOf(const LayoutKey& key) { return key.shown.size() + 256; }

  using Entry = std::pair<LayoutKey, std::shared_ptr<const Prepared>>;
  // Least recently used first. The index's keys are copies of the entries':
  // a key's text is short for all but a few, which the bound in bytes counts.
  std::list<Entry> entries_;
  std::unordered_map<LayoutKey, std::list<Entry>::iterator, LayoutKeyHash> index_;
  std::size_t bytes_ = 0;
};

}  // namespace

std::shared_ptr<const Prepared> prepare(const std::string& text, const TextStyle& style) {
  const auto font = style.font ? style.font : UIFont::systemFontOfSize(17);
  const std::string_view shown = showablePart(text, style, *font);
  LayoutKey key;
  key.shown.assign(shown);
  key.cut = shown.size() < text.size();
  key.bold = font->isBold();
  key.pointSize = font->pointSize();
  key.maxWidth = style.maxWidth;
  key.maxHeight = style.maxHeight;
  key.lineSpacing = style.lineSpacing;
  key.visibleHeight = style.visibleHeight;
  key.numberOfLines = style.numberOfLines;
  key.lineBreakMode = style.lineBreakMode;
  key.alignment = style.alignment;
  auto& cache = LayoutCache::forThisThread();
  if (auto kept = cache.find(key)) return kept;
  auto prepared = std::make_shared<const Prepared>(layOut(shown, key.cut, style, *font));
  cache.add(std::move(key), prepared);
  return prepared;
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
  return PangoText::prepare(text, style)->result;
}

LayoutCacheUse layoutCacheUse() { return PangoText::LayoutCache::forThisThread().use(); }

LayoutWorkCounter::LayoutWorkCounter() {
  PangoText::LayoutCache::forThisThread().clear();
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
