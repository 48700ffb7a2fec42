#pragma once

#include <memory>
#include <string>

#include "foundation/Subscription.h"
#include "media/MediaBackend.h"

// A stream of the shared media engine opened as a phone's player reaches the
// network: a URL from the network (http, https) fails at once without one
// (the not-connected error's text) and fails when the network goes while it
// is open (the connection was lost), its engine stream closed; a file plays
// whatever the network. The players open their streams through it.
class NetworkMediaStream : public MediaStream {
 public:
  static std::shared_ptr<MediaStream> open(const std::string& url, MediaBackend::EventHandler handler);

  NetworkMediaStream(std::string url, MediaBackend::EventHandler handler);
  ~NetworkMediaStream() override;

  void playAtRate(double rate) override;
  void pause() override;
  void seek(double seconds) override;
  double position() const override;
  bool isSeekable() const override;
  void close() override;
  void setFrameSink(FrameSink sink) override;

 private:
  // Reports the failure on the main run loop (never inline) and lets the
  // engine's stream go.
  void fail(const std::string& why);

  std::string url_;
  MediaBackend::EventHandler handler_;
  std::shared_ptr<MediaStream> stream_;
  double position_ = 0;
  bool closed_ = false;
  Subscription network_;
  std::weak_ptr<NetworkMediaStream> self_;
};
