/*
 * Tests BarcodeDecoder::decodeImage against generated pictures and checks the decoded text and
 * format name, or that nothing is found. QR pictures come from QRPicture, and other symbologies
 * are drawn with ZXing's MultiFormatWriter through writtenCode. filled paints arbitrary pixel
 * bitmaps for backgrounds and code-free inputs. Each table-driven test uses SCOPED_TRACE so that a
 * failure names its case.
 */
#include "kits/BarcodeDecoder.h"

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/UIImage.h"
#include "platform/kits/QRPicture.h"

namespace {

// A picture of a one- or two-dimensional code made by zxing-cpp's writer.
std::shared_ptr<UIImage> writtenCode(ZXing::BarcodeFormat format, const std::string& text, int width, int height) {
  // The writer adds a 10-module quiet margin and scales the symbol to about width by height, so
  // the matrix dimensions are pixel sizes, not module counts.
  const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, width, height);
  // The lambda captures the matrix by reference, so fromModules must finish reading it before this
  // function returns.
  return QRPicture::fromModules(
      matrix.width(), matrix.height(), [&](int x, int y) { return matrix.get(x, y); }, 1, 0);
}

std::shared_ptr<UIImage> filled(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  // The size is cast before multiplying so that the element count is computed in size_t rather
  // than int.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[y * width + x] = colour(x, y);
  return std::make_shared<UIImage>(width, height, std::move(pixels));
}

TEST(BarcodeDecoderTest, ReadsQRCodesOfEveryKindOfText) {
  const std::string longText(300, 'x');
  struct Case {
    const char* name;
    std::string text;
    int module;
    std::uint32_t background;
  } cases[] = {
      {"https URL", "https://www.lanvey.cn/wap/showplay.php?aid=42", 4, QRPicture::kWhite},
      {"http with query", "http://127.0.0.1:8080/a?b=1&c=%20", 3, QRPicture::kWhite},
      {"ftp URL", "ftp://files.lanvey.cn/readme.txt", 4, QRPicture::kWhite},
      {"plain words", "hello Lanvey", 2, QRPicture::kWhite},
      {"Chinese text", "将二维码置于框内,即可自动扫描", 4, QRPicture::kWhite},
      {"long text", longText, 3, QRPicture::kWhite},
      {"large modules", "Orbenta", 12, QRPicture::kWhite},
      {"transparent background", "https://lanvey.cn/", 4, QRPicture::kClear},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case varies the module size and background, and uses a quiet zone of 4.
    const auto picture = QRPicture::make(c.text, c.module, 4, c.background);
    const auto result = BarcodeDecoder::decodeImage(picture);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, c.text);
    EXPECT_EQ(result->format, "QRCode");
  }
}

TEST(BarcodeDecoderTest, ReadsPicturesThatWentThroughImageFiles) {
  const std::string text = "https://www.lanvey.cn/apk_url.htm";
  // PNG keeps the pixels exactly, while JPEG at quality 0.6 adds compression artefacts that the
  // decoder has to tolerate after the image is read back.
  const auto original = QRPicture::make(text, 5);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"PNG", UIImagePNGRepresentation(original)},
      {"JPEG", UIImageJPEGRepresentation(original, 0.6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    const auto decoded = UIImage::imageWithData(c.bytes);
    ASSERT_NE(decoded, nullptr);
    const auto result = BarcodeDecoder::decodeImage(decoded);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, text);
  }
}

TEST(BarcodeDecoderTest, ReadsACodeInsideALargerPicture) {
  // A code in the lower right of a grey, gently shaded "photo".
  const auto code = QRPicture::make("扫描结果", 3, 2);
  const int width = 640, height = 480;
  const int left = 400, top = 260;
  const auto photo = filled(width, height, [&](int x, int y) -> std::uint32_t {
    // The offsets map photo pixels into the code's own coordinates; photo pixel (400, 260) is code
    // pixel (0, 0).
    const int cx = x - left, cy = y - top;
    if (cx >= 0 && cy >= 0 && cx < code->pixelWidth() && cy < code->pixelHeight())
      return code->pixels()[cy * code->pixelWidth() + cx];
    // The backdrop is a diagonal grey ramp from 120 to 179 that repeats every 60 steps; for
    // example, at x=10, y=55 the value is 120+65%60 = 125.
    const std::uint32_t g = 120 + (x + y) % 60;
    // The same grey value goes into each of the three low bytes, with the top byte set.
    return 0xFF000000 | (g << 16) | (g << 8) | g;
  });
  const auto result = BarcodeDecoder::decodeImage(photo);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->text, "扫描结果");
}

TEST(BarcodeDecoderTest, ReadsOtherSymbologies) {
  struct Case {
    const char* name;
    ZXing::BarcodeFormat format;
    std::string text;
    int width, height;
    const char* formatName;
  } cases[] = {
      {"Code 128", ZXing::BarcodeFormat::Code128, "ORBENTA-2024", 400, 100, "Code128"},
      {"EAN-13", ZXing::BarcodeFormat::EAN13, "6901234567892", 400, 120, "EAN-13"},
      {"Data Matrix", ZXing::BarcodeFormat::DataMatrix, "Lanvey", 200, 200, "DataMatrix"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = BarcodeDecoder::decodeImage(writtenCode(c.format, c.text, c.width, c.height));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, c.text);
    EXPECT_EQ(result->format, c.formatName);
  }
}

TEST(BarcodeDecoderTest, TwoCodesGiveOneOfThem) {
  const auto picture = QRPicture::sideBySide(QRPicture::make("first code", 4), QRPicture::make("second code", 4));
  const auto result = BarcodeDecoder::decodeImage(picture);
  ASSERT_TRUE(result.has_value());
  // Either code is accepted, so this test does not fix which of the two the decoder prefers.
  EXPECT_TRUE(result->text == "first code" || result->text == "second code") << result->text;
}

TEST(BarcodeDecoderTest, PicturesWithoutACodeGiveNothing) {
  // A fixed seed makes the noise case draw the same pixels on every run.
  std::mt19937 random(7);
  struct Case {
    const char* name;
    std::shared_ptr<UIImage> picture;
  } cases[] = {
      {"no picture", nullptr},
      {"empty bitmap", std::make_shared<UIImage>(0, 0, std::vector<std::uint32_t>{})},
      {"white", filled(300, 300, [](int, int) { return QRPicture::kWhite; })},
      {"fully transparent", filled(300, 300, [](int, int) { return QRPicture::kClear; })},
      {"gradient", filled(320, 240,
                          [](int x, int y) -> std::uint32_t {
                            // Red rises from 0 to 254 across the width; for example, x=160 gives
                            // 160*255/320 = 127.
                            const std::uint32_t g = (x * 255 / 320) & 0xFF;
                            return 0xFF000000 | (g << 16) | (((y * 255) / 240) << 8) | 0x40;
                          })},
      {"noise",
       filled(200, 200,
              [&](int, int) -> std::uint32_t { return (random() & 1) ? QRPicture::kBlack : QRPicture::kWhite; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This covers a null pointer and a 0×0 bitmap as well, so decodeImage has to return an empty
    // optional for them rather than fail.
    EXPECT_FALSE(BarcodeDecoder::decodeImage(c.picture).has_value());
  }
}

TEST(BarcodeDecoderTest, AnimatedPictureIsReadFromItsFirstFrame) {
  const auto first = QRPicture::make("frame one", 4);
  const auto second = QRPicture::make("frame two", 4);
  const auto animated = UIImage::animatedImageWithImages_duration({first, second}, 1.0);
  ASSERT_NE(animated, nullptr);
  const auto result = BarcodeDecoder::decodeImage(animated);
  ASSERT_TRUE(result.has_value());
  // Only the first frame's text is expected, even though the second frame also holds a readable
  // code.
  EXPECT_EQ(result->text, "frame one");
}

}  // namespace
