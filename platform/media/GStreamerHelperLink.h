#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/ChildProcess.h"
#include "media/MediaBackend.h"
#include "media/MediaHelperProtocol.h"

class GStreamerHelperStream;
struct GStreamerHelperPool;

// The program's end of one helper process: its socket and picture slots,
// shared by the stream playing in it (main thread), the pool while it waits
// for a stream, and the thread that reads its socket for its whole life.
struct GStreamerHelperLink : std::enable_shared_from_this<GStreamerHelperLink> {
  // Starts a helper with its socket, picture memory and reading thread; it
  // waits for a stream. nullptr with *error when it cannot run.
  static std::shared_ptr<GStreamerHelperLink> start(const std::string& helper,
                                                    const std::shared_ptr<GStreamerHelperPool>& pool,
                                                    std::string* error);
  ~GStreamerHelperLink();

  bool send(const media_helper::Writer& message) const;
  // Hangs up: the helper ends, then its reading thread.
  void end() const;
  // Whether it is still there: not seen to end by its reading thread, its
  // socket not hung up, its process not ended. A helper killed while it
  // waited is so never handed a stream, even before its reading thread has
  // noticed.
  bool alive() const;
  // Its stream is done: it waits in its pool for the next one, or ends when
  // the backend is gone.
  void release();

  std::weak_ptr<GStreamerHelperStream> currentStream() {
    std::lock_guard lock(streamMutex);
    return stream;
  }

  int socket = -1;
  std::unique_ptr<ChildProcess> process;
  std::uint8_t* frames = nullptr;
  std::weak_ptr<GStreamerHelperPool> pool;
  std::atomic<int> streamsPlayed{0};
  // Told to close its stream and not yet answered Closed.
  std::atomic<bool> closing{false};
  std::optional<std::chrono::steady_clock::time_point> closingSince;  // reading thread
  std::atomic<bool> gone{false};
  // Whether it has said anything since the program last sent it a stream.
  std::atomic<bool> heard{false};
  // Since when it waits for a stream (the pool's, under its lock).
  std::optional<std::chrono::steady_clock::time_point> waitingSince;

  // The stream playing (set by the main thread before it opens, cleared once
  // closed), and the one that opens once it has closed: a stream may take a
  // helper still closing its last one (a channel switched), its Open queued
  // behind the Close.
  std::mutex streamMutex;
  std::weak_ptr<GStreamerHelperStream> stream;
  std::weak_ptr<GStreamerHelperStream> next;
  bool reserved = false;  // taken for the next stream, which is not yet set

  // A question of the main thread and its answer.
  std::mutex mutex;
  std::condition_variable answered;
  std::uint32_t awaited = 0;
  bool answer = false;
  double position = 0;
  bool seekable = false;

  // The newest picture not yet handed to the main thread.
  std::mutex frameMutex;
  std::optional<MediaFrame> pendingFrame;

 private:
  // The reading thread: hands events and pictures to the main thread,
  // answers the main thread's questions, gives the helper back to the pool
  // once its stream has closed, and when the helper ends (hung up, or fallen
  // over) reaps it and fails its stream unless that was closed.
  static void readSocket(std::shared_ptr<GStreamerHelperLink> link);
  // The helper's messages, one a packet (reading thread).
  void handle(media_helper::Reader& in);
  void onEvent(media_helper::Reader& in);
  void onFrame(media_helper::Reader& in);
  void onAnswer(media_helper::Reader& in);
  void onClosed();
  // The helper has ended (reading thread).
  void onEnded();
};
