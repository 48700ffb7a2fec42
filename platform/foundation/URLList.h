#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NSURL;

// Texts kept end to end in one block: a list of many short texts costs
// about their characters and one offset each, not a string object each.
class PackedTexts {
 public:
  void append(std::string_view text) {
    characters_.append(text);
    ends_.push_back(characters_.size());
  }
  void reserve(std::size_t count, std::size_t bytes) {
    ends_.reserve(count);
    characters_.reserve(bytes);
  }
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // The text at index (before the end).
  std::string_view operator[](std::size_t index) const {
    const std::size_t start = index ? ends_[index - 1] : 0;
    return std::string_view(characters_).substr(start, ends_[index] - start);
  }

 private:
  std::string characters_;
  std::vector<std::size_t> ends_;  // where each text ends in characters_
};

// Reads a list whose elements are made when asked for (its operator[]), in
// order: each step makes the element it stands on and holds it while it
// stands there.
template <typename List, typename Element>
class MadeOnReadIterator {
 public:
  MadeOnReadIterator(const List* list, std::size_t index) : list_(list), index_(index) {}
  Element& operator*() const {
    current_ = (*list_)[index_];
    return current_;
  }
  MadeOnReadIterator& operator++() {
    ++index_;
    return *this;
  }
  bool operator==(const MadeOnReadIterator& other) const { return index_ == other.index_; }
  bool operator!=(const MadeOnReadIterator& other) const { return index_ != other.index_; }

 private:
  const List* list_;
  std::size_t index_;
  mutable Element current_;
};

// A list of URLs kept as their texts, each made into a URL when asked for
// (a new one on each ask): a record's picture list of many addresses costs
// about its texts.
class URLList {
 public:
  URLList() = default;
  // The lists of given URLs, by their absolute texts.
  URLList(
      const std::vector<std::shared_ptr<NSURL>>& urls);  // NOLINT(google-explicit-constructor): a list of URLs is one
  URLList(std::initializer_list<std::shared_ptr<NSURL>> urls);

  // Appends the URL of a text that forms one.
  void appendText(std::string_view text) { texts_.append(text); }

  std::size_t size() const { return texts_.size(); }
  bool empty() const { return texts_.empty(); }
  // The URL at index (before the end).
  std::shared_ptr<NSURL> operator[](std::size_t index) const;
  std::shared_ptr<NSURL> front() const { return (*this)[0]; }

  // Reads the URLs in order; each step makes the URL it stands on.
  using const_iterator = MadeOnReadIterator<URLList, std::shared_ptr<NSURL>>;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  PackedTexts texts_;
};
