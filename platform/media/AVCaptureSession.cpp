/*
 * Keeps each session's inputs, outputs and running flag, plus a process-wide list of weak pointers
 * to running sessions. startRunning appends to that list; stopRunning and the destructor prune it.
 * showMetadataObjectsToCamera walks the list, filters the objects for each metadata output by its
 * chosen types and hands them to deliverMetadataObjects. Adding an input or output sets its
 * back-pointer to this session, and the canAdd checks test that pointer, so an object belongs to
 * at most one session. Adding an output also gives it a fresh connection.
 */
#include "media/AVCaptureSession.h"

#include <algorithm>

#include "foundation/NSLog.h"
#include "media/AVCaptureDevice.h"
#include "media/AVCaptureDeviceInput.h"
#include "media/AVCaptureInput.h"
#include "media/AVCaptureMetadataOutput.h"
#include "media/AVCaptureOutput.h"
#include "media/AVMetadataObject.h"

namespace {

// The running sessions, in the order they started.
std::vector<std::weak_ptr<AVCaptureSession>>& running() {
  static std::vector<std::weak_ptr<AVCaptureSession>> sessions;
  return sessions;
}

// Removes this session's entry and, in the same pass, every entry whose session has died, so stale
// entries are cleared whenever any session stops or is destroyed.
void forget(const AVCaptureSession* session) {
  auto& list = running();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [session](const std::weak_ptr<AVCaptureSession>& weak) {
                              const auto s = weak.lock();
                              return !s || s.get() == session;
                            }),
             list.end());
}

}  // namespace

AVCaptureSession::~AVCaptureSession() {
  // The weak entry has expired already; drop it with any other expired one.
  forget(this);
}

bool AVCaptureSession::canAddInput(const std::shared_ptr<AVCaptureInput>& input) const {
  // The back-pointer check keeps an input out of a second session; the find keeps it from being
  // listed here twice.
  return input && !input->session_.lock() && std::find(inputs_.begin(), inputs_.end(), input) == inputs_.end();
}

void AVCaptureSession::addInput(const std::shared_ptr<AVCaptureInput>& input) {
  // Recorded before the check, so refused adds still appear in calls().
  record_.add("addInput");
  if (!canAddInput(input)) {
    NSLog("AVCaptureSession: cannot add input " + (input ? input->description() : std::string("(null)")));
    return;
  }
  input->session_ = weakSelf<AVCaptureSession>();
  inputs_.push_back(input);
}

void AVCaptureSession::removeInput(const std::shared_ptr<AVCaptureInput>& input) {
  record_.add("removeInput");
  const auto it = std::find(inputs_.begin(), inputs_.end(), input);
  if (it == inputs_.end()) return;
  // Clearing the back-pointer lets the input join another session later.
  input->session_.reset();
  inputs_.erase(it);
}

bool AVCaptureSession::canAddOutput(const std::shared_ptr<AVCaptureOutput>& output) const {
  return output && !output->session_.lock() && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void AVCaptureSession::addOutput(const std::shared_ptr<AVCaptureOutput>& output) {
  record_.add("addOutput");
  if (!canAddOutput(output)) {
    NSLog("AVCaptureSession: cannot add output " + (output ? output->description() : std::string("(null)")));
    return;
  }
  output->session_ = weakSelf<AVCaptureSession>();
  // A new connection on every add, so an output removed and re-added gets a different connection
  // object.
  output->connection_ = std::make_shared<AVCaptureConnection>();
  outputs_.push_back(output);
}

void AVCaptureSession::removeOutput(const std::shared_ptr<AVCaptureOutput>& output) {
  record_.add("removeOutput");
  const auto it = std::find(outputs_.begin(), outputs_.end(), output);
  if (it == outputs_.end()) return;
  output->session_.reset();
  output->connection_.reset();
  outputs_.erase(it);
}

void AVCaptureSession::startRunning() {
  record_.add("startRunning");
  // A repeated start returns here, so the running list holds each session at most once.
  if (running_) return;
  running_ = true;
  running().push_back(weakSelf<AVCaptureSession>());
}

void AVCaptureSession::stopRunning() {
  record_.add("stopRunning");
  if (!running_) return;
  running_ = false;
  forget(this);
}

bool AVCaptureSession::hasCameraInput() const {
  return std::any_of(inputs_.begin(), inputs_.end(), [](const std::shared_ptr<AVCaptureInput>& input) {
    const auto deviceInput = std::dynamic_pointer_cast<AVCaptureDeviceInput>(input);
    return deviceInput && deviceInput->device() && deviceInput->device()->hasMediaType(AVMediaTypeVideo);
  });
}

std::vector<std::shared_ptr<AVCaptureSession>> AVCaptureSession::runningSessions() {
  std::vector<std::shared_ptr<AVCaptureSession>> sessions;
  for (const auto& weak : running()) {
    // Only sessions still alive and still flagged as running are returned, in the order they
    // started.
    if (auto s = weak.lock(); s && s->running_) sessions.push_back(std::move(s));
  }
  return sessions;
}

int AVCaptureSession::showMetadataObjectsToCamera(const std::vector<std::shared_ptr<AVMetadataObject>>& objects) {
  int reached = 0;
  // The snapshot holds shared pointers, so each session stays alive for the whole loop.
  for (const auto& session : runningSessions()) {
    if (!session->hasCameraInput()) continue;
    // Copied: a delivery may not change the list, but stay safe if it does.
    const auto outputs = session->outputs_;
    for (const auto& output : outputs) {
      const auto metadataOutput = std::dynamic_pointer_cast<AVCaptureMetadataOutput>(output);
      if (!metadataOutput) continue;
      const auto& types = metadataOutput->metadataObjectTypes();
      std::vector<std::shared_ptr<AVMetadataObject>> seen;
      // Keeps the caller's order and skips null entries. Given {QR, EAN-13, QR} and an output
      // reporting only QR, that output gets both QR objects.
      for (const auto& object : objects) {
        if (object && std::find(types.begin(), types.end(), object->type()) != types.end()) seen.push_back(object);
      }
      if (seen.empty()) continue;
      // Counts an output only when deliverMetadataObjects accepted the objects. For example, two
      // running camera sessions, each with one QR output, answer 2.
      if (metadataOutput->deliverMetadataObjects(std::move(seen))) ++reached;
    }
  }
  return reached;
}

void AVCaptureSession::resetForTesting() {
  // Flags are cleared before the list, so sessions still held elsewhere answer not running; their
  // inputs and outputs stay.
  for (const auto& session : runningSessions()) session->running_ = false;
  running().clear();
}

std::string AVCaptureSession::description() const {
  return "<AVCaptureSession inputs=" + std::to_string(inputs_.size()) + " outputs=" + std::to_string(outputs_.size()) +
         (running_ ? " running" : " stopped") + ">";
}
