/*
 * Exercises the image picker as a view controller presented from the root screen of a key window.
 * Each test builds a picker, sets its delegate, source and media types, presents it, then picks,
 * cancels or taps a library tile. It then checks what the delegate was handed and whether the
 * picker went away. PickingScreen is both the window's root and, in most tests, the delegate: it
 * records results, navigation notices, dismissals and cancels, and dismisses the picker itself.
 * The fixture resets application, camera and library-folder state on both sides of every test, so
 * no setting leaks into the next one.
 */
#include "uikit/UIImagePickerController.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSURL.h"
#include "graphics/UIImage.h"
#include "media/AVCaptureDevice.h"
#include "support/OrbentaTest.h"
#include "driver/UITestDriver.h"
#include "uikit/UIApplication.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

// A screen that uses the picker the way the scanner does: it adopts both
// protocols, dismisses the picker itself and keeps what it was given.
class PickingScreen : public UIViewController,
                      public UIImagePickerControllerDelegate,
                      public UINavigationControllerDelegate {
 public:
  // The info is stored before dismissal is asked for, so a test can read it as soon as pickImage
  // returns. The completion counts a dismissal only after the animation has run, which is why
  // tests advance the loop before checking dismissals.
  void imagePickerController_didFinishPickingMediaWithInfo(const std::shared_ptr<UIImagePickerController>& picker,
                                                           const UIImagePickerMediaInfo& info) override {
    results.push_back(info);
    picker->dismissViewControllerAnimated_completion(true, [this] { ++dismissals; });
  }
  void imagePickerControllerDidCancel(const std::shared_ptr<UIImagePickerController>& picker) override {
    ++cancels;
    picker->dismissViewControllerAnimated_completion(true, nullptr);
  }
  void navigationController_willShowViewController_animated(const std::shared_ptr<UINavigationController>& navigation,
                                                            const std::shared_ptr<UIViewController>& shown,
                                                            bool animated) override {
    // Records each controller the picker's navigation stack is about to show; tests use this to
    // see that setDelegate also made this screen the navigation delegate.
    shownByPicker.push_back(shown);
  }
  std::vector<UIImagePickerMediaInfo> results;
  std::vector<std::shared_ptr<UIViewController>> shownByPicker;
  int dismissals = 0;
  int cancels = 0;
};

// Adopts the protocol but implements none of its methods.
class SilentDelegate : public UIImagePickerControllerDelegate {};

class UIImagePickerControllerTest : public OrbentaTest {
 protected:
  // Shared application and camera state is reset before the window is built, so a camera flag left
  // by another test cannot change availability here. runUntilIdle lets the window become key
  // before anything is presented.
  void SetUp() override {
    OrbentaTest::SetUp();
    UIApplication::resetForTesting();
    AVCaptureDevice::resetForTesting();
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    loop().runUntilIdle();
  }
  // Library folders are cleared first so the next test's picker starts with no library; the window
  // is dropped before the application reset.
  void TearDown() override {
    UIImagePickerController::setLibraryFolders({});
    AVCaptureDevice::resetForTesting();
    window.reset();
    UIApplication::resetForTesting();
    OrbentaTest::TearDown();
  }

  // The presentation is animated, so the loop is advanced by one step to let it finish. The EXPECT
  // flags a picker that never appeared but still returns it, so the test can go on.
  std::shared_ptr<UIImagePickerController> present(const std::shared_ptr<UIImagePickerController>& picker) {
    screen->presentViewController_animated_completion(picker, true, nullptr);
    loop().advance(1);
    EXPECT_TRUE(picker->isShowing());
    return picker;
  }

  // Each call makes a new 2 by 2 image of four equal pixels, so tests can compare pointers to tell
  // which image reached the delegate.
  std::shared_ptr<UIImage> photo() {
    return std::make_shared<UIImage>(2, 2, std::vector<std::uint32_t>(4, 0xFF336699));
  }

  // Built with the fixture so SetUp can install it as the window's root before any test body runs.
  std::shared_ptr<PickingScreen> screen = std::make_shared<PickingScreen>();
  std::shared_ptr<UIWindow> window;
};

TEST_F(UIImagePickerControllerTest, PhotoRoadLikeTheScanner) {
  auto picker = std::make_shared<UIImagePickerController>();
  picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
  picker->setAllowsEditing(false);
  picker->setDelegate(screen);
  // One setDelegate call fills both the picker delegate and the navigation delegate with the same
  // object.
  EXPECT_EQ(picker->imagePickerDelegate(), screen);
  EXPECT_EQ(picker->delegate(), screen);
  present(picker);

  // Presenting yields exactly one willShow notice, for the picker's first screen.
  ASSERT_EQ(screen->shownByPicker.size(), 1u) << "the navigation delegate hears of the first screen";
  EXPECT_EQ(screen->shownByPicker[0], picker->topViewController());
  EXPECT_EQ(picker->topViewController()->title(), "照片");

  const auto image = photo();
  ASSERT_TRUE(picker->pickImage(image));
  ASSERT_EQ(screen->results.size(), 1u);
  EXPECT_EQ(screen->results[0].mediaType, kUTTypeImage);
  EXPECT_EQ(screen->results[0].originalImage, image);
  EXPECT_EQ(screen->results[0].editedImage, nullptr) << "editing is off";
  EXPECT_EQ(screen->results[0].mediaURL, nullptr);

  // Once a pick is taken the picker is being dismissed, so a second pick is refused and results
  // stays at one.
  EXPECT_FALSE(picker->pickImage(image)) << "being dismissed";
  loop().advance(1);
  EXPECT_EQ(screen->dismissals, 1);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_FALSE(picker->isShowing());
  // After dismissal a cancel is refused too, and no second result appears.
  EXPECT_FALSE(picker->cancel());
  EXPECT_EQ(screen->results.size(), 1u);
}

TEST_F(UIImagePickerControllerTest, TheCancelButtonCancels) {
  auto picker = std::make_shared<UIImagePickerController>();
  picker->setDelegate(screen);
  present(picker);
  // The cancel control is the right bar button item of the picker's first screen; performAction
  // goes through the same delegate path as a tap.
  const auto cancelItem = picker->topViewController()->navigationItem()->rightBarButtonItem();
  ASSERT_NE(cancelItem, nullptr);
  EXPECT_EQ(cancelItem->title(), "取消");
  cancelItem->performAction();
  EXPECT_EQ(screen->cancels, 1);
  loop().advance(1);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_TRUE(screen->results.empty());
}

// Each case presents a fresh picker from the same screen. Whether the delegate lacks the callbacks
// or there is no delegate at all, pick and cancel still return true and the picker dismisses
// itself.
TEST_F(UIImagePickerControllerTest, WithoutDelegateMethodsThePickerJustGoesAway) {
  auto silent = std::make_shared<SilentDelegate>();
  struct Case {
    const char* name;
    bool withDelegate;
    bool pick;  // else cancel
  } cases[] = {
      {"silent delegate, pick", true, true},
      {"silent delegate, cancel", true, false},
      {"no delegate, pick", false, true},
      {"no delegate, cancel", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = std::make_shared<UIImagePickerController>();
    // The no-delegate cases leave the delegate unset rather than setting it to null.
    if (c.withDelegate) picker->setDelegate(silent);
    present(picker);
    EXPECT_TRUE(c.pick ? picker->pickImage(photo()) : picker->cancel());
    loop().advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
  }
  EXPECT_TRUE(screen->results.empty());
  // silent is only an image-picker delegate, so the screen never becomes the navigation delegate
  // and hears nothing.
  EXPECT_TRUE(screen->shownByPicker.empty()) << "the picker's navigation delegate was not the screen";
}

// Every refusal returns false, adds no result and leaves the picker shown, so a refused choice
// never dismisses it.
TEST_F(UIImagePickerControllerTest, ChoicesThePickerCannotTake) {
  auto picker = std::make_shared<UIImagePickerController>();
  picker->setDelegate(screen);
  EXPECT_FALSE(picker->pickImage(photo())) << "not shown";
  // Even a pickWithInfo call, which takes whatever info it is given, is refused before
  // presentation.
  EXPECT_FALSE(picker->pickWithInfo({}));
  EXPECT_FALSE(picker->cancel());
  present(picker);

  EXPECT_FALSE(picker->pickImage(nullptr));
  // The default media types hold images only, so a movie is refused until setMediaTypes allows
  // movies.
  EXPECT_FALSE(picker->pickMovie(NSURL::fileURLWithPath("/tmp/o_1.mp4"))) << "photos only";
  picker->setMediaTypes({kUTTypeMovie});
  EXPECT_FALSE(picker->pickImage(photo())) << "movies only";
  EXPECT_FALSE(picker->pickMovie(nullptr));
  EXPECT_TRUE(screen->results.empty());
  EXPECT_TRUE(picker->isShowing());
}

// With editing on, editedImage is the same object as originalImage. A movie gives a mediaURL and
// leaves both image fields null.
TEST_F(UIImagePickerControllerTest, ResultsOfEveryKind) {
  struct Case {
    const char* name;
    std::vector<std::string> types;
    bool editing;
    bool movie;
  } cases[] = {
      {"photo with editing", {kUTTypeImage}, true, false},
      {"movie", {kUTTypeMovie}, false, true},
  };
  const auto movieURL = NSURL::fileURLWithPath("/tmp/picked.mov");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen->results.clear();
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setDelegate(screen);
    picker->setMediaTypes(c.types);
    picker->setAllowsEditing(c.editing);
    present(picker);
    const auto image = photo();
    ASSERT_TRUE(c.movie ? picker->pickMovie(movieURL) : picker->pickImage(image));
    ASSERT_EQ(screen->results.size(), 1u);
    const auto& info = screen->results[0];
    EXPECT_EQ(info.mediaType, c.movie ? kUTTypeMovie : kUTTypeImage);
    EXPECT_EQ(info.mediaURL, c.movie ? movieURL : nullptr);
    EXPECT_EQ(info.originalImage, c.movie ? nullptr : image);
    EXPECT_EQ(info.editedImage, c.editing ? image : nullptr);
    // Lets the dismissal finish before the next case presents from the same screen.
    loop().advance(1);
  }

  // A result without a picture reaches the delegate as it is.
  screen->results.clear();
  auto picker = std::make_shared<UIImagePickerController>();
  picker->setDelegate(screen);
  present(picker);
  // An image result with all of its pointer fields null is passed on unchanged rather than
  // refused.
  ASSERT_TRUE(picker->pickWithInfo({kUTTypeImage, nullptr, nullptr, nullptr}));
  ASSERT_EQ(screen->results.size(), 1u);
  EXPECT_EQ(screen->results[0].originalImage, nullptr);
}

// Camera availability follows the AVCaptureDevice test flag. After a reset, a camera is reported
// as present.
TEST_F(UIImagePickerControllerTest, CameraSourceFollowsTheCamera) {
  EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary));
  EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeSavedPhotosAlbum));
  EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));

  auto picker = std::make_shared<UIImagePickerController>();
  AVCaptureDevice::setCameraPresentForTesting(false);
  EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
  picker->setSourceType(UIImagePickerControllerSourceTypeCamera);
  // Choosing an unavailable source is ignored, so the picker keeps its default photo library.
  EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary) << "refused without a camera";

  AVCaptureDevice::setCameraPresentForTesting(true);
  picker->setSourceType(UIImagePickerControllerSourceTypeCamera);
  picker->setCameraCaptureMode(UIImagePickerControllerCameraCaptureModePhoto);
  picker->setVideoQuality(UIImagePickerControllerQualityTypeMedium);
  EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypeCamera);
  EXPECT_EQ(picker->cameraCaptureMode(), UIImagePickerControllerCameraCaptureModePhoto);
  EXPECT_EQ(picker->videoQuality(), UIImagePickerControllerQualityTypeMedium);

  AVCaptureDevice::setCameraPresentForTesting(false);
  // The reset restores the default, a camera present, whatever flag was set just before.
  AVCaptureDevice::resetForTesting();
  EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
}

// The delegate's only outside owner goes out of scope before presentation. The test expects the
// picker then to behave as if it had no delegate: the pick succeeds and it dismisses itself.
TEST_F(UIImagePickerControllerTest, GoneDelegateIsNoCrash) {
  auto picker = std::make_shared<UIImagePickerController>();
  {
    auto shortLived = std::make_shared<PickingScreen>();
    picker->setDelegate(shortLived);
  }
  present(picker);
  EXPECT_TRUE(picker->pickImage(photo())) << "without its delegate the picker goes away";
  loop().advance(1);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// The first screen shows what the library folders hold of the picker's kinds,
// as tiles a finger (or a place number) picks from.
TEST_F(UIImagePickerControllerTest, TheFirstScreenShowsTheLibraryToPickFrom) {
  // sandboxRoot comes from OrbentaTest. The two folders model an album and a second source of
  // items read together.
  const std::string album = sandboxRoot + "/album", demo = sandboxRoot + "/demo";
  std::filesystem::create_directories(album);
  std::filesystem::create_directories(demo);
  auto write = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  write(album + "/1.png", UIImagePNGRepresentation(photo()));
  write(demo + "/b_street.png", UIImagePNGRepresentation(photo()));
  // Only the extension marks a file as a movie; its content is never decoded here. The .txt file
  // must be left out.
  write(demo + "/a_clip.mp4", "not really a movie");
  write(demo + "/notes.txt", "not a picture");
  // A folder that does not exist is included to show it is skipped without failing.
  UIImagePickerController::setLibraryFolders({album, demo, sandboxRoot + "/missing"});

  struct Case {
    const char* name;
    std::vector<std::string> mediaTypes;
    std::vector<std::string> tiles;
  };
  // Tiles are listed in name order across both folders, and the last one is the tile tapped. For
  // "photos" and "both" that is b_street.png; for "videos" it is the clip.
  const Case cases[] = {
      {"photos", {kUTTypeImage}, {"1.png", "b_street.png"}},
      {"videos", {kUTTypeMovie}, {"a_clip.mp4"}},
      {"both", {kUTTypeImage, kUTTypeMovie}, {"1.png", "a_clip.mp4", "b_street.png"}},
  };
  UITestDriver driver;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen->results.clear();
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setDelegate(screen);
    picker->setMediaTypes(c.mediaTypes);
    present(picker);
    // notes.txt is excluded, so for "both" the count is 3 of the 4 files written.
    ASSERT_EQ(picker->libraryItems().size(), c.tiles.size());
    for (const auto& tile : c.tiles) {
      auto view = driver.findViewWithAccessibilityIdentifier(tile);
      ASSERT_TRUE(view) << tile;
      EXPECT_TRUE(driver.checkTappable(view)) << tile;
    }
    EXPECT_FALSE(driver.findViewWithAccessibilityIdentifier("notes.txt"));
    // An index equal to the count is one past the last tile and is refused.
    EXPECT_FALSE(picker->pickItemAtIndex(static_cast<long>(c.tiles.size()))) << "no tile there";

    // The last tile, by a finger.
    ASSERT_TRUE(driver.tapAccessibilityIdentifier(c.tiles.back()));
    loop().advance(1);
    ASSERT_EQ(screen->results.size(), 1u);
    const bool movie = c.tiles.back().ends_with(".mp4");
    EXPECT_EQ(screen->results[0].mediaType, movie ? kUTTypeMovie : kUTTypeImage);
    if (movie) {
      ASSERT_TRUE(screen->results[0].mediaURL);
      // A movie result points at the file where it lies in the library folder; nothing is copied.
      EXPECT_EQ(screen->results[0].mediaURL->path(), demo + "/a_clip.mp4");
    } else {
      ASSERT_TRUE(screen->results[0].originalImage);
      // A picked image is decoded from the PNG written above, so it keeps the 2 by 2 size.
      EXPECT_EQ(screen->results[0].originalImage->size(), (CGSize{2, 2}));
    }
    EXPECT_FALSE(picker->isShowing());
    // After the tap the picker has dismissed itself, so further picks by index are refused.
    EXPECT_FALSE(picker->pickItemAtIndex(0)) << "gone, it picks nothing";
  }

  // Nothing to pick says so.
  UIImagePickerController::setLibraryFolders({});
  auto empty = std::make_shared<UIImagePickerController>();
  present(empty);
  // With no folders the first screen shows a text placeholder instead of tiles.
  EXPECT_TRUE(driver.findViewWithText("没有照片或视频"));
  EXPECT_FALSE(empty->pickItemAtIndex(0));
}

}  // namespace
