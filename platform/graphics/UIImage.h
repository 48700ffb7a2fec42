#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "graphics/CGGeometry.h"

class UIColor;

// How the stored bitmap is turned to show upright (the platform's numbering).
enum UIImageOrientation {
  UIImageOrientationUp = 0,
  UIImageOrientationDown = 1,
  UIImageOrientationLeft = 2,
  UIImageOrientationRight = 3,
  UIImageOrientationUpMirrored = 4,
  UIImageOrientationDownMirrored = 5,
  UIImageOrientationLeftMirrored = 6,
  UIImageOrientationRightMirrored = 7,
};

// Whether an image is drawn with its own colours or as a shape in the tint.
enum UIImageRenderingMode {
  UIImageRenderingModeAutomatic = 0,
  UIImageRenderingModeAlwaysOriginal = 1,
  UIImageRenderingModeAlwaysTemplate = 2,
};

// An immutable bitmap image: premultiplied ARGB pixels (cairo's ARGB32 layout,
// one uint32_t per pixel, 0xAARRGGBB), a scale (pixels per point) and an
// orientation. An animated image also holds its frames and total duration.
// Images made by imageNamed keep their name so a screen dump can show it.
class UIImage : public NSObject {
 public:
  // A bitmap of width × height pixels; `pixels` holds width*height values
  // (premultiplied 0xAARRGGBB), row after row from the top.
  UIImage(int pixelWidth, int pixelHeight, std::vector<uint32_t> pixels, double scale = 1.0,
          UIImageOrientation orientation = UIImageOrientationUp);

  // The application resource of that name (from the resources folder). A
  // name without extension tries ".png", then ".jpg", then ".gif"; "name@2x"
  // files are found for "name" and get scale 2. nullptr when there is none.
  // Answered from a cache after the first call. A PNG or JPEG is decoded on
  // the first use of its pixels (its size and orientation come from its
  // header): screens name pictures they may never show. One whose pixels then
  // do not decode shows transparent.
  static std::shared_ptr<UIImage> imageNamed(const std::string& name);
  // The path of the resource imageNamed would load, or nothing.
  static std::optional<std::string> pathForResource(const std::string& name);
  // Decodes a PNG, JPEG or GIF file; nullptr when it is missing or unreadable.
  static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
  // Decodes PNG, JPEG or GIF bytes (a GIF with several frames becomes an
  // animated image); nullptr for anything else.
  static std::shared_ptr<UIImage> imageWithData(const std::string& data, double scale = 1.0);
  // The same bitmap with another scale and orientation.
  static std::shared_ptr<UIImage> imageWithImage_scale_orientation(const std::shared_ptr<UIImage>& image, double scale,
                                                                   UIImageOrientation orientation);
  // An animated image showing the frames in turn over `duration` seconds; it
  // shows the first frame when drawn still.
  static std::shared_ptr<UIImage> animatedImageWithImages_duration(std::vector<std::shared_ptr<UIImage>> images,
                                                                   double duration);
  // A bitmap of the size (points times scale, rounded down) filled with the colour.
  static std::shared_ptr<UIImage> imageWithSolidColor(const std::shared_ptr<UIColor>& color, CGSize size,
                                                      double scale = 1.0);

  // Size in points, after the orientation is applied (a left or right
  // orientation swaps width and height).
  CGSize size() const;
  double scale() const { return scale_; }
  UIImageOrientation imageOrientation() const { return orientation_; }
  // The stored bitmap's size in pixels, before orientation.
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }

  // Frames of an animated image (empty for a still one) and its duration.
  const std::vector<std::shared_ptr<UIImage>>& images() const { return images_; }
  double duration() const { return duration_; }
  // Per-frame delays in seconds as the GIF stores them (empty for others).
  const std::vector<double>& frameDelays() const { return delays_; }

  UIImageRenderingMode renderingMode() const { return renderingMode_; }
  // The same image marked to be drawn in that mode.
  std::shared_ptr<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;

  // The bitmap redrawn stretched to exactly `size` points at `scale` (the
  // aspect ratio is not kept).
  std::shared_ptr<UIImage> imageScaledToSize(CGSize size, double scale = 1.0) const;

  // The stored bitmap resampled to pixelWidth × pixelHeight (orientation and
  // scale left aside) through a filter as wide as the reduction; kept with the
  // image for the next ask of that size. A picture drawn turned and reduced at
  // every frame (a turning disc) is reduced once, then only turned. nullptr
  // for an empty size.
  std::shared_ptr<const UIImage> reducedBitmap(int pixelWidth, int pixelHeight) const;

  // What drawing the image shrunk (straight, opaque, at full alpha) left on
  // a surface, kept for the next draw through the same device matrix
  // (xx, yx, xy, yy, x0, y0), at its last two places (CGContext::drawUIImage):
  // a list's thumbnails are not shrunk again at every frame. drawnCopy is
  // nullptr when none is kept for that matrix.
  using DeviceMatrix = std::array<double, 6>;
  std::shared_ptr<const UIImage> drawnCopy(const DeviceMatrix& matrix) const;
  void keepDrawnCopy(const DeviceMatrix& matrix, std::shared_ptr<const UIImage> copy) const;
  // Whether every stored pixel is opaque (worked out once).
  bool isOpaque() const;

  // The resource name it was loaded by (imageNamed), else nothing.
  const std::optional<std::string>& name() const { return name_; }
  // The file it was read from (imageNamed or imageWithContentsOfFile), else nothing.
  const std::optional<std::string>& filePath() const { return path_; }

  // Premultiplied pixels, row after row, stride pixelWidth().
  const std::vector<uint32_t>& pixels() const;
  // Un-premultiplied 0xAARRGGBB at a stored pixel (0 outside the bitmap).
  uint32_t pixelAt(int x, int y) const;

  // Draws the image upright (orientation applied) into the rectangle of the
  // current graphics context (UIGraphicsGetCurrentContext); nothing without one.
  void drawInRect(CGRect rect) const;

  std::string description() const override;

 private:
  int width_ = 0, height_ = 0;
  // Filled from encoded_ on first use when the image was made before its pixels were decoded.
  mutable std::vector<uint32_t> pixels_;
  mutable std::string encoded_;
  mutable std::once_flag decodeOnce_;
  double scale_ = 1.0;
  UIImageOrientation orientation_ = UIImageOrientationUp;
  UIImageRenderingMode renderingMode_ = UIImageRenderingModeAutomatic;
  std::vector<std::shared_ptr<UIImage>> images_;
  std::vector<double> delays_;
  double duration_ = 0;
  std::optional<std::string> name_;
  std::optional<std::string> path_;
  // The last reducedBitmap made.
  mutable std::mutex reducedMutex_;
  mutable std::shared_ptr<const UIImage> reduced_;
  // The copies drawnCopy keeps, the newest first, and whether the pixels are opaque.
  mutable std::vector<std::pair<DeviceMatrix, std::shared_ptr<const UIImage>>> drawnCopies_;
  mutable std::optional<bool> opaque_;
};

// PNG bytes of the image (its stored bitmap); empty when it cannot be encoded.
std::string UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
// JPEG bytes at a quality from 0 to 1 (alpha is dropped onto black, as the
// platform does); empty when it cannot be encoded.
std::string UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double compressionQuality);
