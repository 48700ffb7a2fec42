#pragma once

#include <optional>
#include <string>

#include "portal/RUVKModel.h"

class VQStartImgObj;

// The launch images: the list of "startimg.php" is fetched at every start,
// its pictures downloaded into the documents folder (named by the MD5 of
// their URL) and the list archived as "xcz"; what one start fetched is shown
// at the next.
class VQStartingHelper {
 public:
  VQStartingHelper() = delete;

  // Unless skip, shows the archived images over the key window; then, in
  // every case, refreshes the list (downLoadStartImage).
  static void showStartImage(bool skip);
  // GET "startimg.php"; its "list" goes to saveImages. A failed request
  // leaves everything as it was.
  static void downLoadStartImage();
  // Starts a download of every picture (http or https, once per URL) that
  // has no file yet, then archives the records as received to "xcz".
  static void saveImages(const std::optional<RUVKModelList<VQStartImgObj>>& imgobjs);
  // The documents folder joined with the MD5 of the URL text.
  static std::string imagePathWithUrl(const std::string& url);
  // The documents folder joined with "xcz".
  static std::string saveurl();

  // The records archived in "xcz"; empty when it is missing or damaged.
  static RUVKModelList<VQStartImgObj> archivedImages();
};
