// The image loader against the loopback portal: placeholders, the memory and
// disk caches, one download per URL, loads superseded by a newer load or a
// plain image, http(s) only, failures, buttons, and clearing the cache.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"

namespace {

// PNG bytes of a width × height picture.
std::string png(int width, int height) {
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xff3366cc);
  return ImageCodec::encodePNG(pixels.data(), width, height);
}

// What a load's completion received.
struct Outcome {
  int calls = 0;
  std::shared_ptr<UIImage> image;
  std::shared_ptr<NSError> error;
  ImageCacheType type = ImageCacheTypeNone;
  std::shared_ptr<NSURL> url;

  ImageLoadCompletion completion() {
    return [this](const std::shared_ptr<UIImage>& i, const std::shared_ptr<NSError>& e, ImageCacheType t,
                  const std::shared_ptr<NSURL>& u) {
      ++calls;
      image = i;
      error = e;
      type = t;
      url = u;
    };
  }
};

class ImageLoaderTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    ImageLoader::resetForTesting();
    placeholder = UIImage::imageWithSolidColor(UIColor::grayColor(), CGSizeMake(2, 2));
    view = std::make_shared<UIImageView>(CGRectMake(0, 0, 100, 100));
    portal.replyBinary("/pics/a.png", png(4, 3), "image/png");
    portal.replyBinary("/pics/b.png", png(6, 5), "image/png");
  }
  void TearDown() override {
    ImageLoader::resetForTesting();
    OrbentaTest::TearDown();
  }

  std::shared_ptr<NSURL> url(const std::string& path) { return NSURL::URLWithString(portal.url(path)); }
  // Turns the run loop until the portal has been asked for path (the request
  // goes out from the run loop once the disk look-up, off the main thread,
  // has come back).
  bool turnUntilRequested(const std::string& path) {
    return waitFor([&] { return portal.requestCount(path) > 0; });
  }
  bool shows(const std::shared_ptr<UIImageView>& v, int width) {
    return v->image() && v->image() != placeholder && v->image()->pixelWidth() == width;
  }

  TestPortal portal;
  std::shared_ptr<UIImage> placeholder;
  std::shared_ptr<UIImageView> view;
};

TEST_F(ImageLoaderTest, LoadsIntoAViewThroughTheDiskAndMemoryCaches) {
  Outcome first;
  ImageLoader::setImageWithURL_placeholderImage_completed(view, url("/pics/a.png"), placeholder, first.completion());
  EXPECT_EQ(view->image(), placeholder) << "the placeholder at once";
  EXPECT_EQ(ImageLoader::imageURL(view)->absoluteString(), portal.url("/pics/a.png"));
  ASSERT_TRUE(waitFor([&] { return first.calls > 0; }));
  EXPECT_TRUE(shows(view, 4));
  EXPECT_EQ(first.image, view->image());
  EXPECT_FALSE(first.error);
  EXPECT_EQ(first.type, ImageCacheTypeNone);
  EXPECT_TRUE(FileUtil::exists(ImageLoader::cachePathForURL(url("/pics/a.png"))));
  EXPECT_EQ(ImageLoader::cachePathForURL(url("/pics/a.png")).rfind(Sandbox::cachesDirectory(), 0), 0u);
  EXPECT_EQ(ImageLoader::diskCacheSize(), png(4, 3).size());
  EXPECT_EQ(ImageLoader::diskCacheCount(), 1u);

  // From memory: shown at once.
  auto second = std::make_shared<UIImageView>();
  Outcome fromMemory;
  ImageLoader::setImageWithURL_placeholderImage_completed(second, url("/pics/a.png"), placeholder,
                                                          fromMemory.completion());
  EXPECT_EQ(second->image(), first.image);
  EXPECT_EQ(fromMemory.calls, 1);
  EXPECT_EQ(fromMemory.type, ImageCacheTypeMemory);

  // From disk once the memory is gone; the portal is not asked again.
  ImageLoader::clearMemory();
  EXPECT_FALSE(ImageLoader::imageFromMemoryCache(url("/pics/a.png")));
  auto third = std::make_shared<UIImageView>();
  Outcome fromDisk;
  ImageLoader::setImageWithURL_placeholderImage_completed(third, url("/pics/a.png"), placeholder,
                                                          fromDisk.completion());
  EXPECT_EQ(third->image(), placeholder);
  ASSERT_TRUE(waitFor([&] { return fromDisk.calls > 0; }));
  EXPECT_EQ(fromDisk.type, ImageCacheTypeDisk);
  EXPECT_TRUE(shows(third, 4));
  EXPECT_EQ(portal.requestCount("/pics/a.png"), 1u);
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(first.calls, 1);
}

TEST_F(ImageLoaderTest, OneDownloadPerURLForManyViews) {
  portal.hold("/pics/a.png");
  std::vector<std::shared_ptr<UIImageView>> views;
  std::vector<Outcome> outcomes(3);
  for (auto& outcome : outcomes) {
    views.push_back(std::make_shared<UIImageView>());
    ImageLoader::setImageWithURL_placeholderImage_completed(views.back(), url("/pics/a.png"), placeholder,
                                                            outcome.completion());
  }
  // The disk is looked at first, off the main thread; then the network.
  ASSERT_TRUE(turnUntilRequested("/pics/a.png"));
  portal.release("/pics/a.png");
  ASSERT_TRUE(waitFor([&] { return outcomes[2].calls > 0 && outcomes[0].calls > 0; }));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(portal.requestCount("/pics/a.png"), 1u);
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(shows(views[i], 4));
    EXPECT_EQ(outcomes[i].calls, 1);
  }
}

TEST_F(ImageLoaderTest, ANewerLoadOrAPlainImageCancelsTheOlderLoad) {
  struct Case {
    const char* name;
    bool plainImage;  // else a newer load of another picture
  };
  for (const Case& c : {Case{"newer load", false}, Case{"plain image", true}}) {
    SCOPED_TRACE(c.name);
    ImageLoader::resetForTesting();
    ImageLoader::clearDiskOnCompletion(nullptr);
    portal.clearRequests();
    portal.hold("/pics/a.png");
    auto target = std::make_shared<UIImageView>();
    Outcome older, newer;
    ImageLoader::setImageWithURL_placeholderImage_completed(target, url("/pics/a.png"), placeholder,
                                                            older.completion());
    // The disk is looked at first, off the main thread; then the network.
    ASSERT_TRUE(turnUntilRequested("/pics/a.png"));
    auto plain = UIImage::imageWithSolidColor(UIColor::redColor(), CGSizeMake(9, 9));
    if (c.plainImage) {
      target->setImage(plain);
    } else {
      ImageLoader::setImageWithURL_placeholderImage_completed(target, url("/pics/b.png"), placeholder,
                                                              newer.completion());
      ASSERT_TRUE(waitFor([&] { return newer.calls > 0; }));
      EXPECT_TRUE(shows(target, 6));
    }
    portal.release("/pics/a.png");
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(older.calls, 0);
    if (c.plainImage) {
      EXPECT_EQ(target->image(), plain);
    } else {
      EXPECT_TRUE(shows(target, 6));
    }
  }
}

TEST_F(ImageLoaderTest, OnlyHttpAndHttpsAreLoaded) {
  struct Case {
    const char* name;
    std::shared_ptr<NSURL> url;
    long code;
  };
  const Case cases[] = {
      {"file", NSURL::fileURLWithPath("/etc/hostname"), NSURLErrorUnsupportedURL},
      {"ftp", NSURL::URLWithString("ftp://127.0.0.1/a.png"), NSURLErrorUnsupportedURL},
      {"relative", NSURL::URLWithString("pics/a.png"), NSURLErrorUnsupportedURL},
      {"none", nullptr, NSURLErrorBadURL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome;
    ImageLoader::setImageWithURL_placeholderImage_completed(view, c.url, placeholder, outcome.completion());
    EXPECT_EQ(outcome.calls, 0) << "never inline";
    loop().runUntilIdle();
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), c.code);
    EXPECT_EQ(view->image(), placeholder);
  }
  EXPECT_EQ(portal.requestCount(), 0u);
  EXPECT_EQ(ImageLoader::diskCacheCount(), 0u);
}

TEST_F(ImageLoaderTest, FailuresKeepThePlaceholderAndCacheNothing) {
  portal.replyStatus("/pics/missing.png", 404);
  portal.replyBinary("/pics/text.png", "this is not a picture", "image/png");
  struct Case {
    const char* name;
    std::shared_ptr<NSURL> url;
  };
  const Case cases[] = {
      {"HTTP 404", url("/pics/missing.png")},
      {"not a picture", url("/pics/text.png")},
      {"nothing listens", NSURL::URLWithString(TestPortal::closedPortURL() + "a.png")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome;
    ImageLoader::setImageWithURL_placeholderImage_completed(view, c.url, placeholder, outcome.completion());
    ASSERT_TRUE(waitFor([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.image);
    EXPECT_EQ(view->image(), placeholder);
  }
  EXPECT_EQ(ImageLoader::diskCacheCount(), 0u);
}

TEST_F(ImageLoaderTest, AViewGoneOrALoadCancelledGetsNothing) {
  portal.hold("/pics/a.png");
  Outcome gone, cancelled;
  auto doomed = std::make_shared<UIImageView>();
  ImageLoader::setImageWithURL_placeholderImage_completed(doomed, url("/pics/a.png"), placeholder, gone.completion());
  ImageLoader::setImageWithURL_placeholderImage_completed(view, url("/pics/a.png"), placeholder,
                                                          cancelled.completion());
  // The disk is looked at first, off the main thread; then the network.
  ASSERT_TRUE(turnUntilRequested("/pics/a.png"));
  doomed.reset();
  ImageLoader::cancelCurrentImageLoad(view);
  portal.release("/pics/a.png");
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(gone.calls, 0);
  EXPECT_EQ(cancelled.calls, 0);
  EXPECT_EQ(view->image(), placeholder);
}

TEST_F(ImageLoaderTest, ButtonImagesPerState) {
  auto button = std::make_shared<UIButton>();
  auto selected = UIImage::imageWithSolidColor(UIColor::redColor(), CGSizeMake(3, 3));
  button->setImage_forState(selected, UIControlStateSelected);
  Outcome normal;
  ImageLoader::setImageWithURL_forState_placeholderImage_completed(button, url("/pics/b.png"), UIControlStateNormal,
                                                                   placeholder, normal.completion());
  EXPECT_EQ(button->imageForState(UIControlStateNormal), placeholder);
  ASSERT_TRUE(waitFor([&] { return normal.calls > 0; }));
  EXPECT_EQ(button->imageForState(UIControlStateNormal)->pixelWidth(), 6);
  EXPECT_EQ(button->imageForState(UIControlStateSelected), selected) << "other states untouched";

  // A newer load of the same state wins.
  ImageLoader::clearMemory();
  portal.hold("/pics/b.png");
  Outcome older, newer;
  ImageLoader::setImageWithURL_forState_placeholderImage_completed(button, url("/pics/b.png"), UIControlStateNormal,
                                                                   placeholder, older.completion());
  ImageLoader::setImageWithURL_forState_placeholderImage_completed(button, url("/pics/a.png"), UIControlStateNormal,
                                                                   placeholder, newer.completion());
  ASSERT_TRUE(waitFor([&] { return newer.calls > 0; }));
  portal.release("/pics/b.png");
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(older.calls, 0);
  EXPECT_EQ(button->imageForState(UIControlStateNormal)->pixelWidth(), 4);
}

TEST_F(ImageLoaderTest, ClearingTheDiskCacheAndTheMemoryLimit) {
  for (const char* path : {"/pics/a.png", "/pics/b.png"}) {
    Outcome outcome;
    auto holder = std::make_shared<UIImageView>();
    ImageLoader::setImageWithURL_placeholderImage_completed(holder, url(path), placeholder, outcome.completion());
    ASSERT_TRUE(waitFor([&] { return outcome.calls > 0; }));
  }
  EXPECT_EQ(ImageLoader::diskCacheSize(), png(4, 3).size() + png(6, 5).size());
  bool cleared = false;
  ImageLoader::clearDiskOnCompletion([&] { cleared = true; });
  EXPECT_FALSE(cleared) << "the completion comes on the run loop";
  loop().runUntilIdle();
  EXPECT_TRUE(cleared);
  EXPECT_EQ(ImageLoader::diskCacheSize(), 0u);
  EXPECT_EQ(ImageLoader::diskCacheCount(), 0u);

  // 4×3 and 6×5 pictures cost 48 and 120 bytes: a limit of 150 keeps the
  // one used last.
  ImageLoader::setMemoryCacheLimit(150);
  EXPECT_FALSE(ImageLoader::imageFromMemoryCache(url("/pics/a.png")));
  EXPECT_TRUE(ImageLoader::imageFromMemoryCache(url("/pics/b.png")));
}

// Pictures are read and decoded off the main thread: while the decoder is
// held, the run loop keeps turning and nothing is shown; once it goes on, the
// current load gets its picture exactly once, a superseded or cancelled one
// never, though their decodes ran.
TEST_F(ImageLoaderTest, DecodingIsOffTheMainThreadAndDeliversOnceToTheCurrentLoadOnly) {
  for (bool fromDisk : {false, true}) {
    SCOPED_TRACE(fromDisk ? "from disk" : "downloaded");
    ImageLoader::resetForTesting();
    if (!fromDisk) ImageLoader::clearDiskOnCompletion(nullptr);
    ImageLoader::setDecodingSuspendedForTesting(true);
    auto current = std::make_shared<UIImageView>();
    auto superseded = std::make_shared<UIImageView>();
    auto cancelled = std::make_shared<UIImageView>();
    Outcome currentOutcome, supersededOutcome, cancelledOutcome, newerOutcome;
    ImageLoader::setImageWithURL_placeholderImage_completed(current, url("/pics/a.png"), placeholder,
                                                            currentOutcome.completion());
    ImageLoader::setImageWithURL_placeholderImage_completed(superseded, url("/pics/b.png"), placeholder,
                                                            supersededOutcome.completion());
    ImageLoader::setImageWithURL_placeholderImage_completed(cancelled, url("/pics/b.png"), placeholder,
                                                            cancelledOutcome.completion());
    // The disk is looked at on the decode thread, so nothing moves while it is held.
    loop().runUntilIdle();
    EXPECT_EQ(ImageLoader::pendingDecodeCountForTesting(), 2u);
    if (!fromDisk) {
      // Let the disk look-ups fail and the downloads start; the portal holds
      // the replies until the decoder is held again, so no decode runs early.
      portal.hold("/pics/a.png");
      portal.hold("/pics/b.png");
      ImageLoader::setDecodingSuspendedForTesting(false);
      ASSERT_TRUE(
          waitFor([&] { return portal.requestCount("/pics/a.png") == 1 && portal.requestCount("/pics/b.png") == 1; }));
      ASSERT_TRUE(waitFor([&] { return ImageLoader::pendingDecodeCountForTesting() == 0; }));
      ImageLoader::setDecodingSuspendedForTesting(true);
      portal.release("/pics/a.png");
      portal.release("/pics/b.png");
      ASSERT_TRUE(waitFor([&] { return ImageLoader::pendingDecodeCountForTesting() == 2; }));
      EXPECT_EQ(portal.requestCount("/pics/a.png"), 1u);
      EXPECT_EQ(portal.requestCount("/pics/b.png"), 1u);
    }
    loop().runUntilIdle();
    EXPECT_EQ(current->image(), placeholder);
    EXPECT_EQ(currentOutcome.calls, 0);

    // While the decodes wait: one load superseded by a newer one, one cancelled.
    ImageLoader::setImageWithURL_placeholderImage_completed(superseded, url("/pics/a.png"), placeholder,
                                                            newerOutcome.completion());
    ImageLoader::cancelCurrentImageLoad(cancelled);
    ImageLoader::setDecodingSuspendedForTesting(false);
    ASSERT_TRUE(waitFor([&] { return currentOutcome.calls > 0 && newerOutcome.calls > 0; }));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(currentOutcome.calls, 1);
    EXPECT_EQ(currentOutcome.type, fromDisk ? ImageCacheTypeDisk : ImageCacheTypeNone);
    EXPECT_TRUE(shows(current, 4));
    EXPECT_EQ(newerOutcome.calls, 1);
    EXPECT_TRUE(shows(superseded, 4));
    EXPECT_EQ(supersededOutcome.calls, 0);
    EXPECT_EQ(cancelledOutcome.calls, 0);
    EXPECT_EQ(cancelled->image(), placeholder);
    EXPECT_EQ(portal.requestCount("/pics/a.png"), fromDisk ? 0u : 1u) << "the newer load joined the download";
    portal.clearRequests();
  }
}

// A picture that takes long to decode never holds a turn of the main run
// loop: it is decoded on the loader's own thread. While that thread is held,
// the picture downloads and waits there, the main run loop turns on and the
// view keeps its placeholder; let go, the thread decodes it and the view
// shows it.
TEST_F(ImageLoaderTest, ALargePictureIsDecodedOffTheRunLoop) {
  const std::string large = png(1800, 1800);
  portal.replyBinary("/pics/large.png", large, "image/png");
  ImageLoader::setDecodingSuspendedForTesting(true);
  Outcome outcome;
  ImageLoader::setImageWithURL_placeholderImage_completed(view, url("/pics/large.png"), placeholder,
                                                          outcome.completion());
  // The disk look-up waits on the held thread; let it through while the
  // portal holds the reply, then hold the thread again before the decode.
  loop().runUntilIdle();
  EXPECT_EQ(ImageLoader::pendingDecodeCountForTesting(), 1u);
  portal.hold("/pics/large.png");
  ImageLoader::setDecodingSuspendedForTesting(false);
  ASSERT_TRUE(turnUntilRequested("/pics/large.png"));
  ASSERT_TRUE(waitFor([&] { return ImageLoader::pendingDecodeCountForTesting() == 0; }));
  ImageLoader::setDecodingSuspendedForTesting(true);
  portal.release("/pics/large.png");
  ASSERT_TRUE(waitFor([&] { return ImageLoader::pendingDecodeCountForTesting() == 1; }))
      << "the download waits to be decoded";
  loop().runUntilIdle();
  EXPECT_EQ(outcome.calls, 0);
  EXPECT_EQ(view->image(), placeholder);
  ImageLoader::setDecodingSuspendedForTesting(false);
  ASSERT_TRUE(waitFor([&] { return outcome.calls > 0; }));
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_TRUE(shows(view, 1800));
}

}  // namespace
