#pragma once

#include <memory>
#include <string>

#include "foundation/NSObject.h"
#include "media/CallRecord.h"

class NSError;

// Audio session categories (the platform's values).
inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

// Stand-in for the application's audio session: it keeps the category and the
// active state the application asks for and records every call. A test can
// make either call fail with an error of its choice. Main thread only.
//
// The session starts in the solo-ambient category, inactive.
class AVAudioSession : public NSObject {
 public:
  static std::shared_ptr<AVAudioSession> sharedInstance();

  // Sets the category. Answers false, leaves the category as it was and puts
  // the error in *outError (when outError is given) for an unknown category or
  // while a category error is injected.
  bool setCategory_error(const std::string& category, std::shared_ptr<NSError>* outError);
  // Activates or deactivates the session; false with *outError while an
  // activation error is injected (the state is then unchanged).
  bool setActive_error(bool active, std::shared_ptr<NSError>* outError);

  const std::string& category() const { return category_; }
  bool isActive() const { return active_; }

  // --- For tests ---
  // Every setCategory_error fails with this error until it is set to nullptr.
  void setCategoryErrorForTesting(std::shared_ptr<NSError> error) { categoryError_ = std::move(error); }
  // Every setActive_error fails with this error until it is set to nullptr.
  void setActivationErrorForTesting(std::shared_ptr<NSError> error) { activationError_ = std::move(error); }
  // "setCategory:<category>" and "setActive:YES|NO" for every call, failed
  // ones included.
  const std::vector<std::string>& calls() const { return record_.calls(); }
  void setCallObserver(CallRecord::Observer observer) { record_.setObserver(std::move(observer)); }
  // Solo ambient, inactive, no injected errors, no calls, no observer.
  void resetForTesting();

  std::string description() const override;

 private:
  std::string category_ = AVAudioSessionCategorySoloAmbient;
  bool active_ = false;
  std::shared_ptr<NSError> categoryError_;
  std::shared_ptr<NSError> activationError_;
  CallRecord record_;
};
