/*
 * Tests the QR scanner screen. Each test launches the application with fresh capture, audio and
 * vibration stubs and pushes a new scanner. The scanner sets up its camera session, preview layer,
 * scan line, torch and album buttons only after half a second. Camera results are delivered
 * through the session's metadata output onto the main queue. The tests check which page is pushed
 * or which alert is shown, the sound and vibration, the success and fail callbacks, and that
 * reading stops. They also cover rescans, missing cameras, decoding picked photos, torch toggling,
 * and teardown when the screen is left.
 */
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSBundle.h"
#include "foundation/Sandbox.h"

#include "ShellTest.h"
#include "broadcast/LiveWebViewPlayerViewController.h"
#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "graphics/UIColor.h"
#include "graphics/UIImage.h"
#include "media/AVAudioPlayer.h"
#include "media/AVCaptureDevice.h"
#include "media/AVCaptureMetadataOutput.h"
#include "media/AVCaptureSession.h"
#include "media/AVCaptureVideoPreviewLayer.h"
#include "media/AVMetadataMachineReadableCodeObject.h"
#include "media/AudioServices.h"
#include "platform/kits/QRPicture.h"
#include "portal/UIColor+QELA.h"
#include "shell/DRQQRCodeViewController.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UIImagePickerController.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"

namespace {

using Objects = std::vector<std::shared_ptr<AVMetadataObject>>;

// A nullopt text is allowed, giving a code object with no string value.
std::shared_ptr<AVMetadataObject> qr(std::optional<std::string> text) {
  return AVMetadataMachineReadableCodeObject::objectWithType_stringValue(AVMetadataObjectTypeQRCode, std::move(text));
}

class DRQQRCodeViewControllerTest : public ShellTest {
 protected:
  // The stubs are reset before launch, so the sound, vibration and session counters start at zero
  // for each test.
  void SetUp() override {
    ShellTest::SetUp();
    AVCaptureDevice::resetForTesting();
    AVCaptureSession::resetForTesting();
    AVAudioPlayer::resetForTesting();
    AudioServices::resetForTesting();
    launch();
  }
  // The scanner is released first, so it tears down its session before the stubs are reset; the
  // resources variable is cleared because one test redirects it.
  void TearDown() override {
    scanner.reset();
    unsetenv("ORBENTA_RESOURCES_DIR");
    AVCaptureSession::resetForTesting();
    AVCaptureDevice::resetForTesting();
    ShellTest::TearDown();
  }

  // Pushes a new scanner; with setUp, lets its half-second set-up run.
  void open(bool setUp = true) {
    scanner = std::make_shared<DRQQRCodeViewController>();
    navigation()->pushViewController_animated(scanner, false);
    driver.runUntilIdle();
    // Half a second is exactly when the delayed set-up fires; open(false) leaves it pending.
    if (setUp) driver.advance(0.5);
  }
  // The camera sees the objects; they arrive on the main queue.
  void see(const Objects& objects) {
    // The first output is taken as the metadata output; the assertion fails if delivery is
    // refused, e.g. when no session was set up.
    auto output = std::dynamic_pointer_cast<AVCaptureMetadataOutput>(scanner->qrSession()->outputs().front());
    ASSERT_TRUE(output->deliverMetadataObjects(objects));
    driver.runUntilIdle();
  }
  // Reading means the line timer exists and the capture session is running; a result stops both.
  bool reading() const { return scanner->lineTimer() && scanner->qrSession() && scanner->qrSession()->isRunning(); }
  std::shared_ptr<LiveWebViewPlayerViewController> webPage() const {
    return std::dynamic_pointer_cast<LiveWebViewPlayerViewController>(navigation()->topViewController());
  }
  std::shared_ptr<UIImagePickerController> openPicker() {
    auto item = scanner->navigationItem()->rightBarButtonItem();
    EXPECT_TRUE(item);
    if (!item) return nullptr;
    EXPECT_EQ(item->title().value_or(""), "相册");
    EXPECT_TRUE(driver.tapText("相册"));
    driver.runUntilIdle();
    // The extra second lets the picker's presentation finish before it is looked up.
    driver.advance(1);
    return std::dynamic_pointer_cast<UIImagePickerController>(scanner->presentedViewController());
  }
  static int vibrations() { return AudioServices::vibrationCount(); }
  static std::size_t sounds() { return AVAudioPlayer::playedFiles().size(); }

  std::shared_ptr<DRQQRCodeViewController> scanner;
};

TEST_F(DRQQRCodeViewControllerTest, NothingIsSetUpBeforeHalfASecond) {
  open(false);
  EXPECT_EQ(scanner->title().value_or(""), "扫一扫");
  EXPECT_TRUE(scanner->act()->isAnimating());
  // The indicator is centred on the 320-point width: x = 160 - 25 = 135.
  EXPECT_EQ(scanner->act()->frame(), CGRectMake(320 / 2.0 - 25, 155, 50, 50));
  driver.advance(0.49);
  EXPECT_FALSE(scanner->navigationItem()->rightBarButtonItem());
  EXPECT_FALSE(scanner->qrSession());
  EXPECT_FALSE(scanner->line());
  EXPECT_FALSE(driver.findViewWithText("重新扫描"));
  EXPECT_TRUE(AVCaptureSession::runningSessions().empty());

  // 0.49 + 0.01 reaches the 0.5-second mark, so everything appears at once.
  driver.advance(0.01);
  EXPECT_TRUE(scanner->navigationItem()->rightBarButtonItem());
  ASSERT_TRUE(scanner->qrSession());
  EXPECT_TRUE(reading());
  EXPECT_TRUE(scanner->mp3Ispre());
  EXPECT_FALSE(scanner->isLightOn());
  EXPECT_FALSE(scanner->act()->isAnimating());
  EXPECT_FALSE(driver.isShowing(scanner->act()));
  EXPECT_TRUE(driver.findViewWithText("将二维码置于框内,即可自动扫描"));
  EXPECT_EQ(scanner->player()->numberOfLoops(), 1);

  auto layer = scanner->qrVideoPreviewLayer();
  ASSERT_TRUE(layer);
  EXPECT_EQ(scanner->view()->layer()->sublayers().front(), layer);
  EXPECT_EQ(layer->videoGravity(), AVLayerVideoGravityResizeAspectFill);
  auto output = std::dynamic_pointer_cast<AVCaptureMetadataOutput>(scanner->qrSession()->outputs().front());
  ASSERT_TRUE(output);
  EXPECT_EQ(output->metadataObjectTypes(), std::vector<std::string>{AVMetadataObjectTypeQRCode});
  // The 200-point box at y 80, in the output's turned axes.
  const CGRect roi = output->rectOfInterest();
  EXPECT_DOUBLE_EQ(roi.origin.x, 80.0 / 568);
  EXPECT_DOUBLE_EQ(roi.origin.y, 60.0 / 320);
  EXPECT_DOUBLE_EQ(roi.size.width, 200.0 / 568);
  EXPECT_DOUBLE_EQ(roi.size.height, 200.0 / 320);
}

TEST_F(DRQQRCodeViewControllerTest, AScannerGoneBeforeItsSetUpStartsNoCamera) {
  open(false);
  navigation()->popViewControllerAnimated(false);
  driver.runUntilIdle();
  // The weak pointer expiring shows that the pending set-up does not keep a popped scanner alive.
  std::weak_ptr<DRQQRCodeViewController> weak = scanner;
  scanner.reset();
  driver.advance(1);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(AVCaptureSession::runningSessions().empty());
}

TEST_F(DRQQRCodeViewControllerTest, ScanLineRunsDownTheBoxAndRestarts) {
  // Whatever an earlier scanner left in the shared flag, the line shows at
  // 80 first, then steps 85 … 270, sits at 80 for a tick and starts again.
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    // The flag is shared by all scanners, so both of its values are tried to show that a new
    // scanner always starts at 80.
    DRQQRCodeViewController::setLineRestartFlagForTesting(flag);
    open();
    auto line = scanner->line();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->frame(), CGRectMake(10, 80, 300, 11.25));
    std::vector<double> seen;
    // 41 ticks give 38 steps from 85 to 85 + 5 × 37 = 270, then one tick back at 80, then 85 and
    // 90.
    for (int i = 0; i < 41; ++i) {
      driver.advance(DRQQRCodeViewController::kLineInterval);
      seen.push_back(line->frame().origin.y);
    }
    std::vector<double> expected;
    for (int i = 0; i < 38; ++i) expected.push_back(85 + 5 * i);
    expected.insert(expected.end(), {80, 85, 90});
    EXPECT_EQ(seen, expected);
    navigation()->popViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

// The moving line is an endless animation, not a screen still settling: at
// every moment of its run the screen counts as settled (a terminal command
// answers at once), as it does once the line has stopped.
TEST_F(DRQQRCodeViewControllerTest, TheMovingLineLeavesTheScreenSettled) {
  AVCaptureDevice::setAuthorizationStatusForTesting(AVAuthorizationStatusAuthorized);
  open();
  ASSERT_TRUE(reading());
  int unsettled = 0;
  // 200 steps of 0.01 cover two seconds of the line's run.
  for (int step = 0; step < 200; ++step) {
    driver.advance(0.01);
    if (!driver.isSettled()) ++unsettled;
  }
  EXPECT_EQ(unsettled, 0);
  EXPECT_TRUE(reading());
}

TEST_F(DRQQRCodeViewControllerTest, CameraResults) {
  struct Case {
    const char* name;
    Objects objects;
    std::optional<std::string> webURL;   // the page pushed
    std::optional<std::string> message;  // else the "无效的结果" alert's message
    bool sounds;
    std::optional<std::string> success;  // text given to the success callback
  };
  const std::vector<Case> cases = {
      {"https", {qr("https://example.com/a?b=1")}, "https://example.com/a?b=1", {}, true, "https://example.com/a?b=1"},
      {"http", {qr("http://lanvey.cn")}, "http://lanvey.cn", {}, true, "http://lanvey.cn"},
      {"ftp", {qr("ftp://example.com/f")}, {}, "ftp://example.com/f", true, "ftp://example.com/f"},
      {"plain words", {qr("hello 你好")}, {}, "hello 你好", true, "hello 你好"},
      {"capital scheme", {qr("HTTP://example.com")}, {}, "HTTP://example.com", true, "HTTP://example.com"},
      {"http but no address", {qr("httpfoo:")}, {}, "httpfoo:", true, "httpfoo:"},
      {"empty text", {qr("")}, {}, "", false, {}},
      {"two codes", {qr("first"), qr("https://second.example")}, {}, "first", true, "first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UIAlertView::resetForTesting();
    AVAudioPlayer::resetForTesting();
    AudioServices::resetForTesting();
    open();
    std::optional<std::string> succeeded;
    int failed = 0;
    scanner->setDRQQRCodeSuncessBlock([&](const auto&, const std::string& text) { succeeded = text; });
    scanner->setDRQQRCodeFailBlock([&](const auto&) { ++failed; });
    // The position before the read is kept, to show that the line stays frozen afterwards.
    const double lineY = scanner->line()->frame().origin.y;
    see(c.objects);

    EXPECT_FALSE(scanner->lineTimer());
    EXPECT_FALSE(scanner->qrSession()->isRunning());
    driver.advance(1);
    EXPECT_EQ(scanner->line()->frame().origin.y, lineY);  // frozen
    EXPECT_EQ(sounds(), c.sounds ? 1u : 0u);
    EXPECT_EQ(vibrations(), c.sounds ? 1 : 0);
    EXPECT_EQ(succeeded, c.success);
    // The fail block runs exactly once when there is no success text, and never otherwise.
    EXPECT_EQ(failed, c.success ? 0 : 1);
    if (c.webURL) {
      auto page = webPage();
      ASSERT_TRUE(page);
      ASSERT_TRUE(page->URL());
      EXPECT_EQ(page->URL()->absoluteString(), *c.webURL);
      EXPECT_EQ(page->curtitle().value_or(""), "扫描结果");
      EXPECT_FALSE(driver.visibleAlert());
    } else {
      EXPECT_EQ(navigation()->topViewController(), scanner);
      auto alert = driver.visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title().value_or(""), "无效的结果");
      EXPECT_EQ(alert->message(), c.message);
      EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
      driver.answerAlert(0);
    }
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

TEST_F(DRQQRCodeViewControllerTest, NoObjectsChangeNothing) {
  open();
  int calls = 0;
  scanner->setDRQQRCodeFailBlock([&](const auto&) { ++calls; });
  // An empty delivery is no result: reading goes on with no alert and no callback.
  see({});
  EXPECT_TRUE(reading());
  EXPECT_FALSE(driver.visibleAlert());
  EXPECT_EQ(calls, 0);
}

TEST_F(DRQQRCodeViewControllerTest, WithoutAUsableSoundAReadNeitherSoundsNorVibrates) {
  // A resources folder without the sound, then one with an unreadable file.
  const std::string dir = sandboxRoot + "/res";
  ASSERT_TRUE(FileUtil::createDirectories(dir));
  // The resources folder is redirected to an empty directory. The second pass adds an unreadable
  // qrcode_completed.mp3, which must log an "Error:" line during set-up.
  setenv("ORBENTA_RESOURCES_DIR", dir.c_str(), 1);
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    if (present) {
      ASSERT_TRUE(FileUtil::writeFileAtomically(dir + "/qrcode_completed.mp3", "not a sound"));
    }
    Log::beginCapture();
    open();
    std::string log;
    for (auto& l : Log::endCapture()) log += l + "\n";
    EXPECT_FALSE(scanner->mp3Ispre());
    EXPECT_EQ(log.find("Error:") != std::string::npos, present);
    see({qr("https://example.com")});
    // A read still pushes its page without the sound, but neither sounds nor vibrates.
    EXPECT_TRUE(webPage());
    EXPECT_EQ(sounds(), 0u);
    EXPECT_EQ(vibrations(), 0);
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

TEST_F(DRQQRCodeViewControllerTest, RescanStartsReadingAgainAndChangesNothingWhileReading) {
  open();
  auto session = scanner->qrSession();
  auto starts = [&] {
    int n = 0;
    for (auto& call : session->calls()) n += call == "startRunning";
    return n;
  };
  EXPECT_EQ(starts(), 1);
  // A rescan while reading already is ignored: startRunning stays at one call.
  ASSERT_TRUE(driver.tapText("重新扫描"));
  driver.runUntilIdle();
  EXPECT_EQ(starts(), 1);

  see({qr("words")});
  driver.answerAlert(0);
  EXPECT_FALSE(reading());
  ASSERT_TRUE(driver.tapText("重新扫描"));
  driver.runUntilIdle();
  EXPECT_TRUE(reading());
  // After a result, a rescan starts the session a second time and the line moves again.
  EXPECT_EQ(starts(), 2);
  const double y = scanner->line()->frame().origin.y;
  driver.advance(DRQQRCodeViewController::kLineInterval);
  EXPECT_NE(scanner->line()->frame().origin.y, y);

  // A covering screen stops the line; coming back does not restart it.
  see({qr("https://example.com")});
  ASSERT_TRUE(webPage());
  navigation()->popViewControllerAnimated(false);
  driver.runUntilIdle();
  EXPECT_FALSE(scanner->lineTimer());
  EXPECT_EQ(scanner->title().value_or(""), "扫一扫");
}

TEST_F(DRQQRCodeViewControllerTest, WithoutCameraTheRestStillWorks) {
  for (bool denied : {true, false}) {
    SCOPED_TRACE(denied);
    UIAlertView::resetForTesting();
    AVCaptureDevice::resetForTesting();
    // Both a denied camera and an absent camera give the same untitled alert with no session and
    // no preview layer. The line still moves and the torch button is still shown.
    if (denied) {
      AVCaptureDevice::setAuthorizationStatusForTesting(AVAuthorizationStatusDenied);
    } else {
      AVCaptureDevice::setCameraPresentForTesting(false);
    }
    open();
    auto alert = driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->title());
    EXPECT_EQ(alert->message().value_or(""), "请在iPhone的“设置-隐私-相机”选项中，允许 Orbenta 访问你的相机");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"好"});
    driver.answerAlert(0);
    EXPECT_FALSE(scanner->qrSession());
    EXPECT_FALSE(scanner->qrVideoPreviewLayer());
    EXPECT_TRUE(AVCaptureSession::runningSessions().empty());
    ASSERT_TRUE(scanner->lineTimer());
    const double y = scanner->line()->frame().origin.y;
    driver.advance(DRQQRCodeViewController::kLineInterval * 2);
    EXPECT_NE(scanner->line()->frame().origin.y, y);
    EXPECT_TRUE(driver.findViewWithText("打开电筒"));
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

TEST_F(DRQQRCodeViewControllerTest, PhotoRoadDecodesRealPictures) {
  struct Case {
    const char* name;
    std::shared_ptr<UIImage> image;  // nullptr: a result without a picture
    std::optional<std::string> webURL;
    std::optional<std::string> alertTitle;
    std::optional<std::string> alertMessage;
  };
  // The nullptr case picks media info with no image and, like a white square with no code, ends in
  // the "解析失败" alert with no message.
  const std::vector<Case> cases = {
      {"web address", QRPicture::make("https://lanvey.cn/news?id=7"), "https://lanvey.cn/news?id=7", {}, {}},
      {"plain text", QRPicture::make("扫码结果 text"), {}, "无效的结果", "扫码结果 text"},
      // The QR page's own code, both of its pictures: it reads as the install address.
      {"the QR page's code at 2x",
       UIImage::imageWithContentsOfFile(FileUtil::join(NSBundle::mainBundle().resourcePath(), "ewm@2x.png")),
       "http://lanvey.example/apk_url.htm",
       {},
       {}},
      {"the QR page's code at 1x",
       UIImage::imageWithContentsOfFile(FileUtil::join(NSBundle::mainBundle().resourcePath(), "ewm.png")),
       "http://lanvey.example/apk_url.htm",
       {},
       {}},
      {"no code", UIImage::imageWithSolidColor(UIColor::whiteColor(), CGSizeMake(120, 120)), {}, "解析失败", {}},
      {"no picture", nullptr, {}, "解析失败", {}},
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AVAudioPlayer::resetForTesting();
    AudioServices::resetForTesting();
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    // The picker opens on the photo library without editing, and its bar is tinted with the main
    // colour.
    EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
    EXPECT_FALSE(picker->allowsEditing());
    auto tint = picker->navigationBar()->tintColor();
    ASSERT_TRUE(tint);
    EXPECT_TRUE(tint->isEqual(*UIColor_QELA::mainColor()));
    if (c.image) {
      ASSERT_TRUE(picker->pickImage(c.image));
    } else {
      ASSERT_TRUE(picker->pickWithInfo(UIImagePickerMediaInfo{kUTTypeImage, nullptr, nullptr, nullptr}));
    }
    driver.runUntilIdle();
    driver.advance(1);
    // The picker is dismissed before the result is shown.
    EXPECT_FALSE(scanner->presentedViewController());
    // Every decoded picture sounds and vibrates, also one without a code.
    EXPECT_EQ(sounds(), 1u);
    EXPECT_EQ(vibrations(), 1);
    if (c.webURL) {
      auto page = webPage();
      ASSERT_TRUE(page);
      EXPECT_EQ(page->URL()->absoluteString(), *c.webURL);
      EXPECT_EQ(page->curtitle().value_or(""), "扫描结果");
      navigation()->popViewControllerAnimated(false);
      driver.runUntilIdle();
    } else {
      auto alert = driver.visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title(), c.alertTitle);
      EXPECT_EQ(alert->message(), c.alertMessage);
      EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
      driver.answerAlert(0);
    }
    // The photo road neither stops nor restarts the camera.
    EXPECT_TRUE(scanner->qrSession()->isRunning());
  }
}

// Each tap flips the button title and isLightOn regardless of the case. The torch itself turns on
// only when the camera has a torch and the lock succeeds. device() is non-null only when the
// camera has a torch.
TEST_F(DRQQRCodeViewControllerTest, TorchButton) {
  struct Case {
    const char* name;
    bool hasTorch;
    bool lockRefused;
    std::vector<AVCaptureTorchMode> modes;  // after each of two taps
  };
  const std::vector<Case> cases = {
      {"torch", true, false, {AVCaptureTorchModeOn, AVCaptureTorchModeOff}},
      {"no torch", false, false, {AVCaptureTorchModeOff, AVCaptureTorchModeOff}},
      {"lock refused", true, true, {AVCaptureTorchModeOff, AVCaptureTorchModeOff}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AVCaptureDevice::resetForTesting();
    auto camera = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    camera->setHasTorchForTesting(c.hasTorch);
    if (c.lockRefused) camera->setLockErrorForTesting(NSError::withDescription("test", 1, "busy"));
    open();
    EXPECT_EQ(scanner->device() != nullptr, c.hasTorch);
    const std::vector<std::string> titles = {"关闭电筒", "打开电筒"};
    for (std::size_t i = 0; i < 2; ++i) {
      ASSERT_TRUE(driver.tap(scanner->fashbtn()));
      driver.runUntilIdle();
      EXPECT_EQ(scanner->fashbtn()->titleForState(UIControlStateNormal).value_or(""), titles[i]);
      EXPECT_EQ(scanner->isLightOn(), i == 0);
      EXPECT_EQ(camera->torchMode(), c.modes[i]);
    }
    navigation()->popToRootViewControllerAnimated(false);
    driver.runUntilIdle();
  }
}

TEST_F(DRQQRCodeViewControllerTest, LeavingTheScannerTurnsTheTorchOffAndStopsTheCamera) {
  open();
  auto camera = scanner->device();
  ASSERT_TRUE(camera);
  ASSERT_TRUE(driver.tap(scanner->fashbtn()));
  driver.runUntilIdle();
  EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOn);
  auto session = scanner->qrSession();
  navigation()->popViewControllerAnimated(false);
  driver.runUntilIdle();
  // The torch is turned off, and the session stops with no inputs and no outputs, once the popped
  // scanner is released.
  scanner.reset();
  driver.runUntilIdle();
  EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOff);
  EXPECT_FALSE(session->isRunning());
  EXPECT_TRUE(session->inputs().empty());
  EXPECT_TRUE(session->outputs().empty());
}

}  // namespace
