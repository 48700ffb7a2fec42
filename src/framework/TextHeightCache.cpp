/*
 * Stores measured heights keyed by width and text. heightOf measures only on a miss, and add
 * stores heights measured elsewhere. When capacity would be passed, both clear the whole map
 * instead of evicting single entries.
 */
#include "framework/TextHeightCache.h"

#include <algorithm>

TextHeightCache::TextHeightCache(Measure measure, std::size_t capacity)
    : measure_(std::move(measure)), capacity_(capacity > 0 ? capacity : 1) {}

double TextHeightCache::heightOf(const std::string& text, double width) {
  if (text.empty()) return 0;
  Key key(width, text);
  if (auto it = heights_.find(key); it != heights_.end()) return it->second;
  const double height = measure_(text, width);
  // With 4096 entries already held at capacity 4096, the map is emptied and then holds only this
  // one entry.
  if (heights_.size() >= capacity_) heights_.clear();
  heights_.emplace(std::move(key), height);
  return height;
}

bool TextHeightCache::contains(const std::string& text, double width) const {
  return heights_.count(Key(width, text)) > 0;
}

void TextHeightCache::add(const std::vector<const std::string*>& texts, const std::vector<double>& heights,
                          double width) {
  const std::size_t count = std::min(texts.size(), heights.size());
  if (heights_.size() + count > capacity_) heights_.clear();
  // emplace leaves an existing entry for the same text and width unchanged.
  for (std::size_t i = 0; i < count; ++i) heights_.emplace(Key(width, *texts[i]), heights[i]);
}
