/*
 * Checks the simulated camera path a QR scanner uses: a camera device wrapped as an input, a
 * metadata output filtered to chosen code types, and a session that joins them and, while running,
 * receives codes shown to the camera. Codes are handed to
 * AVCaptureSession::showMetadataObjectsToCamera, which returns how many running outputs they
 * reached and posts each delivery to the delegate's queue, here the main run loop. Tests must
 * therefore run the loop before looking at what arrived. Device and session state is class-wide,
 * so SetUp and TearDown reset both. Further cases cover camera consent, session membership, the
 * rect of interest, the preview layer, the torch and the camera's identity.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSError.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "media/AVCaptureDevice.h"
#include "media/AVCaptureDeviceInput.h"
#include "media/AVCaptureMetadataOutput.h"
#include "media/AVCaptureSession.h"
#include "media/AVCaptureVideoPreviewLayer.h"
#include "media/AVError.h"
#include "media/AVMetadataMachineReadableCodeObject.h"
#include "support/OrbentaTest.h"

namespace {

using Objects = std::vector<std::shared_ptr<AVMetadataObject>>;

// Records each delivery: the output, the connection and, for each object, its string value,
// "(null)" for a code with no text, or "?" for an object that is not a machine-readable code.
class RecordingDelegate : public AVCaptureMetadataOutputObjectsDelegate {
 public:
  void captureOutput_didOutputMetadataObjects_fromConnection(
      const std::shared_ptr<AVCaptureOutput>& output, const Objects& objects,
      const std::shared_ptr<AVCaptureConnection>& connection) override {
    // Deliveries must arrive on the main thread, the queue given when the delegate was set.
    EXPECT_TRUE(RunLoop::main().isMainThread());
    outputs.push_back(output);
    connections.push_back(connection);
    std::vector<std::string> texts;
    for (const auto& object : objects) {
      const auto code = std::dynamic_pointer_cast<AVMetadataMachineReadableCodeObject>(object);
      texts.push_back(code ? code->stringValue().value_or("(null)") : "?");
    }
    deliveries.push_back(texts);
  }
  std::vector<std::shared_ptr<AVCaptureOutput>> outputs;
  std::vector<std::shared_ptr<AVCaptureConnection>> connections;
  std::vector<std::vector<std::string>> deliveries;
};

std::shared_ptr<AVMetadataObject> qr(std::optional<std::string> text) {
  return AVMetadataMachineReadableCodeObject::objectWithType_stringValue(AVMetadataObjectTypeQRCode, std::move(text));
}
std::shared_ptr<AVMetadataObject> ean(std::string text) {
  return AVMetadataMachineReadableCodeObject::objectWithType_stringValue(AVMetadataObjectTypeEAN13Code,
                                                                         std::move(text));
}

class CaptureTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    AVCaptureDevice::resetForTesting();
    AVCaptureSession::resetForTesting();
  }
  void TearDown() override {
    AVCaptureSession::resetForTesting();
    AVCaptureDevice::resetForTesting();
    OrbentaTest::TearDown();
  }

  // The scanner's chain: camera input, metadata output for QR codes, running.
  struct Chain {
    std::shared_ptr<AVCaptureSession> session;
    std::shared_ptr<AVCaptureMetadataOutput> output;
  };
  // Builds the chain in the order the output needs. Types are accepted only once the output is in
  // a session with a camera input, so setMetadataObjectTypes comes after both adds, and running
  // comes last.
  Chain makeChain(const std::shared_ptr<RecordingDelegate>& delegate) {
    Chain chain;
    std::shared_ptr<NSError> error;
    auto input = AVCaptureDeviceInput::deviceInputWithDevice_error(
        AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), &error);
    EXPECT_NE(input, nullptr);
    chain.output = std::make_shared<AVCaptureMetadataOutput>();
    // Deliveries go to this delegate on this queue, posted rather than called inline.
    chain.output->setMetadataObjectsDelegate_queue(delegate, RunLoop::main());
    chain.session = std::make_shared<AVCaptureSession>();
    // A null input from a refused camera fails canAddInput and is skipped rather than added.
    if (chain.session->canAddInput(input)) chain.session->addInput(input);
    if (chain.session->canAddOutput(chain.output)) chain.session->addOutput(chain.output);
    chain.output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});
    chain.session->startRunning();
    return chain;
  }

  // One delegate per test, shared by every chain the test builds.
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(CaptureTest, CodesShownToTheCameraReachTheRunningOutputOnTheMainQueue) {
  const Chain chain = makeChain(delegate);
  ASSERT_TRUE(chain.session->isRunning());
  // The running session is listed in the class-wide registry exactly once.
  EXPECT_EQ(AVCaptureSession::runningSessions(), (std::vector<std::shared_ptr<AVCaptureSession>>{chain.session}));
  EXPECT_EQ(chain.output->metadataObjectTypes(), (std::vector<std::string>{AVMetadataObjectTypeQRCode}));
  // The session logs the steps of makeChain in order; setting types is an output call and does not
  // appear here.
  EXPECT_EQ(chain.session->calls(), (std::vector<std::string>{"addInput", "addOutput", "startRunning"}));

  struct Case {
    const char* name;
    Objects shown;
    int reached;
    std::vector<std::string> delivered;
  } cases[] = {
      {"one QR code", {qr("https://lanvey.cn/")}, 1, {"https://lanvey.cn/"}},
      {"two QR codes, in order", {qr("first"), qr("second")}, 1, {"first", "second"}},
      {"QR without text", {qr(std::nullopt)}, 1, {"(null)"}},
      {"only a bar code the output does not report", {ean("6901234567892")}, 0, {}},
      {"bar code and QR code", {ean("6901234567892"), qr("qr")}, 1, {"qr"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    delegate->deliveries.clear();
    // The returned count is the number of outputs that took at least one object; the lone EAN case
    // reaches none because the output reports only QR codes.
    EXPECT_EQ(AVCaptureSession::showMetadataObjectsToCamera(c.shown), c.reached);
    // Nothing is delivered until the loop runs.
    EXPECT_TRUE(delegate->deliveries.empty()) << "not inline";
    loop().runUntilIdle();
    if (c.reached == 0) {
      EXPECT_TRUE(delegate->deliveries.empty());
      continue;
    }
    ASSERT_EQ(delegate->deliveries.size(), 1u);
    // Objects the output does not report are dropped and the rest keep their order, so the mixed
    // case delivers just "qr".
    EXPECT_EQ(delegate->deliveries[0], c.delivered);
    EXPECT_EQ(delegate->outputs.back(), chain.output);
    // The delegate is handed the output's first connection, the one made when the output joined
    // the session.
    EXPECT_EQ(delegate->connections.back(), chain.output->connections().front());
  }
}

TEST_F(CaptureTest, NothingArrivesUnlessTheSessionRuns) {
  const Chain chain = makeChain(delegate);

  // Posted, then the session stops before the main queue runs it.
  EXPECT_EQ(AVCaptureSession::showMetadataObjectsToCamera({qr("late")}), 1);
  // The running state is checked again when the posted delivery runs, so stopping first drops it.
  chain.session->stopRunning();
  loop().runUntilIdle();
  EXPECT_TRUE(delegate->deliveries.empty());

  // A stopped session reaches no outputs, and delivering straight to its output is refused.
  EXPECT_EQ(AVCaptureSession::showMetadataObjectsToCamera({qr("stopped")}), 0);
  EXPECT_FALSE(chain.output->deliverMetadataObjects({qr("stopped")}));
  EXPECT_TRUE(AVCaptureSession::runningSessions().empty());

  chain.session->startRunning();
  chain.session->startRunning();
  EXPECT_EQ(AVCaptureSession::runningSessions().size(), 1u) << "starting twice runs once";
  EXPECT_TRUE(chain.output->deliverMetadataObjects({}));
  loop().runUntilIdle();
  ASSERT_EQ(delegate->deliveries.size(), 1u);
  EXPECT_TRUE(delegate->deliveries[0].empty()) << "exactly what was handed in, even nothing";
}

TEST_F(CaptureTest, GoneDelegateOrSessionIsNoCrash) {
  {
    Chain chain = makeChain(delegate);
    EXPECT_EQ(AVCaptureSession::showMetadataObjectsToCamera({qr("x")}), 1);
    // The delegate goes away while a delivery is still posted; running the loop must not call into
    // it.
    delegate.reset();
    loop().runUntilIdle();

    auto other = std::make_shared<RecordingDelegate>();
    // A new delegate replaces the old one on the same output.
    chain.output->setMetadataObjectsDelegate_queue(other, RunLoop::main());
    EXPECT_EQ(AVCaptureSession::showMetadataObjectsToCamera({qr("y")}), 1);
    chain = {};  // the screen goes with its running session
    loop().runUntilIdle();
    // Releasing the session and output before the loop runs leaves the posted delivery nowhere to
    // go, so the new delegate gets nothing.
    EXPECT_TRUE(other->deliveries.empty());
  }
  // The registry does not keep a released session, so once the chain is gone nothing is listed and
  // a code reaches no output.
  EXPECT_TRUE(AVCaptureSession::runningSessions().empty());
  EXPECT_EQ(AVCaptureSession::showMetadataObjectsToCamera({qr("z")}), 0);
}

TEST_F(CaptureTest, CameraInputNeedsACameraAndTheUsersConsent) {
  struct Case {
    const char* name;
    bool present;
    AVAuthorizationStatus status;
    long errorCode;  // 0: the input is made
  } cases[] = {
      {"authorized", true, AVAuthorizationStatusAuthorized, 0},
      {"not yet asked", true, AVAuthorizationStatusNotDetermined, 0},
      {"denied", true, AVAuthorizationStatusDenied, AVErrorApplicationIsNotAuthorizedToUseDevice},
      {"restricted", true, AVAuthorizationStatusRestricted, AVErrorApplicationIsNotAuthorizedToUseDevice},
      {"no camera", false, AVAuthorizationStatusAuthorized, AVErrorDeviceNotConnected},
  };
  // Each case resets device state so that presence and consent from one case don't carry over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AVCaptureDevice::resetForTesting();
    AVCaptureDevice::setCameraPresentForTesting(c.present);
    AVCaptureDevice::setAuthorizationStatusForTesting(c.status);
    // Consent reads back as set; without a camera the default device is null.
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), c.status);
    const auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    EXPECT_EQ(device != nullptr, c.present);

    std::shared_ptr<NSError> error;
    // Not yet asked still makes the input. Denied and restricted give a not-authorized error and
    // no camera gives device-not-connected, all in the AVFoundation error domain.
    const auto input = AVCaptureDeviceInput::deviceInputWithDevice_error(device, &error);
    if (c.errorCode == 0) {
      ASSERT_NE(input, nullptr);
      EXPECT_EQ(input->device(), device);
      EXPECT_EQ(error, nullptr);
    } else {
      EXPECT_EQ(input, nullptr);
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->domain(), AVFoundationErrorDomain);
      EXPECT_EQ(error->code(), c.errorCode);
    }
  }
  // Only a video device is simulated; audio has none yet still reports authorized.
  EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeAudio), nullptr);
  EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusAuthorized);
}

TEST_F(CaptureTest, SessionMembership) {
  const auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device, AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo)) << "one camera";
  const auto input = AVCaptureDeviceInput::deviceInputWithDevice_error(device, nullptr);
  const auto output = std::make_shared<AVCaptureMetadataOutput>();
  const auto a = std::make_shared<AVCaptureSession>();
  const auto b = std::make_shared<AVCaptureSession>();

  // An output outside a session offers no types.
  EXPECT_TRUE(output->availableMetadataObjectTypes().empty()) << "outside a session";
  // The log is captured to count the warnings from the two refused type sets: one outside a
  // session and one in a session with no camera.
  Log::beginCapture();
  output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});
  EXPECT_TRUE(output->metadataObjectTypes().empty()) << "refused before joining a session with a camera";
  a->addOutput(output);
  EXPECT_TRUE(output->availableMetadataObjectTypes().empty()) << "no camera input yet";
  output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode});
  EXPECT_TRUE(output->metadataObjectTypes().empty());
  // Each refused set logs one line.
  EXPECT_EQ(Log::endCapture().size(), 2u);

  // Null inputs and outputs can never be added.
  EXPECT_FALSE(a->canAddInput(nullptr));
  EXPECT_FALSE(a->canAddOutput(nullptr));
  ASSERT_TRUE(a->canAddInput(input));
  a->addInput(input);
  EXPECT_EQ(input->session(), a);
  // While the input is a member of a, adding it again, or to a second session, is refused.
  EXPECT_FALSE(a->canAddInput(input));
  EXPECT_FALSE(b->canAddInput(input)) << "an input belongs to one session";
  EXPECT_FALSE(b->canAddOutput(output));
  EXPECT_TRUE(a->hasCameraInput());

  // With a camera input in the session, the output lists QR among its available types and accepts
  // QR plus EAN-13.
  const auto available = output->availableMetadataObjectTypes();
  EXPECT_NE(std::find(available.begin(), available.end(), AVMetadataObjectTypeQRCode), available.end());
  output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode, AVMetadataObjectTypeEAN13Code});
  EXPECT_EQ(output->metadataObjectTypes().size(), 2u);
  Log::beginCapture();
  // One unknown type refuses the whole set with a single log line.
  output->setMetadataObjectTypes({AVMetadataObjectTypeQRCode, "com.example.Unknown"});
  EXPECT_EQ(Log::endCapture().size(), 1u);
  EXPECT_EQ(output->metadataObjectTypes().size(), 2u) << "a refused set leaves the previous types";

  // Removing clears each member's session back-reference and drops the output's connection, so
  // both are free to join b.
  a->removeInput(input);
  a->removeOutput(output);
  EXPECT_EQ(input->session(), nullptr);
  EXPECT_EQ(output->session(), nullptr);
  EXPECT_TRUE(output->connections().empty());
  EXPECT_TRUE(a->inputs().empty());
  EXPECT_TRUE(a->outputs().empty());
  EXPECT_TRUE(b->canAddInput(input));
  b->addInput(input);
  b->addOutput(output);
  EXPECT_EQ(b->inputs().size(), 1u);
  // Joining b, which has a camera input, gives the output one new connection.
  EXPECT_EQ(output->connections().size(), 1u);
  a->removeInput(input);  // not a member: ignored
  EXPECT_EQ(input->session(), b);
}

TEST_F(CaptureTest, RectOfInterestAndPreviewLayer) {
  const Chain chain = makeChain(delegate);
  // The default rect of interest is the whole frame in unit coordinates, (0, 0, 1, 1).
  EXPECT_EQ(chain.output->rectOfInterest(), CGRectMake(0, 0, 1, 1));
  // The codes shown to the camera carry no place: one narrowed to the
  // scanner's square still reaches the output.
  chain.output->setRectOfInterest(CGRectMake(80.0 / 568, 60.0 / 320, 200.0 / 568, 200.0 / 320));
  // In unit terms the narrowed rect is x = 80 / 568 ≈ 0.141, y = 60 / 320 = 0.1875, width = 200 /
  // 568 ≈ 0.352 and height = 200 / 320 = 0.625.
  EXPECT_EQ(AVCaptureSession::showMetadataObjectsToCamera({qr("square")}), 1);
  loop().runUntilIdle();
  EXPECT_EQ(delegate->deliveries, (std::vector<std::vector<std::string>>{{"square"}}));

  // The preview says how it fills its place and whether its session runs.
  const auto preview = AVCaptureVideoPreviewLayer::layerWithSession(chain.session);
  EXPECT_EQ(preview->session(), chain.session);
  // A new preview starts with aspect gravity.
  EXPECT_EQ(preview->videoGravity(), AVLayerVideoGravityResizeAspect);
  // The description names the gravity and adds "running" only while the session runs.
  EXPECT_EQ(preview->description(), "<AVCaptureVideoPreviewLayer gravity=AVLayerVideoGravityResizeAspect running>");
  preview->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
  preview->setFrame(CGRectMake(0, 0, 320, 568));
  chain.session->stopRunning();
  // Stopping the session drops "running"; the frame set above does not show in the description.
  EXPECT_EQ(preview->description(), "<AVCaptureVideoPreviewLayer gravity=AVLayerVideoGravityResizeAspectFill>");

  const auto host = CALayer::layer();
  host->addSublayer(CALayer::layer());
  // Index 0 puts the preview first in sublayers, behind the layer already there.
  host->insertSublayer_atIndex(preview, 0);
  EXPECT_EQ(host->sublayers().front(), preview);
}

TEST_F(CaptureTest, Torch) {
  const auto lockError = NSError::withDescription(AVFoundationErrorDomain, AVErrorUnknown, "locked elsewhere");
  struct Case {
    const char* name;
    bool hasTorch;
    std::shared_ptr<NSError> lockError;
    bool lock;
    AVCaptureTorchMode after;
  } cases[] = {
      {"torch, lock granted", true, nullptr, true, AVCaptureTorchModeOn},
      {"torch, lock refused", true, lockError, true, AVCaptureTorchModeOff},
      {"torch, not locked", true, nullptr, false, AVCaptureTorchModeOff},
      {"no torch", false, nullptr, true, AVCaptureTorchModeOff},
  };
  // Each case resets the device, then sets torch presence and any injected lock error before
  // trying to turn the torch on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AVCaptureDevice::resetForTesting();
    const auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    device->setHasTorchForTesting(c.hasTorch);
    device->setLockErrorForTesting(c.lockError);
    EXPECT_EQ(device->hasTorch(), c.hasTorch);
    EXPECT_EQ(device->isTorchModeSupported(AVCaptureTorchModeOn), c.hasTorch);

    // The log is captured to hold any warnings from refused torch changes; its lines are not
    // checked.
    Log::beginCapture();
    if (c.lock) {
      std::shared_ptr<NSError> error;
      const bool locked = device->lockForConfiguration_error(&error);
      // Locking succeeds exactly when no lock error is injected, and the injected error comes back
      // as the same object.
      EXPECT_EQ(locked, c.lockError == nullptr);
      EXPECT_EQ(error, c.lockError);
      EXPECT_EQ(device->isLockedForConfiguration(), locked);
    }
    // The torch turns on only when the device has one and is locked, so a refused lock, no lock or
    // no torch leaves it off.
    device->setTorchMode(AVCaptureTorchModeOn);
    if (c.lock) device->unlockForConfiguration();
    Log::endCapture();
    EXPECT_EQ(device->torchMode(), c.after);
    // After each case the device is unlocked, whether the lock was granted, refused or never asked
    // for.
    EXPECT_FALSE(device->isLockedForConfiguration());
  }

  // On, then off again; taking the torch away turns it off.
  AVCaptureDevice::resetForTesting();
  const auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  // Locking accepts a null error pointer.
  ASSERT_TRUE(device->lockForConfiguration_error(nullptr));
  device->setTorchMode(AVCaptureTorchModeOn);
  EXPECT_EQ(device->torchMode(), AVCaptureTorchModeOn);
  device->setTorchMode(AVCaptureTorchModeOff);
  EXPECT_EQ(device->torchMode(), AVCaptureTorchModeOff);
  device->setTorchMode(AVCaptureTorchModeOn);
  device->unlockForConfiguration();
  // The device logs each configuration call in order, with torch modes by number, Off as 0 and On
  // as 1.
  EXPECT_EQ(device->calls(), (std::vector<std::string>{"lockForConfiguration", "setTorchMode:1", "setTorchMode:0",
                                                       "setTorchMode:1", "unlockForConfiguration"}));
  device->setHasTorchForTesting(false);
  // Taking the torch away reports the mode as off, even though it was left on.
  EXPECT_EQ(device->torchMode(), AVCaptureTorchModeOff);
}

TEST_F(CaptureTest, TakingTheCameraAwayMakesANewDeviceLater) {
  const auto first = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  // Taking the camera away makes the default device null.
  AVCaptureDevice::setCameraPresentForTesting(false);
  EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), nullptr);
  AVCaptureDevice::setCameraPresentForTesting(true);
  const auto second = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  ASSERT_NE(second, nullptr);
  // Bringing the camera back yields a new device object with a new unique ID, not the earlier one.
  EXPECT_NE(first, second);
  EXPECT_NE(first->uniqueID(), second->uniqueID());
}

}  // namespace
