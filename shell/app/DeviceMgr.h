#pragma once
// The device manager: one persisted switch, "enabled" in the profile section
// "Settings\\DeviceMgr". Start-up reads it and shut-down writes it back, so the value is
// in the profile after the first run.
#include "platform/Archive.h"

class CDeviceMgr : public CObject {
 public:
  // Becomes the single instance; the switch starts on.
  CDeviceMgr();
  // Saves once more.
  ~CDeviceMgr() override;
  CDeviceMgr(const CDeviceMgr&) = delete;
  CDeviceMgr& operator=(const CDeviceMgr&) = delete;

  // The single device manager, or null.
  static CDeviceMgr* Instance();

  // On exactly when the stored number is 1; without a stored value the switch is on.
  bool LoadSettings();
  // Stores 1 or 0.
  bool SaveSettings();

  bool IsEnabled() const { return m_bEnabled; }
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }

 private:
  bool m_bEnabled = true;
};
