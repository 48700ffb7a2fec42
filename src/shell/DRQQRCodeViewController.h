#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Common/Base/KDBaseViewController.h"
#include "graphics/CGGeometry.h"
#include "media/AVCaptureMetadataOutput.h"
#include "uikit/UIImagePickerController.h"
#include "uikit/UINavigationController.h"

class AVAudioPlayer;
class AVCaptureDevice;
class AVCaptureSession;
class AVCaptureVideoPreviewLayer;
class NSTimer;
class UIActivityIndicatorView;
class UIButton;
class UIImage;
class UIImageView;

// The QR scanner ("扫一扫"). Half a second after its view loads it sets up the
// camera, which reads QR codes inside a 200 × 200 box near the top, the dimmed
// overlay with a moving scan line, a torch and a rescan button, and a "相册"
// bar button that decodes a picture from the photo library. An http(s)
// address opens the web-page screen "扫描结果"; any other text shows in the
// alert "无效的结果". A successful read sounds and vibrates.
class DRQQRCodeViewController : public KDBaseViewController,
                                public UIImagePickerControllerDelegate,
                                public UINavigationControllerDelegate,
                                public AVCaptureMetadataOutputObjectsDelegate {
 public:
  using SuccessBlock = std::function<void(const std::shared_ptr<DRQQRCodeViewController>&, const std::string&)>;
  using ScannerBlock = std::function<void(const std::shared_ptr<DRQQRCodeViewController>&)>;

  // Top of the reading box and its side, in points.
  static constexpr double kBoxTop = 80;
  static constexpr double kBoxSide = 200;
  // Scan line timer period.
  static constexpr double kLineInterval = 0.0625;

  DRQQRCodeViewController() = default;
  ~DRQQRCodeViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Builds the scanner; runs once, half a second after the view loaded.
  void initScan();
  // Prepares the success sound; false when it is missing or unreadable.
  bool prepAudio();
  // Builds the capture chain (or shows the camera alert when there is none).
  void initUI();
  // The metadata output's rectangle of interest for a box of that size.
  CGRect getReaderViewBoundsWithSize(CGSize size) const;
  // Builds the overlay: bands, box, corners, hint, buttons, scan line.
  void setOverlayPickerView();

  void startDRQQRCodeReading();
  void stopDRQQRCodeReading();
  void cancleDRQQRCodeReading();
  // One step of the scan line.
  void animationLine();

  void captureOutput_didOutputMetadataObjects_fromConnection(
      const std::shared_ptr<AVCaptureOutput>& output,
      const std::vector<std::shared_ptr<AVMetadataObject>>& metadataObjects,
      const std::shared_ptr<AVCaptureConnection>& connection) override;

  // Whether the text begins with "http" (lower case).
  static bool isWebUrl(const std::string& text);

  // The photo road.
  void selectFromPhotoPicker(const std::shared_ptr<NSObject>& sender);
  void imagePickerController_didFinishPickingMediaWithInfo(const std::shared_ptr<UIImagePickerController>& picker,
                                                           const UIImagePickerMediaInfo& info) override;
  void navigationController_willShowViewController_animated(
      const std::shared_ptr<UINavigationController>& navigationController,
      const std::shared_ptr<UIViewController>& viewController, bool animated) override;
  void getURLWithImage(const std::shared_ptr<UIImage>& image);

  // The torch and the rescan button.
  void fashOpenClose(const std::shared_ptr<NSObject>& sender);
  void turnOnLed(const std::shared_ptr<NSObject>& sender);
  void turnOffLed(const std::shared_ptr<NSObject>& sender);
  void refreshScan(const std::shared_ptr<NSObject>& sender);

  // --- State ---
  const std::shared_ptr<AVCaptureSession>& qrSession() const { return qrSession_; }
  const std::shared_ptr<AVCaptureVideoPreviewLayer>& qrVideoPreviewLayer() const { return qrVideoPreviewLayer_; }
  const std::shared_ptr<UIImageView>& line() const { return line_; }
  const std::shared_ptr<NSTimer>& lineTimer() const { return lineTimer_; }
  const std::shared_ptr<AVAudioPlayer>& player() const { return player_; }
  bool mp3Ispre() const { return mp3Ispre_; }
  const std::shared_ptr<UIActivityIndicatorView>& act() const { return act_; }
  const std::shared_ptr<UIButton>& fashbtn() const { return fashbtn_; }
  bool isLightOn() const { return isLightOn_; }
  const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }

  const SuccessBlock& DRQQRCodeSuncessBlock() const { return successBlock_; }
  void setDRQQRCodeSuncessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
  const ScannerBlock& DRQQRCodeFailBlock() const { return failBlock_; }
  void setDRQQRCodeFailBlock(ScannerBlock block) { failBlock_ = std::move(block); }
  const ScannerBlock& DRQQRCodeCancleBlock() const { return cancelBlock_; }
  void setDRQQRCodeCancleBlock(ScannerBlock block) { cancelBlock_ = std::move(block); }

  // Sets the scan line's restart flag, shared by every scanner of the process.
  static void setLineRestartFlagForTesting(bool flag);

 private:
  // Sound and vibration of a read, when the sound was prepared.
  void playSuccess();
  // Opens the web-page screen for an http(s) address, else shows the text in
  // "无效的结果".
  void showResult(const std::string& text);
  void showInvalid(const std::string& text);

  std::shared_ptr<AVCaptureSession> qrSession_;
  std::shared_ptr<AVCaptureVideoPreviewLayer> qrVideoPreviewLayer_;
  std::shared_ptr<UIImageView> line_;
  std::shared_ptr<NSTimer> lineTimer_;
  std::shared_ptr<AVAudioPlayer> player_;
  bool mp3Ispre_ = false;
  std::shared_ptr<UIActivityIndicatorView> act_;
  std::shared_ptr<UIButton> fashbtn_;
  bool isLightOn_ = false;
  std::shared_ptr<AVCaptureDevice> device_;
  SuccessBlock successBlock_;
  ScannerBlock failBlock_;
  ScannerBlock cancelBlock_;
};
