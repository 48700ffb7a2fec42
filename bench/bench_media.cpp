// Media benchmarks: a 4032 × 3024 camera photo (stored sideways, as a phone
// held upright takes it) through the picker's photo road on the main thread:
// turned upright, scaled to a 750-pixel-wide screen, written as a JPEG photo
// and a JPEG thumbnail in the temporary folder. Also the turn alone.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "account/IMMediaTool.h"
#include "account/IMPhotoPickerController.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"
#include "uikit/UIScreen.h"

namespace {

std::shared_ptr<UIImage> benchCameraPhoto() {
  constexpr int w = 4032, h = 3024;
  std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t r = static_cast<uint32_t>(x * 255 / w), g = static_cast<uint32_t>(y * 255 / h);
      pixels[static_cast<std::size_t>(y) * w + x] = 0xff000000u | (r << 16) | (g << 8) | 0x60u;
    }
  }
  return std::make_shared<UIImage>(w, h, std::move(pixels), 1.0, UIImageOrientationRight);
}

void BM_PhotoRoad(benchmark::State& state) {
  Sandbox::makeTemporaryRoot();
  UIScreen::mainScreen()->setSize(CGSizeMake(375, 667), 2.0);
  auto photo = benchCameraPhoto();
  auto picker = IMPhotoPickerController::initWithDisplayController(nullptr);
  for (auto _ : state) {
    picker->processImage(photo);
  }
  std::filesystem::remove_all(Sandbox::root());
}
BENCHMARK(BM_PhotoRoad)->Unit(benchmark::kMillisecond);

void BM_RotateImage(benchmark::State& state) {
  UIScreen::mainScreen()->setSize(CGSizeMake(375, 667), 2.0);
  auto photo = benchCameraPhoto();
  for (auto _ : state) {
    benchmark::DoNotOptimize(IMMediaTool::rotateImage(photo));
  }
}
BENCHMARK(BM_RotateImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
