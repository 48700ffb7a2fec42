#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSError;
class UIImage;

// The device's photo album: pictures the application saves for the user.
// Here a folder of the sandbox (Documents/PhotoAlbum) whose files are the
// saved pictures (PNG), named in the order they were saved. The user may
// deny the application access (a test or a person says so); saving then
// fails with an error. Main thread only.
namespace PhotoAlbum {

// Where the pictures are kept.
std::string albumDirectory();
// Saves the picture; the completion runs on the main queue with the file's
// path, or an empty path and the error (access denied, no picture, the
// file could not be written).
void saveImage_completion(
    const std::shared_ptr<UIImage>& image,
    std::function<void(const std::string& path, const std::shared_ptr<NSError>& error)> completion);
// Removes the temporary files of saves a killed process left in the album
// (never a picture). At start, before anything is saved.
void removeLeftoverTemporaryFiles();
// The saved pictures' paths, oldest first.
std::vector<std::string> savedPictures();

// Whether the user allows the application into the album (default yes).
void setAccessDenied(bool denied);
bool isAccessDenied();

// Access allowed again (the album folder follows the sandbox).
void resetForTesting();

}  // namespace PhotoAlbum
