#pragma once

// Pictures of real QR codes for tests, made with libqrencode. Header only, so
// any test executable can use it (the test support library links libqrencode).

#include <qrencode.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/UIImage.h"

namespace QRPicture {

inline constexpr std::uint32_t kBlack = 0xFF000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFF;
inline constexpr std::uint32_t kClear = 0x00000000;

// A picture of a grid of modules: `isDark(x, y)` for each of columns × rows
// modules, each `module` pixels square, inside a quiet zone of `margin`
// modules of the background colour (premultiplied 0xAARRGGBB).
inline std::shared_ptr<UIImage> fromModules(int columns, int rows, const std::function<bool(int, int)>& isDark,
                                            int module = 4, int margin = 4, std::uint32_t background = kWhite) {
  const int width = (columns + 2 * margin) * module;
  const int height = (rows + 2 * margin) * module;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, background);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      if (!isDark(x, y)) continue;
      for (int dy = 0; dy < module; ++dy) {
        const int py = (y + margin) * module + dy;
        for (int dx = 0; dx < module; ++dx) pixels[py * width + (x + margin) * module + dx] = kBlack;
      }
    }
  }
  return std::make_shared<UIImage>(width, height, std::move(pixels));
}

// A QR code holding the text's bytes (8-bit mode, error correction M).
inline std::shared_ptr<UIImage> make(const std::string& text, int module = 4, int margin = 4,
                                     std::uint32_t background = kWhite) {
  QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
  if (!code) throw std::runtime_error("libqrencode could not encode the text");
  const int size = code->width;
  std::vector<bool> dark(static_cast<std::size_t>(size) * size);
  for (int i = 0; i < size * size; ++i) dark[i] = code->data[i] & 1;
  QRcode_free(code);
  return fromModules(
      size, size, [&](int x, int y) { return dark[y * size + x]; }, module, margin, background);
}

// Two pictures side by side (the taller decides the height; the rest is white).
inline std::shared_ptr<UIImage> sideBySide(const std::shared_ptr<UIImage>& left,
                                           const std::shared_ptr<UIImage>& right) {
  const int width = left->pixelWidth() + right->pixelWidth();
  const int height = std::max(left->pixelHeight(), right->pixelHeight());
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, kWhite);
  auto blit = [&](const std::shared_ptr<UIImage>& image, int offset) {
    for (int y = 0; y < image->pixelHeight(); ++y)
      for (int x = 0; x < image->pixelWidth(); ++x)
        pixels[y * width + offset + x] = image->pixels()[y * image->pixelWidth() + x];
  };
  blit(left, 0);
  blit(right, left->pixelWidth());
  return std::make_shared<UIImage>(width, height, std::move(pixels));
}

}  // namespace QRPicture
