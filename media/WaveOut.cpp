/*
 * Plays a wave image through one buffer of the output device. SetDevice has to come first, then
 * LoadFromMemory, which creates the buffer; without a buffer the other calls report failure,
 * except Close. The state records what was last asked for and the buffer what is really happening,
 * so a sound that ran to its end still has the state playing.
 */
#include "media/WaveOut.h"

#include "media/WaveFile.h"
#include "platform/audio/AudioOutput.h"

IMPLEMENT_DYNAMIC(CWaveOut, CSound)

CWaveOut::~CWaveOut() { CWaveOut::Close(); }

bool CWaveOut::Close() {
  m_pBuffer.reset();
  m_nState = kEmpty;
  return true;
}

bool CWaveOut::LoadFromMemory(void*, const void* image, size_t size) {
  // The old sound goes first, so a failed load leaves the object empty.
  Close();
  if (m_nDeviceKind != kDeviceKindWave || !m_pDevice) return false;
  kv::WaveImage wave;
  if (!kv::ReadWaveImage(image, size, wave) || !wave.IsPlayableFormat()) return false;
  kv::PcmFormat format;
  format.channels = wave.channels;
  format.samplesPerSecond = int(wave.samplesPerSecond);
  format.bitsPerSample = wave.bitsPerSample;
  format.isFloat = wave.IsFloat();
  m_pBuffer = m_pDevice->CreateBuffer(format, std::move(wave.samples));
  if (!m_pBuffer) return false;
  m_nState = kLoaded;
  return true;
}

// Asks the buffer, because the state does not change when a sound ends by itself.
bool CWaveOut::IsPlaying() { return m_pBuffer && m_pBuffer->IsPlaying(); }

bool CWaveOut::SetVolume(long volume) {
  if (!m_pBuffer) return false;
  m_pBuffer->SetVolume(volume);
  return true;
}

// Needs a buffer; both callers make sure of it. Rounds to the nearest second: at 176400 bytes per
// second, 264600 bytes are 1.5 and give 2.
int CWaveOut::ToSeconds(unsigned long bytes) const {
  const int rate = m_pBuffer->GetFormat().BytesPerSecond();
  return rate > 0 ? int(double(bytes) / rate + 0.5) : 0;
}

bool CWaveOut::GetWritePosition(unsigned long& bytes) {
  if (!m_pBuffer) return false;
  bytes = m_pBuffer->GetWritePosition();
  return true;
}

bool CWaveOut::GetWritePositionSeconds(int& seconds) {
  unsigned long bytes = 0;
  if (!GetWritePosition(bytes)) return false;
  seconds = ToSeconds(bytes);
  return true;
}

bool CWaveOut::GetPlayPosition(unsigned long& bytes) {
  if (!m_pBuffer) return false;
  bytes = m_pBuffer->GetPlayPosition();
  return true;
}

bool CWaveOut::GetPlayPositionSeconds(int& seconds) {
  unsigned long bytes = 0;
  if (!GetPlayPosition(bytes)) return false;
  seconds = ToSeconds(bytes);
  return true;
}

bool CWaveOut::SetPosition(unsigned long bytes) {
  // Clamped first, as the cast alone would turn 4294967297 into 1.
  return m_pBuffer && m_pBuffer->SetPosition(uint32_t(std::min<unsigned long>(bytes, UINT32_MAX)));
}

bool CWaveOut::Stop() {
  if (!m_pBuffer || m_nState == kEmpty) return false;
  if (m_nState == kLoaded) return true;
  // Rewinds even when stopping fails, and the state becomes loaded either way.
  const bool stopped = m_pBuffer->Stop();
  const bool rewound = m_pBuffer->SetPosition(0);
  m_nState = kLoaded;
  return stopped && rewound;
}

bool CWaveOut::Pause() {
  if (!m_pBuffer || m_nState == kEmpty) return false;
  if (m_nState == kPlaying && !m_pBuffer->Stop()) return false;
  // A loaded sound becomes paused too, so the next Play does not rewind it.
  m_nState = kPaused;
  return true;
}

bool CWaveOut::Play() {
  if (!m_pBuffer || m_nState == kEmpty) return false;
  if (m_pBuffer->IsPlaying()) {
    m_nState = kPlaying;
    return true;
  }
  // The buffer stands still: a loaded sound starts from the beginning, a paused one where
  // it was; one that played to its end plays again from the start.
  if (m_nState == kLoaded || m_nState == kPlaying) m_pBuffer->SetPosition(0);
  if (!m_pBuffer->Play(m_bLoop)) return false;
  m_nState = kPlaying;
  return true;
}
