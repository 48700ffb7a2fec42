#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImage;

// A code found in a picture.
struct BarcodeResult {
  std::string text;    // the code's content as UTF-8 ("" for an empty code)
  std::string format;  // the symbology, e.g. "QRCode", "Code128", "EAN-13"
};

// Decodes barcodes in still pictures with zxing-cpp: the picture's pixels as
// luminance (transparent parts read as white), the library's default hints
// (local-threshold binarizer, every symbology it knows, rotations tried).
// zxing-cpp is in a module of its own (liborbenta_barcode.so, beside the
// program), loaded with the first picture read: without it no picture has a
// code (the reason is logged once).
class BarcodeDecoder {
 public:
  // The first code found in the picture, or nothing (also for nullptr or an
  // empty picture). An animated picture is read from its first frame.
  static std::optional<BarcodeResult> decodeImage(const std::shared_ptr<UIImage>& image);

  // Where the module is looked for: $ORBENTA_BARCODE_MODULE, beside the
  // program, then where the build put it.
  static std::vector<std::string> modulePaths();
};
