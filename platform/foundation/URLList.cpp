/*
 * Builds URL lists from URL objects by keeping only their absolute texts, and makes a fresh URL
 * from the stored text each time an index is read.
 */
#include "foundation/URLList.h"

#include "foundation/NSURL.h"

URLList::URLList(const std::vector<std::shared_ptr<NSURL>>& urls) {
  for (const auto& url : urls) {
    // Null entries are skipped, so the list can be shorter than its input.
    if (url) appendText(url->absoluteString());
  }
}

URLList::URLList(std::initializer_list<std::shared_ptr<NSURL>> urls) {
  for (const auto& url : urls) {
    if (url) appendText(url->absoluteString());
  }
}

std::shared_ptr<NSURL> URLList::operator[](std::size_t index) const { return NSURL::URLWithString(texts_[index]); }
