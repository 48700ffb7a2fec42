/*
 * Holds GIF helpers: a path-suffix test for URLs and a decoder wrapper that turns each ImageCodec
 * frame into a UIImage, appending images and delays to the caller's vectors.
 */
#include "kits/TTGifFrames.h"

#include "foundation/NSURL.h"
#include "foundation/StringText.h"
#include "graphics/ImageCodec.h"
#include "graphics/UIImage.h"

bool TTIsGifFileURL(const std::shared_ptr<NSURL>& url) {
  if (!url) return false;
  // Lowercasing makes the test case-insensitive; there is no dot in the suffix, so any path ending
  // in "gif" matches.
  return StringText::lowercase(url->path()).ends_with("gif");
}

void TTGetGifFramesFromData(const std::string& data, std::vector<std::shared_ptr<UIImage>>& frames,
                            std::vector<double>& delays, double& totalDuration, double* width, double* height) {
  const bool wantSize = width && height;
  if (wantSize) *width = *height = 0;
  double total = 0;
  ImageCodec::Decoded decoded = ImageCodec::decode(data);
  for (auto& frame : decoded.frames) {
    const int w = frame.width, h = frame.height;
    // The width and height are read before the pixels are moved into the image.
    frames.push_back(std::make_shared<UIImage>(w, h, std::move(frame.pixels)));
    if (wantSize) {
      *width = w;
      *height = h;
    }
    delays.push_back(frame.delay);
    total += frame.delay;
  }
  // The vectors are only appended to, but the total counts only the frames decoded in this call.
  totalDuration = total;
}
