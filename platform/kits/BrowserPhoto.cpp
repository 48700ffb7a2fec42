/*
 * Makes browser photos either from a URL or from an address text that is parsed into a URL the
 * first time photoURL() asks. BrowserPhotoList keeps photos given whole in a side vector sorted by
 * index. Address photos stay only as texts in a packed store, and a new photo object is built on
 * each read.
 */
#include "kits/BrowserPhoto.h"

#include <algorithm>

#include "foundation/NSURL.h"

std::shared_ptr<BrowserPhoto> BrowserPhoto::photoWithURL(std::shared_ptr<NSURL> url) {
  auto photo = std::make_shared<BrowserPhoto>();
  photo->url_ = std::move(url);
  return photo;
}

std::shared_ptr<BrowserPhoto> BrowserPhoto::photoWithURLString(std::string text) {
  auto photo = std::make_shared<BrowserPhoto>();
  photo->urlText_ = std::move(text);
  return photo;
}

std::shared_ptr<NSURL> BrowserPhoto::photoURL() const {
  // The first call parses the text and drops it. Later calls return the cached URL, which stays
  // null if the parse failed.
  if (urlText_) {
    url_ = NSURL::URLWithString(*urlText_);
    urlText_.reset();
  }
  return url_;
}

std::shared_ptr<const std::string> BrowserPhoto::captionWithText(const std::optional<std::string>& text) {
  return text ? std::make_shared<const std::string>(*text) : nullptr;
}

BrowserPhotoList::BrowserPhotoList(std::initializer_list<std::shared_ptr<BrowserPhoto>> photos) {
  for (const auto& photo : photos) push_back(photo);
}

void BrowserPhotoList::push_back(std::shared_ptr<BrowserPhoto> photo) {
  // The index is the size before the empty placeholder is appended, and sizes only grow, so whole_
  // stays in ascending order.
  whole_.emplace_back(addresses_.size(), std::move(photo));
  addresses_.append({});
}

void BrowserPhotoList::appendAddress(std::string_view text) { addresses_.append(text); }

void BrowserPhotoList::reserve(std::size_t count, std::size_t bytes) { addresses_.reserve(count, bytes); }

std::shared_ptr<BrowserPhoto> BrowserPhotoList::operator[](std::size_t index) const {
  // Binary search over whole_. For example, after push_back(A) then appendAddress("x"), index 0
  // finds A, while index 1 finds no entry and is built from "x".
  auto it = std::lower_bound(whole_.begin(), whole_.end(), index,
                             [](const auto& entry, std::size_t wanted) { return entry.first < wanted; });
  if (it != whole_.end() && it->first == index) return it->second;
  auto photo = BrowserPhoto::photoWithURLString(std::string(addresses_[index]));
  // The caption is the list's current one at read time, so a later setCaption reaches photos read
  // afterwards.
  photo->caption = caption_;
  return photo;
}
