/*
 * Keeps every system sound id played, in call order, in one function-local static list that the
 * accessors read, count or clear.
 */
#include "media/AudioServices.h"

#include <algorithm>

namespace {
std::vector<SystemSoundID>& played() {
  static std::vector<SystemSoundID> sounds;
  return sounds;
}
}  // namespace

void AudioServicesPlaySystemSound(SystemSoundID soundID) { played().push_back(soundID); }

namespace AudioServices {
const std::vector<SystemSoundID>& playedSystemSounds() { return played(); }
// Counts only vibrate ids, so two vibrations and one other sound give 2.
int vibrationCount() { return static_cast<int>(std::count(played().begin(), played().end(), kSystemSoundID_Vibrate)); }
void resetForTesting() { played().clear(); }
}  // namespace AudioServices
