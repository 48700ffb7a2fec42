/*
 * Holds images as premultiplied ARGB32 pixels in rows, together with a scale and an orientation.
 * imageNamed finds a resource through pathForResource and caches the result. It can keep the
 * encoded bytes until pixels() first decodes them; otherwise imageWithData decodes stills and GIF
 * frames. Each image keeps its reduced bitmap, drawn copies and opacity cache under reducedMutex_,
 * while decoding sits behind its own call_once. The cairo bridges wrap the pixel buffer without
 * copying it and tie the image's lifetime to the surface.
 */
#include "graphics/UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "foundation/NSBundle.h"
#include "foundation/NumberText.h"
#include "foundation/Sandbox.h"
#include "graphics/CGContext.h"
#include "graphics/CairoHandles.h"
#include "graphics/ImageCodec.h"
#include "graphics/UIColor.h"

namespace {

// These are the standard EXIF orientation values; 1, 0 and any unknown value all give Up.
UIImageOrientation orientationFromExif(int exif) {
  switch (exif) {
    case 2:
      return UIImageOrientationUpMirrored;
    case 3:
      return UIImageOrientationDown;
    case 4:
      return UIImageOrientationDownMirrored;
    case 5:
      return UIImageOrientationLeftMirrored;
    case 6:
      return UIImageOrientationRight;
    case 7:
      return UIImageOrientationRightMirrored;
    case 8:
      return UIImageOrientationLeft;
    default:
      return UIImageOrientationUp;
  }
}

// Named pictures are decoded once and kept for the life of the program, except
// large ones (full-screen guides and backgrounds, a few MB each decoded): those
// are kept only while something still shows them, so a picture seen once (the
// welcome guide) does not stay in memory for the rest of the run.
constexpr size_t kKeptPictureBytes = 1024 * 1024;

// images holds small pictures strongly for the rest of the run, while large holds weak references
// that expire once no caller keeps the picture. One mutex guards both maps.
struct NamedCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<UIImage>> images;
  std::unordered_map<std::string, std::weak_ptr<UIImage>> large;
};

// What the image holds once decoded (it may not be yet).
size_t pixelBytes(const UIImage& image) {
  // Four bytes per pixel, taken from width and height only, so this works before decoding. For
  // example, 1000×500 gives 2,000,000 bytes, which goes to the weak map.
  auto bytes = [](const UIImage& bitmap) { return size_t(bitmap.pixelWidth()) * size_t(bitmap.pixelHeight()) * 4; };
  size_t total = bytes(image);
  // Animation frames count as well, so an animated picture is measured by the sum of its frames.
  for (const auto& frame : image.images()) total += bytes(*frame);
  return total;
}

NamedCache& namedCache() {
  static NamedCache cache;
  return cache;
}

// "name.png" → ("name", ".png"); "name" → ("name", "").
std::pair<std::string, std::string> splitExtension(const std::string& name) {
  const auto slash = name.rfind('/');
  const auto dot = name.rfind('.');
  // A dot before the last slash belongs to a directory, and a leading dot marks a hidden name, so
  // "dir.v2/icon" and ".png" get no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

// Negative sizes become 0 and a non-positive or NaN scale becomes 1.
UIImage::UIImage(int pixelWidth, int pixelHeight, std::vector<uint32_t> pixels, double scale,
                 UIImageOrientation orientation)
    : width_(std::max(0, pixelWidth)),
      height_(std::max(0, pixelHeight)),
      pixels_(std::move(pixels)),
      scale_(scale > 0 ? scale : 1.0),
      orientation_(orientation) {
  // A pixel vector that is too short is padded with transparent zeros, and one that is too long is
  // cut, so the buffer always matches width × height.
  pixels_.resize(size_t(width_) * size_t(height_), 0);
}

std::optional<std::string> UIImage::pathForResource(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const std::string dir = NSBundle::mainBundle().resourcePath();
  auto [stem, ext] = splitExtension(name);
  // With no extension, png, then jpg, then gif are tried. All candidates for one extension are
  // tried before moving on to the next.
  std::vector<std::string> extensions =
      ext.empty() ? std::vector<std::string>{".png", ".jpg", ".gif"} : std::vector<std::string>{ext};
  const bool preferDouble = UIGraphicsScreenScale() >= 2;
  for (const auto& e : extensions) {
    std::vector<std::string> candidates;
    if (stem.ends_with("@2x")) {
      candidates = {stem + e};
    } else if (preferDouble) {
      candidates = {stem + "@2x" + e, stem + e};
    } else {
      candidates = {stem + e, stem + "@2x" + e};
    }
    for (const auto& c : candidates) {
      const std::string path = FileUtil::join(dir, c);
      // Directories whose names match are skipped.
      if (FileUtil::exists(path) && !FileUtil::isDirectory(path)) return path;
    }
  }
  return std::nullopt;
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
  auto& cache = namedCache();
  {
    std::lock_guard lock(cache.mutex);
    // Only the lookups hold the lock; reading and decoding happen outside it, so two threads may
    // load the same name at once. The insertion below settles which image wins.
    if (auto it = cache.images.find(name); it != cache.images.end()) return it->second;
    if (auto it = cache.large.find(name); it != cache.large.end()) {
      if (auto image = it->second.lock()) return image;
    }
  }
  const auto path = pathForResource(name);
  if (!path) return nullptr;
  const double scale = splitExtension(*path).first.ends_with("@2x") ? 2.0 : 1.0;
  std::string data;
  if (!FileUtil::readFile(*path, data)) return nullptr;
  std::shared_ptr<UIImage> image;
  // When the header can be read, only the size and orientation are taken now. The bytes are kept
  // and decoded on the first pixels() call.
  if (const auto header = ImageCodec::readStillHeader(data)) {
    // The image is built at 0×0 and sized afterwards, so its pixel vector stays empty until it is
    // decoded.
    image = std::make_shared<UIImage>(0, 0, std::vector<uint32_t>(), scale, orientationFromExif(header->exifOrientation));
    image->width_ = header->width;
    image->height_ = header->height;
    image->encoded_ = std::move(data);
  } else {
    image = imageWithData(data, scale);
  }
  if (!image) return nullptr;
  image->name_ = name;
  image->path_ = *path;
  std::lock_guard lock(cache.mutex);
  // This uses the header size, so a large picture is placed in the weak map without being decoded.
  if (pixelBytes(*image) > kKeptPictureBytes) {
    auto& entry = cache.large[name];
    // If another thread already stored an image that is still alive, that one is returned, so
    // callers share a single image per name.
    if (auto shown = entry.lock()) return shown;
    entry = image;
    return image;
  }
  // emplace does not replace an existing entry, so an image cached first by another thread is
  // returned instead of this one.
  return cache.images.emplace(name, image).first->second;
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
  std::string data;
  if (path.empty() || !FileUtil::readFile(path, data)) return nullptr;
  const double scale = splitExtension(path).first.ends_with("@2x") ? 2.0 : 1.0;
  auto image = imageWithData(data, scale);
  if (image) image->path_ = path;
  return image;
}

std::shared_ptr<UIImage> UIImage::imageWithData(const std::string& data, double scale) {
  ImageCodec::Decoded decoded = ImageCodec::decode(data);
  // Data that cannot be decoded yields nullptr.
  if (decoded.frames.empty()) return nullptr;
  auto& first = decoded.frames.front();
  // Stills take the first frame's pixels and its EXIF orientation; GIFs ignore orientation.
  if (!decoded.isGIF) {
    return std::make_shared<UIImage>(first.width, first.height, std::move(first.pixels), scale,
                                     orientationFromExif(decoded.exifOrientation));
  }
  // The first frame's pixels are copied here because the loop below moves every frame's pixels
  // into its own image.
  auto image = std::make_shared<UIImage>(first.width, first.height, first.pixels, scale);
  // Delays are recorded even for a one-frame GIF, but frame images and duration are set only when
  // there are several frames.
  for (const auto& frame : decoded.frames) image->delays_.push_back(frame.delay);
  if (decoded.frames.size() > 1) {
    double total = 0;
    for (auto& frame : decoded.frames) {
      total += frame.delay;
      image->images_.push_back(std::make_shared<UIImage>(frame.width, frame.height, std::move(frame.pixels), scale));
    }
    // Frames without timing play at ten per second.
    image->duration_ = total > 0 ? total : 0.1 * double(decoded.frames.size());
  }
  return image;
}

std::shared_ptr<UIImage> UIImage::imageWithImage_scale_orientation(const std::shared_ptr<UIImage>& image, double scale,
                                                                   UIImageOrientation orientation) {
  if (!image) return nullptr;
  // pixels() forces decoding. The copy keeps frames and timing but not the name or path.
  auto copy = std::make_shared<UIImage>(image->width_, image->height_, image->pixels(), scale, orientation);
  copy->renderingMode_ = image->renderingMode_;
  copy->images_ = image->images_;
  copy->delays_ = image->delays_;
  copy->duration_ = image->duration_;
  return copy;
}

std::shared_ptr<UIImage> UIImage::animatedImageWithImages_duration(std::vector<std::shared_ptr<UIImage>> images,
                                                                   double duration) {
  // Null entries are dropped, so {a, nullptr, b} plays two frames; a list of only nullptrs yields
  // nullptr.
  std::erase(images, nullptr);
  if (images.empty()) return nullptr;
  const auto& first = images.front();
  // The still image is a copy of the first frame, with its scale and orientation.
  auto image =
      std::make_shared<UIImage>(first->width_, first->height_, first->pixels(), first->scale_, first->orientation_);
  image->images_ = std::move(images);
  // A negative duration becomes 0.
  image->duration_ = std::max(0.0, duration);
  return image;
}

std::shared_ptr<UIImage> UIImage::imageWithSolidColor(const std::shared_ptr<UIColor>& color, CGSize size,
                                                      double scale) {
  if (scale <= 0) scale = 1;
  // Sizes are floored: 10.7×5 points at scale 2 gives 21×10 pixels. Less than one pixel, or more
  // than kMaxPixels, yields nullptr.
  const double w = std::floor(size.width * scale), h = std::floor(size.height * scale);
  if (!(w >= 1 && h >= 1) || w * h > double(ImageCodec::kMaxPixels)) return nullptr;
  CGContext context(int(w), int(h), scale, true);
  context.setFillColorWithColor(color);
  // The rectangle is given in points, so it covers the whole pixel buffer.
  context.fillRect(CGRectMake(0, 0, w / scale, h / scale));
  return context.makeImage();
}

CGSize UIImage::size() const {
  // Left and right orientations are quarter turns, so a 200×100-pixel image at scale 2 with
  // orientation Right measures 50×100.
  const bool swap = orientation_ == UIImageOrientationLeft || orientation_ == UIImageOrientationRight ||
                    orientation_ == UIImageOrientationLeftMirrored || orientation_ == UIImageOrientationRightMirrored;
  const double w = width_ / scale_, h = height_ / scale_;
  return swap ? CGSizeMake(h, w) : CGSizeMake(w, h);
}

std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
  // Unlike imageWithImage_scale_orientation, this copy keeps the name and path.
  auto copy = std::make_shared<UIImage>(width_, height_, pixels(), scale_, orientation_);
  copy->renderingMode_ = mode;
  copy->images_ = images_;
  copy->delays_ = delays_;
  copy->duration_ = duration_;
  copy->name_ = name_;
  copy->path_ = path_;
  return copy;
}

std::shared_ptr<UIImage> UIImage::imageScaledToSize(CGSize size, double scale) const {
  if (scale <= 0) scale = 1;
  // The slack absorbs rounding noise: 33.3333334 at scale 3 is 100.0000002, which gives 100 pixels
  // rather than 101.
  const double w = std::ceil(size.width * scale - 1e-6), h = std::ceil(size.height * scale - 1e-6);
  if (!(w >= 1 && h >= 1) || w * h > double(ImageCodec::kMaxPixels)) return nullptr;
  CGContext context(int(w), int(h), scale, true);
  context.drawUIImage(*this, CGRectMake(0, 0, size.width, size.height));
  return context.makeImage();
}

std::shared_ptr<const UIImage> UIImage::reducedBitmap(int pixelWidth, int pixelHeight) const {
  if (pixelWidth < 1 || pixelHeight < 1 || width_ < 1 || height_ < 1) return nullptr;
  std::lock_guard lock(reducedMutex_);
  // Only one reduced bitmap is kept. Asking for another size replaces it, and asking for the same
  // size returns the same object.
  if (reduced_ && reduced_->width_ == pixelWidth && reduced_->height_ == pixelHeight) return reduced_;
  std::vector<uint32_t> pixels(size_t(pixelWidth) * size_t(pixelHeight), 0);
  {
    // Cairo draws straight into the vector with a stride of width × 4. The block ends the
    // surface's life before the vector is moved.
    CairoSurfacePtr target(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                               CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight,
                                                               pixelWidth * 4));
    CairoContextPtr cr(cairo_create(target.get()));
    CairoSurfacePtr source = CairoSurfaceForImage(*this);
    // The scale maps source pixels onto the target, e.g. 400 pixels reduced to 100 gives 0.25.
    cairo_scale(cr.get(), double(pixelWidth) / width_, double(pixelHeight) / height_);
    cairo_set_source_surface(cr.get(), source.get(), 0, 0);
    // PAD repeats the edge pixels, so filtering does not fade the borders into transparency.
    // SOURCE writes the result in place instead of blending it over the zeroed buffer.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cairo_surface_flush(target.get());
  }
  reduced_ = std::make_shared<UIImage>(pixelWidth, pixelHeight, std::move(pixels));
  return reduced_;
}

namespace {
// How many places a picture is kept drawn at: two rows showing one picture,
// at most about as many pixels as the picture itself holds.
constexpr std::size_t kDrawnCopies = 2;
}  // namespace

// Copies are keyed by device matrix. A hit moves its entry to the front, so the least recently
// used copy is the last one.
std::shared_ptr<const UIImage> UIImage::drawnCopy(const DeviceMatrix& matrix) const {
  std::lock_guard lock(reducedMutex_);
  for (auto it = drawnCopies_.begin(); it != drawnCopies_.end(); ++it) {
    if (it->first != matrix) continue;
    // rotate brings the found entry to the front and moves the ones before it back by one place.
    std::rotate(drawnCopies_.begin(), it, it + 1);
    return drawnCopies_.front().second;
  }
  return nullptr;
}

void UIImage::keepDrawnCopy(const DeviceMatrix& matrix, std::shared_ptr<const UIImage> copy) const {
  std::lock_guard lock(reducedMutex_);
  // Any copy for the same matrix is replaced; the new copy goes to the front and entries past
  // kDrawnCopies are dropped.
  std::erase_if(drawnCopies_, [&](const auto& kept) { return kept.first == matrix; });
  drawnCopies_.insert(drawnCopies_.begin(), {matrix, std::move(copy)});
  if (drawnCopies_.size() > kDrawnCopies) drawnCopies_.resize(kDrawnCopies);
}

bool UIImage::isOpaque() const {
  // Decoding happens first, under its own call_once, so it never runs while reducedMutex_ is held.
  const auto& stored = pixels();
  std::lock_guard lock(reducedMutex_);
  if (!opaque_) {
    // Computed once and then cached. An empty image counts as not opaque; the top byte of each
    // pixel is its alpha.
    opaque_ = !stored.empty() && std::all_of(stored.begin(), stored.end(), [](uint32_t p) { return (p >> 24) == 0xff; });
  }
  return *opaque_;
}

const std::vector<uint32_t>& UIImage::pixels() const {
  std::call_once(decodeOnce_, [this] {
    // Images built from pixels have no encoded bytes, so they have nothing to decode. call_once
    // runs the decode a single time even across threads.
    if (encoded_.empty()) return;
    ImageCodec::Decoded decoded = ImageCodec::decode(encoded_);
    // Swapping with an empty string frees the encoded bytes once they are decoded.
    std::string().swap(encoded_);
    // If decoding fails or gives a size other than the header's, the image gets transparent pixels
    // at the header size, so the buffer still matches width and height.
    if (!decoded.frames.empty() && decoded.frames.front().width == width_ && decoded.frames.front().height == height_) {
      pixels_ = std::move(decoded.frames.front().pixels);
    } else {
      pixels_.assign(size_t(width_) * size_t(height_), 0);
    }
  });
  return pixels_;
}

uint32_t UIImage::pixelAt(int x, int y) const {
  // Points outside the image read as 0, which is transparent black.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  uint8_t r, g, b, a;
  ImageCodec::unpremultiply(pixels()[size_t(y) * size_t(width_) + size_t(x)], r, g, b, a);
  // The result is straight (non-premultiplied) ARGB with alpha in the top byte.
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

void UIImage::drawInRect(CGRect rect) const {
  // Without a current context, nothing is drawn.
  if (auto context = UIGraphicsGetCurrentContext()) context->drawUIImage(*this, rect);
}

std::string UIImage::description() const {
  const CGSize s = size();
  const std::string measures = " " + NumberText::general(s.width) + "x" + NumberText::general(s.height) + " @" +
                               NumberText::general(scale_) + "x";
  // For example, "<UIImage icon 20x20 @2x animated>"; the name appears only for images loaded by
  // imageNamed.
  return "<UIImage" + (name_ ? " " + *name_ : std::string()) + measures + (images_.empty() ? "" : " animated") + ">";
}

std::string UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
  if (!image) return {};
  // A null image gives an empty string.
  return ImageCodec::encodePNG(image->pixels().data(), image->pixelWidth(), image->pixelHeight());
}

std::string UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double compressionQuality) {
  if (!image) return {};
  return ImageCodec::encodeJPEG(image->pixels().data(), image->pixelWidth(), image->pixelHeight(), compressionQuality);
}

// --- cairo bridges ---

namespace {
// Cairo identifies the user data by this key's address.
cairo_user_data_key_t kImageKeepAlive;
// Deletes the heap shared_ptr when cairo destroys the surface, which releases the image.
void releaseKeepAlive(void* p) { delete static_cast<std::shared_ptr<const NSObject>*>(p); }
}  // namespace

CairoSurfacePtr CairoSurfaceForImage(const UIImage& image) {
  // Cairo takes a non-const pointer. pixels() decodes the image first, so the buffer is filled
  // before cairo reads it.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels().data()));
  CairoSurfacePtr surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.pixelWidth(),
                                                              image.pixelHeight(), image.pixelWidth() * 4));
  // The surface keeps the image (and so its pixels) alive as long as cairo holds it.
  if (auto owner = image.weak_from_this().lock()) {
    cairo_surface_set_user_data(surface.get(), &kImageKeepAlive, new std::shared_ptr<const NSObject>(owner),
                                releaseKeepAlive);
  }
  return surface;
}

std::shared_ptr<UIImage> UIImageFromCairoSurface(cairo_surface_t* surface, double scale) {
  // Only image surfaces expose pixel data; any other type yields nullptr.
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  // Flushing makes pending drawing visible in memory before it is read.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data || w <= 0 || h <= 0) return nullptr;
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  for (int y = 0; y < h; ++y) {
    // Rows may be padded, so each row is found through the stride rather than the width.
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < w; ++x)
      pixels[size_t(y) * size_t(w) + size_t(x)] = format == CAIRO_FORMAT_RGB24 ? (row[x] | 0xff000000u) : row[x];
  }
  return std::make_shared<UIImage>(w, h, std::move(pixels), scale);
}

