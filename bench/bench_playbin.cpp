// The floor of the media benchmark (bench_mediastart): GStreamer alone, a
// bare playbin (for every stream, as the engine chooses) with an appsink
// taking BGRx pictures and a synchronised fakesink for sound, the sinks the
// engine plays into when muted. It stays running and is driven on
// stdin, one line a stream:
//   frame URL   answers the milliseconds from making the playbin to its first picture
//   audio URL   answers the milliseconds from making the playbin to its first sound buffer
// ("failed TEXT" when the stream fails or nothing comes within 20 s). The
// pipeline is torn down after each answer; the process stays warm.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

struct FloorRun {
  std::atomic<bool> done{false};
  std::chrono::steady_clock::time_point at;
  void mark() {
    if (done.load()) return;
    at = std::chrono::steady_clock::now();
    done = true;
  }
};

GstFlowReturn floorTakePreroll(GstAppSink* sink, gpointer data) {
  if (GstSample* sample = gst_app_sink_pull_preroll(sink)) gst_sample_unref(sample);
  static_cast<FloorRun*>(data)->mark();
  return GST_FLOW_OK;
}

GstFlowReturn floorTakeSample(GstAppSink* sink, gpointer data) {
  if (GstSample* sample = gst_app_sink_pull_sample(sink)) gst_sample_unref(sample);
  static_cast<FloorRun*>(data)->mark();
  return GST_FLOW_OK;
}

GstPadProbeReturn floorSoundProbe(GstPad*, GstPadProbeInfo*, gpointer data) {
  static_cast<FloorRun*>(data)->mark();
  return GST_PAD_PROBE_REMOVE;
}

std::string floorPlay(bool picture, const std::string& url) {
  FloorRun run;
  const auto start = std::chrono::steady_clock::now();
  GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
  GstElement* audio = gst_element_factory_make("fakesink", nullptr);
  GstElement* video = gst_element_factory_make("appsink", nullptr);
  if (!pipeline || !audio || !video) return "failed no playbin";
  g_object_set(audio, "sync", TRUE, nullptr);
  GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGRx,pixel-aspect-ratio=1/1");
  g_object_set(video, "caps", caps, "sync", TRUE, "max-buffers", 2, "drop", FALSE, "emit-signals", FALSE, nullptr);
  gst_caps_unref(caps);
  if (picture) {
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_preroll = &floorTakePreroll;
    callbacks.new_sample = &floorTakeSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(video), &callbacks, &run, nullptr);
  } else {
    GstPad* pad = gst_element_get_static_pad(audio, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &floorSoundProbe, &run, nullptr);
    gst_object_unref(pad);
  }
  g_object_set(pipeline, "uri", url.c_str(), "audio-sink", audio, "video-sink", video, nullptr);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  std::string answer;
  const auto giveUp = start + std::chrono::seconds(20);
  while (!run.done && answer.empty()) {
    if (std::chrono::steady_clock::now() > giveUp) answer = "failed nothing within 20 s";
    GstMessage* message = gst_bus_timed_pop_filtered(bus, GST_MSECOND, GST_MESSAGE_ERROR);
    if (!message) continue;
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    answer = std::string("failed ") + (error ? error->message : "error");
    if (error) g_error_free(error);
    gst_message_unref(message);
  }
  if (answer.empty()) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::chrono::duration<double, std::milli>(run.at - start).count());
    answer = text;
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(bus);
  gst_object_unref(pipeline);
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string kind = line.substr(0, space);
    std::cout << floorPlay(kind == "frame", line.substr(space + 1)) << std::endl;
  }
  return 0;
}
