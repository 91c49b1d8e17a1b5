/*
 * Gives a sound the shared output device that loading needs beforehand.
 */
#include "media/Sound.h"

#include "platform/audio/AudioOutput.h"

IMPLEMENT_DYNAMIC(CSound, CObject)

void CSound::SetDevice(std::shared_ptr<kv::AudioDevice> device, int kind) {
  m_pDevice = std::move(device);
  m_nDeviceKind = kind;
}
