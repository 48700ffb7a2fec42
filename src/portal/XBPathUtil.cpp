/*
 * Wraps the sandbox's caches and documents paths, and marks files as excluded from backup, logging
 * any failure.
 */
#include "portal/XBPathUtil.h"

#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"

std::string XBPathUtil::cacheDirectory() { return Sandbox::cachesDirectory(); }

std::string XBPathUtil::documentsDirectory() { return Sandbox::documentsDirectory(); }

void XBPathUtil::addSkipBackupAttribute(const std::string& path) {
  std::shared_ptr<NSError> error;
  auto url = NSURL::fileURLWithPath(path);
  if (!url) {
    // A path that gives no URL gets an error whose description says the file doesn't exist, so the
    // log line below still names a cause.
    error = NSError::withDescription(NSCocoaErrorDomain, 4,
                                     "The file \xE2\x80\x9C" + path + "\xE2\x80\x9D doesn\xE2\x80\x99t exist.");
  } else if (url->setExcludedFromBackup(true, &error)) {
    return;
  }
  // Reached on both failures; a failed setter that left no error logs "(null)".
  NSLog("error to set do not backup attribute, error = " + (error ? error->description() : std::string("(null)")));
}
