/*
 * Chooses at start-up between the first-run guide and the launch slideshow by comparing the
 * installed version with the one stored under "lastversion", and counts how often it decides.
 */
#include "shell/VQWelcomHelper.h"

#include <memory>
#include <vector>

#include "foundation/NSUserDefaults.h"
#include "framework/LaunchPictures.h"
#include "graphics/UIImage.h"
#include "portal/FCUtil.h"
#include "shell/VQStartingHelper.h"
#include "shell/VQWelcomeView.h"
#include "shell/YYChcker.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {
int gShowCount = 0;
constexpr const char* kLastVersionKey = "lastversion";
}  // namespace

void VQWelcomHelper::showWelcomeIfNeed() {
  ++gShowCount;
  std::vector<std::shared_ptr<UIImage>> images;
  const long level = FCUtil::getScreenLevel();
  for (long page = 1; page <= 3; ++page) {
    // A picture missing from the resources leaves its page out.
    if (auto image = UIImage::imageNamed(LaunchPictures::guidePage(level, page))) images.push_back(image);
  }

  auto& defaults = NSUserDefaults::standardUserDefaults();
  const float stored = defaults.floatForKey(kLastVersionKey);
  const float installed = static_cast<float>(YYChcker::getInfoVersion());
  // With nothing stored floatForKey gives 0, so any installed version above 0 counts as new; once
  // 1.2 is stored, a later 1.2 start shows the slideshow and a 1.3 start the guide again.
  if (installed > stored) {
    // The list is still refreshed so the next start has pictures to show.
    VQStartingHelper::showStartImage(true);
    defaults.setFloat_forKey(installed, kLastVersionKey);
    defaults.synchronize();
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (window && !images.empty()) {
      auto guide = std::make_shared<VQWelcomeView>(UIScreen::mainScreen()->bounds());
      guide->setImgobjs(images);
      window->addSubview(guide);
    }
  } else {
    VQStartingHelper::showStartImage(false);
  }
}

int VQWelcomHelper::showCount() { return gShowCount; }
void VQWelcomHelper::resetForTesting() { gShowCount = 0; }
