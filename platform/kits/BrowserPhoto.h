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

  std::shared_ptr<NSURL> photoURL;     // absent when the photo has no address
  std::optional<std::string> caption;
};
