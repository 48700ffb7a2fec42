// Pictures from a hostile portal: a body that never ends and a GIF of very
// many frames leave the placeholder and leave no file behind.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "graphics/ImageCodec.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "kits/ImageLoader.h"
#include "support/OrbentaTest.h"
#include "support/TestPortal.h"
#include "uikit/UIImageView.h"

namespace {

// A GIF of 1 x 1 frames, each with a delay of 0.1 s.
std::string hostileGIF(int frames) {
  std::string gif = "GIF89a";
  gif += std::string("\x01\x00\x01\x00\x80\x00\x00", 7);  // 1 x 1, a global table of 2 colours
  gif += std::string("\xff\x00\x00\x00\x00\xff", 6);      // red, blue
  for (int i = 0; i < frames; ++i) {
    gif += std::string("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);  // graphic control: 0.1 s
    gif += std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    gif += std::string("\x02\x02\x44\x01\x00", 5);  // LZW: one pixel of colour 0
  }
  gif += '\x3b';
  return gif;
}

std::size_t hostileFilesUnder(const std::string& folder) {
  std::size_t count = 0;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) ++count;
  }
  return count;
}

class HostilePicturesTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    ImageLoader::resetForTesting();
    placeholder = UIImage::imageWithSolidColor(UIColor::grayColor(), CGSizeMake(2, 2));
  }
  void TearDown() override {
    ImageLoader::resetForTesting();
    OrbentaTest::TearDown();
  }

  TestPortal portal;
  std::shared_ptr<UIImage> placeholder;
};

}  // namespace

TEST_F(HostilePicturesTest, HostilePicturesKeepThePlaceholderAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::function<void(TestPortal&)> serve;
    long errorCode;  // 0: the picture shows
    int frames;
  };
  const Case cases[] = {
      {"endless chunked body", [](TestPortal& p) { p.replyEndless("/p.gif", true, "image/gif"); },
       NSURLErrorDataLengthExceedsMaximum, 0},
      {"GIF past the frame limit",
       [](TestPortal& p) { p.replyBinary("/p.gif", hostileGIF(int(ImageCodec::kMaxGIFFrames) + 1), "image/gif"); },
       NSURLErrorCannotDecodeContentData, 0},
      {"GIF of 200,000 frames", [](TestPortal& p) { p.replyBinary("/p.gif", hostileGIF(200000), "image/gif"); },
       NSURLErrorCannotDecodeContentData, 0},
      {"GIF at the frame limit",
       [](TestPortal& p) { p.replyBinary("/p.gif", hostileGIF(int(ImageCodec::kMaxGIFFrames)), "image/gif"); }, 0,
       int(ImageCodec::kMaxGIFFrames)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLoader::resetForTesting();
    ImageLoader::clearDiskOnCompletion(nullptr);
    c.serve(portal);
    auto view = std::make_shared<UIImageView>(CGRectMake(0, 0, 100, 100));
    bool done = false;
    std::shared_ptr<NSError> error;
    ImageLoader::setImageWithURL_placeholderImage_completed(
        view, NSURL::URLWithString(portal.url("p.gif")), placeholder,
        [&](const std::shared_ptr<UIImage>&, const std::shared_ptr<NSError>& e, ImageCacheType,
            const std::shared_ptr<NSURL>&) {
          done = true;
          error = e;
        });
    // About a second alone: the watchdog only tells an ended transfer from an endless one.
    ASSERT_TRUE(waitFor([&] { return done; }));
    if (c.errorCode) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), c.errorCode);
      EXPECT_EQ(view->image(), placeholder);
      EXPECT_EQ(hostileFilesUnder(Sandbox::cachesDirectory()), 0u);
    } else {
      EXPECT_FALSE(error);
      ASSERT_TRUE(view->image());
      EXPECT_EQ(view->image()->images().size(), std::size_t(c.frames));
    }
  }
}

TEST(HostileGIFDecoding, FramesTimesPixelsStayWithinTheBudget) {
  // Within the frame count but past the pixel budget: a 1000 x 1000 canvas
  // of 26 frames is 26 million pixels.
  std::string gif = "GIF89a";
  gif += std::string("\xe8\x03\xe8\x03\x80\x00\x00", 7);
  gif += std::string("\xff\x00\x00\x00\x00\xff", 6);
  for (int i = 0; i < 26; ++i) gif += std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
  gif += '\x3b';
  EXPECT_TRUE(ImageCodec::decode(gif).frames.empty());
  // 4 frames of that canvas are within it.
  gif.erase(gif.size() - 1 - 22 * 15, 22 * 15);
  EXPECT_EQ(ImageCodec::decode(gif).frames.size(), 4u);
}
