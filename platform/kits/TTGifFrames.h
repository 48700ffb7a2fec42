#pragma once

#include <memory>
#include <string>
#include <vector>

class NSURL;
class UIImage;

// Whether the URL names a GIF file: its path, in lower case, ends with "gif".
bool TTIsGifFileURL(const std::shared_ptr<NSURL>& url);

// Reads every frame of an image file's data (a GIF's frames, one frame for a
// PNG or JPEG) and appends it to `frames` with its delay in seconds to
// `delays` (0 for a frame without a delay). `totalDuration` receives the sum
// of the delays (0 without frames). `width` and `height`, when both are
// given, receive the pixel size of the last frame (0 without frames).
void TTGetGifFramesFromData(const std::string& data, std::vector<std::shared_ptr<UIImage>>& frames,
                            std::vector<double>& delays, double& totalDuration, double* width = nullptr,
                            double* height = nullptr);
