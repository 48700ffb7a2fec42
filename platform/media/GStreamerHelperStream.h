#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Subscription.h"
#include "media/GStreamerHelperLink.h"
#include "media/MediaBackend.h"

struct GStreamerHelperPool;

// One stream played by a helper process. A stream that takes a helper still
// closing its last stream (a channel switched) opens there once that has
// closed, what it was asked meanwhile kept; should that helper end instead,
// the stream opens in another.
class GStreamerHelperStream : public MediaStream, public std::enable_shared_from_this<GStreamerHelperStream> {
 public:
  GStreamerHelperStream(std::string location, bool mute, MediaBackend::EventHandler handler)
      : location_(std::move(location)), mute_(mute), handler_(std::move(handler)) {}
  ~GStreamerHelperStream() override { close(); }

  // Opens the location in a helper of the pool (main thread). nullptr with
  // *error when no helper can start.
  static std::shared_ptr<GStreamerHelperStream> start(const std::shared_ptr<GStreamerHelperPool>& pool,
                                                      const std::string& helper, const std::string& location, bool mute,
                                                      MediaBackend::EventHandler handler, std::string* error);

  void playAtRate(double rate) override {
    playing_ = rate != 0;
    lastRate_ = rate;
    if (closed_) return;
    if (!attached_) {
      askedRate_ = rate;
    } else {
      link_->send(media_helper::Writer(media_helper::Message::Play).f64(rate));
    }
  }
  void pause() override {
    playing_ = false;
    lastRate_ = 0.0;
    if (closed_) return;
    if (!attached_) {
      askedRate_ = 0.0;
    } else {
      link_->send(media_helper::Writer(media_helper::Message::Pause));
    }
  }
  void seek(double seconds) override {
    if (closed_) return;
    lastSeek_ = seconds;
    if (!attached_) {
      askedSeek_ = seconds;
    } else {
      link_->send(media_helper::Writer(media_helper::Message::Seek).f64(seconds));
    }
  }
  double position() const override {
    if (!attached_) return askedSeek_.value_or(position_);
    query();
    return position_;
  }
  bool isSeekable() const override {
    if (!attached_) return false;
    query();
    return seekable_;
  }
  void close() override;
  void setFrameSink(FrameSink sink) override { frameSink_ = std::move(sink); }

  // For a person at the terminal: what it plays and whether it was told to
  // play (an end or a failure stops that too).
  void setURL(std::string url) { url_ = std::move(url); }
  const std::string& url() const { return url_; }
  bool isOpen() const { return !closed_; }
  bool isPlaying() const { return playing_; }
  int helperProcess() const { return link_ ? link_->process->pid() : -1; }
  unsigned questionsAsked() const { return nextQuestion_ - 1; }

  // Handed to the main thread by its helper's reading thread.
  // Opens in the helper, then what was asked before.
  void attach();
  // The helper this stream waited for has ended: another one.
  void startElsewhere();
  // Its helper ended while it was open: it fails, unless the helper ended
  // before it said a word of the stream (it was gone before the stream
  // reached it): then the stream opens once more in a fresh helper.
  void helperEnded(const GStreamerHelperLink* link, bool unheard, const std::string& why);
  // An event of the stream, and the newest picture, for the player.
  void deliver(const MediaEvent& event);
  void deliverFrame();

 private:
  // Takes a helper and opens there now, or once it has closed its last stream.
  bool useHelper(const std::shared_ptr<GStreamerHelperPool>& pool, std::string* error);
  // Asks and waits; false when no answer came (the helper gone or too slow).
  bool ask(const media_helper::Writer& message, std::uint32_t id, std::chrono::seconds patience) const;
  void query() const;
  void followVirtualClock(double now);

  std::string location_;
  bool mute_ = false;
  std::string helper_;
  std::weak_ptr<GStreamerHelperPool> pool_;
  std::shared_ptr<GStreamerHelperLink> link_;
  MediaBackend::EventHandler handler_;
  FrameSink frameSink_;
  Subscription clockObservation_;
  std::string url_;
  bool attached_ = false;
  std::optional<double> askedRate_;  // asked before it was open in its helper
  std::optional<double> askedSeek_;
  std::optional<double> lastRate_;  // what it was last asked, for a fresh helper
  std::optional<double> lastSeek_;
  bool reopened_ = false;
  bool playing_ = false;
  bool closed_ = false;
  mutable std::uint32_t nextQuestion_ = 1;
  mutable double position_ = 0;
  mutable bool seekable_ = false;
};

