#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "graphics/CGGeometry.h"

class UIFont;

// How a text that does not fit is broken or cut (the platform's numbering).
enum NSLineBreakMode {
  NSLineBreakByWordWrapping = 0,
  NSLineBreakByCharWrapping = 1,
  NSLineBreakByClipping = 2,
  NSLineBreakByTruncatingHead = 3,
  NSLineBreakByTruncatingTail = 4,
  NSLineBreakByTruncatingMiddle = 5,
};

enum NSTextAlignment {
  NSTextAlignmentLeft = 0,
  NSTextAlignmentCenter = 1,
  NSTextAlignmentRight = 2,
  NSTextAlignmentJustified = 3,
  NSTextAlignmentNatural = 4,
};

// How a text is laid out. Lines wrap at word boundaries within maxWidth
// (characters for NSLineBreakByCharWrapping; a word longer than the width is
// broken between characters either way). numberOfLines 1 keeps one line per
// text and cuts it at the width; a truncating mode puts "…" where it cuts the
// last line kept. 0 for maxWidth, maxHeight or numberOfLines means no limit.
struct TextStyle {
  std::shared_ptr<UIFont> font;  // nullptr: system font of 17 points
  double maxWidth = 0;
  double maxHeight = 0;
  int numberOfLines = 0;
  NSLineBreakMode lineBreakMode = NSLineBreakByWordWrapping;
  NSTextAlignment alignment = NSTextAlignmentLeft;
  double lineSpacing = 0;  // extra points between lines
  // Height of the box the text shows in (0: no limit). Text past it is not
  // laid out; unlike maxHeight it keeps the lines and the cut as they are.
  double visibleHeight = 0;
};

struct TextLayoutResult {
  CGSize size;  // rounded up to whole points
  int lineCount = 0;
  std::vector<std::string> lines;  // the text of each line shown, as broken
  bool truncated = false;          // lines were dropped or a line was cut
};

// Text measurement with pango, on the face UIFont draws with. Safe from any
// thread (each thread has its own pango context).
namespace TextMeasure {
// Size a text takes, rounded up to whole points; the empty text is 0 × 0.
CGSize sizeOfText(const std::string& text, const std::shared_ptr<UIFont>& font, double maxWidth = 0,
                  NSLineBreakMode mode = NSLineBreakByWordWrapping, int numberOfLines = 0);
TextLayoutResult layoutText(const std::string& text, const TextStyle& style);
// Byte offsets where a text cursor may stand, from 0 to the text's size: the
// bounds of the characters as a person sees them (an emoji joined by U+200D,
// a letter with its combining marks, a flag are one). A byte of invalid UTF-8
// stands alone.
std::vector<std::size_t> cursorOffsets(const std::string& text);

// Each thread keeps the layouts it made last, so that a text asked again in
// the same style (a label drawn at every frame) is not laid out again: at
// most kLayoutCacheEntries of them, holding at most kLayoutCacheBytes of text
// (with a share for each layout); the least recently used goes first.
inline constexpr std::size_t kLayoutCacheEntries = 512;
inline constexpr std::size_t kLayoutCacheBytes = 1024 * 1024;
struct LayoutCacheUse {
  std::size_t layouts = 0;
  std::size_t bytes = 0;
};
// What this thread keeps now.
LayoutCacheUse layoutCacheUse();

// The work the layouts of every thread handed to pango: layouts made, bytes
// laid out, and the most characters a wrapping layout held without a place
// to break a line (pango's cost for such a run grows with its square).
struct LayoutWork {
  std::size_t layouts = 0;
  std::size_t bytes = 0;
  std::size_t longestUnbrokenRun = 0;
};
// Counts that work from zero while it lives, so that a test can bound what a
// text costs without timing it; the layouts this thread keeps for reuse are
// forgotten first, so each text counts as it costs the first time. One at a time.
class LayoutWorkCounter {
 public:
  LayoutWorkCounter();
  ~LayoutWorkCounter();
  LayoutWorkCounter(const LayoutWorkCounter&) = delete;
  LayoutWorkCounter& operator=(const LayoutWorkCounter&) = delete;
  LayoutWork work() const;
};
}  // namespace TextMeasure
