#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/MediaHelperProtocol.h"

struct GstHostRef;
class GstPlayback;

// The helper's side of the socket and of the picture slots: it reads the
// program's commands on its main loop, plays the stream they open
// (GstPlayback) and writes the stream's events and pictures back.
class GstHelper {
 public:
  GstHelper();

  // Maps the picture slots the program hands over; false, with *error, when it cannot.
  bool attach(std::string* error);
  // Runs the main loop until the program hangs up (the process then ends).
  void run();
  // Before the stream opens: a failure the program learns as the stream's.
  void failAtStart(const std::string& error) { startError_ = error; }

 private:
  void send(const media_helper::Writer& message);
  // The program has hung up (it ended, or keeps no helper waiting): the
  // process ends at once, its stream's threads and memory with it.
  [[noreturn]] void finish();

  // The program's commands, one a packet.
  void readCommand();
  void onOpen(media_helper::Reader& in);
  void onPlay(media_helper::Reader& in);
  void onPause();
  void onSeek(media_helper::Reader& in);
  void onClock(media_helper::Reader& in);
  void onQuery(media_helper::Reader& in);
  // Ends the stream; the helper waits for the next one, its plugins loaded.
  void closeStream();

  void open(const std::string& url);
  // A streaming thread: the picture goes into a slot the program is not
  // reading, made opaque; with both slots still unread it is dropped.
  void writeFrame(int width, int height, const std::uint8_t* rows, std::size_t stride);

  std::shared_ptr<GstHostRef> host_;
  std::shared_ptr<GstPlayback> stream_;
  std::string startError_;
  bool virtualClock_ = false;
  double now_ = 0;
  std::function<void(double)> clockObserver_;
  std::uint8_t* frames_ = nullptr;
  int lastSlot_ = 1;
};
