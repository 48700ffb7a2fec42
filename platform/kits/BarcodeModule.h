#pragma once

#include <cstdint>
#include <string>

// What passes between the barcode decoder (BarcodeDecoder) and its module
// (liborbenta_barcode.so, loaded with dlopen on the first picture read). The
// module links zxing-cpp only: it reads codes in a luminance picture; the
// decoder makes that picture.

inline constexpr int kBarcodeInterfaceVersion = 1;

// The module's entry point: the first code found in a picture of 8-bit
// luminance, `width` by `height`, rows packed. True with *text (UTF-8) and
// *format (the symbology, e.g. "QRCode") set when a code was found.
extern "C" {
using OrbentaBarcodeRead = bool (*)(int interfaceVersion, const std::uint8_t* luminance, int width, int height,
                                    std::string* text, std::string* format);
}
inline constexpr const char* kBarcodeReadSymbol = "orbenta_barcode_read";
inline constexpr const char* kBarcodeModuleName = "liborbenta_barcode.so";
