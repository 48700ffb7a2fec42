/*
 * Reads the first barcode in a picture by turning its pixels into one byte of luminance each and
 * handing that buffer to a function loaded from a separate module. The module is found through
 * HelperCandidates and loaded by LoadHelperModule at most once per process under a once_flag. A
 * failed load is logged that one time and leaves every later decode answering nothing. decodeImage
 * checks the picture and its size before asking for the reader, so a picture it rejects never
 * triggers the load.
 */
#include "kits/BarcodeDecoder.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/HelperLocator.h"
#include "foundation/NSLog.h"
#include "graphics/UIImage.h"
#include "kits/BarcodeModule.h"

#ifndef ORBENTA_BARCODE_MODULE
#define ORBENTA_BARCODE_MODULE ""
#endif

namespace {

struct BarcodeModuleState {
  std::once_flag once;
  OrbentaBarcodeRead read = nullptr;  // the module stays loaded for the life of the process
};

BarcodeModuleState& barcodeModuleState() {
  // Allocated and never freed, so the state and the loaded function outlive static destruction at
  // exit.
  static auto* state = new BarcodeModuleState();
  return *state;
}

// Loads the module once; without it no picture has a code, and why is logged once.
OrbentaBarcodeRead barcodeReader() {
  auto& state = barcodeModuleState();
  std::call_once(state.once, [&state] {
    std::string error;
    state.read = reinterpret_cast<OrbentaBarcodeRead>(LoadHelperModule(
        BarcodeDecoder::modulePaths(), "the barcode module", kBarcodeModuleName, "zxing-cpp: libzxing2",
        kBarcodeReadSymbol, &error));
    if (!state.read) NSLog("BarcodeDecoder: " + error + "; no picture is read");
  });
  return state.read;
}

}  // namespace

std::vector<std::string> BarcodeDecoder::modulePaths() {
  return HelperCandidates("ORBENTA_BARCODE_MODULE", kBarcodeModuleName, ORBENTA_BARCODE_MODULE);
}

std::optional<BarcodeResult> BarcodeDecoder::decodeImage(const std::shared_ptr<UIImage>& image) {
  if (!image) return std::nullopt;
  const UIImage* still = image.get();
  // A picture with no pixels of its own but with frames is read from its first frame.
  if (still->pixels().empty() && !still->images().empty()) still = still->images().front().get();
  if (!still) return std::nullopt;
  const int width = still->pixelWidth();
  const int height = still->pixelHeight();
  const auto& pixels = still->pixels();
  // The product is taken in size_t so that large sizes do not overflow int; the buffer must hold
  // at least width times height pixels.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) return std::nullopt;
  const OrbentaBarcodeRead read = barcodeReader();
  if (!read) return std::nullopt;

  // Luminance of each pixel laid over white (the pixels are premultiplied, so
  // adding the missing coverage as white is exact).
  std::vector<std::uint8_t> luminance(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < luminance.size(); ++i) {
    const std::uint32_t p = pixels[i];
    const int white = 255 - static_cast<int>(p >> 24);
    const int r = static_cast<int>((p >> 16) & 0xFF) + white;
    const int g = static_cast<int>((p >> 8) & 0xFF) + white;
    const int b = static_cast<int>(p & 0xFF) + white;
    // The weights sum to 1024, so the shift divides by 1024 and the added 512 rounds. An opaque
    // white pixel and a fully transparent pixel both give (1024*255+512)>>10 = 255.
    const int y = (306 * r + 601 * g + 117 * b + 512) >> 10;
    luminance[i] = static_cast<std::uint8_t>(y > 255 ? 255 : y);
  }

  BarcodeResult result;
  // The module fills text and format only when it answers true; otherwise the empty result is
  // dropped.
  if (!read(kBarcodeInterfaceVersion, luminance.data(), width, height, &result.text, &result.format))
    return std::nullopt;
  return result;
}
