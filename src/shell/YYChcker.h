#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/NSObject.h"
#include "uikit/UIAlertView.h"

// The update check: asks the portal ("updateios.php") for the newest
// published version and, when it is newer than the installed one, offers its
// download address in an alert ("更新" opens it outside the application,
// "以后再说" does nothing). Versions are single-precision decimal numbers
// compared strictly (1.10 reads as 1.1, so it is not newer than 1.9).
class YYChcker : public NSObject, public UIAlertViewDelegate {
 public:
  // The one checker of the process, made on first use and never released.
  static std::shared_ptr<YYChcker> sharedChecker();

  // Starts one check. The flag 1 marks a check the user asked for, which
  // shows the toast "已经是最新版本" when nothing newer exists; any other
  // value is silent. Failures are only logged.
  void updatecheck(long flag);

  // The installed version: the bundle's "CFBundleShortVersionString" read as
  // a single-precision number (its leading numeric part; 0 when none).
  static double getInfoVersion();

  // The download address ("apkurl") of the last reply that offered a newer version.
  const std::optional<std::string>& updateUrl() const { return updateUrl_; }

  // Checks started since the process started (or the last reset).
  int checkCount() const { return checkCount_; }
  // Forgets the checks counted, the stored address and the open alerts (tests).
  void resetForTesting();

  // UIAlertViewDelegate:
  void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView, long buttonIndex) override;

 private:
  void handleReply(const nlohmann::json* reply, long flag);

  std::optional<std::string> updateUrl_;
  // Each alert opens the address of the reply that made it.
  struct Offer {
    std::weak_ptr<UIAlertView> alert;
    std::optional<std::string> url;
  };
  std::vector<Offer> offers_;
  int checkCount_ = 0;
};
