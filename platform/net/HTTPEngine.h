#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/HTTPRequest.h"

class NSError;
class HTTPTransfer;

// The outcome of one transfer: a transport error, or the response and body.
struct HTTPTransferResult {
  // NSURLErrorDomain error when no complete response arrived; null otherwise.
  std::shared_ptr<NSError> error;
  HTTPURLResponse response;
  // The body, unless it was streamed into a file.
  std::string body;
};

// The transfer engine on libcurl: one multi handle runs every transfer of the
// process on the main thread, its sockets watched by the main run loop while
// it waits. Start and cancel commands, from any thread, are handled at the
// loop's next turn. Only http and https are spoken, redirects included; no
// "Expect: 100-continue" is sent; a request fails when it cannot connect or
// receives nothing for its time-out. A worker thread beside it takes work
// too long for the main thread (parsing a large reply, see runOnWorker).
//
// The handlers run on the main thread inside a turn of its run loop; they
// must not block, and should hand their values over (post to the main run
// loop) rather than run what the caller waits for.
class HTTPEngine {
 public:
  using ProgressHandler = std::function<void(std::uint64_t totalBytesSent, std::uint64_t totalBytesExpected)>;
  using DoneHandler = std::function<void(HTTPTransferResult result)>;

  // Loads and initialises libcurl once per process (loaded with dlopen: see
  // CurlLibrary); safe to call more than once, from any thread. A program may
  // call it ahead, while it waits for something else, so that its first
  // request does not wait for the loading. False, with *error (when given)
  // set, when the library cannot be loaded; then every transfer fails to start.
  static bool globalInit(std::string* error = nullptr);
  // The process's engine; its worker thread starts with its first work and
  // runs for the life of the process.
  static HTTPEngine& shared();

  // Starts a transfer. With outputFilePath the body is streamed into that
  // file (created or truncated now). onProgress (optional) gets sending
  // progress when it changes; onDone runs exactly once unless the transfer is
  // cancelled first. Answers nothing and sets *error when the transfer cannot
  // be set up (the output file cannot be created) or the device has no
  // network (DeviceNetwork: the not-connected error).
  std::shared_ptr<HTTPTransfer> start(const HTTPRequest& request, const std::optional<std::string>& outputFilePath,
                                      ProgressHandler onProgress, DoneHandler onDone, std::shared_ptr<NSError>* error);
  // Stops a transfer; its onDone will not run (unless already running).
  void cancel(const std::shared_ptr<HTTPTransfer>& transfer);

  // Closes the connections kept open for reuse, once the commands sent
  // before it have been handled; nothing is closed while a transfer runs.
  // From another thread, waits for the main run loop (at most 5 s). Test
  // servers call it before they stop, so that they need not wait for idle
  // keep-alive connections.
  void closeIdleConnections();

  // Main thread: moves the transfers on without turning the run loop (what
  // their handlers post waits for its next turn) until done answers true or
  // realSeconds pass; answers done's last value. For a caller that blocks
  // the main thread while it waits for the far side, such as a test server
  // counting the requests it received.
  bool driveUntil(const std::function<bool()>& done, double realSeconds);

  // Runs work on the shared engine's worker thread, in order, soon.
  static void runOnWorker(std::function<void()> work);
  // Whether the calling thread is the shared engine's worker.
  static bool isWorkerThread();

  // Runs release on the shared engine's worker thread before its next work,
  // or within about a second; at once when called there, or when the shared
  // engine was never started. Values the worker made, such as replies it
  // parsed, are released this way: freeing memory on the thread that
  // allocated it is cheaper than on another, and the main thread is spared
  // the work. Never blocks and starts no engine; it wakes the worker at most
  // once for all the releases of a second.
  static void releaseOnWorker(std::function<void()> release);

  // Measurement only, off unless set: called on the worker thread as each
  // transfer ends (done, failed or cancelled), with the moments it was handed
  // to libcurl and ended, that is the time it waited on the server. Set it
  // before the first transfer starts; it must only record the two moments.
  using TransferTimer = void (*)(std::chrono::steady_clock::time_point handedOver,
                                 std::chrono::steady_clock::time_point ended);
  static void setTransferTimer(TransferTimer timer);

  // Transfers started and not yet done or cancelled (diagnostics and tests).
  std::size_t activeTransferCount() const;

  HTTPEngine(const HTTPEngine&) = delete;
  HTTPEngine& operator=(const HTTPEngine&) = delete;

 private:
  HTTPEngine();
  struct State;
  struct Worker;
  State* state_;    // never freed: the main run loop watches it until the process ends
  Worker* worker_;  // never freed: the worker runs until the process ends
};
