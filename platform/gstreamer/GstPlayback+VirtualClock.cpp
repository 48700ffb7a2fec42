// The pipeline of a stream on the program's virtual clock: a GstTestClock
// moved to each time the program's clock reaches, in steps, each step
// settled before the next so the pipeline has played exactly up to it.
#include <gst/check/gsttestclock.h>

#include <algorithm>
#include <chrono>

#include "gstreamer/GstPlayback.h"

namespace {

// The virtual clock moves the pipeline's clock in steps of at most this long,
// so the streams are fed step by step as in real playing.
constexpr GstClockTime kGstClockStep = GST_SECOND / 2;
// A step gives up waiting for the sinks after this long without progress (a
// stream waiting for the network).
constexpr auto kGstStepPatience = std::chrono::milliseconds(250);
// How long the virtual clock waits for a seek, a resume or the first start
// (which includes this process's own start) to settle.
constexpr auto kGstSettlePatience = std::chrono::seconds(10);
// How often, between steps, a wait for a time the clock has passed is released (milliseconds).
constexpr guint kGstOverdueInterval = 20;

}  // namespace

void GstPlayback::useVirtualClock() {
  testClock_ = gst_test_clock_new_with_start_time(gstNanoseconds(host_->host.now()));
  gst_pipeline_use_clock(GST_PIPELINE(pipeline_), testClock_);
  auto self = shared_from_this();
  WeakSelf weak = self;
  clockObservation_ = host_->host.observeVirtualClock([weak](double now) {
    if (auto stream = weak.lock()) stream->followVirtualClock(now);
  });
  overdueSource_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kGstOverdueInterval,
      [](gpointer data) -> gboolean {
        if (auto stream = static_cast<WeakSelf*>(data)->lock()) stream->releaseOverdueWaits();
        return G_SOURCE_CONTINUE;
      },
      newWeakSelf(self), &GstPlayback::deleteWeakSelf);
}

void GstPlayback::followVirtualClock(double now) {
  if (closed_ || !testClock_) return;
  auto* clock = GST_TEST_CLOCK(testClock_);
  const GstClockTime target = gstNanoseconds(now);
  // A seek or a resume still settling finishes first, so virtual time does
  // not pass while the pipeline is not yet playing.
  if (wantPlaying_ && !failed_) {
    const auto giveUp = std::chrono::steady_clock::now() + kGstSettlePatience;
    while (!errorSeen_ && std::chrono::steady_clock::now() < giveUp) {
      GstState state = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
      gst_element_get_state(pipeline_, &state, &pending, 20 * GST_MSECOND);
      if (state == GST_STATE_PLAYING && pending == GST_STATE_VOID_PENDING) break;
    }
  }
  GstClockTime at = gst_clock_get_time(testClock_);
  while (at < target && !closed_) {
    at = std::min(at + kGstClockStep, target);
    gst_test_clock_set_time(clock, at);
    settleSinks();
  }
}

// A sink that asks for a time the clock has already passed (a step gave up
// on it, or its data came later) would wait for the next step, which may
// never come: GstTestClock holds even a past wait until it is released.
void GstPlayback::releaseOverdueWaits() {
  if (closed_ || !testClock_) return;
  while (releaseDueWait()) {
  }
}

// Releases the earliest clock wait if the clock has reached its time.
bool GstPlayback::releaseDueWait() {
  GstClockID id = gst_test_clock_process_next_clock_id(GST_TEST_CLOCK(testClock_));
  if (id) gst_clock_id_unref(id);
  return id != nullptr;
}

// Releases the clock waits that are due until every sink still receiving data
// waits on a future time: then the pipeline has played exactly up to the clock's time.
void GstPlayback::settleSinks() {
  GstState state = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
  gst_element_get_state(pipeline_, &state, &pending, 0);
  if (state != GST_STATE_PLAYING || !wantPlaying_) return;
  auto* clock = GST_TEST_CLOCK(testClock_);
  auto lastProgress = std::chrono::steady_clock::now();
  while (!errorSeen_ && !closed_) {
    if (releaseDueWait()) {
      lastProgress = std::chrono::steady_clock::now();
      continue;
    }
    const int active = sinksWithData_.load() - sinksAtEos_.load();
    if (active <= 0 ? (eosSeen_.load() || sinksWithData_.load() > 0)
                    : gst_test_clock_peek_id_count(clock) >= guint(active))
      break;
    if (std::chrono::steady_clock::now() - lastProgress > kGstStepPatience) break;
    g_usleep(200);
  }
}
