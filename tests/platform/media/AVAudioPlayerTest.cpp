/*
 * Checks how the audio player opens files, how long its playback lasts on the test run loop, and
 * how system sounds and vibration are recorded. Each test writes real WAV bytes into the sandbox's
 * temporary folder, so a file counts as audio by its content, not its name: a silent WAV saved as
 * ".mp3" still opens. Player and system-sound state is class-wide, so SetUp resets both before
 * each test.
 */
#include "media/AVAudioPlayer.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "foundation/NSError.h"
#include "foundation/NSURL.h"
#include "foundation/Sandbox.h"
#include "media/AVError.h"
#include "media/AudioServices.h"
#include "support/OrbentaTest.h"

namespace {

// A mono 16-bit PCM WAV file of the given length, silent.
std::string wavBytes(double seconds, int rate = 8000) {
  // The sample count is truncated: 0.5 s at 8000 Hz gives 4000 samples, which is 8000 data bytes
  // at two bytes each.
  const std::uint32_t samples = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t dataSize = samples * 2;
  std::string out;
  // Writes the value as four little-endian bytes, the byte order RIFF uses.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  };
  out += "RIFF";
  // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
  // data, so 8036 for half a second.
  u32(36 + dataSize);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  // Byte rate is the sample rate times two bytes per mono sample; the block align that follows is
  // two bytes for the same reason.
  u32(rate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(dataSize);
  // Silence is all-zero samples; the whole file is the 44-byte header plus dataSize.
  out.append(dataSize, '\0');
  return out;
}

class AVAudioPlayerTest : public OrbentaTest {
 protected:
  void SetUp() override {
    OrbentaTest::SetUp();
    AVAudioPlayer::resetForTesting();
    AudioServices::resetForTesting();
  }

  std::string writeFile(const std::string& name, const std::string& bytes) {
    // The write is checked with EXPECT, so a failed write fails the test but the path is still
    // returned.
    const std::string path = FileUtil::join(Sandbox::temporaryDirectory(), name);
    EXPECT_TRUE(FileUtil::writeFileAtomically(path, bytes));
    return path;
  }
};

TEST_F(AVAudioPlayerTest, OpensOnlyFilesThatHoldAudio) {
  const std::string sound = writeFile("qrcode_completed.mp3", wavBytes(0.5));
  const std::string text = writeFile("notes.mp3", std::string(4096, 'x'));
  const std::string empty = writeFile("empty.mp3", "");
  struct Case {
    const char* name;
    std::shared_ptr<NSURL> url;
    long code;  // 0: opens
  } cases[] = {
      {"real sound", NSURL::fileURLWithPath(sound), 0},
      {"missing file", NSURL::fileURLWithPath(Sandbox::temporaryDirectory() + "/none.mp3"), kAudioFileUnspecifiedError},
      {"folder", NSURL::fileURLWithPath(Sandbox::temporaryDirectory()), kAudioFileUnspecifiedError},
      {"not audio", NSURL::fileURLWithPath(text), kAudioFileUnsupportedFileTypeError},
      {"empty file", NSURL::fileURLWithPath(empty), kAudioFileUnsupportedFileTypeError},
      {"web address", NSURL::URLWithString("http://127.0.0.1/a.mp3"), kAudioFileUnspecifiedError},
      {"no URL", nullptr, kAudioFileUnspecifiedError},
  };
  // Each case either opens with the sound's half-second length or fails in NSOSStatusErrorDomain
  // with its code and a readable description. Missing files, folders, web addresses and a null URL
  // share the unspecified error. Readable content that is not audio, empty included, gets the
  // unsupported-type code.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<NSError> error;
    const auto player = AVAudioPlayer::playerWithContentsOfURL_error(c.url, &error);
    if (c.code == 0) {
      ASSERT_NE(player, nullptr);
      EXPECT_EQ(error, nullptr);
      EXPECT_NEAR(player->duration(), 0.5, 0.01);
    } else {
      EXPECT_EQ(player, nullptr);
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->domain(), NSOSStatusErrorDomain);
      EXPECT_EQ(error->code(), c.code);
      EXPECT_FALSE(error->localizedDescription().empty());
    }
  }
  // Passing no error out-parameter must still return null rather than crash.
  EXPECT_EQ(AVAudioPlayer::playerWithContentsOfURL_error(nullptr, nullptr), nullptr) << "no error out-parameter";
}

TEST_F(AVAudioPlayerTest, PlayingLastsTheSoundTimesItsLoops) {
  const std::string path = writeFile("done.wav", wavBytes(0.5));
  const auto player = AVAudioPlayer::playerWithContentsOfURL_error(NSURL::fileURLWithPath(path), nullptr);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->prepareToPlay());
  // One extra loop means two rounds, so playing lasts 2 × 0.5 = 1.0 s.
  player->setNumberOfLoops(1);

  ASSERT_TRUE(player->play());
  EXPECT_TRUE(player->isPlaying());
  // Calling play while already playing returns true but starts no new play, so the count stays at
  // 1.
  EXPECT_TRUE(player->play()) << "playing on";
  EXPECT_EQ(player->playCount(), 1);
  loop().advance(0.9);
  EXPECT_TRUE(player->isPlaying()) << "two rounds of 0.5 s";
  // At 0.9 s the sound is still in its second round; another 0.2 s reaches 1.1 s, past the end.
  loop().advance(0.2);
  EXPECT_FALSE(player->isPlaying());

  ASSERT_TRUE(player->play());
  // Stopping ends playback at once, and advancing past where the sound would have ended adds no
  // play.
  player->stop();
  EXPECT_FALSE(player->isPlaying());
  loop().advance(2);
  // The count and the file list each grow once per started play, the stopped one included.
  EXPECT_EQ(player->playCount(), 2);
  EXPECT_EQ(AVAudioPlayer::playedFiles(), (std::vector<std::string>{path, path}));
}

TEST_F(AVAudioPlayerTest, EndlessLoopPlaysUntilStoppedAndAGonePlayerIsQuiet) {
  const std::string path = writeFile("loop.wav", wavBytes(0.25));
  auto player = AVAudioPlayer::playerWithContentsOfURL_error(NSURL::fileURLWithPath(path), nullptr);
  ASSERT_NE(player, nullptr);
  // A loop count of -1 repeats the quarter-second sound without end, so it is still playing a full
  // minute later.
  player->setNumberOfLoops(-1);
  player->play();
  loop().advance(60);
  EXPECT_TRUE(player->isPlaying());
  player->pause();
  EXPECT_FALSE(player->isPlaying());

  player->setNumberOfLoops(0);
  player->play();
  // Dropping the player while its end is scheduled leaves a pending end that must not reach the
  // freed player.
  player.reset();
  loop().advance(1);  // the end of a player that is gone runs nothing
}

TEST_F(AVAudioPlayerTest, VibrationIsRecorded) {
  EXPECT_EQ(AudioServices::vibrationCount(), 0);
  AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
  // Other system sounds are recorded in order, but only the vibrate ID adds to the vibration
  // count.
  AudioServicesPlaySystemSound(1007);
  AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
  EXPECT_EQ(AudioServices::vibrationCount(), 2);
  EXPECT_EQ(AudioServices::playedSystemSounds(),
            (std::vector<SystemSoundID>{kSystemSoundID_Vibrate, 1007, kSystemSoundID_Vibrate}));
  // Reset clears the recorded sounds, which is why SetUp calls it.
  AudioServices::resetForTesting();
  EXPECT_TRUE(AudioServices::playedSystemSounds().empty());
}

}  // namespace
