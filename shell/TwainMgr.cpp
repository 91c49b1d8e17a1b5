/*
 * Lists scanners, remembers one by name and turns a scan into a picture. Acquire works only after
 * SelectRememberedSource has found the remembered name among the listed devices. Each listing or
 * scan opens its own session, which ends with the call.
 */
#include "shell/TwainMgr.h"

#include <algorithm>

#include "foundation/PictureInfo.h"
#include "platform/Scanner.h"
#include "platform/Settings.h"

namespace {

CTwainMgr*& TwainMgrSlot() {
  static CTwainMgr* instance = nullptr;
  return instance;
}

}  // namespace

CTwainMgr::CTwainMgr() { TwainMgrSlot() = this; }

CTwainMgr::~CTwainMgr() {
  // A newer manager may have taken the slot; destroying the older one must not clear it.
  if (TwainMgrSlot() == this) TwainMgrSlot() = nullptr;
}

CTwainMgr* CTwainMgr::Instance() { return TwainMgrSlot(); }

bool CTwainMgr::LoadSettings() {
  sourceName_ = kv::SettingsStore::Instance().GetProfileString("Settings", "TwainSource", "");
  return true;
}

bool CTwainMgr::SaveSettings() const {
  return kv::SettingsStore::Instance().WriteProfileString("Settings", "TwainSource", sourceName_);
}

bool CTwainMgr::Bind(CWnd* mainWnd) {
  mainWnd_ = mainWnd;
  return mainWnd != nullptr;
}

bool CTwainMgr::EnumSources() {
  // Only a successful listing is kept, even an empty one; if the session did not open, the next
  // call tries again.
  if (enumerated_) return true;
  kv::scan::Session session;
  if (!session.IsOpen()) return false;
  sources_.clear();
  for (const kv::scan::DeviceInfo& device : session.ListDevices()) sources_.push_back(device.name);
  enumerated_ = true;
  return true;
}

bool CTwainMgr::SelectSource() { return EnumSources() && !sources_.empty(); }

bool CTwainMgr::GetSourceName(std::string& name) const {
  name = sourceName_;
  return !name.empty();
}

bool CTwainMgr::SelectRememberedSource() {
  // Cleared first, so after a failure Acquire returns null instead of using an earlier choice.
  selected_.clear();
  if (sourceName_.empty() || !EnumSources()) return false;
  if (std::find(sources_.begin(), sources_.end(), sourceName_) == sources_.end()) return false;
  selected_ = sourceName_;
  return true;
}

std::unique_ptr<CPictureInfo> CTwainMgr::Acquire(int) {
  if (selected_.empty()) return nullptr;
  kv::scan::Session session;
  kv::scan::RgbImage image;
  if (!session.Acquire(selected_, image)) return nullptr;
  return ToPicture(image);
}

std::unique_ptr<CPictureInfo> CTwainMgr::ToPicture(const kv::scan::RgbImage& image) {
  if (image.Empty()) return nullptr;
  std::unique_ptr<CPictureInfo> picture = CPictureInfo::CreateFilled(CSize(image.width, image.height), RGB(0, 0, 0), 24);
  if (!picture || !picture->GetBits()) return nullptr;
  // Rows of a 24-bit picture are bottom-up, blue first, padded to four bytes.
  const size_t stride = (size_t(image.width) * 3 + 3) & ~size_t(3);
  // The stride for a width of 5 is (15 + 3) & ~3 = 16, one byte of it padding; the scanned rows
  // have none.
  uint8_t* bits = picture->GetBits();
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* in = image.rgb.data() + size_t(y) * size_t(image.width) * 3;
    // Flips the picture: with a height of 3, scanned row 0 goes to stored row 2.
    uint8_t* out = bits + size_t(image.height - 1 - y) * stride;
    for (int x = 0; x < image.width; ++x) {
      // Red and blue change places, green stays in the middle.
      out[x * 3] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3];
    }
  }
  return picture;
}
