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

  std::shared_ptr<NSURL> photoURL;  // absent when the photo has no address
  // The text under the photo, absent for none. Photos of one set share one
  // text rather than each holding a copy.
  std::shared_ptr<const std::string> caption;

  // A caption of a text, or none.
  static std::shared_ptr<const std::string> captionWithText(const std::optional<std::string>& text);
};
