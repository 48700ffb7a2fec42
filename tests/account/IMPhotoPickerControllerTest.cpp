/*
 * Checks IMPhotoPickerController: its permission checks for the four source kinds (0 and 3 use the
 * photo library, 1 and 2 the camera; 1 and 3 pick movies), the system picker's setup, and how it
 * saves picked photos and videos as temporary files. PickerRecordingDelegate records each delegate
 * call together with whether the system picker was still showing, so tests can see which came
 * first, the delegate call or the dismissal. SetUp fixes a 375 × 667 screen at scale 2, resets the
 * camera stubs and authorizes the library. TearDown resets those process-wide stubs, so one test's
 * permission or camera settings do not leak into the next.
 */
#include "account/IMPhotoPickerController.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AccountScreenTest.h"
#include "ScopedScreenSize.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "graphics/UIImage.h"
#include "media/ALAssetsLibrary.h"
#include "media/AVAsset.h"
#include "media/AVCaptureDevice.h"
#include "support/TestPixels.h"
#include "support/TestVideoClip.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationBar.h"

namespace {

// Records the picker's calls and whether the system picker still showed then.
class PickerRecordingDelegate : public IMPhotoPickerControllerDelegate {
 public:
  struct Call {
    // kind tells which delegate method ran; type is filled only for "refused" and stays -1
    // otherwise.
    std::string kind;  // "refused", "image", "video"
    std::int64_t type = -1;
    std::string path, thumbnail;
    IMPickerAttributes attribute;
    bool pickerShowing = false;
  };
  void imPhotoPickerControllerNotAuthorized_type(const std::shared_ptr<IMPhotoPickerController>& picker,
                                                 std::int64_t type) override {
    calls.push_back({"refused", type, "", "", {}, showing(picker)});
  }
  void imPhotoPickerController_selectImage_thumbnailImage_attribute(
      const std::shared_ptr<IMPhotoPickerController>& picker, const std::string& imagePath,
      const std::string& thumbnailPath, const IMPickerAttributes& attribute) override {
    calls.push_back({"image", -1, imagePath, thumbnailPath, attribute, showing(picker)});
  }
  void imPhotoPickerController_selectVideo_thumbnailImage_attribute(
      const std::shared_ptr<IMPhotoPickerController>& picker, const std::string& videoPath,
      const std::string& thumbnailPath, const IMPickerAttributes& attribute) override {
    calls.push_back({"video", -1, videoPath, thumbnailPath, attribute, showing(picker)});
  }
  // Read when the delegate is called, so a recorded call shows whether the dismissal had already
  // happened.
  static bool showing(const std::shared_ptr<IMPhotoPickerController>& picker) {
    return picker->imagePicker()->isShowing();
  }
  std::vector<Call> calls;
};

std::shared_ptr<UIImage> pickerFixtureImage(int w, int h, uint32_t colour = kBlue) {
  return std::make_shared<UIImage>(w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, colour));
}

// Only the permission bits, or 0 when stat fails, so a missing file never matches 0600.
unsigned pickerFileMode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// -1 when stat fails, so a missing file is told apart from an empty one (size 0).
long pickerFileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// %f always prints six decimals, e.g. 370 as "370.000000", the form the thumbnail attributes are
// compared against.
std::string pickerDecimalText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

class IMPhotoPickerControllerTest : public AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    screenSize = std::make_unique<ScopedScreenSize>(CGSizeMake(375, 667), 2.0);
    AVCaptureDevice::resetForTesting();
    ALAssetsLibrary::setAuthorizationStatusForTesting(ALAuthorizationStatusAuthorized);
    delegate = std::make_shared<PickerRecordingDelegate>();
    // The picker presents on the root screen, which presented() later checks.
    picker = IMPhotoPickerController::initWithDisplayController(rootScreen);
    picker->setDelegate(delegate);
  }
  void TearDown() override {
    // The picker is released before the stubs are reset, so it is gone before the global state
    // changes back.
    picker.reset();
    AVCaptureDevice::resetForTesting();
    // Restored because one test reports the camera as unavailable.
    UIImagePickerController::setCameraAvailableForTesting(true);
    ALAssetsLibrary::setAuthorizationStatusForTesting(ALAuthorizationStatusAuthorized);
    screenSize.reset();
    AccountScreenTest::TearDown();
  }

  void present(std::int64_t kind) {
    // Presenting without animation and then finishing transitions leaves the picker either fully
    // shown or not shown when the call returns.
    picker->presentWithSourceType_animated(kind, false);
    finishTransitions();
  }
  bool presented() const { return rootScreen->presentedViewController() == picker->imagePicker(); }
  void dismiss() {
    // Dismisses only if something is presented, so it is harmless after a refusal.
    if (rootScreen->presentedViewController()) rootScreen->dismissViewControllerAnimated_completion(false, nullptr);
    finishTransitions();
  }
  // Files in the temporary folder.
  static std::vector<std::string> temporaryFiles() {
    std::vector<std::string> names;
    // directory_iterator throws if the folder is missing, so this is used only where the temporary
    // folder exists.
    for (const auto& entry : std::filesystem::directory_iterator(Sandbox::temporaryDirectory())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::unique_ptr<ScopedScreenSize> screenSize;
  std::shared_ptr<PickerRecordingDelegate> delegate;
  std::shared_ptr<IMPhotoPickerController> picker;
};

TEST_F(IMPhotoPickerControllerTest, ChecksThePermissionOfEachKind) {
  for (std::int64_t kind = 0; kind <= 3; ++kind) {
    // The same number is cast to both the library status and the camera status, so one value sets
    // the permission for every kind.
    for (int status = 0; status <= 3; ++status) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " status " << status);
      ALAssetsLibrary::setAuthorizationStatusForTesting(static_cast<ALAuthorizationStatus>(status));
      AVCaptureDevice::setAuthorizationStatusForTesting(static_cast<AVAuthorizationStatus>(status));
      delegate->calls.clear();
      present(kind);
      // Statuses 1 and 2 refuse kinds 0 to 2 with one "refused" call carrying the kind and no
      // presentation; kind 3 is expected to present even then.
      const bool refused = kind != 3 && (status == 1 || status == 2);
      if (refused) {
        ASSERT_EQ(delegate->calls.size(), 1u);
        EXPECT_EQ(delegate->calls[0].kind, "refused");
        EXPECT_EQ(delegate->calls[0].type, kind);
        EXPECT_FALSE(presented());
        continue;
      }
      EXPECT_TRUE(delegate->calls.empty());
      ASSERT_TRUE(presented());
      const auto& system = picker->imagePicker();
      // Kinds 1 and 2 use the camera and kinds 1 and 3 pick movies, so kind 1 is camera video, 2
      // camera photo, 0 library photo and 3 library movie.
      const bool camera = kind == 1 || kind == 2;
      const bool movie = kind == 1 || kind == 3;
      EXPECT_EQ(system->sourceType(),
                camera ? UIImagePickerControllerSourceTypeCamera : UIImagePickerControllerSourceTypePhotoLibrary);
      EXPECT_EQ(system->mediaTypes(), std::vector<std::string>{movie ? kUTTypeMovie : kUTTypeImage});
      EXPECT_FALSE(system->allowsEditing());
      // A video quality is checked only for camera video, and a photo capture mode only for camera
      // photo.
      if (kind == 1) {
        EXPECT_EQ(system->videoQuality(), UIImagePickerControllerQualityTypeMedium);
      }
      if (kind == 2) {
        EXPECT_EQ(system->cameraCaptureMode(), UIImagePickerControllerCameraCaptureModePhoto);
      }
      // The system picker's look: light status bar, black bar.
      EXPECT_EQ(UIApplication::sharedApplication()->statusBarStyle(), UIStatusBarStyleLightContent);
      EXPECT_EQ(system->navigationBar()->barStyle(), UIBarStyleBlack);
      // Dismissed each round so the next present starts from an empty root screen.
      dismiss();
    }
  }
  // Editing follows the picker's flag.
  picker->setAllowEditing(true);
  // The loop's last round set status 3, so the library is set back to authorized before the
  // editing check.
  ALAssetsLibrary::setAuthorizationStatusForTesting(ALAuthorizationStatusAuthorized);
  present(0);
  EXPECT_TRUE(picker->imagePicker()->allowsEditing());
}

TEST_F(IMPhotoPickerControllerTest, WithoutACameraTheCameraKindsDoNothing) {
  // With no camera, kinds 1 and 2 neither present nor report a refusal; the library kind 0 still
  // presents.
  AVCaptureDevice::setCameraPresentForTesting(false);
  UIImagePickerController::setCameraAvailableForTesting(false);
  for (std::int64_t kind : {1, 2}) {
    present(kind);
    EXPECT_FALSE(presented()) << kind;
  }
  EXPECT_TRUE(delegate->calls.empty());
  present(0);
  EXPECT_TRUE(presented());
}

TEST_F(IMPhotoPickerControllerTest, StoresAPhotoAndItsThumbnail) {
  present(0);
  // 3000 × 2000 is saved fitted to the screen's 750 pixels (750 × 500), and its thumbnail fitted
  // to 370 wide.
  ASSERT_TRUE(picker->imagePicker()->pickImage(pickerFixtureImage(3000, 2000)));
  ASSERT_EQ(delegate->calls.size(), 1u);
  const auto call = delegate->calls[0];
  EXPECT_EQ(call.kind, "image");
  // The delegate hears first; the animated dismissal follows.
  EXPECT_TRUE(call.pickerShowing);
  // Only after the transitions finish is the picker gone, which shows the delegate was called
  // before the animated dismissal ended.
  finishTransitions();
  EXPECT_FALSE(presented());

  const std::string tmp = NSTemporaryDirectory();
  // Photo files are named with the prefix o_ and thumbnails with t_, directly inside the temporary
  // folder.
  EXPECT_EQ(call.path.rfind(tmp + "o_", 0), 0u) << call.path;
  EXPECT_EQ(call.thumbnail.rfind(tmp + "t_", 0), 0u) << call.thumbnail;
  // The folder is owner-only (0700) and each file owner read-write (0600).
  EXPECT_EQ(pickerFileMode(Sandbox::temporaryDirectory()), 0700u);
  EXPECT_EQ(pickerFileMode(call.path), 0600u);
  EXPECT_EQ(pickerFileMode(call.thumbnail), 0600u);
  auto photo = UIImage::imageWithContentsOfFile(call.path);
  auto thumbnail = UIImage::imageWithContentsOfFile(call.thumbnail);
  ASSERT_TRUE(photo && thumbnail);
  EXPECT_EQ(photo->size(), CGSizeMake(750, 500));
  EXPECT_EQ(thumbnail->size().width, 370);
  EXPECT_EQ(call.attribute.size(), 3u);
  // Exactly three attributes: the photo file's byte count and the thumbnail's width and height as
  // %f text.
  EXPECT_EQ(call.attribute.at("size"), std::to_string(pickerFileSize(call.path)));
  EXPECT_EQ(call.attribute.at("thumbwidth"), "370.000000");
  EXPECT_EQ(call.attribute.at("thumbheight"), pickerDecimalText(thumbnail->size().height));
}

TEST_F(IMPhotoPickerControllerTest, UsesTheEditedPhotoOnlyWithEditing) {
  for (bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "editing" : "no editing");
    delegate->calls.clear();
    picker->setAllowEditing(editing);
    present(0);
    UIImagePickerMediaInfo info;
    info.mediaType = kUTTypeImage;
    // The two images differ in colour and size, so the saved size tells which one was used: the
    // edited image only when editing is on.
    info.originalImage = pickerFixtureImage(200, 100, kRed);
    info.editedImage = pickerFixtureImage(120, 90, kGreen);
    ASSERT_TRUE(picker->imagePicker()->pickWithInfo(info));
    ASSERT_EQ(delegate->calls.size(), 1u);
    auto stored = UIImage::imageWithContentsOfFile(delegate->calls[0].path);
    auto thumbnail = UIImage::imageWithContentsOfFile(delegate->calls[0].thumbnail);
    ASSERT_TRUE(stored && thumbnail);
    // Small enough: the thumbnail is the photo's own size.
    const CGSize expected = editing ? CGSizeMake(120, 90) : CGSizeMake(200, 100);
    EXPECT_EQ(stored->size(), expected);
    EXPECT_EQ(thumbnail->size(), expected);
    // The dismissal is finished before the next round presents again.
    finishTransitions();
  }
}

TEST_F(IMPhotoPickerControllerTest, DeliversNothingWhenTheFilesCannotBeMade) {
  // A photo without a picture.
  present(0);
  UIImagePickerMediaInfo empty;
  empty.mediaType = kUTTypeImage;
  // Image info without a picture delivers nothing and leaves the picker up; the same holds for an
  // unknown media type.
  ASSERT_TRUE(picker->imagePicker()->pickWithInfo(empty));
  // Another media type is ignored.
  UIImagePickerMediaInfo other;
  other.mediaType = "public.audio";
  ASSERT_TRUE(picker->imagePicker()->pickWithInfo(other));
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_TRUE(presented());

  // A file where the temporary folder should be.
  std::filesystem::remove_all(Sandbox::temporaryDirectory());
  ASSERT_TRUE(FileUtil::writeFileAtomically(Sandbox::temporaryDirectory(), "in the way"));
  ASSERT_TRUE(picker->imagePicker()->pickImage(pickerFixtureImage(40, 30)));
  EXPECT_TRUE(delegate->calls.empty());
  finishTransitions();
  EXPECT_TRUE(presented());
}

TEST_F(IMPhotoPickerControllerTest, NeverOverwritesAnExistingFile) {
  const std::string tmp = NSTemporaryDirectory();
  // Every name of this second and the next is taken.
  const long now = static_cast<long>(std::time(nullptr));
  for (long second : {now, now + 1}) {
    for (int n = 0; n < 1000; ++n) {
      std::FILE* file = std::fopen((tmp + "o_" + std::to_string(second) + std::to_string(n) + ".jpg").c_str(), "w");
      ASSERT_TRUE(file);
      std::fputs("keep", file);
      std::fclose(file);
    }
  }
  if (static_cast<long>(std::time(nullptr)) <= now + 1) {
    EXPECT_FALSE(IMPhotoPickerController::reserveTemporaryFile(tmp, "o_", ".jpg"));
  }
  std::string kept;
  // One of the taken files still holds "keep", so reservation did not overwrite it.
  ASSERT_TRUE(FileUtil::readFile(tmp + "o_" + std::to_string(now) + "7.jpg", kept));
  EXPECT_EQ(kept, "keep");
  // Free names: each one new, empty and 0600.
  std::set<std::string> made;
  // Twenty reservations in a row must all be new paths to files that were created empty with mode
  // 0600.
  for (int i = 0; i < 20; ++i) {
    auto path = IMPhotoPickerController::reserveTemporaryFile(tmp, "t_", ".jpg");
    ASSERT_TRUE(path);
    EXPECT_TRUE(made.insert(*path).second);
    EXPECT_EQ(pickerFileMode(*path), 0600u);
    EXPECT_EQ(pickerFileSize(*path), 0);
  }
}

TEST_F(IMPhotoPickerControllerTest, ExportsAPickedVideo) {
  TestVideoClip::Options options;
  // 129 frames make 12.9 s; the length attribute expects "12", the whole seconds.
  options.frames = 129;  // 12.9 s
  // A 90° turn makes the 64 × 32 stored picture upright as 32 × 64, the size the still must have.
  options.rotation = 90;
  const std::string source = FileUtil::join(sandboxRoot, "recorded.mp4");
  ASSERT_TRUE(TestVideoClip::writeWith(source, options));
  present(3);
  ASSERT_TRUE(picker->imagePicker()->pickMovie(NSURL::fileURLWithPath(source)));
  // The overlay covers the picker while the export runs.
  EXPECT_EQ(ProgressHUD::allHUDsForView(window).size(), 1u);
  ASSERT_TRUE(waitFor([&] { return !delegate->calls.empty(); }));
  const auto call = delegate->calls[0];
  EXPECT_EQ(call.kind, "video");
  // Dismissed without animation before the delegate hears.
  EXPECT_FALSE(call.pickerShowing);
  EXPECT_FALSE(presented());
  EXPECT_TRUE(ProgressHUD::allHUDsForView(window).empty());

  EXPECT_EQ(call.path.rfind(NSTemporaryDirectory() + "/o_", 0), 0u) << call.path;
  EXPECT_EQ(call.thumbnail.rfind(NSTemporaryDirectory() + "/t_", 0), 0u) << call.thumbnail;
  // Videos carry two attributes, length and the file's byte count; the export file is moved away
  // from export.mp4.
  EXPECT_EQ(call.attribute.size(), 2u);
  EXPECT_EQ(call.attribute.at("length"), "12");
  EXPECT_EQ(call.attribute.at("size"), std::to_string(pickerFileSize(call.path)));
  EXPECT_FALSE(FileUtil::exists(NSTemporaryDirectory() + "export.mp4"));
  auto asset = AVURLAsset::URLAssetWithURL_options(NSURL::fileURLWithPath(call.path), nullptr);
  EXPECT_EQ(asset->tracksWithMediaType(AVMediaTypeVideo).size(), 1u);
  // The still is upright (a portrait recording) and within the thumbnail bound.
  auto still = UIImage::imageWithContentsOfFile(call.thumbnail);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->size(), CGSizeMake(32, 64));
  EXPECT_EQ(pickerFileMode(call.thumbnail), 0600u);
}

// A clip of which no still can be made (no picture at all) is delivered
// all the same, with an empty preview file.
TEST_F(IMPhotoPickerControllerTest, AVideoWithoutAStillIsAttachedWithAnEmptyPreview) {
  // An exported file from which no still can be taken (it has sound only).
  TestVideoClip::Options options;
  // A sound-only clip is written straight at the export name and handed to storeExportedVideo,
  // skipping the picker, so no still can be taken from it.
  options.video = false;
  options.audio = true;
  const std::string exported = NSTemporaryDirectory() + "export.mp4";
  ASSERT_TRUE(TestVideoClip::writeWith(exported, options));
  const long exportedSize = pickerFileSize(exported);
  std::string videoPath, stillPath;
  const auto attribute = IMPhotoPickerController::storeExportedVideo(NSURL::fileURLWithPath(exported),
                                                                     CGSizeMake(370, 300), videoPath, stillPath);
  // Storing still succeeds: the file is moved to the video path with its size kept, and an empty
  // still file is made.
  ASSERT_TRUE(attribute);
  EXPECT_EQ(pickerFileSize(videoPath), exportedSize);
  EXPECT_FALSE(FileUtil::exists(exported)) << "moved to the video path";
  EXPECT_EQ(attribute->at("size"), std::to_string(exportedSize));
  EXPECT_TRUE(FileUtil::exists(stillPath));
  EXPECT_EQ(pickerFileSize(stillPath), 0);
}

// The picker shows a light status bar; whichever way it closes (a photo, a
// video, cancel), the style from before comes back.
TEST_F(IMPhotoPickerControllerTest, TheStatusBarStyleComesBackWhenThePickerCloses) {
  const std::string clip = FileUtil::join(sandboxRoot, "clip.mp4");
  ASSERT_TRUE(TestVideoClip::write(clip, 0));
  struct Case {
    const char* name;
    std::int64_t kind;
    // Each case closes the picker in its own way; the ASSERTs are allowed inside the lambdas
    // because they return void.
    std::function<void()> close;
  };
  const Case cases[] = {
      {"photo", 0, [&] { ASSERT_TRUE(picker->imagePicker()->pickImage(pickerFixtureImage(40, 30))); }},
      {"video", 3,
       [&] {
         ASSERT_TRUE(picker->imagePicker()->pickMovie(NSURL::fileURLWithPath(clip)));
         // A picked video is dismissed only after its export, so the case waits until the picker
         // has closed.
         ASSERT_TRUE(waitFor([&] { return !presented(); }));
       }},
      {"cancel", 0, [&] { ASSERT_TRUE(picker->imagePicker()->cancel()); }},
  };
  auto application = UIApplication::sharedApplication();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset to the default style before each case, so the closing check proves the earlier style
    // comes back instead of reading one left by the previous case.
    application->setStatusBarStyle(UIStatusBarStyleDefault);
    present(c.kind);
    ASSERT_TRUE(presented());
    EXPECT_EQ(application->statusBarStyle(), UIStatusBarStyleLightContent);
    c.close();
    finishTransitions();
    EXPECT_FALSE(presented());
    EXPECT_EQ(application->statusBarStyle(), UIStatusBarStyleDefault);
  }
}

TEST_F(IMPhotoPickerControllerTest, AFailedExportOrAGonePickerDeliversNothing) {
  const std::string text = FileUtil::join(sandboxRoot, "notes.mov");
  ASSERT_TRUE(FileUtil::writeFileAtomically(text, "not a video"));
  present(3);
  ASSERT_TRUE(picker->imagePicker()->pickMovie(NSURL::fileURLWithPath(text)));
  // A failed export removes its overlay; after the loop goes idle there is no delegate call, the
  // picker is still presented and the temporary folder is empty.
  ASSERT_TRUE(waitFor([&] { return ProgressHUD::allHUDsForView(window).empty(); }));
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_TRUE(presented());
  EXPECT_TRUE(temporaryFiles().empty());

  // The delegate goes while the export runs: the picker still closes, nobody is called.
  const std::string source = FileUtil::join(sandboxRoot, "clip.mp4");
  ASSERT_TRUE(TestVideoClip::write(source, 0));
  ASSERT_TRUE(picker->imagePicker()->pickMovie(NSURL::fileURLWithPath(source)));
  // The test drops its delegate while the export runs; the picker must still close and remove the
  // overlay, and no call is recorded.
  delegate.reset();
  ASSERT_TRUE(waitFor([&] { return !presented(); }));
  EXPECT_TRUE(ProgressHUD::allHUDsForView(window).empty());
}

}  // namespace
