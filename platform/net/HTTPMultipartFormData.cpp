/*
 * Collects the parts of a multipart form body in the order they are appended. Text parts store
 * their bytes. File parts store only a path, a file name and a content type, and only after stat
 * confirms that a regular file is there; the file is not read here. The short file-part call takes
 * the file name from the last path component and the content type from a fixed extension table,
 * then defers to the full call.
 */
#include "net/HTTPMultipartFormData.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "foundation/NSError.h"
#include "foundation/StringText.h"

namespace {

// Platform file-system error codes used here.
constexpr long kFileReadNoSuchFileError = 260;

// One extension, lower-case and without its dot, with its content type. MIMETypeForPath compares
// extensions exactly, so entries must stay lower-case.
struct MIMEType {
  const char* extension;
  const char* type;
};

constexpr MIMEType kMIMETypes[] = {
    {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},    {"png", "image/png"},       {"gif", "image/gif"},
    {"bmp", "image/bmp"},         {"webp", "image/webp"},    {"heic", "image/heic"},     {"tif", "image/tiff"},
    {"tiff", "image/tiff"},       {"mp4", "video/mp4"},      {"m4v", "video/x-m4v"},     {"mov", "video/quicktime"},
    {"3gp", "video/3gpp"},        {"mp3", "audio/mpeg"},     {"m4a", "audio/mp4"},       {"aac", "audio/aac"},
    {"wav", "audio/wav"},         {"caf", "audio/x-caf"},    {"txt", "text/plain"},      {"html", "text/html"},
    {"htm", "text/html"},         {"css", "text/css"},       {"csv", "text/csv"},        {"xml", "text/xml"},
    {"json", "application/json"}, {"js", "text/javascript"}, {"pdf", "application/pdf"}, {"zip", "application/zip"},
};

// Answers the text after the last '/', or the whole path when there is none: "docs/a.png" gives
// "a.png", and a path ending in '/' gives an empty name.
std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void HTTPMultipartFormData::appendPartWithFormData_name(std::string data, std::string name) {
  Part part;
  part.name = std::move(name);
  part.data = std::move(data);
  parts_.push_back(std::move(part));
}

bool HTTPMultipartFormData::appendPartWithFilePath_name_error(const std::string& filePath, std::string name,
                                                              std::shared_ptr<NSError>* error) {
  // Example: "/tmp/Photo.JPG" becomes a part with file name "Photo.JPG" and type "image/jpeg".
  return appendPartWithFilePath_name_fileName_mimeType_error(filePath, std::move(name), baseName(filePath),
                                                             MIMETypeForPath(filePath), error);
}

bool HTTPMultipartFormData::appendPartWithFilePath_name_fileName_mimeType_error(const std::string& filePath,
                                                                                std::string name, std::string fileName,
                                                                                std::string mimeType,
                                                                                std::shared_ptr<NSError>* error) {
  struct stat info {};
  // An empty path fails without a stat call. A missing path, a directory or a path stat cannot
  // read fails the same way, and nothing is appended.
  if (filePath.empty() || ::stat(filePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error) {
      *error =
          NSError::withDescription(NSCocoaErrorDomain, kFileReadNoSuchFileError,
                                   "The file \xE2\x80\x9C" + baseName(filePath) +
                                       "\xE2\x80\x9D couldn\xE2\x80\x99t be opened because there is no such file.");
    }
    return false;
  }
  Part part;
  part.name = std::move(name);
  part.fileName = std::move(fileName);
  part.mimeType = std::move(mimeType);
  // Only the path is kept, so data stays empty for a file part.
  part.filePath = filePath;
  parts_.push_back(std::move(part));
  return true;
}

std::string HTTPMultipartFormData::MIMETypeForPath(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // No dot, or a trailing dot as in "notes.", gives the default. Only the text after the last '/'
  // is searched, so "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || dot + 1 == name.size()) return "application/octet-stream";
  // Lower-casing lets "PNG" match "png". "a.tar.GZ" yields "gz", which is not in the table.
  const std::string extension = StringText::lowercase(name.substr(dot + 1));
  for (const auto& entry : kMIMETypes) {
    if (extension == entry.extension) return entry.type;
  }
  return "application/octet-stream";
}
