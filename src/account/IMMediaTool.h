#pragma once

#include <functional>
#include <memory>

class AVAsset;
class NSURL;
class UIImage;

// Media tools of the photo and video picker: upright, scaled photos and
// videos re-packaged as MPEG-4 with their orientation.
class IMMediaTool {
 public:
  // rotateImage_scaleFitWidth with the screen's width in pixels.
  static std::shared_ptr<UIImage> rotateImage(const std::shared_ptr<UIImage>& image);
  // The image drawn upright (its orientation applied) at scale 1, scaled down
  // by maxWidth / its stored width when that width is not below maxWidth
  // (0 or less: the screen's width in pixels). An orientation outside 0 to 7
  // gives the image itself.
  static std::shared_ptr<UIImage> rotateImage_scaleFitWidth(const std::shared_ptr<UIImage>& image, double maxWidth);
  // Exports the video's first video track (and first audio track) into
  // "export.mp4" in the temporary folder, keeping its orientation. The
  // handler runs once on the export queue: (file URL, true) or (nullptr, false).
  // One export at a time: each starts after the previous one's handler ended.
  static void encodeVideoOrientation_hander(const std::shared_ptr<NSURL>& url,
                                            std::function<void(std::shared_ptr<NSURL>, bool)> handler);
  // Whether the first video track turns a quarter, either way.
  static bool isVideoPortrait(const std::shared_ptr<AVAsset>& asset);
  // The screen's width in pixels (application frame width times scale).
  static double screenPixelWidth();
};
