#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Decoding and encoding of PNG, JPEG and GIF bytes into premultiplied
// 0xAARRGGBB pixels (the layout UIImage keeps).
namespace ImageCodec {

struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  double delay = 0;  // seconds, GIF frames only
};

struct Decoded {
  std::vector<Frame> frames;  // one for PNG and JPEG; every frame of a GIF, composed
  int exifOrientation = 1;    // JPEG only: the EXIF orientation tag (1 = upright)
  bool isGIF = false;
};

enum class Format { Unknown, PNG, JPEG, GIF };
Format sniff(const std::string& data);

// Empty frames when the bytes cannot be decoded.
Decoded decode(const std::string& data);

// What a still PNG or JPEG decodes to, read from its header alone (no pixel
// is decoded): its size and, for a JPEG, its EXIF orientation. Nothing for a
// GIF, for bytes without a readable header or for a picture past kMaxPixels.
struct Header {
  int width = 0, height = 0;
  int exifOrientation = 1;
};
std::optional<Header> readStillHeader(const std::string& data);

// Pixels are premultiplied 0xAARRGGBB, row after row; empty on failure.
std::string encodePNG(const uint32_t* pixels, int width, int height);
// Alpha is dropped (colours as they are over black); quality 0 to 1.
std::string encodeJPEG(const uint32_t* pixels, int width, int height, double quality);

// Largest bitmap accepted from a file, in pixels.
constexpr long long kMaxPixels = 25LL * 1000 * 1000;
// An animated GIF is decoded into one full bitmap per frame: it is accepted
// only when its frames together (frames x canvas pixels, and the frames'
// own rasters) stay within the pixel budget of one large still picture,
// and its frames are no more than the longest animation the portal shows.
// Past either limit the picture does not decode (its view keeps the
// placeholder), checked from the file's block structure before decoding.
constexpr long long kMaxAnimationPixels = kMaxPixels;
constexpr long long kMaxGIFFrames = 1000;

uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Un-premultiplied channels of a pixel.
void unpremultiply(uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);

}  // namespace ImageCodec
