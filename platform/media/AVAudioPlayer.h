#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/NSObject.h"

class NSError;
class NSTimer;
class NSURL;

// Stand-in for the audio file player: it opens a real sound file (read with
// FFmpeg to learn its length and that it holds audio), and records what it is
// asked to play instead of making a sound. Playing lasts the sound's length
// times (numberOfLoops + 1) on the run loop's clock (a negative count loops
// until stopped). Main thread only.
class AVAudioPlayer : public NSObject {
 public:
  // A player for a local sound file. Fails (nullptr, with the error in
  // *outError when given) for a URL that is not a file URL, a missing file or
  // a file that holds no audio.
  static std::shared_ptr<AVAudioPlayer> playerWithContentsOfURL_error(const std::shared_ptr<NSURL>& url,
                                                                      std::shared_ptr<NSError>* outError);
  ~AVAudioPlayer() override;

  // Readies the sound; always succeeds for a player that was made.
  bool prepareToPlay();
  // Starts playing from the start (or goes on when already playing); answers
  // true. Each start counts as one play and is added to playedFiles().
  bool play();
  // Ends playing; the next play starts from the start again.
  void pause();
  void stop();
  bool isPlaying() const { return playing_; }

  // Further repetitions after the first play (default 0; negative = endless).
  int numberOfLoops() const { return numberOfLoops_; }
  void setNumberOfLoops(int loops) { numberOfLoops_ = loops; }
  // Length of the sound in seconds.
  double duration() const { return duration_; }

  // --- For tests and a person ---
  // How many times this player started playing.
  int playCount() const { return playCount_; }
  // The file paths every player of the process started playing, in order.
  static const std::vector<std::string>& playedFiles();
  // Forgets playedFiles().
  static void resetForTesting();

  std::string description() const override;

  AVAudioPlayer(std::string path, double duration);

 private:
  void finish();

  std::string path_;
  double duration_ = 0;
  int numberOfLoops_ = 0;
  bool playing_ = false;
  int playCount_ = 0;
  std::shared_ptr<NSTimer> endTimer_;
};
