/*
 * Checks the reading of WAVE images and the playing of sounds, first in memory alone and then
 * against a sound server started for the test. The image tests build or damage byte strings and
 * look at what the reader accepts. The server tests run their body twice: the parent starts the
 * server, records its outputs and launches this program again for the same test, and the child
 * does the playing. The parent then judges the recordings and the child's exit status, the child's
 * own expectations reaching it only through that status. Timings and sample bounds rest on the
 * flip sound lasting about 0.4 s.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "media/MultiPagePrjPlayer.h"
#include "media/WaveFile.h"
#include "media/WaveOut.h"
#include "platform/LittleEndian.h"
#include "platform/Paths.h"
#include "platform/audio/AudioOutput.h"
#include "platform/ui/Wnd.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/SoundServer.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string instead of an error, so a missing file shows
// up later as a failed expectation in the caller.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string FlipSound() { return ReadFile(kv::test::SourceDir() / "data/res/flip.wav"); }

// A WAVE image of the given format chunk and samples.
std::string Wave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& extra,
                 size_t sampleBytes) {
  std::string fmt;
  kv::PutLe16(fmt, tag);
  kv::PutLe16(fmt, channels);
  kv::PutLe32(fmt, rate);
  // Multiplying before dividing keeps formats below 8 bits right: 22050 * 1 * 4 / 8 is 11025,
  // while 4 / 8 taken first would give 0.
  kv::PutLe32(fmt, rate * channels * bits / 8);
  kv::PutLe16(fmt, uint16_t(channels * bits / 8));
  kv::PutLe16(fmt, bits);
  // Plain PCM ends after 16 bytes. Other tags add a length and the extra bytes, so float with no
  // extra takes 18 and ADPCM with two extra bytes takes 20.
  if (tag != 1) {
    kv::PutLe16(fmt, uint16_t(extra.size()));
    fmt += extra;
  }
  std::string body = "WAVEfmt ";
  kv::PutLe32(body, uint32_t(fmt.size()));
  body += fmt;
  // Chunks start on even offsets. The pad byte is left out of the size written above, as RIFF
  // asks.
  if (fmt.size() % 2) body.push_back('\0');
  body += "data";
  kv::PutLe32(body, uint32_t(sampleBytes));
  body += std::string(sampleBytes, '\x10');
  std::string image = "RIFF";
  // The RIFF size leaves out its own 8-byte header. For 7 bytes of 8-bit PCM the body is 4 + 8 +
  // 16 + 8 + 7 = 43 and the whole image 51.
  kv::PutLe32(image, uint32_t(body.size()));
  return image + body;
}

bool Read(const std::string& bytes, kv::WaveImage& image) { return kv::ReadWaveImage(bytes.data(), bytes.size(), image); }

}  // namespace

TEST(WaveFile, TheFlipSoundIsShortMonoPcm) {
  kv::WaveImage image;
  ASSERT_TRUE(Read(FlipSound(), image));
  EXPECT_EQ(image.formatTag, 1);
  EXPECT_EQ(image.channels, 1);
  EXPECT_EQ(image.samplesPerSecond, 22050u);
  EXPECT_EQ(image.bitsPerSample, 16);
  // 17776 bytes are 8888 samples of 16 bits, or 8888 / 22050 = 0.403 s. The sleeps and the span
  // limits in the server tests depend on this length, so a new flip sound means new numbers there.
  EXPECT_EQ(image.samples.size(), 17776u);
  EXPECT_TRUE(image.IsPlayableFormat());
  // Not silence: a rustle.
  int loud = 0;
  // Counts samples, not bytes: each comparison adds 0 or 1, and i + 1 keeps the two-byte read
  // inside the data.
  for (size_t i = 0; i + 1 < image.samples.size(); i += 2) loud += std::abs(kv::LeI16(&image.samples[i])) > 2000;
  EXPECT_GT(loud, 1000);
}

TEST(WaveFile, FormatsAndTheirExtraBytes) {
  kv::WaveImage image;
  ASSERT_TRUE(Read(Wave(3, 2, 44100, 32, "", 64), image));
  EXPECT_TRUE(image.IsPlayableFormat());
  EXPECT_TRUE(image.IsFloat());
  // An odd data length with no pad byte after it must still be read, and reported as 7.
  ASSERT_TRUE(Read(Wave(1, 1, 8000, 8, "", 7), image));
  EXPECT_TRUE(image.IsPlayableFormat());
  EXPECT_EQ(image.samples.size(), 7u);
  // IMA ADPCM keeps its two extra bytes but cannot be played.
  ASSERT_TRUE(Read(Wave(0x11, 1, 22050, 4, std::string("\xF9\x01", 2), 256), image));
  EXPECT_EQ(image.extra, (std::vector<uint8_t>{0xF9, 0x01}));
  EXPECT_FALSE(image.IsPlayableFormat());
  // Reading and playing are separate questions: 24-bit PCM is a well-formed image, yet not a
  // format that can be played.
  ASSERT_TRUE(Read(Wave(1, 1, 22050, 24, "", 300), image));
  EXPECT_FALSE(image.IsPlayableFormat());
}

TEST(WaveFile, DamagedImagesAreRefused) {
  const std::string good = FlipSound();
  std::string lyingData = good;
  // The offsets count on a plain header: the format size at 16, 16 bytes of format from 20, the
  // data chunk at 36 and its size at 40. The value is chosen near the 32-bit limit: added to the
  // data offset 44 it wraps round to 28, which a 32-bit bounds check would let through.
  kv::StoreLe32(&lyingData[40], 0xFFFFFFF0u);
  std::string lyingFmt = good;
  kv::StoreLe32(&lyingFmt[16], 0x7FFFFFFFu);
  std::string shortFmt = Wave(1, 1, 22050, 16, "", 10);
  // The chunk now claims 10 bytes, fewer than the 16 that even plain PCM needs.
  kv::StoreLe32(&shortFmt[16], 10);
  std::string noData = good.substr(0, 36);
  // The RIFF size is corrected to 36 - 8 = 28, so that the missing data chunk is the only thing
  // wrong with this image.
  kv::StoreLe32(&noData[4], 28);
  const std::string notWave = "RIFF\x04\0\0\0AVI ";
  const std::string cases[] = {good.substr(0, good.size() - 1000), good.substr(0, 30), lyingData, lyingFmt,
                               shortFmt, noData, notWave, std::string()};
  for (const std::string& bytes : cases) {
    kv::WaveImage image;
    EXPECT_FALSE(Read(bytes, image)) << bytes.size();
  }
  kv::WaveImage image;
  EXPECT_FALSE(kv::ReadWaveImage(nullptr, 100, image));
}

TEST(WaveOut, WithoutADeviceNothingLoads) {
  CWaveOut sound;
  const std::string flip = FlipSound();
  EXPECT_FALSE(sound.LoadFromMemory(nullptr, flip.data(), flip.size()));
  EXPECT_EQ(sound.GetState(), CSound::kEmpty);
  EXPECT_FALSE(sound.Play());
  EXPECT_FALSE(sound.Stop());
  EXPECT_FALSE(sound.Pause());
  unsigned long bytes = 0;
  EXPECT_FALSE(sound.GetPlayPosition(bytes));
  // Closing succeeds even with nothing loaded, unlike playing, stopping and pausing.
  EXPECT_TRUE(sound.Close());
  EXPECT_DOUBLE_EQ(kv::LinearVolume(0), 1.0);
  // Volumes are in hundredths of a decibel, so -2000 is -20 dB, a factor of 0.1. The bottom value
  // is a special case: the formula would give 0.00001, but exact silence is expected.
  EXPECT_DOUBLE_EQ(kv::LinearVolume(-10000), 0.0);
  EXPECT_NEAR(kv::LinearVolume(-2000), 0.1, 1e-12);
}

// ---- with a sound server of our own ----------------------------------------------------------
//
// Which server the process speaks to is settled at its first use of the sound output, so
// these cases run in a child process of this program with the server named in its
// environment.

namespace {

bool InChild() { return std::getenv("KV_SOUND_CHILD") != nullptr; }

// Runs one test of this program in a new process and returns the shell's status, 0 when the test
// passed. The filter repeats the test's name as text, so renaming a test means changing that
// string too. The program's path is resolved here because /proc/self in the launched command would
// mean another process.
int RunChild(const std::string& filter, const std::string& server, const std::string& extra = "") {
  const std::string command = "env KV_SOUND_CHILD=1 PULSE_SERVER=" + server + " " + extra + " " +
                              fs::read_symlink("/proc/self/exe").string() + " --gtest_filter='" + filter + "'";
  return std::system(command.c_str());
}

}  // namespace

TEST(WaveOutServer, TheStateTableOverARealServer) {
  // Without this check the child would start a server and a child of its own, without end.
  if (!InChild()) {
    if (!kv::test::NullSinkServer::Available()) GTEST_SKIP() << "pulseaudio and parec are needed";
    kv::test::NullSinkServer server;
    ASSERT_TRUE(server.Started());
    EXPECT_EQ(RunChild("WaveOutServer.TheStateTableOverARealServer", server.Address()), 0);
    return;
  }
  CWnd wnd;  // the program's windows come with its application object
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  std::shared_ptr<kv::AudioDevice> device = kv::AudioDevice::GetDefault();
  ASSERT_NE(device, nullptr);
  CWaveOut sound;
  sound.SetDevice(device, CSound::kDeviceKindWave);
  const std::string adpcm = Wave(0x11, 1, 22050, 4, std::string("\xF9\x01", 2), 256);
  EXPECT_FALSE(sound.LoadFromMemory(nullptr, adpcm.data(), adpcm.size()));
  const std::string flip = FlipSound();
  // Half the image still announces the full data size, so it is refused although the device is
  // there.
  EXPECT_FALSE(sound.LoadFromMemory(nullptr, flip.data(), flip.size() / 2));
  ASSERT_TRUE(sound.LoadFromMemory(nullptr, flip.data(), flip.size()));
  EXPECT_EQ(sound.GetState(), CSound::kLoaded);
  // Stopping a loaded sound that is not playing succeeds and leaves it loaded, whereas an empty
  // one refuses.
  EXPECT_TRUE(sound.Stop());
  EXPECT_EQ(sound.GetState(), CSound::kLoaded);
  EXPECT_TRUE(sound.Play());
  EXPECT_EQ(sound.GetState(), CSound::kPlaying);
  EXPECT_TRUE(sound.IsPlaying());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int seconds = -1;
  EXPECT_TRUE(sound.GetPlayPositionSeconds(seconds));
  EXPECT_EQ(seconds, 0);
  unsigned long at = 0;
  sound.GetPlayPosition(at);
  EXPECT_GT(at, 0u);
  EXPECT_TRUE(sound.Play());  // still playing: nothing changes
  unsigned long still = 0;
  sound.GetPlayPosition(still);
  EXPECT_GE(still, at);
  EXPECT_TRUE(sound.Pause());
  EXPECT_EQ(sound.GetState(), CSound::kPaused);
  EXPECT_FALSE(sound.IsPlaying());
  unsigned long paused = 0;
  sound.GetPlayPosition(paused);
  EXPECT_TRUE(sound.Play());
  unsigned long resumed = 0;
  sound.GetPlayPosition(resumed);
  // Playing after a pause goes on from where it was; a restart would give a smaller position.
  EXPECT_GE(resumed, paused);
  EXPECT_TRUE(sound.Stop());
  sound.GetPlayPosition(at);
  EXPECT_EQ(at, 0u);
  // Playing holds until the whole sound has been heard, about 0.4 s.
  EXPECT_TRUE(sound.Play());
  // The checks fall at 0.2 s and 0.6 s, on either side of the 0.4 s end, and no Stop is called in
  // between.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(sound.IsPlaying());
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_FALSE(sound.IsPlaying());
}

namespace {

// A six-side book in a player with its sound, painting into a window of its own.
struct TurningBook {
  // Declared before the player so that it is destroyed after it, since the player is given a
  // pointer to its project.
  kv::test::SidesBook six{6};
  CMultiPagePrjPlayer player;
  CWnd wnd;

  explicit TurningBook(bool soundOn) {
    player.SetProject(&six.project);
    player.SetSize(CSize(600, 400));
    wnd.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0);
    // The window is set for the class, not for this player, so two of these books must not
    // overlap: the first to be destroyed would take the window from the other.
    CMultiPagePrjPlayer::SetWindow(&wnd);
    player.InitSound();
    // Turning the sound off mutes the player but leaves its sound object in place, so GetSound
    // still answers non-null.
    if (!soundOn) player.SoundOff();
  }
  ~TurningBook() {
    CMultiPagePrjPlayer::SetWindow(nullptr);
    wnd.DestroyWindow();
  }
  // One turn forward (0.4 s of frames), and 0.3 s more for its rustle to end.
  void Turn() {
    EXPECT_TRUE(player.GoToNext());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
};

// A turn of a six-side book with the player's sound; answers whether the player had one.
bool TurnWithSound(bool soundOn) {
  TurningBook book(soundOn);
  const bool had = book.player.GetSound() != nullptr;
  book.Turn();
  return had;
}

}  // namespace

TEST(WaveOutServer, ATurnRustlesOnlyWithSoundOn) {
  if (!InChild()) {
    if (!kv::test::NullSinkServer::Available()) GTEST_SKIP() << "pulseaudio and parec are needed";
    kv::test::NullSinkServer server;
    ASSERT_TRUE(server.Started());
    for (const char* mode : {"on", "off"}) {
      const fs::path raw = server.Folder() / (std::string(mode) + ".raw");
      // Recording begins before the child starts and ends after it exits, so it covers the whole
      // turn. Each mode has its own file.
      ASSERT_TRUE(server.StartRecording(raw));
      EXPECT_EQ(RunChild("WaveOutServer.ATurnRustlesOnlyWithSoundOn", server.Address(),
                         std::string("KV_SOUND_MODE=") + mode),
                0);
      server.StopRecording();
      const kv::test::RecordedLevel level = kv::test::LevelOf(ReadFile(raw));
      if (std::string(mode) == "on") {
        EXPECT_GT(level.peak, 2000);
        // About 0.4 s of rustle at 22050 samples a second.
        EXPECT_GT(level.span, 6000);
        EXPECT_LT(level.span, 11000);
      } else
        EXPECT_LT(level.peak, 50);
    }
    // No server at all: the player runs silently.
    EXPECT_EQ(RunChild("WaveOutServer.ATurnRustlesOnlyWithSoundOn", "unix:/nonexistent/kv-no-server",
                       "KV_SOUND_MODE=none"),
              0);
    return;
  }
  const std::string mode = std::getenv("KV_SOUND_MODE") ? std::getenv("KV_SOUND_MODE") : "";
  // Has to come before a book is built, as its constructor already calls InitSound.
  kv::SetProgramFolder(kv::test::BinDir());  // where the rustle lies
  const bool had = TurnWithSound(mode != "off");
  // A sound is expected with "off" too; only the run without a server has none.
  EXPECT_EQ(had, mode != "none");
}

// The user makes another output the default while the program runs: from then on the
// turns rustle there, those of the player that played before and those of a new one, and
// no more on the output that was the default before.
TEST(WaveOutServer, TurnsFollowTheDefaultOutputTheUserChose) {
  constexpr const char* kOther = "kvnull2";
  if (!InChild()) {
    if (!kv::test::NullSinkServer::Available()) GTEST_SKIP() << "pulseaudio, parec and pactl are needed";
    kv::test::NullSinkServer server({kOther});
    ASSERT_TRUE(server.Started()) << ReadFile(server.Folder() / "log");
    const fs::path before = server.Folder() / "before.raw", chosen = server.Folder() / "chosen.raw";
    ASSERT_TRUE(server.StartRecording(before));
    ASSERT_TRUE(server.StartRecording(chosen, kOther));
    EXPECT_EQ(RunChild("WaveOutServer.TurnsFollowTheDefaultOutputTheUserChose", server.Address()), 0);
    server.StopRecording();
    const kv::test::RecordedLevel first = kv::test::LevelOf(ReadFile(before));
    const kv::test::RecordedLevel then = kv::test::LevelOf(ReadFile(chosen));
    EXPECT_GT(first.peak, 2000);
    // The child makes three turns, one before the change and two after it, hence one sound here
    // and two on the chosen output.
    EXPECT_EQ(first.sounds, 1) << "the turns after the change were heard on the output before it";
    EXPECT_GT(then.peak, 2000) << "nothing was heard on the output the user chose";
    EXPECT_EQ(then.sounds, 2);
    return;
  }
  kv::SetProgramFolder(kv::test::BinDir());  // where the rustle lies
  {
    TurningBook book(true);
    ASSERT_NE(book.player.GetSound(), nullptr);
    book.Turn();
    // The change comes while the book is still open, so a player that has already used the old
    // output must move to the new one.
    ASSERT_TRUE(kv::test::NullSinkServer::SetDefaultSink(std::getenv("PULSE_SERVER"), kOther));
    book.Turn();
  }
  // Built only after the block above has destroyed the first book, whose destructor clears the
  // shared window.
  TurningBook opened(true);
  ASSERT_NE(opened.player.GetSound(), nullptr);
  opened.Turn();
}
