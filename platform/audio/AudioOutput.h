#pragma once
// Sound output: the process-wide output device and static sound buffers that hold a
// whole sound and play it from a position. Without a sound server there is no device,
// and callers run silently.
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

// The sample layout of a buffer: PCM of 8 (unsigned) or 16 (signed) bits, or 32-bit float.
struct PcmFormat {
  int channels = 0;
  int samplesPerSecond = 0;
  int bitsPerSample = 0;
  bool isFloat = false;
  int BlockAlign() const { return channels * (bitsPerSample / 8); }
  int BytesPerSecond() const { return BlockAlign() * samplesPerSecond; }
};

class AudioDevice;

// One sound, held whole, played through the device that made it.
class AudioBuffer {
 public:
  virtual ~AudioBuffer() = default;
  // Plays from the current position to the end (from the start again when looping).
  virtual bool Play(bool loop) = 0;
  // Stops where the sound is; the position stays there.
  virtual bool Stop() = 0;
  // True while the sound plays, also while its last buffered part is still heard.
  virtual bool IsPlaying() const = 0;
  // Bytes of samples played so far, and where the next write to the output starts.
  virtual uint32_t GetPlayPosition() const = 0;
  virtual uint32_t GetWritePosition() const = 0;
  virtual bool SetPosition(uint32_t bytes) = 0;
  // Hundredths of a decibel, 0 full volume down to -10000 silence.
  virtual void SetVolume(long hundredthsDb) = 0;
  virtual const PcmFormat& GetFormat() const = 0;
  virtual uint32_t GetSize() const = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // The default output of the sound server, made once per process while someone holds
  // it; null when there is no output device. Each play of a buffer goes to the output
  // that is the server's default when it starts, also after the user chose another one.
  static std::shared_ptr<AudioDevice> GetDefault();
  // A buffer holding `samples`; null for a format the output cannot play, or when there
  // is no output any more.
  virtual std::unique_ptr<AudioBuffer> CreateBuffer(const PcmFormat& format, std::vector<uint8_t> samples) = 0;
};

// The linear volume (0..1) that hundredths of a decibel stand for.
double LinearVolume(long hundredthsDb);

}  // namespace kv
