/*
 * Keeps the shared audio session's category and active flag. Each setter first records the call,
 * then fails with the injected error if one is set, and only then checks its input. So failed
 * calls appear in calls(), an injected error wins over the category check, and the state changes
 * only on success.
 */
#include "media/AVAudioSession.h"

#include <array>
#include <string_view>

#include "foundation/NSError.h"
#include "media/AVError.h"

namespace {

bool isKnownCategory(const std::string& category) {
  // The category must equal one of these five names exactly.
  static constexpr std::array<std::string_view, 5> known = {
      AVAudioSessionCategoryAmbient, AVAudioSessionCategorySoloAmbient, AVAudioSessionCategoryPlayback,
      AVAudioSessionCategoryRecord, AVAudioSessionCategoryPlayAndRecord};
  for (std::string_view k : known) {
    if (category == k) return true;
  }
  return false;
}

bool fail(std::shared_ptr<NSError> error, std::shared_ptr<NSError>* outError) {
  if (outError) *outError = std::move(error);
  return false;
}

}  // namespace

std::shared_ptr<AVAudioSession> AVAudioSession::sharedInstance() {
  // Built once on first call; every call returns the same session.
  static const std::shared_ptr<AVAudioSession> session = std::make_shared<AVAudioSession>();
  return session;
}

bool AVAudioSession::setCategory_error(const std::string& category, std::shared_ptr<NSError>* outError) {
  // The call is recorded before any check, so failed calls are listed too.
  record_.add("setCategory:" + category);
  // An injected error fails even a known category.
  if (categoryError_) return fail(categoryError_, outError);
  if (!isKnownCategory(category)) {
    return fail(NSError::withDescription(NSOSStatusErrorDomain, kAudioServicesParamError,
                                         "Unknown audio session category: " + category),
                outError);
  }
  category_ = category;
  return true;
}

bool AVAudioSession::setActive_error(bool active, std::shared_ptr<NSError>* outError) {
  record_.add(std::string("setActive:") + (active ? "YES" : "NO"));
  // While an activation error is set, active_ keeps its old value.
  if (activationError_) return fail(activationError_, outError);
  active_ = active;
  return true;
}

void AVAudioSession::resetForTesting() {
  category_ = AVAudioSessionCategorySoloAmbient;
  active_ = false;
  categoryError_.reset();
  activationError_.reset();
  record_.clear();
}

std::string AVAudioSession::description() const {
  return "<AVAudioSession category=" + category_ + " active=" + (active_ ? "YES" : "NO") + ">";
}
