#include "kits/BarcodeDecoder.h"

#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/ReadBarcode.h>

#include <cstdint>
#include <vector>

#include "graphics/UIImage.h"

std::optional<BarcodeResult> BarcodeDecoder::decodeImage(const std::shared_ptr<UIImage>& image) {
  if (!image) return std::nullopt;
  const UIImage* still = image.get();
  if (still->pixels().empty() && !still->images().empty()) still = still->images().front().get();
  if (!still) return std::nullopt;
  const int width = still->pixelWidth();
  const int height = still->pixelHeight();
  const auto& pixels = still->pixels();
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) return std::nullopt;

  // Luminance of each pixel laid over white (the pixels are premultiplied, so
  // adding the missing coverage as white is exact).
  std::vector<std::uint8_t> luminance(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < luminance.size(); ++i) {
    const std::uint32_t p = pixels[i];
    const int white = 255 - static_cast<int>(p >> 24);
    const int r = static_cast<int>((p >> 16) & 0xFF) + white;
    const int g = static_cast<int>((p >> 8) & 0xFF) + white;
    const int b = static_cast<int>(p & 0xFF) + white;
    const int y = (306 * r + 601 * g + 117 * b + 512) >> 10;
    luminance[i] = static_cast<std::uint8_t>(y > 255 ? 255 : y);
  }

  const ZXing::ImageView view(luminance.data(), width, height, ZXing::ImageFormat::Lum);
  const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints());
  if (!result.isValid()) return std::nullopt;
  return BarcodeResult{result.text(), ZXing::ToString(result.format())};
}
