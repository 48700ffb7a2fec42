#pragma once

// One stream of the media helper: a playbin with an appsink for video (BGRx
// frames, UIImage's pixel layout) whose pictures go to a frame writer, and
// the sound device or a null sink for audio. GStreamer's threads never
// answer the program themselves: a bus sync handler posts to the helper's
// main loop, which handles the messages and reports. When the program runs
// on its virtual clock the pipeline runs on a GstTestClock that follows the
// program's clock step by step (GstPlayback+VirtualClock.cpp).

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Subscription.h"
#include "media/GStreamerHost.h"
#include "media/MediaBackend.h"

inline constexpr double kGstNoDuration = std::numeric_limits<double>::quiet_NaN();

inline double gstSeconds(gint64 nanoseconds) { return static_cast<double>(nanoseconds) / GST_SECOND; }
inline GstClockTime gstNanoseconds(double seconds) {
  return seconds <= 0 ? 0 : static_cast<GstClockTime>(std::llround(seconds * GST_SECOND));
}

struct GstHostRef {
  GStreamerHost host;
};

// The state of one stream, shared with GStreamer's threads through weak
// references; only close() (main thread) tears the pipeline down.
class GstPlayback : public MediaStream, public std::enable_shared_from_this<GstPlayback> {
 public:
  GstPlayback(std::shared_ptr<GstHostRef> host, MediaBackend::EventHandler handler)
      : host_(std::move(host)), handler_(std::move(handler)) {}
  ~GstPlayback() override { close(); }

  bool start(const std::string& url, std::string* error);

  // MediaStream:
  void playAtRate(double rate) override;
  void pause() override;
  void seek(double seconds) override;
  double position() const override;
  bool isSeekable() const override;
  void close() override;
  // Pictures go to the writer, called on a streaming thread with the mapped
  // BGRx rows (set before start()).
  using FrameWriter = std::function<void(int width, int height, const std::uint8_t* rows, std::size_t stride)>;
  void setFrameWriter(FrameWriter writer) { frameWriter_ = std::move(writer); }
  void followVirtualClock(double now);
  void releaseOverdueWaits();

  // GStreamer's threads:
  static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer data);
  static GstFlowReturn onNewSample(GstAppSink* sink, gpointer data);
  static GstFlowReturn onNewPreroll(GstAppSink* sink, gpointer data);
  static GstFlowReturn takeSample(GstSample* sample, gpointer data);
  static GstPadProbeReturn onSinkPadData(GstPad* pad, GstPadProbeInfo* info, gpointer data);

 private:
  using WeakSelf = std::weak_ptr<GstPlayback>;
  static WeakSelf* newWeakSelf(const std::shared_ptr<GstPlayback>& self) { return new WeakSelf(self); }
  static void deleteWeakSelf(gpointer data) { delete static_cast<WeakSelf*>(data); }

  void handle(GstMessage* message);
  void report(MediaEvent event);
  void fail(const std::string& text);
  void prerolled();
  void reportDuration();
  void applyPendingSeek();
  void noteServer(const GstStructure* headers);
  bool canSeek() const;
  void takeFrame(GstSample* sample);
  // The virtual clock:
  void useVirtualClock();
  void settleSinks();
  bool releaseDueWait();

  std::shared_ptr<GstHostRef> host_;
  MediaBackend::EventHandler handler_;
  FrameWriter frameWriter_;
  GstElement* pipeline_ = nullptr;
  GstElement* videoSink_ = nullptr;
  GstElement* audioSink_ = nullptr;
  GstClock* testClock_ = nullptr;
  Subscription clockObservation_;
  guint overdueSource_ = 0;

  // Shared with GStreamer's threads.
  std::atomic<bool> closed_{false};
  std::atomic<bool> eosSeen_{false};
  std::atomic<bool> errorSeen_{false};
  std::atomic<int> sinksWithData_{0};
  std::atomic<int> sinksAtEos_{0};
  std::atomic<bool> audioHasData_{false}, videoHasData_{false};

  // Main thread.
  bool wantPlaying_ = false;
  bool prerolled_ = false;
  bool playingReported_ = false;
  bool failed_ = false;
  bool ended_ = false;
  bool live_ = false;        // no length and no seeking (a live playlist or source)
  bool liveSource_ = false;  // a live source (no preroll): it plays at its own pace, never buffers
  bool playlist_ = false;
  bool durationReported_ = false;
  bool serverKnown_ = false;        // the web source's server has answered
  bool serverServesParts_ = false;  // ... and serves byte ranges
  bool buffering_ = false;          // below 100 %: held paused until the stream has enough again
  bool stalled_ = false;            // told Stalled since it last played through
  double duration_ = kGstNoDuration;
  double rate_ = 1.0;
  std::optional<double> pendingSeek_;
  mutable double lastPosition_ = 0;
};
