#pragma once
// The wave output: a RIFF WAVE image read into one static buffer of the output device,
// played, paused, stopped and positioned there.
#include <memory>

#include "media/Sound.h"

namespace kv {
class AudioBuffer;
}

class CWaveOut : public CSound {
  DECLARE_DYNAMIC(CWaveOut)

 public:
  CWaveOut() = default;
  ~CWaveOut() override;

  bool IsPlaying() override;
  bool Close() override;
  bool LoadFromMemory(void* window, const void* image, size_t size) override;
  bool SetVolume(long volume) override;
  bool GetWritePosition(unsigned long& bytes) override;
  bool GetWritePositionSeconds(int& seconds) override;
  bool GetPlayPosition(unsigned long& bytes) override;
  bool GetPlayPositionSeconds(int& seconds) override;
  bool SetPosition(unsigned long bytes) override;
  bool Stop() override;
  bool Pause() override;
  bool Play() override;

 private:
  int ToSeconds(unsigned long bytes) const;

  std::unique_ptr<kv::AudioBuffer> m_pBuffer;
};
