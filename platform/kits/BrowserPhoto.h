#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/NSObject.h"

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
