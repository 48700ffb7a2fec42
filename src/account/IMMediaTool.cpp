/*
 * Makes picked photos upright and scaled down, and re-exports picked videos with a composition
 * that keeps their rotation. rotateImage_scaleFitWidth builds an orientation transform, sets up a
 * drawing context, and draws the photo into it; when the scale is one half or less,
 * mediaToolBoxShrunk first averages the photo in blocks. encodeVideoOrientation_hander runs on the
 * export queue: it copies the first video and audio tracks into a composition, swaps the render
 * size for quarter-turned video, and hands the export's result to the handler.
 */
#include "account/IMMediaTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>
#include <vector>

#include "foundation/DispatchQueue.h"
#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/NSURL.h"
#include "graphics/CGContext.h"
#include "graphics/UIImage.h"
#include "media/AVAsset.h"
#include "media/AVAssetExportSession.h"
#include "media/AVVideoComposition.h"
#include "uikit/UIScreen.h"

namespace {

// The bitmap averaged over k × k blocks (edge blocks over what they hold),
// same orientation. Drawing it stretched over the original's rectangle
// gives the same picture as the original, at a fraction of the filtering
// work when a large photo is scaled far down.
std::shared_ptr<UIImage> mediaToolBoxShrunk(const UIImage& image, int k) {
  const int W = image.pixelWidth(), H = image.pixelHeight();
  // The output is the block count rounded up in each direction. For example, W = 10 and k = 4 give
  // 3 block columns, and the last one covers columns 8 and 9.
  const int w = (W + k - 1) / k, h = (H + k - 1) / k;
  const auto& source = image.pixels();
  std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h);
  // This holds one row of block sums, four channels per block, and is zeroed for each block row. A
  // 32-bit sum can hold k·k·255 for any k up to 4096.
  std::vector<uint32_t> sums(static_cast<std::size_t>(w) * 4);
  for (int by = 0; by < h; ++by) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int y0 = by * k, y1 = std::min(H, y0 + k);
    for (int y = y0; y < y1; ++y) {
      const uint32_t* row = source.data() + static_cast<std::size_t>(y) * W;
      for (int x = 0; x < W; ++x) {
        const uint32_t p = row[x];
        // x / k picks the block column. Each of the pixel's four bytes is added to its own channel
        // sum.
        uint32_t* sum = &sums[static_cast<std::size_t>(x / k) * 4];
        sum[0] += p >> 24;
        sum[1] += (p >> 16) & 0xff;
        sum[2] += (p >> 8) & 0xff;
        sum[3] += p & 0xff;
      }
    }
    for (int bx = 0; bx < w; ++bx) {
      // Edge blocks count only the pixels they hold. With W = 10 and k = 4, the last block is 2
      // wide.
      const uint32_t count = static_cast<uint32_t>((std::min(W, bx * k + k) - bx * k) * (y1 - y0));
      const uint32_t* sum = &sums[static_cast<std::size_t>(bx) * 4];
      // Averages are rounded to the nearest value: a total of 7 over a count of 2 gives (7 + 1) /
      // 2 = 4.
      auto average = [count](uint32_t total) { return (total + count / 2) / count; };
      pixels[static_cast<std::size_t>(by) * w + bx] =
          (average(sum[0]) << 24) | (average(sum[1]) << 16) | (average(sum[2]) << 8) | average(sum[3]);
    }
  }
  // The shrunk image keeps scale 1 and the source orientation, so the caller's transform still
  // applies to it.
  return std::make_shared<UIImage>(w, h, std::move(pixels), 1.0, image.imageOrientation());
}

}  // namespace

double IMMediaTool::screenPixelWidth() {
  auto screen = UIScreen::mainScreen();
  return screen->applicationFrame().size.width * screen->scale();
}

std::shared_ptr<UIImage> IMMediaTool::rotateImage(const std::shared_ptr<UIImage>& image) {
  return rotateImage_scaleFitWidth(image, screenPixelWidth());
}

std::shared_ptr<UIImage> IMMediaTool::rotateImage_scaleFitWidth(const std::shared_ptr<UIImage>& image,
                                                                double maxWidth) {
  if (!image) return nullptr;
  if (maxWidth <= 0) maxWidth = screenPixelWidth();
  const double W = image->pixelWidth(), H = image->pixelHeight();
  // r stays 1 for images narrower than maxWidth, so small images are never enlarged. For example,
  // W = 3000 and maxWidth = 750 give r = 0.25.
  const double r = W < maxWidth ? 1.0 : maxWidth / W;
  const auto orientation = image->imageOrientation();
  if (orientation < UIImageOrientationUp || orientation > UIImageOrientationRightMirrored) return image;

  constexpr double pi = std::numbers::pi;
  CGAffineTransform t = CGAffineTransformIdentity;
  bool swapped = false;
  // t maps the stored pixels onto upright coordinates. The quarter-turn cases set swapped, because
  // the upright picture is then H wide and W high.
  switch (orientation) {
    case UIImageOrientationUp:
      break;
    case UIImageOrientationDown:
      t = CGAffineTransformRotate(CGAffineTransformMakeTranslation(W, H), pi);
      break;
    case UIImageOrientationLeft:
      t = CGAffineTransformRotate(CGAffineTransformMakeTranslation(0, W), 3 * pi / 2);
      swapped = true;
      break;
    case UIImageOrientationRight:
      t = CGAffineTransformRotate(CGAffineTransformMakeTranslation(H, 0), pi / 2);
      swapped = true;
      break;
    case UIImageOrientationUpMirrored:
      t = CGAffineTransformScale(CGAffineTransformMakeTranslation(W, 0), -1, 1);
      break;
    case UIImageOrientationDownMirrored:
      t = CGAffineTransformScale(CGAffineTransformMakeTranslation(0, H), 1, -1);
      break;
    case UIImageOrientationLeftMirrored:
      t = CGAffineTransformRotate(CGAffineTransformScale(CGAffineTransformMakeTranslation(H, W), -1, 1), 3 * pi / 2);
      swapped = true;
      break;
    case UIImageOrientationRightMirrored:
      t = CGAffineTransformRotate(CGAffineTransformMakeScale(-1, 1), pi / 2);
      swapped = true;
      break;
  }
  // The canvas takes the upright, scaled size. For W = 4000, H = 3000, r = 0.25 and a quarter
  // turn, it is 750 by 1000.
  const CGSize drawing = swapped ? CGSizeMake(H * r, W * r) : CGSizeMake(W * r, H * r);
  // Scale 1.0 makes canvas points equal pixels, which matches the pixel sizes used above.
  UIGraphicsBeginImageContextWithOptions(drawing, false, 1.0);
  auto context = UIGraphicsGetCurrentContext();
  if (!context) return image;
  // The scale by r is applied before t is concatenated, so it shrinks the whole transformed
  // drawing into the canvas. The negative factors and translations flip the drawing to fit the
  // context's coordinates.
  if (orientation == UIImageOrientationLeft || orientation == UIImageOrientationRight) {
    context->scaleCTM(-r, r);
    context->translateCTM(-H, 0);
  } else if (swapped) {
    // The mirrored quarter turns draw W high: moving up by H would shift the
    // picture by W − H.
    context->scaleCTM(r, -r);
    context->translateCTM(0, -W);
  } else {
    context->scaleCTM(r, -r);
    context->translateCTM(0, -H);
  }
  context->concatCTM(t);
  // A photo scaled to a small fraction is first averaged down in whole blocks.
  const int k = static_cast<int>(std::floor(1.0 / r));
  // The rectangle stays W by H even when the shrunk bitmap is smaller, so drawing stretches it
  // back over the same area.
  context->drawImage(CGRectMake(0, 0, W, H), k >= 2 ? mediaToolBoxShrunk(*image, k) : image);
  auto upright = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return upright;
}

bool IMMediaTool::isVideoPortrait(const std::shared_ptr<AVAsset>& asset) {
  // A null asset counts as not portrait.
  if (!asset) return false;
  auto videos = asset->tracksWithMediaType(AVMediaTypeVideo);
  // An asset with no video track also counts as not portrait.
  if (videos.empty()) return false;
  const CGAffineTransform t = videos.front()->preferredTransform();
  // Only exact quarter-turn matrices match. A transform that also scales, or a half turn, is not
  // portrait.
  return (t.a == 0 && t.b == 1 && t.c == -1 && t.d == 0) || (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0);
}

void IMMediaTool::encodeVideoOrientation_hander(const std::shared_ptr<NSURL>& url,
                                                std::function<void(std::shared_ptr<NSURL>, bool)> handler) {
  // The old "export.mp4" is removed on the export queue, after the exports
  // queued before have run and their handlers have moved their files.
  AVAssetExportSession::exportQueue().async([url, handler = std::move(handler)]() mutable {
    // On this path the handler gets (nullptr, false) once, and no export is started.
    auto fail = [&](const std::string& description) {
      NSLog("Export Failed");
      NSLog("ExportSessionError: " + description);
      if (handler) handler(nullptr, false);
    };
    auto asset = AVURLAsset::URLAssetWithURL_options(url, nullptr);
    auto videos = asset->tracksWithMediaType(AVMediaTypeVideo);
    if (videos.empty()) return fail("The source has no video track");
    auto audios = asset->tracksWithMediaType(AVMediaTypeAudio);
    const auto& videoTrack = videos.front();
    // Both tracks are copied from time zero over the asset's whole duration.
    const CMTimeRange whole = CMTimeRangeMake(kCMTimeZero, asset->duration());

    auto composition = AVMutableComposition::composition();
    auto compositionVideo =
        composition->addMutableTrackWithMediaType_preferredTrackID(AVMediaTypeVideo, kCMPersistentTrackID_Invalid);
    compositionVideo->insertTimeRange_ofTrack_atTime_error(whole, videoTrack, kCMTimeZero, nullptr);
    // The source rotation is kept on the composition track so that the layer instruction below can
    // reuse it.
    compositionVideo->setPreferredTransform(videoTrack->preferredTransform());
    if (!audios.empty()) {
      auto compositionAudio =
          composition->addMutableTrackWithMediaType_preferredTrackID(AVMediaTypeAudio, kCMPersistentTrackID_Invalid);
      compositionAudio->insertTimeRange_ofTrack_atTime_error(whole, audios.front(), kCMTimeZero, nullptr);
    }

    // naturalSize is the stored frame, and a quarter turn shows it swapped. For example, 1920 by
    // 1080 renders as 1080 by 1920.
    CGSize renderSize = compositionVideo->naturalSize();
    if (isVideoPortrait(asset)) {
      NSLog("video is portrait ");
      std::swap(renderSize.width, renderSize.height);
    }
    auto videoComposition = AVMutableVideoComposition::videoComposition();
    // Each frame lasts one thirtieth of a second.
    videoComposition->frameDuration = CMTimeMake(1, 30);
    videoComposition->renderScale = 1.0;
    videoComposition->renderSize = renderSize;
    auto instruction = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
    instruction->timeRange = whole;
    auto layer =
        AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(compositionVideo);
    // The track's rotation applies from the first frame, so the picture is drawn upright within
    // the swapped render size.
    layer->setTransform_atTime(compositionVideo->preferredTransform(), kCMTimeZero);
    instruction->layerInstructions = {layer};
    videoComposition->instructions = {instruction};

    const std::string outputPath = NSTemporaryDirectory() + "export.mp4";
    std::remove(outputPath.c_str());  // a failed delete is ignored
    auto session = std::make_shared<AVAssetExportSession>(composition, AVAssetExportPresetPassthrough);
    session->setOutputURL(NSURL::fileURLWithPath(outputPath));
    session->setOutputFileType(AVFileTypeMPEG4);
    session->setShouldOptimizeForNetworkUse(true);
    session->setVideoComposition(videoComposition);
    // Queued behind the exports already waiting, each with its handler.
    session->exportAsynchronouslyWithCompletionHandler([session, handler = std::move(handler)] {
      // Only the completed, failed and cancelled statuses call the handler; any other status
      // passes through without calling it.
      switch (session->status()) {
        case AVAssetExportSessionStatusCompleted:
          NSLog("Export Complete");
          if (handler) handler(session->outputURL(), true);
          break;
        case AVAssetExportSessionStatusFailed:
        case AVAssetExportSessionStatusCancelled:
          NSLog("Export Failed");
          NSLog("ExportSessionError: " +
                (session->error() ? session->error()->localizedDescription() : std::string("unknown")));
          if (handler) handler(nullptr, false);
          break;
        default:
          break;
      }
    });
  });
}
