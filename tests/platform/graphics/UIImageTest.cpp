/*
 * Checks picture decoding, encoding and loading: PNG and JPEG round trips, grey and CMYK JPEGs
 * written directly with libjpeg, animated GIFs built with giflib, bad bytes, files with @2x names,
 * named resources and their cache, EXIF orientation, and solid, scaled and template images.
 * Helpers build inputs in memory: quadrants makes a four-colour picture with one half-transparent
 * pixel, makeGIF and jpegOf write files as other programs would, and withExifOrientation splices
 * an orientation into a JPEG. Each test runs in a fresh temporary sandbox root with the main run
 * loop reset, and the root is removed on teardown. Pixels are compared with the colours from
 * TestPixels, either exactly or through channelDistance.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/CGContext.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "support/TestPixels.h"

namespace {

// A w × h picture with four coloured quadrants (red, green / blue, white) and
// a half-transparent pixel at (0, h-1).
std::shared_ptr<UIImage> quadrants(int w, int h) {
  // Row-major, one 32-bit pixel per point at index y × w + x. For 32 × 24 the quadrants split at x
  // 16 and y 12.
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[size_t(y) * w + x] = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite);
  px[size_t(h - 1) * w] = 0x80400000;  // premultiplied: red 0x80 at alpha 0x80
  return std::make_shared<UIImage>(w, h, std::move(px));
}

// The largest difference in any of the four 8-bit channels, alpha included; for example,
// 0xff000080 against 0xff00007c gives 4. It serves as the tolerance for lossy codecs.
int channelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
  return worst;
}

// Writes a GIF with the given frames (indices into a 4-colour palette: 0
// transparent, 1 red, 2 green, 3 blue), delays in hundredths and disposal modes.
std::string makeGIF(int w, int h, const std::vector<std::vector<uint8_t>>& frames, const std::vector<int>& delays,
                    const std::vector<int>& disposals) {
  // giflib passes its handle to the writer, and the handle's UserData is the sink given to
  // EGifOpen. The writer appends each block to sink.bytes and returns len to report the block
  // fully written.
  struct Sink {
    std::string bytes;
  } sink;
  // A lambda with no captures converts to the plain function pointer that giflib expects.
  auto write = [](GifFileType* gif, const GifByteType* data, int len) {
    static_cast<Sink*>(gif->UserData)->bytes.append(reinterpret_cast<const char*>(data), size_t(len));
    return len;
  };
  int err = 0;
  GifFileType* gif = EGifOpen(&sink, write, &err);
  EXPECT_NE(gif, nullptr);
  GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // GIF89 is set before anything is written, since the graphics control extensions that carry
  // delay, disposal and transparency belong to that version.
  EGifSetGifVersion(gif, true);
  // A 4-colour global palette, with colour resolution 2 and background index 0.
  EXPECT_EQ(EGifPutScreenDesc(gif, w, h, 2, 0, map), GIF_OK);
  for (size_t i = 0; i < frames.size(); ++i) {
    // Fields in giflib's order: disposal, no user input, delay in hundredths, transparent index 0.
    // Palette index 0 is therefore see-through in every frame.
    GraphicsControlBlock gcb{disposals[i], false, delays[i], 0};
    GifByteType ext[4];
    const size_t len = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr), GIF_OK);
    // Each frame covers the whole canvas from (0, 0) and is written one row of w indices at a
    // time; const_cast is there only because EGifPutLine takes a non-const pointer.
    for (int y = 0; y < h; ++y) EGifPutLine(gif, const_cast<GifByteType*>(frames[i].data() + size_t(y) * w), w);
  }
  // Closing writes the rest of the file through the writer, so sink.bytes is complete only
  // afterwards.
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return sink.bytes;
}

class UIImageTest : public ::testing::Test {
 protected:
  // Every test starts with the main run loop reset and a fresh temporary root; TearDown deletes
  // that root with everything written into it.
  void SetUp() override {
    RunLoop::main().resetForTesting();
    sandbox = Sandbox::makeTemporaryRoot();
  }
  void TearDown() override { FileUtil::removeItem(sandbox); }

  std::string sandbox;
};

TEST_F(UIImageTest, EncodedPicturesDecodeBackToTheirPixels) {
  auto source = quadrants(32, 24);
  struct Case {
    const char* name;
    std::string bytes;
    int tolerance;
    bool keepsAlpha;
  } cases[] = {
      {"png", UIImagePNGRepresentation(source), 1, true},
      {"jpeg", UIImageJPEGRepresentation(source, 1.0), 40, false},
  };
  // PNG is lossless and keeps alpha, so its tolerance is 1 and the half-transparent corner at (0,
  // 23) is checked. JPEG at quality 1.0 still shifts colours and drops alpha, so it gets a
  // tolerance of 40 and no alpha check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    auto image = UIImage::imageWithData(c.bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 32);
    EXPECT_EQ(image->pixelHeight(), 24);
    EXPECT_EQ(image->size(), CGSizeMake(32, 24));
    // A still picture has no frames list; only animated ones fill images().
    EXPECT_TRUE(image->images().empty());
    // Each probe sits 4 pixels inside its quadrant, away from the edges where JPEG mixes colours.
    EXPECT_LE(channelDistance(image->pixelAt(4, 4), kRed), c.tolerance);
    EXPECT_LE(channelDistance(image->pixelAt(28, 4), kGreen), c.tolerance);
    EXPECT_LE(channelDistance(image->pixelAt(4, 20), kBlue), c.tolerance);
    EXPECT_LE(channelDistance(image->pixelAt(28, 20), kWhite), c.tolerance);
    if (c.keepsAlpha) {
      EXPECT_LE(channelDistance(image->pixelAt(0, 23), 0x80800000), 2);
    }
  }
}

// A JPEG as other programs write them, straight from libjpeg: `components`
// samples a pixel in `space` (grey: 1, CMYK: 4, stored as Adobe writes it,
// inverted), every pixel the same.
std::string jpegOf(J_COLOR_SPACE space, const std::vector<uint8_t>& pixel, int w, int h) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // libjpeg's standard error manager is used, so an encoding error exits the program instead of
  // returning.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates buffer itself and sets size when compression finishes; the bytes are
  // copied out and the buffer is released with free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(w);
  info.image_height = JDIMENSION(h);
  info.input_components = int(pixel.size());
  // The colour space and component count must be set before jpeg_set_defaults, which picks its
  // defaults from them.
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row;
  // One row is the single sample pixel repeated w times. That same row is written for every
  // scanline, so the whole picture is one colour.
  for (int x = 0; x < w; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

TEST_F(UIImageTest, GreyAndCMYKJPEGsDecodeToOpaqueColours) {
  struct Case {
    const char* name;
    J_COLOR_SPACE space;
    std::vector<uint8_t> pixel;
    uint32_t shows;
  } cases[] = {
      {"grey", JCS_GRAYSCALE, {200}, 0xffc8c8c8},
      // Inverted CMYK: each of C, M, Y times K gives red, green and blue.
      {"cmyk red", JCS_CMYK, {255, 0, 0, 255}, kRed},
      {"cmyk half blue", JCS_CMYK, {0, 0, 255, 128}, 0xff000080},
  };
  // Grey 200 is 0xc8 in each channel. Inverted CMYK multiplies each of C, M and Y by K over 255.
  // So {255, 0, 0, 255} gives red 255 and the others 0, and {0, 0, 255, 128} gives blue 255 × 128
  // / 255 = 128, which is 0x80.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = UIImage::imageWithData(jpegOf(c.space, c.pixel, 17, 9));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 17);
    EXPECT_EQ(image->pixelHeight(), 9);
    // Both corners and the middle of the 17 × 9 picture, each within 4 per channel.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{16, 8}, std::pair{8, 4}}) {
      EXPECT_LE(channelDistance(image->pixelAt(x, y), c.shows), 4) << std::hex << image->pixelAt(x, y);
    }
  }
}

TEST_F(UIImageTest, JPEGQualityChangesTheSize) {
  std::vector<uint32_t> noise(64 * 64);
  // A fixed seed gives the same noise on every run. Noise compresses poorly, so the encoded size
  // clearly depends on the quality.
  uint32_t seed = 7;
  for (auto& p : noise) p = 0xff000000 | ((seed = seed * 1103515245 + 12345) >> 8);
  auto image = std::make_shared<UIImage>(64, 64, noise);
  EXPECT_LT(UIImageJPEGRepresentation(image, 0.1).size(), UIImageJPEGRepresentation(image, 0.9).size());
  // No image encodes to an empty string in either format.
  EXPECT_TRUE(UIImageJPEGRepresentation(nullptr, 0.75).empty());
  EXPECT_TRUE(UIImagePNGRepresentation(nullptr).empty());
}

TEST_F(UIImageTest, GIFKeepsEveryFrameComposedWithItsDelay) {
  // Frame 1 paints the left column red; frame 2 paints only the right column
  // green over it (transparent elsewhere); frame 3 is disposed to background
  // after frame 2... checked through the composed frames.
  const int w = 2, h = 2;
  // Palette indices per frame in row order for the 2 × 2 canvas. The first paints column 0 red,
  // the second column 1 green, and the third only (0, 0) blue; 0 is transparent.
  std::vector<std::vector<uint8_t>> frames = {{1, 0, 1, 0}, {0, 2, 0, 2}, {3, 0, 0, 0}};
  const std::string gif = makeGIF(w, h, frames, {10, 25, 5}, {DISPOSE_DO_NOT, DISPOSE_BACKGROUND, DISPOSE_DO_NOT});
  auto image = UIImage::imageWithData(gif);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->images().size(), 3u);
  // Delays of 10, 25 and 5 hundredths are 0.10, 0.25 and 0.05 seconds, 0.4 in all.
  EXPECT_DOUBLE_EQ(image->duration(), 0.4);
  ASSERT_EQ(image->frameDelays().size(), 3u);
  EXPECT_DOUBLE_EQ(image->frameDelays()[0], 0.10);
  EXPECT_DOUBLE_EQ(image->frameDelays()[1], 0.25);
  EXPECT_DOUBLE_EQ(image->frameDelays()[2], 0.05);

  const auto& f = image->images();
  // Frame 1: red left, transparent right.
  EXPECT_EQ(f[0]->pixelAt(0, 0), kRed);
  // For transparent pixels only the top byte, alpha, is checked.
  EXPECT_EQ(f[0]->pixelAt(1, 0) >> 24, 0u);
  // Frame 2 draws over frame 1 (not disposed): red left, green right.
  EXPECT_EQ(f[1]->pixelAt(0, 1), kRed);
  EXPECT_EQ(f[1]->pixelAt(1, 1), kGreen);
  // Frame 2 was disposed to background: frame 3 starts from a clear canvas.
  EXPECT_EQ(f[2]->pixelAt(0, 0), kBlue);
  EXPECT_EQ(f[2]->pixelAt(1, 0) >> 24, 0u);
  EXPECT_EQ(f[2]->pixelAt(0, 1) >> 24, 0u);
  // Drawn still, the animated image shows its first frame.
  EXPECT_EQ(image->pixelAt(0, 0), kRed);
}

TEST_F(UIImageTest, SingleFrameGIFIsAStillImage) {
  // A single frame gives no frames list, yet its pixels decode: index 3 at x 2 shows blue.
  auto image = UIImage::imageWithData(makeGIF(3, 1, {{1, 2, 3}}, {0}, {DISPOSE_DO_NOT}));
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->images().empty());
  EXPECT_EQ(image->pixelAt(2, 0), kBlue);
}

TEST_F(UIImageTest, BadBytesAnswerNothing) {
  // Valid files to cut from. Half a PNG, a PNG's first 8 bytes and a GIF's first 6 bytes must each
  // fail to decode, just like empty or arbitrary bytes.
  const std::string png = UIImagePNGRepresentation(quadrants(4, 4));
  const std::string gif = makeGIF(2, 2, {{1, 1, 1, 1}}, {0}, {DISPOSE_DO_NOT});
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, not a picture"},
      {"cut png", png.substr(0, png.size() / 2)},
      {"png header only", png.substr(0, 8)},
      {"jpeg marker only", std::string("\xff\xd8\xff\xe0", 4)},
      {"gif header only", gif.substr(0, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UIImage::imageWithData(c.bytes), nullptr);
  }
}

TEST_F(UIImageTest, FilesAndResources) {
  EXPECT_EQ(UIImage::imageNamed("no_such_picture_anywhere"), nullptr);
  EXPECT_EQ(UIImage::imageNamed(""), nullptr);
  EXPECT_EQ(UIImage::imageWithContentsOfFile(Sandbox::documentsDirectory() + "/missing.png"), nullptr);

  // The @2x suffix makes a file scale 2: 8 × 6 pixels give a size of 4 × 3 points.
  const std::string path = Sandbox::documentsDirectory() + "/q@2x.png";
  ASSERT_TRUE(FileUtil::writeFileAtomically(path, UIImagePNGRepresentation(quadrants(8, 6))));
  auto image = UIImage::imageWithContentsOfFile(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->scale(), 2.0);
  EXPECT_EQ(image->size(), CGSizeMake(4, 3));
  EXPECT_EQ(image->filePath(), path);
  // A picture read from a path carries that path but no name; here only imageNamed gives one.
  EXPECT_FALSE(image->name());
}

TEST_F(UIImageTest, NamedResourcesAreFoundDecodedOnceAndKeepTheirName) {
  struct Case {
    const char* name;
    bool animated;
  } cases[] = {{"main_normal", false}, {"defaultuser.png", false}, {"1guide2.jpg", false}, {"002", true}};
  // Names with and without an extension are found, and "002" is the animated one. A repeated
  // lookup returns the very same object.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = UIImage::imageNamed(c.name);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name(), c.name);
    EXPECT_GT(image->size().width, 0);
    EXPECT_EQ(!image->images().empty(), c.animated);
    EXPECT_EQ(UIImage::imageNamed(c.name), image);  // cached
  }
}

TEST_F(UIImageTest, DoubleScaleVariantsFollowTheScreenScale) {
  const std::string dir = Sandbox::documentsDirectory();
  ASSERT_TRUE(FileUtil::writeFileAtomically(dir + "/badge.png", UIImagePNGRepresentation(quadrants(4, 4))));
  ASSERT_TRUE(FileUtil::writeFileAtomically(dir + "/badge@2x.png", UIImagePNGRepresentation(quadrants(8, 8))));
  ASSERT_TRUE(FileUtil::writeFileAtomically(dir + "/only@2x.png", UIImagePNGRepresentation(quadrants(8, 8))));
  // Resources are looked up in the directory named by ORBENTA_RESOURCES_DIR, here the documents
  // directory.
  setenv("ORBENTA_RESOURCES_DIR", dir.c_str(), 1);
  EXPECT_EQ(UIImage::pathForResource("badge"), dir + "/badge.png");
  // At screen scale 2 the @2x variant wins, even when the name is asked with its extension.
  UIGraphicsSetScreenScale(2);
  EXPECT_EQ(UIImage::pathForResource("badge.png"), dir + "/badge@2x.png");
  // Back at scale 1, a name with only an @2x file is still found and keeps scale 2: 8 pixels make
  // 4 points.
  UIGraphicsSetScreenScale(1);
  auto only = UIImage::imageNamed("only");
  // unsetenv comes before the ASSERT, which returns early on failure and would otherwise leave the
  // variable set for later tests.
  unsetenv("ORBENTA_RESOURCES_DIR");
  ASSERT_TRUE(only);
  EXPECT_EQ(only->scale(), 2.0);
  EXPECT_EQ(only->size(), CGSizeMake(4, 4));
}

TEST_F(UIImageTest, LargeNamedPicturesAreKeptOnlyWhileInUse) {
  // 600 × 600 decodes to 1.4 MB (a full-screen guide's size class); 40 × 40 to 6 kB.
  const std::string dir = Sandbox::documentsDirectory();
  ASSERT_TRUE(FileUtil::writeFileAtomically(dir + "/poster.png", UIImagePNGRepresentation(quadrants(600, 600))));
  ASSERT_TRUE(FileUtil::writeFileAtomically(dir + "/icon.png", UIImagePNGRepresentation(quadrants(40, 40))));
  setenv("ORBENTA_RESOURCES_DIR", dir.c_str(), 1);
  auto poster = UIImage::imageNamed("poster");
  auto icon = UIImage::imageNamed("icon");
  ASSERT_TRUE(poster && icon);
  EXPECT_EQ(UIImage::imageNamed("poster"), poster);  // one picture while it is shown
  // Weak pointers watch the pictures without holding them, so expired() shows whether anything
  // still holds a picture once the test's own references are reset.
  std::weak_ptr<UIImage> posterLeft = poster, iconLeft = icon;
  poster.reset();
  icon.reset();
  EXPECT_TRUE(posterLeft.expired());  // let go with its last user
  EXPECT_FALSE(iconLeft.expired());   // small pictures stay cached
  // Asked for again after being let go, the poster is decoded anew with the same size and name.
  auto again = UIImage::imageNamed("poster");
  unsetenv("ORBENTA_RESOURCES_DIR");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->size(), CGSizeMake(600, 600));
  EXPECT_EQ(again->name(), "poster");
}

// A JPEG's bytes with an EXIF block (APP1, big-endian TIFF) whose orientation tag is `orientation`.
std::string withExifOrientation(const std::string& jpeg, int orientation) {
  const std::string tiff = std::string("MM\0\x2a\0\0\0\x08", 8) + std::string("\0\x01", 2) +  // header, one entry
                           std::string("\x01\x12\0\x03\0\0\0\x01\0", 9) + char(orientation) +
                           std::string("\0\0\0\0\0\0", 6);  // value padding, no next directory
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  // The segment length counts its own two length bytes. The TIFF block is 8 + 2 + 9 + 1 + 6 = 26
  // bytes and the body is 6 + 26 = 32, so the length is 34, written high byte first.
  const size_t length = body.size() + 2;
  const std::string segment = std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + body;
  // The APP1 segment goes right after the first two bytes, the JPEG start-of-image marker, ahead
  // of everything the encoder wrote.
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

TEST_F(UIImageTest, NamedPicturesAreKnownByTheirHeaderAndDecodedOnFirstUse) {
  const std::string dir = Sandbox::documentsDirectory();
  const std::string jpeg = UIImageJPEGRepresentation(quadrants(16, 8), 0.9);
  // Orientation 6 is a picture turned right: stored as 16 × 8, it shows as 8 × 16.
  ASSERT_TRUE(FileUtil::writeFileAtomically(dir + "/turned.jpg", withExifOrientation(jpeg, 6)));
  // Cut inside its pixel data: the header reads, the pixels do not.
  const std::string png = UIImagePNGRepresentation(quadrants(64, 64));
  // Dropping the last 30 bytes keeps the header whole.
  ASSERT_TRUE(FileUtil::writeFileAtomically(dir + "/cut.png", png.substr(0, png.size() - 30)));
  setenv("ORBENTA_RESOURCES_DIR", dir.c_str(), 1);
  // imageNamed accepts both pictures from their headers alone; their pixels are decoded later, on
  // first use.
  auto turned = UIImage::imageNamed("turned");
  auto cut = UIImage::imageNamed("cut");
  unsetenv("ORBENTA_RESOURCES_DIR");

  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->imageOrientation(), UIImageOrientationRight);
  EXPECT_EQ(turned->size(), CGSizeMake(8, 16));
  auto read = UIImage::imageWithContentsOfFile(dir + "/turned.jpg");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->imageOrientation(), UIImageOrientationRight);
  // The picture decoded on first use matches one read directly from the file, orientation
  // included.
  EXPECT_EQ(turned->pixels(), read->pixels());
  EXPECT_EQ(turned->pixelAt(1, 1), read->pixelAt(1, 1));

  // imageWithData refuses the same cut bytes. The named picture, by contrast, keeps its 64 × 64
  // size, and its pixels stay zero, fully transparent.
  EXPECT_EQ(UIImage::imageWithData(png.substr(0, png.size() - 30)), nullptr);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->size(), CGSizeMake(64, 64));
  EXPECT_EQ(cut->pixels().size(), size_t(64 * 64));
  EXPECT_EQ(cut->pixelAt(0, 0), 0u);
  // Drawn, it leaves what is under it as it was.
  auto drawn = UIImage::imageWithSolidColor(UIColor::colorWithRed_green_blue_alpha(0, 0, 1, 1), CGSizeMake(64, 64));
  CGContext context(64, 64, 1.0, true);
  context.drawUIImage(*drawn, CGRectMake(0, 0, 64, 64));
  // The cut picture is drawn over blue and leaves the blue, since all its pixels are transparent.
  context.drawUIImage(*cut, CGRectMake(0, 0, 64, 64));
  EXPECT_EQ(context.makeImage()->pixelAt(10, 10), kBlue);
}

TEST_F(UIImageTest, OrientationSwapsTheSizeAndDrawsUpright) {
  // Stored 4 × 2: left half red, right half blue. Turned right (90° clockwise)
  // it shows 2 × 4 with red on top.
  std::vector<uint32_t> px = {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue};
  auto stored = std::make_shared<UIImage>(4, 2, px);
  auto right = UIImage::imageWithImage_scale_orientation(stored, 1.0, UIImageOrientationRight);
  EXPECT_EQ(right->size(), CGSizeMake(2, 4));
  // Scaling to its own shown size bakes the orientation into the pixels, giving an upright 2 × 4
  // picture.
  auto upright = right->imageScaledToSize(right->size());
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->pixelWidth(), 2);
  EXPECT_EQ(upright->pixelHeight(), 4);
  EXPECT_EQ(upright->pixelAt(0, 0), kRed);
  EXPECT_EQ(upright->pixelAt(1, 3), kBlue);

  // Turned left instead, blue comes on top and red at the bottom.
  auto left = UIImage::imageWithImage_scale_orientation(stored, 1.0, UIImageOrientationLeft);
  auto leftUpright = left->imageScaledToSize(left->size());
  EXPECT_EQ(leftUpright->pixelAt(0, 0), kBlue);
  EXPECT_EQ(leftUpright->pixelAt(1, 3), kRed);
}

TEST_F(UIImageTest, SolidAndScaledImages) {
  // Fractional sizes are cut to whole pixels: 10.7 × 3.2 gives 10 × 3, and a width of 0.5 gives
  // zero pixels and no image.
  auto solid = UIImage::imageWithSolidColor(UIColor::redColor(), CGSizeMake(10.7, 3.2));
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->pixelWidth(), 10);
  EXPECT_EQ(solid->pixelHeight(), 3);
  EXPECT_EQ(solid->pixelAt(9, 2), kRed);
  EXPECT_EQ(UIImage::imageWithSolidColor(UIColor::redColor(), CGSizeMake(0.5, 3)), nullptr);

  // Stretched without keeping the aspect ratio.
  auto scaled = quadrants(8, 6)->imageScaledToSize(CGSizeMake(40, 10));
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), CGSizeMake(40, 10));
  EXPECT_EQ(scaled->pixelAt(5, 1), kRed);
  EXPECT_EQ(scaled->pixelAt(35, 1), kGreen);
  EXPECT_EQ(scaled->pixelAt(35, 8), kWhite);
  // At scale 2, a size of 4 × 3 points takes 8 × 6 pixels.
  auto retina = quadrants(8, 6)->imageScaledToSize(CGSizeMake(4, 3), 2.0);
  EXPECT_EQ(retina->pixelWidth(), 8);
  EXPECT_EQ(retina->size(), CGSizeMake(4, 3));
}

TEST_F(UIImageTest, TemplateModeKeepsPixels) {
  auto image = quadrants(4, 4);
  // imageWithRenderingMode returns a new picture with the same pixels and leaves the original's
  // mode as it was.
  auto templ = image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
  EXPECT_EQ(templ->renderingMode(), UIImageRenderingModeAlwaysTemplate);
  EXPECT_EQ(image->renderingMode(), UIImageRenderingModeAutomatic);
  EXPECT_EQ(templ->pixels(), image->pixels());
}

}  // namespace
