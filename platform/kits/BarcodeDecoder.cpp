#include "kits/BarcodeDecoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "foundation/NSLog.h"
#include "foundation/NSPathUtilities.h"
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
  static auto* state = new BarcodeModuleState();
  return *state;
}

// Loads the module once; without it no picture has a code, and why is logged once.
OrbentaBarcodeRead barcodeReader() {
  auto& state = barcodeModuleState();
  std::call_once(state.once, [&state] {
    std::string error;
    std::string tried;
    for (const auto& path : BarcodeDecoder::modulePaths()) {
      if (access(path.c_str(), F_OK) != 0) {
        tried += (tried.empty() ? "" : ", ") + path;
        continue;
      }
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        const char* why = dlerror();
        error = "the barcode module " + path + " could not be loaded (zxing-cpp: libzxing2)" +
                (why ? std::string(": ") + why : std::string());
        break;
      }
      state.read = reinterpret_cast<OrbentaBarcodeRead>(dlsym(handle, kBarcodeReadSymbol));
      if (!state.read) {
        error = "the barcode module " + path + " has no entry point " + kBarcodeReadSymbol;
        dlclose(handle);
      }
      break;
    }
    if (!state.read && error.empty()) {
      error = std::string("the barcode module ") + kBarcodeModuleName + " was not found (looked at " + tried + ")";
    }
    if (!state.read) NSLog("BarcodeDecoder: " + error + "; no picture is read");
  });
  return state.read;
}

}  // namespace

std::vector<std::string> BarcodeDecoder::modulePaths() {
  std::vector<std::string> paths;
  if (const char* chosen = std::getenv("ORBENTA_BARCODE_MODULE"); chosen && *chosen) paths.emplace_back(chosen);
  if (const std::string folder = NSExecutableFolder(); !folder.empty())
    paths.push_back(folder + "/" + kBarcodeModuleName);
  const std::string built = ORBENTA_BARCODE_MODULE;
  if (!built.empty() && std::find(paths.begin(), paths.end(), built) == paths.end()) paths.push_back(built);
  return paths;
}

std::optional<BarcodeResult> BarcodeDecoder::decodeImage(const std::shared_ptr<UIImage>& image) {
  if (!image) return std::nullopt;
  const UIImage* still = image.get();
  if (still->pixels().empty() && !still->images().empty()) still = still->images().front().get();
  if (!still) return std::nullopt;
  const int width = still->pixelWidth();
  const int height = still->pixelHeight();
  const auto& pixels = still->pixels();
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
    const int y = (306 * r + 601 * g + 117 * b + 512) >> 10;
    luminance[i] = static_cast<std::uint8_t>(y > 255 ? 255 : y);
  }

  BarcodeResult result;
  if (!read(kBarcodeInterfaceVersion, luminance.data(), width, height, &result.text, &result.format))
    return std::nullopt;
  return result;
}
