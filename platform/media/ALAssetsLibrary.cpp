/*
 * Keeps the photo-library authorization in one process-wide atomic, authorized by default, which
 * the testing setter changes for every later reader.
 */
#include "media/ALAssetsLibrary.h"

#include <atomic>

namespace {
std::atomic<ALAuthorizationStatus> alAssetsLibraryStatus{ALAuthorizationStatusAuthorized};
}  // namespace

ALAuthorizationStatus ALAssetsLibrary::authorizationStatus() { return alAssetsLibraryStatus.load(); }

void ALAssetsLibrary::setAuthorizationStatusForTesting(ALAuthorizationStatus status) { alAssetsLibraryStatus = status; }
