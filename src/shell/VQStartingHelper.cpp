/*
 * Keeps the launch images between starts. showStartImage shows what the archive "xcz" holds, then
 * downLoadStartImage fetches the current list, and saveImages replaces the archive with it and
 * starts background downloads of pictures not yet on disk. Each picture's file is named by the MD5
 * of its URL, which is how VQStartView finds it again. The archive is rewritten even when the
 * reply lists nothing, so an empty list clears what shows at the next start.
 */
#include "shell/VQStartingHelper.h"

#include <set>

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"
#include "foundation/NSKeyedArchiver.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "foundation/StringText.h"
#include "graphics/UIImage.h"
#include "portal/FCHTTPClient.h"
#include "portal/NSString+XB.h"
#include "portal/PortalRequest.h"
#include "portal/XBPathUtil.h"
#include "shell/VQStartImgObj.h"
#include "shell/VQStartView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

constexpr const char* kRecordClass = "VQStartImgObj";
// Launch pictures kept from one reply. The portal publishes a few; the show
// gives each 3 s, so more would outlast any start, and every one is a
// download, a file and a full-screen picture decoded at the next start.
constexpr std::size_t kMaximumLaunchPictures = 16;

// Only http and https URLs are downloaded; a missing URL or scheme counts as neither.
bool isWebURL(const std::shared_ptr<NSURL>& url) {
  if (!url || !url->scheme()) return false;
  const std::string scheme = StringText::lowercase(*url->scheme());
  return scheme == "http" || scheme == "https";
}

}  // namespace

// A given URL maps to one file name, so an unchanged list reuses the files of earlier starts.
std::string VQStartingHelper::imagePathWithUrl(const std::string& url) {
  return FileUtil::join(XBPathUtil::documentsDirectory(), NSString_XB::md5Hash(url));
}

std::string VQStartingHelper::saveurl() { return FileUtil::join(XBPathUtil::documentsDirectory(), "xcz"); }

RUVKModelList<VQStartImgObj> VQStartingHelper::archivedImages() {
  RUVKModelList<VQStartImgObj> list;
  const auto root = NSKeyedUnarchiver::unarchiveValueWithFile(saveurl());
  // A missing or damaged archive, or one whose root is not an array, gives an empty list and so no
  // slideshow.
  if (!root || !root->is_array()) return list;
  for (const auto& entry : *root) {
    if (list.size() >= kMaximumLaunchPictures) break;  // an archive of an earlier version may hold more
    if (!entry.is_object()) continue;
    auto record = std::make_shared<VQStartImgObj>();
    record->initWithCoder(entry);
    list.push_back(std::move(record));
  }
  return list;
}

void VQStartingHelper::showStartImage(bool skip) {
  if (!skip) {
    const auto records = archivedImages();
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!records.empty() && window) {
      auto view = std::make_shared<VQStartView>(UIScreen::mainScreen()->bounds());
      view->setImgobjs(records);
      window->addSubview(view);
    }
  }
  downLoadStartImage();
}

void VQStartingHelper::downLoadStartImage() {
  PortalRequest::GET(*FCHTTPClient::sharedClient(), "startimg.php", {},
                     [](const nlohmann::json* reply, std::shared_ptr<NSError> error) {
                       if (error) return;
                       saveImages(VQStartImgObj::modelsWithDics(PortalRequest::list(reply)));
                     });
}

void VQStartingHelper::saveImages(const std::optional<RUVKModelList<VQStartImgObj>>& imgobjs) {
  auto client = FCHTTPClient::sharedClient();
  std::set<std::string> started;
  nlohmann::json archive = nlohmann::json::array();
  if (imgobjs) {
    for (const auto& obj : *imgobjs) {
      if (archive.size() >= kMaximumLaunchPictures) break;
      if (!obj) continue;
      // Each entry is tagged with the record class name before its fields are added.
      nlohmann::json entry = {{"$class", kRecordClass}};
      obj->encodeWithCoder(entry);
      archive.push_back(std::move(entry));

      // A record without a URL is still archived, though it gets no file.
      if (!obj->imgurl) continue;
      const std::string path = imagePathWithUrl(*obj->imgurl);
      // A file already on disk, or a second record with the same URL in this reply, starts no
      // download; insert reports false for the repeat.
      if (FileUtil::exists(path) || !started.insert(path).second) continue;
      auto url = NSURL::URLWithString(*obj->imgurl);
      if (!isWebURL(url)) continue;
      client->downloadFileWithURL_toPath_completion(
          url, path,
          [](const std::optional<std::string>& filePath, std::shared_ptr<NSError>) {
            // Bytes that are no picture are not kept: the show then loads the URL.
            if (filePath && !UIImage::imageWithContentsOfFile(*filePath)) FileUtil::removeItem(*filePath);
          },
          kHTTPMaximumLaunchPictureBytes);
    }
  }
  NSKeyedArchiver::archiveValue(archive, saveurl());
}
