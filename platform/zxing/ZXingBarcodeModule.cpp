// The barcode decoder's module: zxing-cpp reading a luminance picture with
// the library's default hints (local-threshold binarizer, every symbology it
// knows, rotations tried). Loaded with dlopen on the first picture read, so
// a process that reads none never loads zxing-cpp.

#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/ReadBarcode.h>

#include <type_traits>

#include "kits/BarcodeModule.h"

extern "C" __attribute__((visibility("default"))) bool orbenta_barcode_read(int interfaceVersion,
                                                                            const std::uint8_t* luminance, int width,
                                                                            int height, std::string* text,
                                                                            std::string* format) {
  if (interfaceVersion != kBarcodeInterfaceVersion || !luminance || width <= 0 || height <= 0) return false;
  const ZXing::ImageView view(luminance, width, height, ZXing::ImageFormat::Lum);
  const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints());
  if (!result.isValid()) return false;
  *text = result.text();
  *format = ZXing::ToString(result.format());
  return true;
}

static_assert(std::is_same_v<decltype(&orbenta_barcode_read), OrbentaBarcodeRead>,
              "the entry point has the type the decoder calls");
