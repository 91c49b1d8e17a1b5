/*
 * Finds the scanners, acquires one page from the chosen one and turns it into a bitmap. Slow SANE
 * calls run on worker threads while the calling thread keeps the windows painting. StartLookup can
 * ask ahead of time; its answers stay in the shared Lookup until FinishLookup moves them into the
 * manager. EnumSources fills g_twainSources, ApplySource picks applied_ from it, and ReadChoices
 * and Acquire fail while applied_ is empty, so they are called in that order. ScanForCommand runs
 * the whole sequence for the user, and StoreScannedPicture saves what it returned.
 */
#include "shell/photo/TwainMgr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <strings.h>
#include <thread>

#include "albums/ResType.h"
#include "foundation/Log.h"
#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/Settings.h"
#include "platform/ui/Wnd.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/photo/ScanSettingsDlg.h"
#include "shell/settings/SetupPropSheet.h"
#include "ui/WorkerProgressDlg.h"

namespace {

enum : unsigned { kTwainImageSaved = 187, kTwainNoDriver = 31287, kTwainSaveFailed = 61523 };
const kv::StringEntry kTwainStrings[] = {
    {kTwainNoDriver, "Es wurde kein TWAIN-Treiber gefunden. Bitte installieren Sie den Treiber, der zusammen mit Ihrem "
                  "Gerät ausgeliefert wurde!"},
};

constexpr const char* kScanPercent = "%d%% eingelesen";
constexpr const char* kScanCancelled = "Scan abgebrochen";
const DialogTemplate kScanProgressTemplate = WorkerProgressTemplate("Scanvorgang", "Das Bild wird eingescannt ...");
const kv::StringRegistrar kTwainStringRegistrar(kTwainStrings);

}  // namespace

CTwainMgr* g_pTwainMgr = nullptr;
std::vector<std::string> g_twainSources;

// Shared with its worker, which is not waited for when the program ends before it.
struct CTwainMgr::Lookup {
  // The worker sets this last. The other members are plain, so the manager reads them only after
  // seeing it true.
  std::atomic<bool> done{false};
  bool available = false;
  bool listed = false;
  std::vector<kv::scan::DeviceInfo> devices;
};

namespace {

// Runs the windows' events until `done` is set: they keep painting; requests to close
// them wait until the scanner has answered.
void PaintUntil(const std::atomic<bool>& done) {
  while (!done) {
    kv::PumpUiEventsDroppingClose();
    // The pause keeps the loop from occupying a processor core; it delays noticing a finished
    // worker by about 15 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

// Runs `work` on a worker and waits for it while the windows keep painting.
template <typename Work>
void WaitPainting(Work&& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  PaintUntil(done);
  worker.join();
}

}  // namespace

CTwainMgr::CTwainMgr() { g_pTwainMgr = this; }

CTwainMgr::~CTwainMgr() {
  // A manager constructed later may have registered itself meanwhile; its registration must stay.
  if (g_pTwainMgr == this) g_pTwainMgr = nullptr;
}

void CTwainMgr::StartLookup() {
  if (lookup_) return;
  lookup_ = std::make_shared<Lookup>();
  // Read here, on the calling thread, so that the worker never touches the global list.
  const bool listNeeded = g_twainSources.empty();
  // The thread is detached and holds its own shared pointer, so the Lookup outlives a manager
  // destroyed before SANE answers.
  std::thread([lookup = lookup_, listNeeded] {
    lookup->available = kv::scan::IsAvailable();
    if (lookup->available && listNeeded) lookup->listed = kv::scan::ListDevices(lookup->devices);
    lookup->done = true;
  }).detach();
}

void CTwainMgr::FinishLookup() {
  if (!lookup_) return;
  PaintUntil(lookup_->done);
  available_ = lookup_->available;
  // The names are parked in lookedUp_ rather than published; EnumSources moves them to
  // g_twainSources and chooses a sole source there.
  if (lookup_->available && g_twainSources.empty()) {
    listed_ = lookup_->listed;
    for (const kv::scan::DeviceInfo& device : lookup_->devices) lookedUp_.push_back(device.name);
  }
  lookup_.reset();
}

CTwainMgr* CTwainMgr::Instance() { return g_pTwainMgr; }

std::optional<bool> CTwainMgr::ScanningUsableNow() {
  if (lookup_ && !lookup_->done) return std::nullopt;
  FinishLookup();  // a finished lookup hands its answers over at once
  // A negative answer is final for this manager: available_ is kept, and no new lookup is started
  // after it.
  if (available_ && !*available_) return false;
  if (!g_twainSources.empty()) return true;
  // EnumSources uses up listed_. With no scanner connected this call therefore answers false, and
  // the next one finds listed_ empty, starts a fresh lookup and answers nothing until that is
  // done.
  if (available_ && listed_) return EnumSources() && !g_twainSources.empty();
  StartLookup();
  return std::nullopt;
}

bool CTwainMgr::LoadSettings() {
  sourceName_ = kv::SettingsStore::Instance().GetProfileString("Settings", "TwainSource", "");
  return true;
}

bool CTwainMgr::SaveSettings() const {
  return kv::SettingsStore::Instance().WriteProfileString("Settings", "TwainSource", sourceName_);
}

bool CTwainMgr::AttachMainWindow() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  CWnd* main = app ? app->GetMainWnd() : nullptr;
  if (!g_pTwainMgr || !main || !main->GetSafeHwnd()) return false;
  g_pTwainMgr->SetWindow(main);
  return true;
}

bool CTwainMgr::IsTwainAvailable() {
  FinishLookup();
  if (!available_) {
    bool available = false;
    WaitPainting([&available] { available = kv::scan::IsAvailable(); });
    available_ = available;
  }
  return *available_;
}

bool CTwainMgr::EnumSources() {
  if (!g_twainSources.empty()) return true;
  FinishLookup();
  bool listed = false;
  std::vector<std::string> names;
  // An answer left by the lookup spares a second wait. It is reset once taken, so that a later
  // call with a still empty list asks SANE again.
  if (listed_) {
    listed = *listed_;
    names = std::move(lookedUp_);
    listed_.reset();
  } else {
    WaitPainting([&] {
      std::vector<kv::scan::DeviceInfo> devices;
      listed = kv::scan::ListDevices(devices);
      for (const kv::scan::DeviceInfo& device : devices) names.push_back(device.name);
    });
  }
  g_twainSources.insert(g_twainSources.end(), names.begin(), names.end());
  if (sourceName_.empty() && g_twainSources.size() == 1) sourceName_ = g_twainSources.front();
  // True with an empty list means that SANE answered but named no device, which is why callers
  // also check g_twainSources.
  return listed;
}

bool CTwainMgr::ApplySource() {
  // Cleared first, so that a source no longer listed leaves nothing applied instead of the
  // previous scanner.
  applied_.clear();
  if (g_twainSources.empty()) return true;
  // SANE names are compared as the settings page shows them: without regard to case.
  const auto listed = std::find_if(g_twainSources.begin(), g_twainSources.end(), [this](const std::string& name) {
    return strcasecmp(name.c_str(), sourceName_.c_str()) == 0;
  });
  if (listed == g_twainSources.end()) return false;
  // The listed spelling is applied, not the stored one: a stored "TEST:0" with "test:0" listed
  // applies "test:0".
  applied_ = *listed;
  return true;
}

bool CTwainMgr::ReadChoices(kv::scan::DeviceChoices& choices) {
  if (applied_.empty()) return false;
  bool read = false;
  WaitPainting([&] { read = kv::scan::ReadChoices(applied_, choices); });
  return read;
}

std::unique_ptr<CPictureInfo> CTwainMgr::Acquire(int) {
  // Set before the early return, so that LastResult has a reason when no source is applied.
  lastResult_ = kv::scan::ScanResult::kOpenFailed;
  if (applied_.empty()) return nullptr;
  const kv::scan::ScanRequest request = kv::scan::MakeScanRequest(applied_, settings_);
  kv::scan::RgbImage picture;
  // Stands as the result if the worker ends without storing one of its own.
  kv::scan::ScanResult result = kv::scan::ScanResult::kHelperLost;
  // Atomic because the scan's worker writes it while the tick below reads it.
  std::atomic<int> percent{0};
  // The progress window is modal: the other windows go on painting but take no input, so
  // that nothing starts a second scan or changes the side under this one.
  CWorkerProgressDlg progress(&kScanProgressTemplate, window_ && window_->GetSafeHwnd() ? window_ : nullptr,
                              [&](const std::atomic<bool>& cancel) {
                                result = kv::scan::Scan(
                                    request, [&picture](kv::scan::RgbImage&& page) { picture = std::move(page); },
                                    [&percent](int share) { percent = share; }, &cancel);
                              });
  std::string shownStatus;
  progress.SetTick([&] {
    std::string status = kv::Format(kScanPercent, percent.load());
    // Ticks that find the same percentage leave the status line alone, so it is not redrawn
    // needlessly.
    if (status == shownStatus) return;
    shownStatus = std::move(status);
    progress.SetDlgItemText(CWorkerProgressDlg::kStatusLine, shownStatus);
  });
  // Cancelling wins even if the scan has stored kDone by then; the page is discarded.
  if (progress.DoModal() == IDCANCEL) result = kv::scan::ScanResult::kCancelled;
  lastResult_ = result;
  if (result != kv::scan::ScanResult::kDone) return nullptr;
  return ToPicture(picture);
}

std::unique_ptr<CPictureInfo> CTwainMgr::ToPicture(const kv::scan::RgbImage& image) {
  if (image.Empty()) return nullptr;
  std::unique_ptr<CPictureInfo> picture = CPictureInfo::CreateFilled(CSize(image.width, image.height), RGB(0, 0, 0), 24);
  if (!picture || !picture->GetBits()) return nullptr;
  // Rows of a 24-bit picture are bottom-up, blue first, padded to four bytes.
  const size_t stride = (size_t(image.width) * 3 + 3) & ~size_t(3);
  uint8_t* bits = picture->GetBits();
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* in = image.rgb.data() + size_t(y) * size_t(image.width) * 3;
    // Scanned rows come top-down, so in a picture 100 rows high row 0 is written to row 99.
    uint8_t* out = bits + size_t(image.height - 1 - y) * stride;
    for (int x = 0; x < image.width; ++x) {
      // Swaps red and blue, as the scan delivers red first.
      out[x * 3] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3];
    }
  }
  // The picture prints at the size it was scanned at.
  kv::pic::SetDpi(*picture, image.dpi);
  return picture;
}

namespace kv::shell {

std::unique_ptr<CPictureInfo> ScanForCommand() {
  CTwainMgr* twain = g_pTwainMgr;
  if (!twain || !twain->IsTwainAvailable()) {
    kv::ShowMessage(kTwainNoDriver, kv::MB_OK | kv::MB_ICONWARNING);
    return nullptr;
  }
  if (!twain->EnumSources() || g_twainSources.empty()) return nullptr;
  if (twain->GetSourceName().empty()) {
    // The sheet's first page is the scanner page.
    CSetupPropSheet sheet(IDS_SETUP_CAPTION, twain->GetWindow(), 0);
    // The name is checked again because the sheet can be confirmed without a scanner having been
    // chosen.
    if (sheet.DoModal() != IDOK || twain->GetSourceName().empty()) return nullptr;
  }
  // The result is not needed here: if the source is not listed, applied_ stays empty, ReadChoices
  // fails and the user gets the message below.
  twain->ApplySource();
  kv::scan::DeviceChoices choices;
  if (!twain->ReadChoices(choices)) {
    kv::ShowMessage(kv::scan::ScanResultText(kv::scan::ScanResult::kOpenFailed), kv::MB_OK | kv::MB_ICONWARNING);
    return nullptr;
  }
  // What a scanner's own dialog asks before it scans.
  CScanSettingsDlg settings(choices, twain->ScanSettings(), twain->GetWindow());
  if (settings.DoModal() != IDOK) return nullptr;
  WriteLog("Scan: started\n");
  std::unique_ptr<CPictureInfo> picture = twain->Acquire(3);
  if (!picture) {
    const kv::scan::ScanResult result = twain->LastResult();
    if (result == kv::scan::ScanResult::kCancelled) {
      WriteLog("Scan: cancelled\n");
      kv::ShowMessage(std::string(kScanCancelled), kv::MB_OK | kv::MB_ICONINFORMATION);
    } else if (result != kv::scan::ScanResult::kDone) {
      WriteLog("Scan: failed: %s\n", kv::scan::ScanResultText(result).c_str());
      kv::ShowMessage(kv::scan::ScanResultText(result), kv::MB_OK | kv::MB_ICONWARNING);
    }
    return nullptr;
  }
  if (picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return nullptr;
  return picture;
}

std::filesystem::path StoreScannedPicture(CPictureInfo& picture, const CResType& type) {
  const std::filesystem::path path = type.GetNewImagePath("bmp");
  if (path.empty()) {
    kv::ShowMessage(kTwainSaveFailed, kv::MB_OK | kv::MB_ICONWARNING);
    return {};
  }
  // A file that cannot be written is told with its reason by the picture itself.
  if (!picture.SaveBmpFile(path)) return {};
  kv::ShowMessage(kv::Format(kv::LoadString(kTwainImageSaved).c_str(), path.string().c_str()), kv::MB_OK);
  return path;
}

}  // namespace kv::shell
