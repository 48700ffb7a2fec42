/*
 * Checks the shared audio session's category and activation calls, whose results can be forced
 * with injected errors. There is one shared instance, so SetUp and TearDown reset it and each
 * table case resets it again. A reset clears injected errors, the call log and any observer. Every
 * call is logged by name whether it succeeds or fails.
 */
#include "media/AVAudioSession.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/NSError.h"
#include "media/AVError.h"

namespace {

class AVAudioSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { session->resetForTesting(); }
  void TearDown() override { session->resetForTesting(); }
  std::shared_ptr<AVAudioSession> session = AVAudioSession::sharedInstance();
};

TEST_F(AVAudioSessionTest, CategoryAndActivationByInjectedErrors) {
  // Each injected error must come back as the very same object, since the checks below compare the
  // pointers.
  const auto categoryError = NSError::withDescription(NSOSStatusErrorDomain, 561017449, "category refused");
  const auto activationError = NSError::withDescription(NSOSStatusErrorDomain, 560557684, "activation refused");
  struct Case {
    const char* name;
    std::shared_ptr<NSError> categoryError, activationError;
    bool categorySet, activated;
  } cases[] = {
      {"both succeed", nullptr, nullptr, true, true},
      {"category fails", categoryError, nullptr, false, true},
      {"activation fails", nullptr, activationError, true, false},
      {"both fail", categoryError, activationError, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session->resetForTesting();
    session->setCategoryErrorForTesting(c.categoryError);
    session->setActivationErrorForTesting(c.activationError);

    std::shared_ptr<NSError> error;
    EXPECT_EQ(session->setCategory_error(AVAudioSessionCategoryPlayback, &error), c.categorySet);
    EXPECT_EQ(error, c.categoryError);
    // A refused category leaves the default SoloAmbient in place.
    EXPECT_EQ(session->category(), c.categorySet ? AVAudioSessionCategoryPlayback : AVAudioSessionCategorySoloAmbient);

    error.reset();
    // Activation is tried even after a failed category, and its result depends only on its own
    // injected error.
    EXPECT_EQ(session->setActive_error(true, &error), c.activated);
    EXPECT_EQ(error, c.activationError);
    EXPECT_EQ(session->isActive(), c.activated);

    // Both calls are logged whatever their outcome, in the order they were made.
    EXPECT_EQ(session->calls(),
              (std::vector<std::string>{"setCategory:AVAudioSessionCategoryPlayback", "setActive:YES"}));
  }
}

TEST_F(AVAudioSessionTest, UnknownCategoryFailsAndErrorsMayBeIgnored) {
  std::shared_ptr<NSError> error;
  // An unknown category name is refused with a parameter error and leaves the category unchanged.
  EXPECT_FALSE(session->setCategory_error("Loud", &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), NSOSStatusErrorDomain);
  EXPECT_EQ(error->code(), kAudioServicesParamError);
  EXPECT_EQ(session->category(), AVAudioSessionCategorySoloAmbient);

  session->setActivationErrorForTesting(NSError::withDescription(NSOSStatusErrorDomain, 1, "x"));
  EXPECT_FALSE(session->setActive_error(true, nullptr)) << "no error out-parameter is fine";
  session->setActivationErrorForTesting(nullptr);
  EXPECT_TRUE(session->setActive_error(true, nullptr));
  // Deactivating succeeds when no error is injected, and it clears isActive.
  EXPECT_TRUE(session->setActive_error(false, nullptr));
  EXPECT_FALSE(session->isActive());
}

TEST_F(AVAudioSessionTest, ObserverSeesCallsInOrder) {
  std::vector<std::string> journal;
  // The observer gets each logged call, so its journal ends up matching calls().
  session->setCallObserver([&](const std::string& call) { journal.push_back(call); });
  session->setCategory_error(AVAudioSessionCategoryPlayback, nullptr);
  session->setActive_error(true, nullptr);
  EXPECT_EQ(journal, session->calls());
  session->resetForTesting();
  // After the reset the observer is gone, so this call leaves the journal at two entries.
  session->setActive_error(true, nullptr);
  EXPECT_EQ(journal.size(), 2u) << "reset removes the observer";
}

}  // namespace
