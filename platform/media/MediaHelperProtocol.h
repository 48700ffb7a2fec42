#pragma once

// What the program and its media helper (orbenta-media, one process playing
// one stream at a time) say to each other over a local packet socket: one
// message a packet, a type byte then fixed fields. Decoded pictures do not travel in
// messages: they go through a shared memory of two picture slots the program
// makes and hands over, the message only saying which slot holds what.
//
// Header only and standard C++ only: the helper links GStreamer, not the
// platform's libraries.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace media_helper {

// The helper finds its socket and its picture slots at these descriptors.
inline constexpr int kSocketDescriptor = 3;
inline constexpr int kFramesDescriptor = 4;

// The shared memory starts with a word a slot (FrameSlotHeader), then the
// slots. A slot holds one picture of up to 4096 × 2304 four-byte pixels; the
// memory is only committed as far as pictures reach.
inline constexpr std::size_t kFrameSlotBytes = std::size_t(4096) * 2304 * 4;
inline constexpr int kFrameSlots = 2;
inline constexpr std::size_t kFramesHeaderBytes = 4096;
inline constexpr std::size_t kFramesBytes = kFramesHeaderBytes + kFrameSlotBytes * kFrameSlots;

// Whether a slot holds a picture the program has not copied yet: set by the
// helper when it wrote one, cleared by the program when it copied it (the
// helper's own loop may be busy following the clock meanwhile).
struct FrameSlotHeader {
  std::atomic<std::uint32_t> unread[kFrameSlots];
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(sizeof(FrameSlotHeader) <= kFramesHeaderBytes);

inline FrameSlotHeader* frameSlotHeader(void* frames) { return static_cast<FrameSlotHeader*>(frames); }
inline std::uint8_t* frameSlot(void* frames, int slot) {
  return static_cast<std::uint8_t*>(frames) + kFramesHeaderBytes + kFrameSlotBytes * static_cast<std::size_t>(slot);
}

// The largest message (a failure's text is cut to fit).
inline constexpr std::size_t kMaxMessageBytes = 4096;

enum class Message : std::uint8_t {
  // The program to the helper.
  Open = 1,  // str url, u8 mute, u8 virtualClock, f64 now
  Play,      // f64 rate
  Pause,     //
  Seek,      // f64 seconds
  Clock,     // u32 id, f64 now: answered with Clocked once the stream played up to now
  Query,     // u32 id: answered with State
  Close,     // the helper ends the stream, answers Closed and waits for the next Open
             // (the program hanging up its socket ends the helper)
  // The helper to the program.
  Event = 32,  // u8 kind (MediaEventKind), f64 duration, str error
  Frame,       // u8 slot, i32 width, i32 height
  Clocked,     // u32 id
  State,       // u32 id, f64 position, u8 seekable
  Closed,      // the stream is ended: nothing more comes of it
};

class Writer {
 public:
  explicit Writer(Message type) { bytes_.push_back(static_cast<char>(type)); }
  Writer& u8(std::uint8_t v) { return raw(&v, sizeof v); }
  Writer& u32(std::uint32_t v) { return raw(&v, sizeof v); }
  Writer& i32(std::int32_t v) { return raw(&v, sizeof v); }
  Writer& f64(double v) { return raw(&v, sizeof v); }
  Writer& str(const std::string& text) {
    const std::size_t room = kMaxMessageBytes - bytes_.size() - sizeof(std::uint32_t) - 64;
    const std::string cut = text.size() > room ? text.substr(0, room) : text;
    u32(static_cast<std::uint32_t>(cut.size()));
    bytes_ += cut;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  Writer& raw(const void* data, std::size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
    return *this;
  }
  std::string bytes_;
};

// Reads a message's fields in order; a field past the end reads as zero and
// marks the message bad.
class Reader {
 public:
  Reader(const char* data, std::size_t size) : data_(data), size_(size) {
    if (size_ > 0) type_ = static_cast<Message>(static_cast<std::uint8_t>(data_[0]));
    at_ = 1;
    ok_ = size_ > 0;
  }
  Message type() const { return type_; }
  bool ok() const { return ok_; }
  std::uint8_t u8() { return read<std::uint8_t>(); }
  std::uint32_t u32() { return read<std::uint32_t>(); }
  std::int32_t i32() { return read<std::int32_t>(); }
  double f64() { return read<double>(); }
  std::string str() {
    const std::uint32_t length = u32();
    if (!ok_ || length > size_ - at_) {
      ok_ = false;
      return {};
    }
    std::string text(data_ + at_, length);
    at_ += length;
    return text;
  }

 private:
  template <typename T>
  T read() {
    T value{};
    if (!ok_ || size_ - at_ < sizeof(T)) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, data_ + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  const char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  Message type_{};
  bool ok_ = false;
};

}  // namespace media_helper
