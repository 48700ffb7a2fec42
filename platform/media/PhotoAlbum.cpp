#include "media/PhotoAlbum.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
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

// The number of a saved picture's name ("IMG_0012.png": 12); 0 for any other name.
unsigned long photoAlbumNumber(const std::string& name) {
  constexpr std::size_t kDigitsAt = 4;  // after "IMG_"
  if (name.size() < kDigitsAt + 1 + 4 || name.rfind("IMG_", 0) != 0 || name.compare(name.size() - 4, 4, ".png") != 0) {
    return 0;
  }
  unsigned long number = 0;
  for (std::size_t i = kDigitsAt; i < name.size() - 4; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i])) || number > 100000000) return 0;
    number = number * 10 + static_cast<unsigned long>(name[i] - '0');
  }
  return number;
}

// Puts the picture in the album under the first free name after the pictures
// there, never over a file already there: the bytes go to a temporary file,
// which is then linked to the name (a link fails where the name is taken, by
// the user or another process saving at the same moment: the next one is
// tried). Answers the picture's path, or empty when it could not be kept.
std::string savePicture(const std::string& bytes) {
  if (bytes.empty()) return "";
  const std::string folder = PhotoAlbum::albumDirectory();
  FileUtil::createDirectories(folder);
  unsigned long number = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    number = std::max(number, photoAlbumNumber(entry.path().filename().string()));
  }
  std::string path;
  FileUtil::writeTemporaryFileBeside(FileUtil::join(folder, "IMG.png"), bytes, 0644, [&](const std::string& temporary) {
    for (int attempt = 0; attempt < 10000; ++attempt) {
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%04lu.png", ++number);
      const std::string candidate = FileUtil::join(folder, name);
      if (::link(temporary.c_str(), candidate.c_str()) == 0) {
        path = candidate;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  });
  return path;
}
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
    path = savePicture(UIImagePNGRepresentation(image));
    if (path.empty()) {
      error = NSError::withDescription(kPhotoAlbumErrorDomain, -3300, "The picture could not be written.");
    }
  }
  if (!completion) return;
  RunLoop::main().post([completion = std::move(completion), path, error] { completion(path, error); });
}

void removeLeftoverTemporaryFiles() {
  // An earlier build's temporary files were named after the picture (".IMG_0006.png.XXXXXX").
  FileUtil::removeLeftoverTemporaryFiles(albumDirectory(),
                                         [](const std::string& name) { return photoAlbumNumber(name) > 0; });
}

void setAccessDenied(bool denied) { photoAlbumDenied() = denied; }
bool isAccessDenied() { return photoAlbumDenied(); }
void resetForTesting() { photoAlbumDenied() = false; }

}  // namespace PhotoAlbum
