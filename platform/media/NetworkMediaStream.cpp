/*
 * Wraps a stream of the shared media backend so that URLs needing the network fail when the device
 * is offline or loses its connection. open either hands other URLs straight to the backend, or
 * builds a wrapper whose inner backend stream forwards events only while the wrapper lives and is
 * open, and subscribes to connectivity changes. fail and close both cancel that subscription and
 * drop the inner stream.
 */
#include "media/NetworkMediaStream.h"

#include "foundation/DeviceNetwork.h"
#include "foundation/NSError.h"
#include "foundation/RunLoop.h"

std::shared_ptr<MediaStream> NetworkMediaStream::open(const std::string& url, MediaBackend::EventHandler handler) {
  auto backend = MediaBackend::shared();
  // Such a URL gets the backend's own stream, unwrapped.
  if (!DeviceNetwork::needsNetwork(url)) return backend ? backend->open(url, std::move(handler)) : nullptr;
  auto stream = std::make_shared<NetworkMediaStream>(url, std::move(handler));
  // fail posts its report through this weak reference, so it must be set before fail can run
  // below.
  stream->self_ = stream;
  if (!DeviceNetwork::isConnected()) {
    // Offline at open: the wrapper is still returned, with no inner stream, and its handler hears
    // Failed on a later main-loop turn.
    stream->fail(DeviceNetwork::notConnectedError(url)->localizedDescription());
    return stream;
  }
  std::weak_ptr<NetworkMediaStream> weak = stream;
  if (backend) {
    stream->stream_ = backend->open(url, [weak](const MediaEvent& event) {
      auto self = weak.lock();
      if (self && !self->closed_ && self->handler_) self->handler_(event);
    });
  }
  // The wrapper is dropped here before any connectivity observation starts.
  if (!stream->stream_) return nullptr;
  stream->network_ = DeviceNetwork::observe([weak](bool connected) {
    auto self = weak.lock();
    if (self && !connected) self->fail(DeviceNetwork::connectionLostError(self->url_)->localizedDescription());
  });
  return stream;
}

NetworkMediaStream::NetworkMediaStream(std::string url, MediaBackend::EventHandler handler)
    : url_(std::move(url)), handler_(std::move(handler)) {}

NetworkMediaStream::~NetworkMediaStream() {
  if (stream_) stream_->close();
}

void NetworkMediaStream::fail(const std::string& why) {
  // After close, a lost connection reports nothing.
  if (closed_) return;
  if (stream_) {
    // Read before closing so position() keeps answering where playback stopped.
    position_ = stream_->position();
    stream_->close();
    stream_.reset();
  }
  network_.cancel();
  std::weak_ptr<NetworkMediaStream> weak = self_;
  RunLoop::main().post([weak, why] {
    auto self = weak.lock();
    if (self && !self->closed_ && self->handler_) self->handler_(MediaEvent::of(MediaEventKind::Failed, 0, why));
  });
}

void NetworkMediaStream::playAtRate(double rate) {
  if (stream_) stream_->playAtRate(rate);
}

void NetworkMediaStream::pause() {
  if (stream_) stream_->pause();
}

void NetworkMediaStream::seek(double seconds) {
  if (stream_) stream_->seek(seconds);
}

double NetworkMediaStream::position() const { return stream_ ? stream_->position() : position_; }

bool NetworkMediaStream::isSeekable() const { return stream_ && stream_->isSeekable(); }

void NetworkMediaStream::close() {
  closed_ = true;
  network_.cancel();
  if (stream_) stream_->close();
  stream_.reset();
}

void NetworkMediaStream::setFrameSink(FrameSink sink) {
  if (stream_) stream_->setFrameSink(std::move(sink));
}
