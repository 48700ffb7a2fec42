#pragma once

#include <functional>
#include <memory>

#include "foundation/NSObject.h"
#include "uikit/NSIndexPath.h"

// A callback of a row object: (object, target, index path). Only the tap
// callback's answer is used (true: deselect the row).
using XBObjectActionBlock = std::function<bool(const std::shared_ptr<NSObject>& object,
                                               const std::shared_ptr<NSObject>& target, const NSIndexPath& indexPath)>;

// The tap, detail and navigation callbacks of an object or a class.
class XBObjectActions : public NSObject {
 public:
  XBObjectActionBlock tapAction;
  XBObjectActionBlock detailAction;
  XBObjectActionBlock navigateAction;
};
