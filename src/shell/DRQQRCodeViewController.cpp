/*
 * Implements the QR scanner screen. viewDidLoad shows a spinner and half a second later initScan
 * adds the "相册" button, keeps a torch-capable camera, prepares the sound, builds the capture chain
 * and the overlay, and then starts reading. Reading runs a repeating timer that drives
 * animationLine, plus the capture session when one was built. A camera read or a picture from the
 * library ends in showResult, which pushes a web page for an http(s) address and shows an alert
 * otherwise. The scan line's restart flag lives at file scope, so every scanner instance shares
 * it.
 */
#include "shell/DRQQRCodeViewController.h"

#include "broadcast/LiveWebViewPlayerViewController.h"
#include "foundation/NSBundle.h"
#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "kits/BarcodeDecoder.h"
#include "media/AVAudioPlayer.h"
#include "media/AVCaptureDevice.h"
#include "media/AVCaptureDeviceInput.h"
#include "media/AVCaptureSession.h"
#include "media/AVCaptureVideoPreviewLayer.h"
#include "media/AVMetadataMachineReadableCodeObject.h"
#include "media/AudioServices.h"
#include "portal/UIColor+QELA.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"

namespace {

// Starts true and keeps its value from one scanner to the next.
bool gLineRestart = true;

// The main screen's size, used for the overlay layout and for the output's rectangle of interest.
CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }

// The alert has no delegate and no extra buttons; it is shown and not kept here.
void showAlert(std::optional<std::string> title, std::optional<std::string> message, const std::string& button) {
  auto alert = std::make_shared<UIAlertView>(std::move(title), std::move(message), std::weak_ptr<UIAlertViewDelegate>(),
                                             button, std::vector<std::string>{});
  alert->show();
}

// An absolute http or https address with a host.
std::shared_ptr<NSURL> webURL(const std::string& text) {
  auto url = NSURL::URLWithString(text);
  if (!url || !url->scheme() || !url->host() || url->host()->empty()) return nullptr;
  const std::string& scheme = *url->scheme();
  if (scheme != "http" && scheme != "https") return nullptr;
  return url;
}

}  // namespace

void DRQQRCodeViewController::setLineRestartFlagForTesting(bool flag) { gLineRestart = flag; }

// The torch is switched off only when this screen turned it on and it is not already off; if the
// lock fails, the torch is left as it is.
DRQQRCodeViewController::~DRQQRCodeViewController() {
  // A torch left on would stay on after the screen is gone.
  if (isLightOn_ && device_ && device_->torchMode() != AVCaptureTorchModeOff) {
    if (device_->lockForConfiguration_error(nullptr)) {
      device_->setTorchMode(AVCaptureTorchModeOff);
      device_->unlockForConfiguration();
    }
  }
  if (qrSession_) {
    // Only the first input and the first output are removed, which is all that initUI adds.
    auto inputs = qrSession_->inputs();
    if (!inputs.empty()) qrSession_->removeInput(inputs.front());
    auto outputs = qrSession_->outputs();
    if (!outputs.empty()) qrSession_->removeOutput(outputs.front());
    if (qrSession_->isRunning()) qrSession_->stopRunning();
    qrSession_.reset();
  }
  qrVideoPreviewLayer_.reset();
  line_.reset();
  if (lineTimer_) {
    lineTimer_->invalidate();
    lineTimer_.reset();
  }
}

// The spinner is 50 × 50, centred across the screen at y 155; it stays visible until initScan
// hides it.
void DRQQRCodeViewController::viewDidLoad() {
  KDBaseViewController::viewDidLoad();
  auto v = view();
  v->setBackgroundColor(UIColor::blackColor());
  const CGSize screen = screenSize();
  act_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
  act_->setFrame(CGRectMake(screen.width / 2 - 25, 155, 50, 50));
  act_->setHidesWhenStopped(false);
  act_->startAnimating();
  v->addSubview(act_);

  // Held weakly: a scanner that is gone before the set-up starts no camera.
  std::weak_ptr<DRQQRCodeViewController> weak = self<DRQQRCodeViewController>();
  // initScan runs 0.5 s later on the main run loop, and only if the scanner still exists then.
  RunLoop::main().performAfter(
      0.5,
      [weak] {
        if (auto strong = weak.lock()) strong->initScan();
      },
      this);
}

void DRQQRCodeViewController::viewWillAppear(bool animated) {
  KDBaseViewController::viewWillAppear(animated);
  setTitle(std::string("扫一扫"));
}

void DRQQRCodeViewController::viewWillDisappear(bool animated) {
  KDBaseViewController::viewWillDisappear(animated);
  if (lineTimer_) {
    lineTimer_->invalidate();
    lineTimer_.reset();
  }
}

// The order matters: initUI must come before startDRQQRCodeReading so there is a session to start,
// and the overlay must come first so animationLine finds the line.
void DRQQRCodeViewController::initScan() {
  auto me = self<DRQQRCodeViewController>();
  navigationItem()->setRightBarButtonItem(
      std::make_shared<UIBarButtonItem>(std::string("相册"), UIBarButtonItemStylePlain,
                                        UITargetAction::make(me, &DRQQRCodeViewController::selectFromPhotoPicker)));

  // device_ is kept only when it has a torch; otherwise it is null and the torch calls change only
  // the button title. initUI asks for its own default camera, separately from device_.
  device_ = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  if (device_ && !device_->hasTorch()) device_.reset();
  isLightOn_ = false;

  // This flag decides whether playSuccess sounds and vibrates at all.
  mp3Ispre_ = prepAudio();
  initUI();
  setOverlayPickerView();
  startDRQQRCodeReading();

  // Stopping first and then setting hidesWhenStopped hides the spinner.
  act_->stopAnimating();
  act_->setHidesWhenStopped(true);
}

// Returns false when the bundle has no such resource, when the file is absent, or when the player
// cannot be built; that last case logs the error text or "(null)".
bool DRQQRCodeViewController::prepAudio() {
  auto path = NSBundle::mainBundle().pathForResource_ofType("qrcode_completed", "mp3");
  if (!path || !FileUtil::exists(*path)) return false;
  std::shared_ptr<NSError> error;
  player_ = AVAudioPlayer::playerWithContentsOfURL_error(NSURL::fileURLWithPath(*path), &error);
  if (!player_) {
    NSLog("Error:" + (error ? error->localizedDescription() : std::string("(null)")));
    return false;
  }
  player_->prepareToPlay();
  player_->setNumberOfLoops(1);
  return true;
}

// On any error or missing input it shows the camera-permission alert and returns, leaving
// qrSession_ null, so reading later runs only the scan line.
void DRQQRCodeViewController::initUI() {
  auto me = self<DRQQRCodeViewController>();
  std::shared_ptr<NSError> error;
  auto input = AVCaptureDeviceInput::deviceInputWithDevice_error(
      AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), &error);
  if (error || !input) {
    showAlert(std::nullopt, std::string("请在iPhone的“设置-隐私-相机”选项中，允许 Orbenta 访问你的相机"), "好");
    return;
  }

  auto output = std::make_shared<AVCaptureMetadataOutput>();
  // Results arrive on the main run loop, at this object.
  output->setMetadataObjectsDelegate_queue(std::static_pointer_cast<AVCaptureMetadataOutputObjectsDelegate>(me),
                                           RunLoop::main());
  output->setRectOfInterest(getReaderViewBoundsWithSize(CGSizeMake(kBoxSide, kBoxSide)));

  auto session = std::make_shared<AVCaptureSession>();
  // Input and output are added only when the session accepts them.
  if (session->canAddInput(input)) session->addInput(input);
  if (session->canAddOutput(output)) session->addOutput(output);
  output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});

  auto preview = AVCaptureVideoPreviewLayer::layerWithSession(session);
  preview->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
  preview->setFrame(view()->layer()->bounds());
  // Index 0 puts the preview under the spinner and under the overlay views added later.
  view()->layer()->insertSublayer_atIndex(preview, 0);

  qrVideoPreviewLayer_ = preview;
  qrSession_ = session;
}

// The result is in fractions of the screen. On a 375 × 667 screen with a 200 × 200 box: x = 80/667
// ≈ 0.12, y = 87.5/375 ≈ 0.23, width = 200/667 ≈ 0.30, height = 200/375 ≈ 0.53.
CGRect DRQQRCodeViewController::getReaderViewBoundsWithSize(CGSize size) const {
  // The output's axes: x runs down the portrait screen, y across it.
  const CGSize screen = screenSize();
  return CGRectMake(kBoxTop / screen.height, ((screen.width - size.width) / 2) / screen.width,
                    size.height / screen.height, size.width / screen.width);
}

// On a 375-wide screen, L = 87.5 and B = 280. The bands use the screen width, while the box width
// uses the view width; the two agree only when the view spans the screen.
void DRQQRCodeViewController::setOverlayPickerView() {
  auto me = self<DRQQRCodeViewController>();
  auto v = view();
  const CGSize screen = screenSize();
  const double W = screen.width;
  const double H = screen.height;
  const double L = (W - kBoxSide) / 2;
  const double V = v->frame().size.width;
  const double B = kBoxTop + kBoxSide;

  // The line is 300 pt wide, centred, and starts at the box top. It is added before the bands, so
  // its parts outside the 200-pt box lie under the 0.65 side bands.
  line_ = std::make_shared<UIImageView>(CGRectMake((W - 300) / 2, kBoxTop, 300, 11.25));
  line_->setImage(UIImage::imageNamed("QRCodeLine"));
  v->addSubview(line_);

  auto band = [&](CGRect frame, double alpha) {
    auto b = std::make_shared<UIView>(frame);
    b->setBackgroundColor(UIColor::blackColor());
    b->setAlpha(alpha);
    v->addSubview(b);
  };
  band(CGRectMake(0, 0, W, kBoxTop), 0.65);
  band(CGRectMake(0, kBoxTop, L, kBoxSide), 0.65);
  band(CGRectMake(W - L, kBoxTop, L, kBoxSide), 0.65);
  // The band below the box is fully opaque; the other three let the preview show through dimmed.
  band(CGRectMake(0, B, W, H - B), 1.0);

  auto box = std::make_shared<UIView>(CGRectMake(L, kBoxTop, V - 2 * L, kBoxSide));
  box->setBackgroundColor(UIColor::clearColor());
  box->layer()->setBorderWidth(0.5);
  box->layer()->setBorderColor(UIColor::whiteColor());
  v->addSubview(box);

  // A missing image gives a 0 × 0 corner. place works out the origin from the image size, so the
  // right and bottom corners sit inside the box edges. For example, a 20-pt top-right image on a
  // 375 screen goes to x = 375 − 87.5 − 20 = 267.5.
  auto corner = [&](const char* name, auto place) {
    auto image = UIImage::imageNamed(name);
    const CGSize s = image ? image->size() : CGSizeMake(0, 0);
    auto iv = std::make_shared<UIImageView>(image);
    iv->setFrame(CGRectMake(0, 0, s.width, s.height));
    CGRect f = iv->frame();
    f.origin = place(s);
    iv->setFrame(f);
    v->addSubview(iv);
  };
  corner("QRCodeTopLeft", [&](CGSize) { return CGPointMake(L, kBoxTop); });
  corner("QRCodeTopRight", [&](CGSize s) { return CGPointMake(W - L - s.width, kBoxTop); });
  corner("QRCodebottomLeft", [&](CGSize s) { return CGPointMake(L, B - s.height); });
  corner("QRCodebottomRight", [&](CGSize s) { return CGPointMake(W - L - s.width, B - s.height); });

  auto hint = std::make_shared<UILabel>(CGRectMake(L, B + 15, kBoxSide, 20));
  hint->setBackgroundColor(UIColor::clearColor());
  hint->setTextAlignment(NSTextAlignmentCenter);
  hint->setFont(UIFont::boldSystemFontOfSize(14.5));
  hint->setTextColor(UIColor::whiteColor());
  hint->setText("将二维码置于框内,即可自动扫描");
  v->addSubview(hint);

  // The buttons fire on touch down, not on touch up. Both sit 70 pt below the box: the torch
  // button at x 40, the rescan button 140 pt from the view's right edge.
  auto button = [&](CGRect frame, const char* title,
                    void (DRQQRCodeViewController::*action)(const std::shared_ptr<NSObject>&)) {
    auto b = std::make_shared<UIButton>(frame);
    b->setTitle_forState(std::string(title), UIControlStateNormal);
    b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17.5));
    b->setBackgroundColor(UIColor::blueColor());
    b->addTarget_action_forControlEvents(me, action, UIControlEventTouchDown);
    v->addSubview(b);
    return b;
  };
  fashbtn_ = button(CGRectMake(40, B + 70, 100, 40), "打开电筒", &DRQQRCodeViewController::fashOpenClose);
  button(CGRectMake(V - 140, B + 70, 100, 40), "重新扫描", &DRQQRCodeViewController::refreshScan);
}

void DRQQRCodeViewController::startDRQQRCodeReading() {
  // Returns at once while the timer exists, so the session is not started again either; a rescan
  // during a running scan does nothing.
  if (lineTimer_) return;
  // The timer holds the screen weakly, so a running line does not keep it.
  std::weak_ptr<DRQQRCodeViewController> weak = self<DRQQRCodeViewController>();
  // Ticks 16 times a second. When the screen is gone, the timer invalidates itself.
  lineTimer_ = NSTimer::scheduledTimer(kLineInterval, true, [weak](NSTimer& timer) {
    if (auto strong = weak.lock()) {
      strong->animationLine();
    } else {
      timer.invalidate();
    }
  });
  if (qrSession_) qrSession_->startRunning();
}

void DRQQRCodeViewController::stopDRQQRCodeReading() {
  // Dropping the timer lets a later start create a new one.
  if (lineTimer_) {
    lineTimer_->invalidate();
    lineTimer_.reset();
  }
  if (qrSession_) qrSession_->stopRunning();
  NSLog("stop reading");
}

void DRQQRCodeViewController::cancleDRQQRCodeReading() {
  stopDRQQRCodeReading();
  if (cancelBlock_) cancelBlock_(self<DRQQRCodeViewController>());
  NSLog("cancle reading");
}

void DRQQRCodeViewController::animationLine() {
  if (!line_) return;
  CGRect frame = line_->frame();
  auto line = line_;
  auto stepDown = [line](CGRect f) {
    UIView::animateWithDuration_animations(0.05, [line, f]() mutable {
      f.origin.y += 5;
      line->setFrame(f);
    });
  };
  if (gLineRestart) {
    frame.origin.y = kBoxTop;
    gLineRestart = false;
    stepDown(frame);
  } else if (frame.origin.y >= kBoxTop && frame.origin.y < 268) {
    stepDown(frame);
  } else if (frame.origin.y >= 268) {
    frame.origin.y = kBoxTop;
    line_->setFrame(frame);
    gLineRestart = true;
  } else {
    gLineRestart = true;
  }
}

void DRQQRCodeViewController::captureOutput_didOutputMetadataObjects_fromConnection(
    const std::shared_ptr<AVCaptureOutput>&, const std::vector<std::shared_ptr<AVMetadataObject>>& metadataObjects,
    const std::shared_ptr<AVCaptureConnection>&) {
  // Nothing is stopped for an empty batch.
  if (metadataObjects.empty()) return;
  // Reading stops before the result is handled and stays stopped until a rescan.
  stopDRQQRCodeReading();
  std::optional<std::string> text;
  // Only the first object is read; one that is not a machine-readable code counts like an empty
  // text.
  if (auto code = std::dynamic_pointer_cast<AVMetadataMachineReadableCodeObject>(metadataObjects.front())) {
    text = code->stringValue();
  }
  auto me = self<DRQQRCodeViewController>();
  if (text && !text->empty()) {
    // showResult may push the web page before the success block runs.
    playSuccess();
    showResult(*text);
    if (successBlock_) successBlock_(me, *text);
  } else {
    // The message is the read text, or none when there was none.
    showAlert(std::string("无效的结果"), text, "确定");
    if (failBlock_) failBlock_(me);
  }
}

// Case-sensitive; "https…" matches, and so does "httpx…", which webURL later rejects.
bool DRQQRCodeViewController::isWebUrl(const std::string& text) { return text.find("http") == 0; }

void DRQQRCodeViewController::playSuccess() {
  if (!mp3Ispre_) return;
  if (player_) player_->play();
  // Vibration also depends on the sound having been prepared.
  AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
}

void DRQQRCodeViewController::showInvalid(const std::string& text) {
  showAlert(std::string("无效的结果"), text, "确定");
}

void DRQQRCodeViewController::showResult(const std::string& text) {
  // Only a real http(s) address opens a page; anything else is shown as text.
  auto url = isWebUrl(text) ? webURL(text) : nullptr;
  if (!url) {
    showInvalid(text);
    return;
  }
  auto web = std::make_shared<LiveWebViewPlayerViewController>();
  web->setURL(url);
  web->setCurtitle(std::string("扫描结果"));
  // Without a navigation controller nothing is shown for a valid address.
  if (auto nav = navigationController()) nav->pushViewController_animated(web, true);
}

void DRQQRCodeViewController::selectFromPhotoPicker(const std::shared_ptr<NSObject>&) {
  auto picker = std::make_shared<UIImagePickerController>();
  picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
  picker->setAllowsEditing(false);
  // The picker reports back to this screen, which decodes in getURLWithImage.
  picker->setDelegate(self<DRQQRCodeViewController>());
  presentViewController_animated_completion(picker, true, nullptr);
}

void DRQQRCodeViewController::navigationController_willShowViewController_animated(
    const std::shared_ptr<UINavigationController>& navigationController, const std::shared_ptr<UIViewController>&,
    bool) {
  // Tints the bar of the navigation controller about to show a screen.
  navigationController->navigationBar()->setTintColor(UIColor_QELA::mainColor());
}

void DRQQRCodeViewController::imagePickerController_didFinishPickingMediaWithInfo(
    const std::shared_ptr<UIImagePickerController>& picker, const UIImagePickerMediaInfo& info) {
  auto image = info.originalImage;
  std::weak_ptr<DRQQRCodeViewController> weak = self<DRQQRCodeViewController>();
  // Decoding runs after the picker is dismissed, and only if the scanner still exists.
  picker->dismissViewControllerAnimated_completion(true, [weak, image] {
    if (auto strong = weak.lock()) strong->getURLWithImage(image);
  });
}

void DRQQRCodeViewController::getURLWithImage(const std::shared_ptr<UIImage>& image) {
  // No picture means nothing to decode.
  std::optional<BarcodeResult> result;
  if (image) result = BarcodeDecoder::decodeImage(image);
  // Sound and vibration come before the result is checked, so a failed decode sounds too.
  playSuccess();
  if (!result) {
    showAlert(std::string("解析失败"), std::nullopt, "确定");
    return;
  }
  showResult(result->text);
}

void DRQQRCodeViewController::fashOpenClose(const std::shared_ptr<NSObject>& sender) {
  // The flag flips first; the button title follows the flag even when there is no device or the
  // lock fails.
  isLightOn_ = !isLightOn_;
  if (isLightOn_) {
    turnOnLed(sender);
  } else {
    turnOffLed(sender);
  }
}

void DRQQRCodeViewController::turnOnLed(const std::shared_ptr<NSObject>&) {
  if (device_ && device_->lockForConfiguration_error(nullptr)) {
    device_->setTorchMode(AVCaptureTorchModeOn);
    device_->unlockForConfiguration();
  }
  fashbtn_->setTitle_forState(std::string("关闭电筒"), UIControlStateNormal);
}

void DRQQRCodeViewController::turnOffLed(const std::shared_ptr<NSObject>&) {
  if (device_ && device_->lockForConfiguration_error(nullptr)) {
    device_->setTorchMode(AVCaptureTorchModeOff);
    device_->unlockForConfiguration();
  }
  fashbtn_->setTitle_forState(std::string("打开电筒"), UIControlStateNormal);
}

// Restarts the line and the session only after a read or leaving the screen has dropped the timer.
void DRQQRCodeViewController::refreshScan(const std::shared_ptr<NSObject>&) { startDRQQRCodeReading(); }
