#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/NSObject.h"
#include "media/CallRecord.h"

class AVCaptureInput;
class AVCaptureOutput;
class AVMetadataObject;

// Stand-in for a capture session: it keeps its inputs and outputs and whether
// it runs, and records its calls. While it runs, codes handed to the camera
// (showMetadataObjectsToCamera) reach its metadata outputs. Main thread only.
class AVCaptureSession : public NSObject {
 public:
  ~AVCaptureSession() override;

  // An input can join one session once; false for nullptr.
  bool canAddInput(const std::shared_ptr<AVCaptureInput>& input) const;
  // Adds the input; refused (logged) when canAddInput is false.
  void addInput(const std::shared_ptr<AVCaptureInput>& input);
  // Removes an input of this session; anything else is ignored.
  void removeInput(const std::shared_ptr<AVCaptureInput>& input);
  const std::vector<std::shared_ptr<AVCaptureInput>>& inputs() const { return inputs_; }

  // An output can join one session once; false for nullptr.
  bool canAddOutput(const std::shared_ptr<AVCaptureOutput>& output) const;
  // Adds the output and makes its connection; refused (logged) when
  // canAddOutput is false.
  void addOutput(const std::shared_ptr<AVCaptureOutput>& output);
  // Removes an output of this session (its connection goes); anything else
  // is ignored.
  void removeOutput(const std::shared_ptr<AVCaptureOutput>& output);
  const std::vector<std::shared_ptr<AVCaptureOutput>>& outputs() const { return outputs_; }

  // Starts or stops filming. Starting a running session, or stopping a
  // stopped one, changes nothing (still recorded).
  void startRunning();
  void stopRunning();
  bool isRunning() const { return running_; }

  // Whether an input films through the camera.
  bool hasCameraInput() const;

  // "addInput", "addOutput", "removeInput", "removeOutput", "startRunning",
  // "stopRunning" in order.
  const std::vector<std::string>& calls() const { return record_.calls(); }

  // --- The outside ---
  // The sessions that run now, oldest start first.
  static std::vector<std::shared_ptr<AVCaptureSession>> runningSessions();
  // The camera sees these codes: each running session that films through the
  // camera hands every metadata output the objects of the types that output
  // reports (outputs left with none get nothing); they arrive on the output's
  // queue. Answers how many outputs will receive objects.
  static int showMetadataObjectsToCamera(const std::vector<std::shared_ptr<AVMetadataObject>>& objects);
  // Stops and forgets every running session (between tests).
  static void resetForTesting();

  std::string description() const override;

 private:
  std::vector<std::shared_ptr<AVCaptureInput>> inputs_;
  std::vector<std::shared_ptr<AVCaptureOutput>> outputs_;
  bool running_ = false;
  CallRecord record_;
};
