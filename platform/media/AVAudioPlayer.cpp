/*
 * Backs the audio player. The factory checks the URL and the file, then probes the file with
 * FFmpeg for its length, and makes a player only when there is audio. play records the path in a
 * log shared by the whole process and counts the start. For a non-negative loop count it also
 * schedules a main run loop timer that ends playing after the length times the number of plays.
 * stop and pause cancel that timer, and the destructor does too.
 */
#include "media/AVAudioPlayer.h"

#include <optional>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "media/AVError.h"
#include "media/FFmpegLibrary.h"

namespace {

// FFmpeg; called only once FFmpegLibrary::load() has succeeded.
const FFmpegLibrary& audioFFmpeg() { return *FFmpegLibrary::load(); }

struct FormatContextCloser {
  void operator()(AVFormatContext* context) const { audioFFmpeg().avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextCloser>;

// The length in seconds of the first audio stream of the file, or nothing
// when the file cannot be read as audio.
std::optional<double> probeAudio(const std::string& path) {
  AVFormatContext* raw = nullptr;
  // 0 means the file was opened. On failure the context is not returned, so nothing needs closing.
  if (audioFFmpeg().avformat_open_input(&raw, path.c_str(), nullptr, nullptr) != 0) return std::nullopt;
  FormatContext context(raw);
  if (audioFFmpeg().avformat_find_stream_info(context.get(), nullptr) < 0) return std::nullopt;
  // Uses the audio stream that av_find_best_stream chooses.
  const int stream = audioFFmpeg().av_find_best_stream(context.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream < 0) return std::nullopt;
  const AVStream* audio = context->streams[stream];
  double seconds = 0;
  // The stream's length is in its own time base, for example 441000 at 1/44100 is 10 s. Otherwise
  // the container's length in AV_TIME_BASE units is used, and a length found by neither gives 0
  // while still succeeding.
  if (audio->duration != AV_NOPTS_VALUE && audio->duration > 0) {
    seconds = static_cast<double>(audio->duration) * av_q2d(audio->time_base);
  } else if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
    seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
  }
  return seconds;
}

// Made on first use and shared by every player.
std::vector<std::string>& playLog() {
  static std::vector<std::string> files;
  return files;
}

std::shared_ptr<AVAudioPlayer> fail(long code, const std::string& description, std::shared_ptr<NSError>* outError) {
  if (outError) *outError = NSError::withDescription(NSOSStatusErrorDomain, code, description);
  return nullptr;
}

}  // namespace

AVAudioPlayer::AVAudioPlayer(std::string path, double duration) : path_(std::move(path)), duration_(duration) {}

AVAudioPlayer::~AVAudioPlayer() {
  if (endTimer_) endTimer_->invalidate();
}

std::shared_ptr<AVAudioPlayer> AVAudioPlayer::playerWithContentsOfURL_error(const std::shared_ptr<NSURL>& url,
                                                                            std::shared_ptr<NSError>* outError) {
  // The scheme must be exactly "file"; a URL with no scheme compares as empty and fails.
  if (!url || url->scheme().value_or("") != "file") {
    return fail(kAudioFileUnspecifiedError, "The audio file could not be opened.", outError);
  }
  const std::string path = url->path();
  // A missing path or a directory is refused before FFmpeg is loaded.
  if (!FileUtil::exists(path) || FileUtil::isDirectory(path)) {
    return fail(kAudioFileUnspecifiedError, "The audio file could not be opened.", outError);
  }
  std::string missing;
  if (!FFmpegLibrary::load(&missing)) {
    return fail(kAudioFileUnspecifiedError, "Sound cannot be played on this system: " + missing + ".", outError);
  }
  const std::optional<double> duration = probeAudio(path);
  // A separate code tells a file with no audio apart from one that could not be opened.
  if (!duration) return fail(kAudioFileUnsupportedFileTypeError, "The file holds no playable audio.", outError);
  return std::make_shared<AVAudioPlayer>(path, *duration);
}

// The sound is read when the player is made, so there is nothing more to ready.
bool AVAudioPlayer::prepareToPlay() { return true; }

bool AVAudioPlayer::play() {
  // A second play while playing adds no count, no log entry and no new timer.
  if (playing_) return true;
  playing_ = true;
  ++playCount_;
  playLog().push_back(path_);
  if (numberOfLoops_ >= 0) {
    // For example, 2.5 s with numberOfLoops 2 gives 7.5 s. A negative count sets no timer, so
    // playing lasts until stop.
    const double length = duration_ * (numberOfLoops_ + 1);
    // The timer holds only a weak reference, so it does not keep the player alive; if the player
    // is gone, it does nothing.
    std::weak_ptr<AVAudioPlayer> weak = weakSelf<AVAudioPlayer>();
    endTimer_ = RunLoop::main().dispatchAfter(length, [weak] {
      if (const auto player = weak.lock()) player->finish();
    });
  }
  return true;
}

void AVAudioPlayer::finish() {
  // Called when the timer fires, so the timer is dropped without being invalidated.
  playing_ = false;
  endTimer_.reset();
}

// Pausing keeps no position; the next play starts from the start again.
void AVAudioPlayer::pause() { stop(); }

void AVAudioPlayer::stop() {
  if (endTimer_) endTimer_->invalidate();
  endTimer_.reset();
  playing_ = false;
}

const std::vector<std::string>& AVAudioPlayer::playedFiles() { return playLog(); }

// Only the log shared by the process is cleared; each player's playCount stays as it is.
void AVAudioPlayer::resetForTesting() { playLog().clear(); }

std::string AVAudioPlayer::description() const {
  return "<AVAudioPlayer " + path_ + (playing_ ? " playing" : "") + ">";
}
