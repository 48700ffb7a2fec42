/*
 * Makes a still image from an asset. It takes the first video track, asks VideoStill for the
 * decoded frame at the requested seconds and packs its RGBA bytes into premultiplied pixels.
 * Unless the transform is to be applied, it turns the image back to its encoded orientation and
 * size. Last, it shrinks the image to fit maximumSize_.
 */
#include "media/AVAssetImageGenerator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/NSError.h"
#include "graphics/UIImage.h"
#include "media/VideoStill.h"

AVAssetImageGenerator::AVAssetImageGenerator(std::shared_ptr<AVAsset> asset) : asset_(std::move(asset)) {}

std::shared_ptr<UIImage> AVAssetImageGenerator::copyCGImageAtTime_actualTime_error(
    CMTime requestedTime, CMTime* actualTime, std::shared_ptr<NSError>* outError) const {
  // Every failure gives the same error code and description.
  auto fail = [&]() -> std::shared_ptr<UIImage> {
    if (outError) *outError = NSError::withDescription("AVFoundationErrorDomain", -11832, "Cannot Open");
    return nullptr;
  };
  auto videos = asset_ ? asset_->tracksWithMediaType(AVMediaTypeVideo) : std::vector<std::shared_ptr<AVAssetTrack>>{};
  // A track with no source path has no file to decode.
  if (videos.empty() || videos.front()->sourcePath().empty()) return fail();
  const auto& track = videos.front();
  auto frame = VideoStill::frameAtTime(track->sourcePath(), CMTimeGetSeconds(requestedTime));
  if (!frame || frame->width <= 0 || frame->height <= 0) return fail();
  // width times height is computed in size_t so that it cannot overflow int. The frame must hold
  // four bytes for each pixel.
  std::vector<uint32_t> pixels(static_cast<std::size_t>(frame->width) * frame->height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t* p = &frame->rgba[i * 4];
    const uint32_t a = p[3];
    // Premultiplies with rounding: a colour of 200 with an alpha of 128 gives (25600 + 127) / 255
    // = 100.
    auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
    pixels[i] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
  }
  auto image = std::make_shared<UIImage>(frame->width, frame->height, std::move(pixels));
  // VideoStill gives the frame upright; without the transform the picture
  // goes back to its encoded position.
  const CGAffineTransform t = track->preferredTransform();
  // Only the rotation part is compared with the identity; the translation is ignored.
  if (!appliesTransform_ && !(t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1)) {
    const double w = track->naturalSize().width, h = track->naturalSize().height;
    // b of 1 turns back with Left and b of −1 with Right; any other non-identity matrix, such as a
    // half turn, uses Down.
    UIImageOrientation back = UIImageOrientationDown;
    if (t.b == 1)
      back = UIImageOrientationLeft;  // upright was a quarter turn clockwise
    else if (t.b == -1)
      back = UIImageOrientationRight;  // a quarter turn counterclockwise
    // Scaling to naturalSize restores the encoded dimensions: an upright 1080×1920 still goes back
    // to 1920×1080.
    image = UIImage::imageWithImage_scale_orientation(image, 1.0, back)->imageScaledToSize(CGSizeMake(w, h));
  }
  const CGSize size = image->size();
  double ratio = 1.0;
  // Example: 1920×1080 with a bound of 640×640 gives a ratio of 1/3 from the width. The height is
  // then 360, within 640, so the result is 640×360. A zero bound on a side leaves that side
  // unchecked.
  if (maximumSize_.width > 0 && size.width > maximumSize_.width) ratio = maximumSize_.width / size.width;
  if (maximumSize_.height > 0 && size.height * ratio > maximumSize_.height) ratio = maximumSize_.height / size.height;
  if (ratio < 1.0) {
    image = image->imageScaledToSize(
        CGSizeMake(std::max(1.0, std::round(size.width * ratio)), std::max(1.0, std::round(size.height * ratio))));
  }
  if (actualTime) *actualTime = requestedTime;
  return image;
}
