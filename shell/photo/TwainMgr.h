#pragma once
// The scanner manager: the scanners the system offers (through SANE's helper program,
// platform/Scanner.h), the one the user chose ("TwainSource" in the profile section
// "Settings" holds its SANE device name) and one picture acquired from it. Exactly one
// instance is registered at a time, in g_pTwainMgr.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Scanner.h"

class CPictureInfo;
class CWnd;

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
  // Takes the application's main window as the owner of the scan's waiting; false
  // (nothing changed) without a main window.
  static bool AttachMainWindow();
  void SetWindow(CWnd* window) { window_ = window; }
  CWnd* GetWindow() const { return window_; }

  // Starts asking SANE (whether it runs, and its devices) on a worker, so that the first
  // IsTwainAvailable and EnumSources need not wait for slow backends at start-up.
  void StartLookup();

  // Whether scanners can be used at all: the helper program runs and SANE starts. Asked
  // once per manager.
  bool IsTwainAvailable();
  // Whether scanning can be used, answered without waiting for SANE: empty while it is
  // still being asked. With no source listed so far a new lookup starts in the background
  // (a scanner may have been plugged in since); ask again a little later.
  std::optional<bool> ScanningUsableNow();
  // Fills g_twainSources once per run (a second call does not ask again); with no source
  // chosen and exactly one listed, that one becomes the source (not saved). False when
  // the list could not be read.
  bool EnumSources();
  std::string GetSourceName() const { return sourceName_; }
  void SetSourceName(const std::string& name) { sourceName_ = name; }
  // Makes the current source the one to acquire from; true at once with no listed
  // sources, else whether the current source is listed.
  bool ApplySource();
  // What the applied source offers (modes, resolutions, its glass); false when it cannot
  // be opened. The windows keep painting meanwhile.
  bool ReadChoices(kv::scan::DeviceChoices& choices);
  // The settings the next scans use (mode, resolution, area); kept for the run.
  const kv::scan::ScanSettings& GetScanSettings() const { return settings_; }
  kv::scan::ScanSettings& ScanSettings() { return settings_; }
  // One picture from the applied source with the scan settings, as a 24-bit picture;
  // null when the scan fails, is cancelled or nothing is applied (LastResult tells why).
  // The flags (3: one picture) are the only way this program acquires. A progress window
  // shows meanwhile; its "Abbrechen" ends the scan.
  std::unique_ptr<CPictureInfo> Acquire(int flags);
  kv::scan::ScanResult LastResult() const { return lastResult_; }

  // A 24-bit bottom-up picture of the scanned rows; null for an empty scan.
  static std::unique_ptr<CPictureInfo> ToPicture(const kv::scan::RgbImage& image);

 private:
  std::string sourceName_;
  std::string applied_;
  kv::scan::ScanSettings settings_;
  CWnd* window_ = nullptr;
  struct Lookup;
  // Waits for a started lookup (the windows keep painting) and takes its answers.
  void FinishLookup();
  std::optional<bool> available_;
  std::shared_ptr<Lookup> lookup_;
  std::optional<bool> listed_;
  std::vector<std::string> lookedUp_;
  kv::scan::ScanResult lastResult_ = kv::scan::ScanResult::kDone;
};

// The single instance; null before start-up made it and after shut-down.
extern CTwainMgr* g_pTwainMgr;
// The names of the scanners SANE offers, in its order; filled at most once per run.
extern std::vector<std::string> g_twainSources;

class CResType;
namespace kv::shell {
// The way of every scanning command to a picture: no scanner → message 31287; no sources
// → nothing; no source chosen → the settings sheet on its scanner page (cancelled:
// nothing); then the scan's settings (cancelled: nothing) and one picture from the chosen
// source. Null when the command ends; a failed scan is told with its reason, a scan the
// user cancelled with "Scan abgebrochen".
std::unique_ptr<CPictureInfo> ScanForCommand();
// Stores a scanned picture as a new bitmap of the type's picture folder and tells its
// path (187); an empty path after telling why not ("Fehler beim Speichern der Datei"
// (61523) when no file name can be made, else the reason the file could not be written).
std::filesystem::path StoreScannedPicture(CPictureInfo& picture, const CResType& type);
}  // namespace kv::shell
