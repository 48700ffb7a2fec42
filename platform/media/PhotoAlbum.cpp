#include "media/PhotoAlbum.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "foundation/NSError.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"

namespace {
bool& photoAlbumDenied() {
  static bool denied = false;
  return denied;
}
constexpr const char* kPhotoAlbumErrorDomain = "PhotoAlbumErrorDomain";
}  // namespace

namespace PhotoAlbum {

std::string albumDirectory() { return FileUtil::join(Sandbox::documentsDirectory(), "PhotoAlbum"); }

std::vector<std::string> savedPictures() {
  std::vector<std::string> list;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(albumDirectory(), ec)) {
    const auto name = entry.path().filename().string();
    if (entry.is_regular_file() && name.rfind("IMG_", 0) == 0) list.push_back(entry.path().string());
  }
  std::sort(list.begin(), list.end());
  return list;
}

void saveImage_completion(
    const std::shared_ptr<UIImage>& image,
    std::function<void(const std::string& path, const std::shared_ptr<NSError>& error)> completion) {
  std::string path;
  std::shared_ptr<NSError> error;
  if (photoAlbumDenied()) {
    error = NSError::withDescription(kPhotoAlbumErrorDomain, -3311, "The user denied access to the photo album.");
  } else if (!image) {
    error = NSError::withDescription(kPhotoAlbumErrorDomain, -3302, "There is no picture to save.");
  } else {
    const std::string folder = albumDirectory();
    FileUtil::createDirectories(folder);
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04zu.png", savedPictures().size() + 1);
    path = FileUtil::join(folder, name);
    const std::string bytes = UIImagePNGRepresentation(image);
    if (bytes.empty() || !FileUtil::writeFileAtomically(path, bytes)) {
      path.clear();
      error = NSError::withDescription(kPhotoAlbumErrorDomain, -3300, "The picture could not be written.");
    }
  }
  if (!completion) return;
  RunLoop::main().post([completion = std::move(completion), path, error] { completion(path, error); });
}

void setAccessDenied(bool denied) { photoAlbumDenied() = denied; }
bool isAccessDenied() { return photoAlbumDenied(); }
void resetForTesting() { photoAlbumDenied() = false; }

}  // namespace PhotoAlbum
