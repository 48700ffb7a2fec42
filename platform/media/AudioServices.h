#pragma once

#include <cstdint>
#include <vector>

// The system sounds (vibration among them), as the platform's C interface.
using SystemSoundID = std::uint32_t;

// The system sound that makes the phone vibrate.
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 0x00000FFF;

// Plays a system sound. The stand-in makes no sound and does not vibrate:
// it records the sound's id.
void AudioServicesPlaySystemSound(SystemSoundID soundID);

// What the stand-in recorded (main thread only).
namespace AudioServices {
// Every system sound played, in order.
const std::vector<SystemSoundID>& playedSystemSounds();
// How many times the phone was made to vibrate.
int vibrationCount();
void resetForTesting();
}  // namespace AudioServices
