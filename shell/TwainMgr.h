#pragma once
// The scanner manager: the scanners the system offers (through SANE), the one the user
// chose ("TwainSource" in the profile section "Settings") and one picture acquired from
// it. Exactly one instance is registered at a time.
#include <memory>
#include <string>
#include <vector>

class CPictureInfo;
class CWnd;

namespace kv::scan {
struct RgbImage;
}

class CTwainMgr {
 public:
  // Becomes the single instance.
  CTwainMgr();
  ~CTwainMgr();
  CTwainMgr(const CTwainMgr&) = delete;
  CTwainMgr& operator=(const CTwainMgr&) = delete;
  static CTwainMgr* Instance();

  // "TwainSource" of the section "Settings".
  bool LoadSettings();
  bool SaveSettings() const;
  // The window dialogs of the scanner belong to; false without one.
  bool Bind(CWnd* mainWnd);

  // False when no scanner can be used: the system offers none.
  bool SelectSource();
  // Lists the scanners once; true when they could be listed. The names stay in their
  // order in GetSources.
  bool EnumSources();
  const std::vector<std::string>& GetSources() const { return sources_; }
  // The remembered scanner; false when none is remembered.
  bool GetSourceName(std::string& name) const;
  void SetSourceName(const std::string& name) { sourceName_ = name; }
  // Makes the remembered scanner the one to acquire from; false when the system does
  // not offer it (any more).
  bool SelectRememberedSource();
  // One picture from the selected scanner as a 24-bit picture; null when the scan fails
  // or nothing is selected. The flags (3: the scanner's own dialog hidden, one picture)
  // are the only way this program acquires.
  std::unique_ptr<CPictureInfo> Acquire(int flags = 3);

  // A 24-bit bottom-up picture of the scanned rows; null for an empty scan.
  static std::unique_ptr<CPictureInfo> ToPicture(const kv::scan::RgbImage& image);

 private:
  std::vector<std::string> sources_;
  bool enumerated_ = false;
  std::string sourceName_;
  std::string selected_;
  CWnd* mainWnd_ = nullptr;
};
