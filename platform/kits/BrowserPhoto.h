#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/NSObject.h"
#include "foundation/URLList.h"

class NSURL;

// One photo of the photo browser: where its picture is and the caption shown
// under it.
class BrowserPhoto : public NSObject {
 public:
  static std::shared_ptr<BrowserPhoto> photoWithURL(std::shared_ptr<NSURL> url);
  // A photo of an address text, read as a URL when the photo is first asked
  // for it: a set of many photos holds only their texts until they show.
  static std::shared_ptr<BrowserPhoto> photoWithURLString(std::string text);

  // Where its picture is; absent when the photo has no address (or its text
  // is not a URL).
  std::shared_ptr<NSURL> photoURL() const;
  // The text under the photo, absent for none. Photos of one set share one
  // text rather than each holding a copy.
  std::shared_ptr<const std::string> caption;

  // A caption of a text, or none.
  static std::shared_ptr<const std::string> captionWithText(const std::optional<std::string>& text);

 private:
  mutable std::shared_ptr<NSURL> url_;
  mutable std::optional<std::string> urlText_;  // not read yet
};

// The photos of a browser, in order. Photos of address texts are kept packed,
// their texts end to end in one block, and made one at a time as they are
// asked for (a new photo on each ask): a set of many photos costs about its
// texts, not an object a photo. Whole photos are kept as given.
class BrowserPhotoList {
 public:
  BrowserPhotoList() = default;
  BrowserPhotoList(std::initializer_list<std::shared_ptr<BrowserPhoto>> photos);

  // Appends a photo as it is.
  void push_back(std::shared_ptr<BrowserPhoto> photo);
  // Appends the photo of an address text, under the list's caption.
  void appendAddress(std::string_view text);
  // The caption of the photos of address texts (one text, shared).
  void setCaption(std::shared_ptr<const std::string> caption) { caption_ = std::move(caption); }
  // Room for count photos and bytes of address texts.
  void reserve(std::size_t count, std::size_t bytes);

  std::size_t size() const { return addresses_.size(); }
  // The photo at index (before the end).
  std::shared_ptr<BrowserPhoto> operator[](std::size_t index) const;
  std::shared_ptr<BrowserPhoto> front() const { return (*this)[0]; }

  // Reads the photos in order; each step makes (or finds) the photo it
  // stands on.
  using const_iterator = MadeOnReadIterator<BrowserPhotoList, std::shared_ptr<BrowserPhoto>>;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  PackedTexts addresses_;  // a photo's address text (empty for a whole photo)
  std::vector<std::pair<std::size_t, std::shared_ptr<BrowserPhoto>>> whole_;  // by index, ascending
  std::shared_ptr<const std::string> caption_;
};
