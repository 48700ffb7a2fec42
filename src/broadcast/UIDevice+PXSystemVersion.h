#pragma once

// The running system's version as a number, for the movie player and its
// controls.
namespace UIDevice_PXSystemVersion {

// The leading number of the device's system version ("7.1.2" gives 7.1),
// read on the first call and kept for the life of the process.
float iOSVersion();
// Forgets the kept value, so the next call reads the version again (tests).
void resetForTesting();

}  // namespace UIDevice_PXSystemVersion
