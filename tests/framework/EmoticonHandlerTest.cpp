/*
 * Tests the emoticon handlers. TTImageAttrHandler splits text at bracketed keywords and turns
 * keywords into inline-image attributes, and RUVKImageHandler is the shared application handler
 * with a keyword of its own. TTIsGifFileURL and TTGetGifFramesFromData classify and decode GIFs.
 * makeGif encodes real GIFs in memory with giflib, so frame counts, delays and sizes are known.
 * writeFile puts them in the sandbox's temporary directory for the handler's file-URL caches,
 * which a memory warning empties. The last test shows AttributedLabel swapping keywords for
 * placeholders with inline image layers, animating GIFs by keyframes.
 */
#include <gif_lib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSNotificationCenter.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "framework/RUVKImageHandler.h"
#include "framework/TTImageAttrHandler.h"
#include "graphics/UIImage.h"
#include "kits/AttributedLabel.h"
#include "kits/TTGifFrames.h"
#include "support/OrbentaTest.h"
#include "uikit/CAAnimation.h"
#include "uikit/CALayer.h"
#include "uikit/UIApplication.h"

namespace {

// A GIF of `delays.size()` frames of width × height, each a solid colour, with
// the delays in hundredths of a second.
std::string makeGif(int width, int height, const std::vector<int>& delays) {
  // Collects the encoder's output bytes.
  struct Sink {
    std::string bytes;
  } sink;
  // giflib's output callback: appends the bytes to the Sink passed as user data, and returns the
  // full length to report everything written.
  auto write = [](GifFileType* gif, const GifByteType* data, int length) {
    static_cast<Sink*>(gif->UserData)->bytes.append(reinterpret_cast<const char*>(data), std::size_t(length));
    return length;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&sink, write, &error);
  // An empty result means the encoder could not be opened; tests check for it with
  // ASSERT_FALSE(empty()).
  if (!gif) return {};
  // Frame i is filled with palette index i % 4, so frame 1 is the green (0,255,0) entry.
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // true selects GIF89, which the graphics control extensions written below need.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 2, 0, map);
  std::vector<GifByteType> row(std::size_t(width), 0);
  for (std::size_t i = 0; i < delays.size(); ++i) {
    // One control block per frame, carrying that frame's delay and no transparent colour.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, delays[i], NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
    // Each frame covers the whole screen, is not interlaced and uses the global palette.
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::fill(row.begin(), row.end(), GifByteType(i % 4));
    for (int y = 0; y < height; ++y) EGifPutLine(gif, row.data(), width);
  }
  // Closing writes the trailer through the callback; the palette is freed only after that.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return sink.bytes;
}

class EmoticonHandlerTest : public OrbentaTest {
 protected:
  // Writes under the given name, replacing any earlier file of that name, and returns its file
  // URL. A failed write is only a non-fatal expectation.
  std::shared_ptr<NSURL> writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = Sandbox::temporaryDirectory() + "/" + name;
    EXPECT_TRUE(FileUtil::writeFileAtomically(path, bytes));
    return NSURL::fileURLWithPath(path);
  }
};

TEST_F(EmoticonHandlerTest, SplittingKeepsEveryCharacterInOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> pieces;
  };
  // A keyword is "[" then at least one character, then "]". A "[" inside a keyword starts a new
  // one, leaving the earlier text as text ("[ab[cd]" gives "[ab" and "[cd]"). Empty and unclosed
  // brackets stay text. Text runs between keywords become pieces of their own.
  const Case cases[] = {
      {"keywords between text", "ab[x]c[y]", {"ab", "[x]", "c", "[y]"}},
      {"nested brackets", "a[[b]]", {"a[", "[b]", "]"}},
      {"no brackets", "plain text", {"plain text"}},
      {"empty brackets are text", "a[]b", {"a[]b"}},
      {"unclosed", "[abc", {"[abc"}},
      {"chinese keyword first", "[微笑]你好[-pt-]", {"[微笑]", "你好", "[-pt-]"}},
      {"inner bracket restarts", "[ab[cd]", {"[ab", "[cd]"}},
      {"text after the last", "[x] tail", {"[x]", " tail"}},
  };
  TTImageAttrHandler handler;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pieces = handler.splitStringWithImageKeywords(c.text);
    ASSERT_TRUE(pieces);
    EXPECT_EQ(*pieces, c.pieces);
    std::string joined;
    for (const auto& piece : *pieces) joined += piece;
    // Concatenating the pieces must give back the input exactly.
    EXPECT_EQ(joined, c.text);
  }
  // Empty input answers nothing rather than an empty list.
  EXPECT_FALSE(handler.splitStringWithImageKeywords(""));
}

TEST_F(EmoticonHandlerTest, KeywordsAndAttributesOfEachHandler) {
  TTImageAttrHandler base;
  auto app = RUVKImageHandler::sharedImageHandler();
  // The shared handler is one instance across calls.
  EXPECT_EQ(app, RUVKImageHandler::sharedImageHandler());

  EXPECT_TRUE(base.isImageKeyword("[微笑]"));
  EXPECT_FALSE(base.isImageKeyword("[-pt-]"));
  EXPECT_FALSE(app->isImageKeyword("[微笑]"));
  EXPECT_TRUE(app->isImageKeyword("[-pt-]"));

  // The base gives every keyword the same 18-point GIF.
  for (const char* keyword : {"[微笑]", "[anything]"}) {
    // Any bracketed keyword, even one the base does not recognise, gets 18 points wide, 16 ascent
    // and 2 descent. The attributes are strings, and the image is the bundled 002.gif.
    auto attr = base.getImageAttrWithKeyword(keyword);
    ASSERT_TRUE(attr);
    EXPECT_EQ(attr->width, "18");
    EXPECT_EQ(attr->ascent, "16");
    EXPECT_EQ(attr->descent, "2");
    ASSERT_TRUE(attr->fileurl);
    EXPECT_TRUE(attr->fileurl->isFileURL());
    EXPECT_TRUE(TTIsGifFileURL(attr->fileurl));
    EXPECT_EQ(attr->fileurl->path(), *UIImage::pathForResource("002.gif"));
  }

  // The application's keyword is drawn with "hpit" at scale 2.
  auto hpit = UIImage::imageNamed("hpit");
  ASSERT_TRUE(hpit);
  // The point size is half the pixel size. Ascent is one less than the point height and descent is
  // 1, so they add up to it; for example, a 40×36 pixel image gives width "20", ascent "17" and
  // descent "1".
  const int points = hpit->pixelWidth() / 2, pointsHigh = hpit->pixelHeight() / 2;
  auto attr = app->getImageAttrWithKeyword("[-pt-]");
  ASSERT_TRUE(attr);
  EXPECT_EQ(attr->width, std::to_string(points));
  EXPECT_EQ(attr->ascent, std::to_string(pointsHigh - 1));
  EXPECT_EQ(attr->descent, "1");
  EXPECT_EQ(attr->fileurl->path(), *UIImage::pathForResource("hpit.png"));
  EXPECT_FALSE(app->getImageAttrWithKeyword("[微笑]"));
}

TEST_F(EmoticonHandlerTest, GifFileTest) {
  struct Case {
    const char* path;
    bool gif;
  };
  // The extension check ignores case. A path whose last component is just "gif" also counts, and
  // "/" does not.
  const Case cases[] = {{"/a/b.gif", true}, {"/a/B.GIF", true}, {"/a/b.png", false}, {"/a/gif", true}, {"/", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(TTIsGifFileURL(NSURL::fileURLWithPath(c.path)), c.gif);
  }
  EXPECT_FALSE(TTIsGifFileURL(nullptr));
}

TEST_F(EmoticonHandlerTest, FramesAndTimingOfAGif) {
  const std::string gif = makeGif(4, 3, {10, 20, 30});
  ASSERT_FALSE(gif.empty());
  std::vector<std::shared_ptr<UIImage>> frames;
  std::vector<double> delays;
  // Outputs start at −1, so the checks prove they were written.
  double total = -1, width = -1, height = -1;
  TTGetGifFramesFromData(gif, frames, delays, total, &width, &height);
  ASSERT_EQ(frames.size(), 3u);
  // Delays come back in seconds (10 hundredths → 0.1), and the total is their sum.
  EXPECT_EQ(delays, (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_DOUBLE_EQ(total, 0.6);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(frames[1]->pixelAt(0, 0), 0xFF00FF00u);

  // Data without frames: nothing appended, zeros out.
  frames.clear();
  delays.clear();
  // Data that is not a GIF appends no frames and sets total, width and height to zero.
  TTGetGifFramesFromData("not a picture", frames, delays, total, &width, &height);
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(total, 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  // The size outputs are optional.
  TTGetGifFramesFromData(gif, frames, delays, total);
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(EmoticonHandlerTest, GifDescriptionsAreCachedUntilAMemoryWarning) {
  TTImageAttrHandler handler;
  auto url = writeFile("smile.gif", makeGif(4, 3, {10, 10}));
  auto first = handler.getGifAttrWithFileURL(url);
  // The result is an optional holding a possibly null description; both must be set here.
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->frames.size(), 2u);
  EXPECT_DOUBLE_EQ((*first)->totalDuration, 0.2);
  EXPECT_EQ(handler.getGifAttrWithFileURL(url), first);  // the same cached description

  writeFile("smile.gif", makeGif(5, 5, {10, 10, 10}));
  // The cached description is still answered after the file changes on disk.
  EXPECT_EQ(handler.getGifAttrWithFileURL(url), first);
  UIApplication::sharedApplication()->simulateMemoryWarning();
  EXPECT_EQ(handler.cacheCount(), 0u);
  auto again = handler.getGifAttrWithFileURL(url);
  ASSERT_TRUE(again && *again);
  EXPECT_EQ((*again)->frames.size(), 3u);  // read from the file again
  EXPECT_EQ((*again)->width, 5);

  // A missing file answers nothing and stores nothing.
  const std::size_t entries = handler.cacheCount();
  // A missing file gives an optional that holds a null, and adds no cache entry.
  auto missing = handler.getGifAttrWithFileURL(NSURL::fileURLWithPath(Sandbox::temporaryDirectory() + "/none.gif"));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  EXPECT_EQ(handler.cacheCount(), entries);
}

TEST_F(EmoticonHandlerTest, StillImagesAreReadOnce) {
  TTImageAttrHandler handler;
  // A single-frame GIF read as a still image; the second call returns the same cached object.
  auto url = writeFile("still.gif", makeGif(2, 2, {0}));
  auto image = handler.getImageWithFileURL(url);
  ASSERT_TRUE(image && *image);
  EXPECT_EQ(handler.getImageWithFileURL(url), image);
  auto missing = handler.getImageWithFileURL(NSURL::fileURLWithPath(Sandbox::temporaryDirectory() + "/none.png"));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  // Only the image that loaded is cached; the missing file is not stored.
  EXPECT_EQ(handler.cacheCount(), 1u);
}

// The base handler's splitting with a keyword of its own drawn from a test GIF.
class TestGifHandler : public TTImageAttrHandler {
 public:
  std::shared_ptr<NSURL> gif;
  bool isImageKeyword(const std::string& text) override { return text == "[动]"; }
  std::optional<TTImageAttr> getImageAttrWithKeyword(const std::string&) override {
    return TTImageAttr{"20", "15", "5", gif};
  }
};

TEST_F(EmoticonHandlerTest, LabelShowsKeywordsAsInlineImages) {
  auto label = std::make_shared<AttributedLabel>(CGRectMake(0, 0, 300, 30));
  label->setImgAttrDelegate(RUVKImageHandler::sharedImageHandler());
  label->setText("ab[-pt-]cd[微笑]");
  // "[微笑]" is plain text for the application's handler.
  EXPECT_EQ(label->displayText(), std::string("ab") + AttributedLabel::kPlaceholder + "cd[微笑]");
  ASSERT_EQ(label->inlineImages().size(), 1u);
  const auto& image = label->inlineImages()[0];
  // Location 2 is just after "ab"; descent 1 comes from the application handler's attributes.
  EXPECT_EQ(image.location, 2u);
  EXPECT_EQ(image.descent, 1);
  ASSERT_TRUE(image.image);
  EXPECT_FALSE(image.animated);
  // A still image is the layer's contents, with no animation.
  EXPECT_EQ(image.layer->contents(), image.image);

  auto handler = std::make_shared<TestGifHandler>();
  handler->gif = writeFile("moving.gif", makeGif(4, 4, {10, 20, 30}));
  label->setImgAttrDelegate(handler);
  // Setting the text again rebuilds the inline images with the new delegate.
  label->setText("[动]x[动]");
  ASSERT_EQ(label->inlineImages().size(), 2u);
  // "[动]x[动]" becomes placeholder, "x", placeholder, so the second image is at 2.
  EXPECT_EQ(label->inlineImages()[1].location, 2u);  // a placeholder counts as one character
  const auto& gif = label->inlineImages()[0];
  ASSERT_TRUE(gif.animated);
  auto animation = std::dynamic_pointer_cast<CAKeyframeAnimation>(gif.layer->animationForKey("gif"));
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->values().size(), 3u);
  ASSERT_EQ(animation->keyTimes().size(), 3u);
  EXPECT_DOUBLE_EQ(animation->keyTimes()[0], 0);
  // Key times are each frame's start over the total: 0, then 0.1/0.6, then (0.1+0.2)/0.6 = 0.5.
  EXPECT_DOUBLE_EQ(animation->keyTimes()[1], 0.1 / 0.6);
  EXPECT_DOUBLE_EQ(animation->keyTimes()[2], 0.3 / 0.6);
  EXPECT_DOUBLE_EQ(animation->duration(), 0.6);
  EXPECT_EQ(animation->repeatCount(), 10000000);
  label->layoutIfNeeded();
  // The layer is 20×20: width 20, and height ascent 15 plus descent 5.
  EXPECT_EQ(gif.layer->frame().size, CGSizeMake(20, 20));
}

}  // namespace
