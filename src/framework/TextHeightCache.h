#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Heights of texts measured once: a list asks every row's height at each
// reload, and the same texts come back with every page. Kept by text and
// width; when full it starts afresh. Used on the main thread.
class TextHeightCache {
 public:
  using Measure = std::function<double(const std::string& text, double width)>;

  explicit TextHeightCache(Measure measure, std::size_t capacity = 4096);

  // The text's height at width: 0 for the empty text, else measured on the
  // first ask and kept.
  double heightOf(const std::string& text, double width);
  // Whether the text's height at width is kept.
  bool contains(const std::string& text, double width) const;
  // Keeps heights measured elsewhere (off the main thread) of texts at width,
  // heights[i] that of texts[i]; when they would not all fit, it starts afresh
  // first.
  void add(const std::vector<const std::string*>& texts, const std::vector<double>& heights, double width);
  std::size_t size() const { return heights_.size(); }

 private:
  using Key = std::pair<double, std::string>;
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::string>()(key.second) ^ (std::hash<double>()(key.first) << 1);
    }
  };

  Measure measure_;
  std::size_t capacity_;
  std::unordered_map<Key, double, KeyHash> heights_;
};
