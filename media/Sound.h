#pragma once
// A sound output with its state: 0 empty, 1 loaded and stopped, 2 playing, 3 paused.
// The output device is the process-wide one; the wave output is the only kind there is.
#include <cstdint>
#include <memory>

#include "platform/Archive.h"

namespace kv {
class AudioDevice;
}

class CSound : public CObject {
  DECLARE_DYNAMIC(CSound)

 public:
  enum State { kEmpty = 0, kLoaded = 1, kPlaying = 2, kPaused = 3 };
  static constexpr int kDeviceKindWave = 2;

  ~CSound() override = default;

  virtual bool IsPlaying() = 0;
  void SetDevice(std::shared_ptr<kv::AudioDevice> device, int kind);
  virtual bool Close() = 0;
  // `window` is not used; the image is copied.
  virtual bool LoadFromMemory(void* window, const void* image, size_t size) = 0;
  virtual bool Reserved(uint32_t) { return true; }
  // Hundredths of a decibel, 0 full volume, -10000 silence.
  virtual bool SetVolume(long volume) = 0;
  virtual bool GetWritePosition(unsigned long& bytes) = 0;
  virtual bool GetWritePositionSeconds(int& seconds) = 0;
  virtual bool GetPlayPosition(unsigned long& bytes) = 0;
  virtual bool GetPlayPositionSeconds(int& seconds) = 0;
  virtual bool SetPosition(unsigned long bytes) = 0;
  virtual bool Stop() = 0;
  virtual bool Pause() = 0;
  virtual bool Play() = 0;

  int GetState() const { return m_nState; }
  bool IsLooping() const { return m_bLoop; }

 protected:
  CSound() = default;

  bool m_bLoop = false;
  int m_nState = kEmpty;
  std::shared_ptr<kv::AudioDevice> m_pDevice;
  int m_nDeviceKind = 0;
};
