#pragma once

#include <memory>

#include "foundation/NSObject.h"

// The update check. The request to "updateios.php" and the prompt come with
// the update check's own work; until then a check is only counted.
class YYChcker : public NSObject {
 public:
  static std::shared_ptr<YYChcker> sharedChecker();

  // Checks for a newer version; silent (0) shows nothing when up to date.
  void updatecheck(long showUpToDate);

  // Checks asked since the process started (or the last reset).
  int checkCount() const { return checkCount_; }
  void resetForTesting() { checkCount_ = 0; }

 private:
  int checkCount_ = 0;
};
