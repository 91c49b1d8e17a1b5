/*
 * Turns page objects into archive bytes and back, and draws them into a bitmap for use as a
 * picture. WritePageObjects and ReadPageObjects mirror each other: a count, then the objects, both
 * under a FormatVersionScope that changes the shared loading version for the length of the call.
 * Reading is all or nothing, and RenderPageObjects works from live objects without the archive.
 */
#include "shell/editing/PageObjectClipboard.h"

#include <exception>
#include <new>

#include "editor/LoadingVersion.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/TargetSection.h"
#include "platform/Archive.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Clipboard.h"
#include "puzzles/DrawCrosswords.h"
#include "shell/editing/TemplatesView.h"

namespace kv::shell {

namespace {

// The objects read and write every field of the program's own format.
class FormatVersionScope {
 public:
  // The old version is saved before the new one is set. The destructor puts it back on early
  // returns and exceptions too.
  FormatVersionScope() : saved_(kv::GetLoadingVersion()) { kv::SetLoadingVersion(kv::kFileFormatVersion); }
  ~FormatVersionScope() { kv::SetLoadingVersion(saved_); }
  FormatVersionScope(const FormatVersionScope&) = delete;
  FormatVersionScope& operator=(const FormatVersionScope&) = delete;

 private:
  std::string saved_;
};

// Logical units are tenths of a millimetre, 254 to the inch.
constexpr int kClipboardDpi = 150;
constexpr int kUnitsPerInch = 254;
// A picture larger than this (a damaged frame, a poster at full size) is not offered.
constexpr int64_t kMaxPicturePixels = 60'000'000;

}  // namespace

bool WritePageObjects(const std::vector<CDrawObj*>& objects, std::string& bytes) {
  bytes.clear();
  FormatVersionScope version;
  try {
    CArchive ar(&bytes);
    ar.WriteCount(uint32_t(objects.size()));
    for (const CDrawObj* object : objects) ar.WriteObject(object);
  } catch (const std::exception&) {
    // The archive writes into bytes but lives inside the try block, so it is gone before the
    // half-written data is cleared. An empty object list is no failure: it gives a count of 0 and
    // true.
    bytes.clear();
    return false;
  }
  return true;
}

std::vector<std::unique_ptr<CDrawObj>> ReadPageObjects(std::string_view data) {
  std::vector<std::unique_ptr<CDrawObj>> objects;
  FormatVersionScope version;
  try {
    CArchive ar(data.data(), data.size());
    const uint32_t count = ar.ReadCount();
    // Every object takes at least its tag: a count beyond the bytes is damage.
    if (count > kMaxClipboardObjects || count > ar.BytesLeft()) return {};
    objects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      CObject* read = ar.ReadNewObject(RUNTIME_CLASS(CDrawObj));
      // Owning the object at once frees it if it is refused; the objects read before it go with
      // the vector. The static_cast checks nothing itself and rests on the class passed to
      // ReadNewObject.
      std::unique_ptr<CDrawObj> object(static_cast<CDrawObj*>(read));
      // A crossword's table belongs to its crossword and never travels alone.
      if (!object || object->IsKindOf(RUNTIME_CLASS(CDrawCrosswordsTable))) return {};
      objects.push_back(std::move(object));
    }
  } catch (const std::exception&) {
    // ArchiveError for damage; allocation failures and the like for absurd sizes.
    return {};
  }
  return objects;
}

std::unique_ptr<CPictureInfo> RenderPageObjects(const std::vector<CDrawObj*>& objects) {
  CRect box;
  for (const CDrawObj* object : objects) {
    CRect bounds = object->GetBoundingRect();
    // A rectangle with swapped sides would count as empty, and UnionRect passes over empty ones.
    bounds.NormalizeRect();
    box.UnionRect(box, bounds);
  }
  if (box.IsRectEmpty()) return nullptr;
  // Rounds up so that the edge is not cut off: 100 units give (15000 + 253) / 254 = 60 pixels,
  // where the exact value is 59.06. 64-bit arithmetic keeps a huge box from overflowing before the
  // size check.
  const int64_t width = (int64_t(box.Width()) * kClipboardDpi + kUnitsPerInch - 1) / kUnitsPerInch;
  const int64_t height = (int64_t(box.Height()) * kClipboardDpi + kUnitsPerInch - 1) / kUnitsPerInch;
  if (width <= 0 || height <= 0 || width * height > kMaxPicturePixels) return nullptr;
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return nullptr;
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&memory, int(width), int(height))) return nullptr;
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.FillSolidRect(0, 0, int(width), int(height), RGB(255, 255, 255));
  // Saved after the bitmap is selected, so RestoreDC undoes the mapping but keeps the bitmap. The
  // extents take effect only in MM_ANISOTROPIC, hence the mode first; the box's top left corner
  // then lands on pixel (0, 0).
  const int saved = memory.SaveDC();
  memory.SetMapMode(MM_ANISOTROPIC);
  memory.SetWindowExt(box.Width(), box.Height());
  memory.SetViewportExt(int(width), int(height));
  memory.SetWindowOrg(box.left, box.top);
  for (CDrawObj* object : objects) object->Draw(&memory, box, true);
  memory.RestoreDC(saved);
  memory.Flush();
  memory.SelectObject(old);
  return kv::PictureFromBitmap(bitmap);
}

void EmptyOwnClipboard(HWND owner) {
  // This test works without opening the clipboard. If another program holds it open, nothing is
  // emptied.
  if (!IsClipboardFormatAvailable(CTemplatesView::GetClipboardFormat())) return;
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  CloseClipboard();
}

}  // namespace kv::shell
