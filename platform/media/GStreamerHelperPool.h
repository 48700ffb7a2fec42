#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct GStreamerHelperLink;

// How helpers start and how long one waits for the next stream: the
// environment the program started with and two minutes, unless tests set
// otherwise.
struct GStreamerHelperSettings {
  static GStreamerHelperSettings& shared();

  // How long a helper whose stream has closed waits for the next one.
  std::chrono::steady_clock::duration wait();
  // The environment a helper starts with.
  std::vector<std::string> environment();

  // How long a helper waits for the next stream before it ends: its plugins
  // loaded, it starts a stream about as fast as GStreamer in a warm process,
  // and holds some 40 MB while it waits.
  static constexpr double kUsualWaitSeconds = 120;

  std::mutex mutex;
  std::string pathForTesting;
  double waitSeconds = kUsualWaitSeconds;
  std::optional<std::vector<std::string>> environmentForTesting;
};

// The helpers of a backend: a helper whose stream has closed waits, its
// plugins loaded, for the next stream (one helper at most waits; others end).
struct GStreamerHelperPool : std::enable_shared_from_this<GStreamerHelperPool> {
  // A helper for a stream: the one waiting, else one started now (main
  // thread: a helper ends with the thread that started it). nullptr with
  // *error when none can start.
  std::shared_ptr<GStreamerHelperLink> take(const std::string& helper, std::string* error);
  // A helper whose stream has closed (its reading thread).
  void giveBack(const std::shared_ptr<GStreamerHelperLink>& link);
  // A helper that ended (its reading thread).
  void forget(const GStreamerHelperLink* link);
  // Ends the helper when it has waited too long for a stream (its reading thread).
  void expire(const std::shared_ptr<GStreamerHelperLink>& link);
  // The backend is gone: the waiting helper ends, and so do the others once
  // their streams close.
  void shutDown();

  // The helpers alive, for a person and for tests.
  std::vector<std::shared_ptr<GStreamerHelperLink>> alive();

  std::mutex mutex;
  std::shared_ptr<GStreamerHelperLink> waiting;
  std::vector<std::weak_ptr<GStreamerHelperLink>> all;
  bool ended = false;
};
