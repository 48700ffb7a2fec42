#include "graphics/ImageCodec.h"

#include <gif_lib.h>
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "foundation/ThreadStorageRoot.h"

namespace ImageCodec {

uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Opaque pixels (every pixel of a JPEG) keep their channels as they are.
  if (a == 255) return 0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (uint32_t(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

void unpremultiply(uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) {
  a = uint8_t(pixel >> 24);
  if (a == 255) {  // most pixels of a screen: nothing to divide
    r = uint8_t(pixel >> 16), g = uint8_t(pixel >> 8), b = uint8_t(pixel);
    return;
  }
  auto div = [a = uint32_t(a)](uint32_t c) -> uint8_t {
    if (a == 0) return 0;
    return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
  };
  r = div((pixel >> 16) & 0xff);
  g = div((pixel >> 8) & 0xff);
  b = div(pixel & 0xff);
}

Format sniff(const std::string& data) {
  if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return Format::PNG;
  if (data.size() >= 3 && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0xD8 && uint8_t(data[2]) == 0xFF)
    return Format::JPEG;
  if (data.size() >= 6 && (data.compare(0, 6, "GIF87a") == 0 || data.compare(0, 6, "GIF89a") == 0)) return Format::GIF;
  return Format::Unknown;
}

namespace {

bool sizeAcceptable(long long w, long long h) { return w > 0 && h > 0 && w * h <= kMaxPixels; }

// --- PNG ---

Decoded decodePNG(const std::string& data) {
  Decoded out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return out;
  if (!sizeAcceptable(image.width, image.height)) {
    png_image_free(&image);
    return out;
  }
  // The rows are read straight into the frame's pixels, whose bytes in memory are B, G, R, A on a
  // little-endian machine and A, R, G, B on a big-endian one; only the alpha is then applied.
  image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  Frame frame;
  frame.width = int(image.width);
  frame.height = int(image.height);
  frame.pixels.resize(size_t(frame.width) * size_t(frame.height));
  static_assert(sizeof(frame.pixels[0]) == 4);
  if (!png_image_finish_read(&image, nullptr, frame.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return out;
  }
  uint32_t* pixel = frame.pixels.data();
  for (uint32_t* end = pixel + frame.pixels.size(); pixel != end; ++pixel) {
    const uint8_t a = uint8_t(*pixel >> 24);
    if (a != 255) *pixel = premultiply(uint8_t(*pixel >> 16), uint8_t(*pixel >> 8), uint8_t(*pixel), a);
  }
  out.frames.push_back(std::move(frame));
  return out;
}

// --- JPEG ---

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void jpegFail(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  std::longjmp(err->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

uint16_t read16(const uint8_t* p, bool little) {
  return little ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}
uint32_t read32(const uint8_t* p, bool little) {
  return little ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
                : uint32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// The orientation tag of an EXIF block (APP1), 1 when absent or unreadable.
int exifOrientation(const uint8_t* data, size_t size) {
  if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
  const uint8_t* tiff = data + 6;
  const size_t len = size - 6;
  bool little;
  if (tiff[0] == 'I' && tiff[1] == 'I')
    little = true;
  else if (tiff[0] == 'M' && tiff[1] == 'M')
    little = false;
  else
    return 1;
  if (read16(tiff + 2, little) != 42) return 1;
  const uint32_t ifd = read32(tiff + 4, little);
  if (ifd > len || len - ifd < 2) return 1;
  const uint16_t count = read16(tiff + ifd, little);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
    if (entry + 12 > len) break;
    if (read16(tiff + entry, little) == 0x0112) {
      const int value = read16(tiff + entry + 8, little);
      return value >= 1 && value <= 8 ? value : 1;
    }
  }
  return 1;
}

// Sets `info` up to read `data`, keeping the EXIF block. Errors jump to the caller's setjmp,
// made before this (a jump target must live in the caller's frame).
void beginJPEG(jpeg_decompress_struct& info, const std::string& data) {
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()), (unsigned long)data.size());
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
}

// After the header is read: whether the size is acceptable, and the EXIF orientation into `orientation`.
bool acceptJPEGHeader(const jpeg_decompress_struct& info, int& orientation) {
  if (!sizeAcceptable(info.image_width, info.image_height)) return false;
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1) orientation = exifOrientation(m->data, m->data_length);
  return true;
}

// Errors jump to err.jump instead of ending the program; warnings are not printed.
jpeg_error_mgr* quietJPEGErrors(JpegError& err) {
  jpeg_error_mgr* mgr = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  err.mgr.emit_message = jpegQuiet;
  return mgr;
}

std::optional<Header> readJPEGHeader(const std::string& data) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = quietJPEGErrors(err);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  beginJPEG(info, data);
  Header header;
  const bool read = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && acceptJPEGHeader(info, header.exifOrientation);
  header.width = int(info.image_width);
  header.height = int(info.image_height);
  jpeg_destroy_decompress(&info);
  if (!read) return std::nullopt;
  return header;
}

// Decodes into `frame`; the objects touched after setjmp are made before it.
bool decodeJPEGInto(const std::string& data, Frame& frame, int& orientation, std::vector<uint8_t>& row) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = quietJPEGErrors(err);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  beginJPEG(info, data);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !acceptJPEGHeader(info, orientation)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  // Grey and colour pictures are decoded straight into the frame's opaque pixels (B, G, R, A in
  // memory on a little-endian machine, A, R, G, B on a big-endian one); CMYK ones through a row.
  info.out_color_space = cmyk ? JCS_CMYK : std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  jpeg_start_decompress(&info);
  frame.width = int(info.output_width);
  frame.height = int(info.output_height);
  frame.pixels.resize(size_t(frame.width) * size_t(frame.height));
  if (cmyk) row.resize(size_t(info.output_width) * size_t(info.output_components));
  while (info.output_scanline < info.output_height) {
    uint32_t* out = &frame.pixels[size_t(info.output_scanline) * size_t(frame.width)];
    if (!cmyk) {
      JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(out)};
      jpeg_read_scanlines(&info, rows, 1);
      continue;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* p = &row[size_t(x) * size_t(info.output_components)];
      // Adobe writes CMYK inverted: each channel times K gives the colour.
      const uint32_t k = p[3];
      out[x] = premultiply(uint8_t(p[0] * k / 255), uint8_t(p[1] * k / 255), uint8_t(p[2] * k / 255), 255);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

Decoded decodeJPEG(const std::string& data) {
  Decoded out;
  Frame frame;
  int orientation = 1;
  std::vector<uint8_t> row;
  if (decodeJPEGInto(data, frame, orientation, row)) {
    out.exifOrientation = orientation;
    out.frames.push_back(std::move(frame));
  }
  return out;
}

// --- GIF ---

struct GifSource {
  const std::string* data;
  size_t pos = 0;
};

int gifRead(GifFileType* gif, GifByteType* buffer, int length) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(0, length)), src->data->size() - src->pos);
  std::memcpy(buffer, src->data->data() + src->pos, n);
  src->pos += n;
  return int(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int err = 0;
    DGifCloseFile(gif, &err);
  }
};

// Walks a GIF's blocks without decoding them: answers whether decoding it
// stays within the frame and pixel limits. The screen is the canvas size
// (the first frame's size when the screen gives none).
bool gifWithinLimits(const std::string& data) {
  const auto byte = [&](size_t at) { return uint8_t(data[at]); };
  const size_t size = data.size();
  if (size < 13) return true;  // giflib refuses it
  long long canvas = (long long)(byte(6) | byte(7) << 8) * (byte(8) | byte(9) << 8);
  size_t pos = 13;
  if (byte(10) & 0x80) pos += 3 * (size_t(1) << ((byte(10) & 7) + 1));
  const auto skipSubBlocks = [&] {
    while (pos < size) {
      const uint8_t length = byte(pos++);
      if (length == 0) return true;
      pos += length;
    }
    return false;
  };
  long long frames = 0, rasterPixels = 0;
  while (pos < size) {
    const uint8_t kind = byte(pos++);
    if (kind == 0x21) {  // extension: label, then sub-blocks
      ++pos;
      if (!skipSubBlocks()) break;
    } else if (kind == 0x2C) {  // image: descriptor, colour table, LZW size, sub-blocks
      if (pos + 9 > size) break;
      const long long area = (long long)(byte(pos + 4) | byte(pos + 5) << 8) * (byte(pos + 6) | byte(pos + 7) << 8);
      const uint8_t flags = byte(pos + 8);
      pos += 9;
      if (flags & 0x80) pos += 3 * (size_t(1) << ((flags & 7) + 1));
      ++pos;
      if (canvas == 0) canvas = area;
      ++frames;
      rasterPixels += area;
      if (frames > kMaxGIFFrames || rasterPixels > kMaxAnimationPixels || frames * canvas > kMaxAnimationPixels)
        return false;
      if (!skipSubBlocks()) break;
    } else {
      break;  // the trailer, or bytes that are no block
    }
  }
  return true;
}

Decoded decodeGIF(const std::string& data) {
  Decoded out;
  out.isGIF = true;
  if (!gifWithinLimits(data)) return out;
  GifSource source{&data};
  int err = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, gifRead, &err));
  if (!gif) return out;
  const bool complete = DGifSlurp(gif.get()) == GIF_OK;
  int count = gif->ImageCount;
  // A cut-off file keeps the frames that were read whole.
  if (!complete) count = std::max(0, count - 1);
  if (count == 0 || !gif->SavedImages) return out;

  int canvasW = gif->SWidth, canvasH = gif->SHeight;
  if (canvasW <= 0 || canvasH <= 0) {
    canvasW = gif->SavedImages[0].ImageDesc.Width;
    canvasH = gif->SavedImages[0].ImageDesc.Height;
  }
  if (!sizeAcceptable(canvasW, canvasH) || (long long)canvasW * canvasH * count > kMaxAnimationPixels) return out;

  std::vector<uint32_t> canvas(size_t(canvasW) * size_t(canvasH), 0);
  std::vector<uint32_t> previous;
  for (int i = 0; i < count; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif.get(), i, &gcb);
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (gcb.DisposalMode == DISPOSE_PREVIOUS) previous = canvas;
    const int left = image.ImageDesc.Left, top = image.ImageDesc.Top;
    const int w = image.ImageDesc.Width, h = image.ImageDesc.Height;
    if (map && image.RasterBits) {
      for (int y = 0; y < h; ++y) {
        const int cy = top + y;
        if (cy < 0 || cy >= canvasH) continue;
        for (int x = 0; x < w; ++x) {
          const int cx = left + x;
          if (cx < 0 || cx >= canvasW) continue;
          const int index = image.RasterBits[size_t(y) * size_t(w) + size_t(x)];
          if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[index];
          canvas[size_t(cy) * size_t(canvasW) + size_t(cx)] = premultiply(c.Red, c.Green, c.Blue, 255);
        }
      }
    }
    Frame frame;
    frame.width = canvasW;
    frame.height = canvasH;
    frame.pixels = canvas;
    frame.delay = gcb.DelayTime / 100.0;
    out.frames.push_back(std::move(frame));

    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = std::max(0, top); y < std::min(canvasH, top + h); ++y)
        for (int x = std::max(0, left); x < std::min(canvasW, left + w); ++x)
          canvas[size_t(y) * size_t(canvasW) + size_t(x)] = 0;
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !previous.empty()) {
      canvas.swap(previous);
    }
  }
  return out;
}

// --- JPEG encoding ---

struct JpegOutput {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~JpegOutput() { std::free(buffer); }
};

bool encodeJPEGInto(const uint32_t* pixels, int width, int height, int quality, JpegOutput& output,
                    std::vector<uint8_t>& row) {
  jpeg_compress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  err.mgr.emit_message = jpegQuiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &output.buffer, &output.size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  row.resize(size_t(width) * 3);
  while (info.next_scanline < info.image_height) {
    const uint32_t* in = pixels + size_t(info.next_scanline) * size_t(width);
    for (int x = 0; x < width; ++x) {
      row[3 * size_t(x)] = uint8_t(in[x] >> 16);
      row[3 * size_t(x) + 1] = uint8_t(in[x] >> 8);
      row[3 * size_t(x) + 2] = uint8_t(in[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

Decoded decode(const std::string& data) {
  switch (sniff(data)) {
    case Format::PNG:
      return decodePNG(data);
    case Format::JPEG:
      return decodeJPEG(data);
    case Format::GIF:
      return decodeGIF(data);
    default:
      return {};
  }
}

std::optional<Header> readStillHeader(const std::string& data) {
  switch (sniff(data)) {
    case Format::PNG: {
      png_image image;
      std::memset(&image, 0, sizeof image);
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
      const Header header{int(image.width), int(image.height)};
      png_image_free(&image);
      if (!sizeAcceptable(header.width, header.height)) return std::nullopt;
      return header;
    }
    case Format::JPEG:
      return readJPEGHeader(data);
    default:
      return std::nullopt;
  }
}

namespace {

// PNG output is written here rather than through libpng: the rows are
// filtered into one buffer and compressed in one call by libdeflate, which
// is several times faster than zlib at a similar size. Pictures whose pixels
// are all opaque (screens) are written as RGB, the others as RGBA.

void pngPutUint32(std::string& out, uint32_t value) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  out.append(bytes, 4);
}

void pngPutChunk(std::string& out, const char type[4], const uint8_t* data, size_t size) {
  pngPutUint32(out, uint32_t(size));
  const size_t typeAt = out.size();
  out.append(type, 4);
  out.append(reinterpret_cast<const char*>(data), size);
  const uint32_t crc = libdeflate_crc32(0, out.data() + typeAt, size + 4);
  pngPutUint32(out, crc);
}

struct PngCompressorFree {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// What one thread's PNG writing reuses from picture to picture: fresh
// buffers of a screen's size each time cost more in page faults and clearing
// than the compression itself.
struct PngScratch {
  std::unique_ptr<libdeflate_compressor, PngCompressorFree> compressor;
  std::vector<uint8_t> rows, compressed, previous, current;
};

// The rows into `out`, each a filter-type byte then its bytes with the "up"
// filter (each byte less the one above it): as small as "sub" on screens and
// cheap to compute.
void pngFilteredRows(const uint32_t* pixels, int width, int height, bool opaque, PngScratch& scratch) {
  const size_t channels = opaque ? 3 : 4;
  const size_t rowBytes = size_t(width) * channels;
  std::vector<uint8_t>& out = scratch.rows;
  out.resize((rowBytes + 1) * size_t(height));
  std::vector<uint8_t>& previous = scratch.previous;
  std::vector<uint8_t>& current = scratch.current;
  previous.assign(rowBytes, 0);
  current.resize(rowBytes);
  for (int y = 0; y < height; ++y) {
    const uint32_t* in = pixels + size_t(y) * size_t(width);
    uint8_t* p = current.data();
    if (opaque) {
      for (int x = 0; x < width; ++x, p += 3) {
        const uint32_t pixel = in[x];
        p[0] = uint8_t(pixel >> 16), p[1] = uint8_t(pixel >> 8), p[2] = uint8_t(pixel);
      }
    } else {
      for (int x = 0; x < width; ++x, p += 4) unpremultiply(in[x], p[0], p[1], p[2], p[3]);
    }
    uint8_t* row = &out[(rowBytes + 1) * size_t(y)];
    row[0] = 2;  // up
    for (size_t i = 0; i < rowBytes; ++i) row[1 + i] = uint8_t(current[i] - previous[i]);
    previous.swap(current);
  }
}

}  // namespace

std::string encodePNG(const uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return {};
  const size_t count = size_t(width) * size_t(height);
  bool opaque = true;
  for (size_t i = 0; i < count && opaque; ++i) opaque = (pixels[i] >> 24) == 0xff;
  thread_local ThreadStorageRoot<PngScratch> kept;
  PngScratch& scratch = *kept;
  pngFilteredRows(pixels, width, height, opaque, scratch);
  const std::vector<uint8_t>& rows = scratch.rows;

  // Screens are written often (tests, a person's screenshots): speed over size.
  if (!scratch.compressor) scratch.compressor.reset(libdeflate_alloc_compressor(2));
  if (!scratch.compressor) return {};
  std::vector<uint8_t>& compressed = scratch.compressed;
  compressed.resize(libdeflate_zlib_compress_bound(scratch.compressor.get(), rows.size()));
  const size_t compressedSize = libdeflate_zlib_compress(scratch.compressor.get(), rows.data(), rows.size(),
                                                         compressed.data(), compressed.size());
  if (compressedSize == 0) return {};

  std::string out;
  out.reserve(compressedSize + 64);
  out.append("\x89PNG\r\n\x1a\n", 8);
  uint8_t header[13];
  const uint32_t w = uint32_t(width), h = uint32_t(height);
  const uint8_t size[8] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                           uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
  std::memcpy(header, size, 8);
  header[8] = 8;                             // bits per channel
  header[9] = opaque ? 2 : 6;                // RGB or RGBA
  header[10] = header[11] = header[12] = 0;  // deflate, adaptive filtering, no interlace
  pngPutChunk(out, "IHDR", header, sizeof header);
  pngPutChunk(out, "IDAT", compressed.data(), compressedSize);
  pngPutChunk(out, "IEND", nullptr, 0);
  return out;
}

std::string encodeJPEG(const uint32_t* pixels, int width, int height, double quality) {
  if (!pixels || width <= 0 || height <= 0) return {};
  const int q = std::clamp(int(std::lround((std::isnan(quality) ? 0.0 : quality) * 100)), 1, 100);
  JpegOutput output;
  std::vector<uint8_t> row;
  if (!encodeJPEGInto(pixels, width, height, q, output, row)) return {};
  return std::string(reinterpret_cast<const char*>(output.buffer), output.size);
}

}  // namespace ImageCodec
