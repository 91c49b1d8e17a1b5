// Traces random black-and-white pictures into the outline object's numbered areas at a
// random frame size, colours, mirrors, copies and stores them; and feeds random bytes to
// the readers of the outline's archive form and region block. Nothing may crash, write
// outside the table of 10000 numbers or allocate without bound; what was written reads
// back alike.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "albums/OutlineItems.h"
#include "albums/PageItemSource.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawOutline.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzPool.h"

namespace {

std::string StoredOutline(CDrawOutline& outline) {
  std::string bytes;
  CArchive out(&bytes);
  outline.Serialize(out);
  return bytes;
}

// Width and height (1 to 64 pixels) from two bytes, the pixels from the rest, 1 bit each.
std::unique_ptr<CPictureInfo> RandomDrawing(const uint8_t* data, size_t size) {
  if (size < 2) return nullptr;
  const int width = 1 + data[0] % 64, height = 1 + data[1] % 64;
  auto picture = CPictureInfo::CreateFilled(CSize(width, height), 0xFFFFFF, 1);
  if (!picture) return nullptr;
  const size_t stride = size_t(picture->GetBytesPerLine());
  const size_t bytes = std::min(stride * size_t(height), size - 2);
  std::memcpy(picture->GetBits(), data + 2, bytes);
  return picture;
}

// Frame width and height, a point, then the drawing.
void Trace(const uint8_t* data, size_t size) {
  if (size < 6) return;
  auto item = std::make_unique<COutlineKVObj>();
  item->SetPersistent(false);
  item->SetImage(RandomDrawing(data + 4, size - 4));
  if (!item->GetImage()) return;
  const CRect frame(0, 0, 1 + data[0] % 80, 1 + data[1] % 80);
  CDrawOutline outline(frame, std::move(item));
  if (!outline.PrepareContent()) return;
  const int x = data[2] % 90, y = data[3] % 90;
  kv::FillOutlineAt(outline, CPoint(x, y), 0x00FF00);
  outline.GetRgnInfoAt(CPoint(y, x));
  outline.FlipHorizontal();
  outline.CanResizeTo(CRect(0, 0, frame.bottom, frame.right));
  outline.SetRect(CRect(0, 0, frame.bottom, frame.right));
  outline.OnResized();
  outline.FlipVertical();

  XmlDocument doc;
  CreateXmlDocument(doc);
  outline.WriteXml(doc);
  std::unique_ptr<CDrawObj> copy = outline.Clone();

  // The region block and the archive read back alike.
  CMemMgr& pool = FuzzPool();
  uint32_t handle = 0;
  uint64_t offset = 0;
  if (outline.WriteRegionsBlock(handle, offset)) {
    CDrawOutline read;
    uint64_t readOffset = 0;
    if (!read.ReadRegionsBlock(handle, readOffset) || readOffset != offset) __builtin_trap();
    if (read.GetRegionTableSize() != outline.GetRegionTableSize()) __builtin_trap();
    pool.Free(handle);
  }
  // Blocks come back in reverse order within a number, so sizes are compared.
  outline.DetachItem();
  const std::string stored = StoredOutline(outline);
  CDrawOutline again;
  CArchive in(stored);
  again.Serialize(in);
  if (StoredOutline(again).size() != stored.size() || again.GetLastRegionIndex() != outline.GetLastRegionIndex())
    __builtin_trap();
}

void ReadArchive(const std::string& bytes) {
  try {
    CDrawOutline outline;
    CArchive in(bytes);
    outline.Serialize(in);
    outline.GetLastRegionIndex();
    outline.FindRegionAt(CPoint(3, 3));
  } catch (const kv::ArchiveError&) {
  }
}

void ReadRegions(const std::string& bytes) {
  CMemMgr& pool = FuzzPool();
  const uint32_t handle = pool.Alloc(bytes.size() + 4, false);
  if (handle == 0) return;
  // The stored size first, so that a block is read through.
  const int32_t size = int32_t(bytes.size());
  pool.Write(handle, &size, 4, 0);
  if (!bytes.empty()) pool.Write(handle, bytes.data(), bytes.size(), 4);
  CDrawOutline outline;
  uint64_t offset = 0;
  if (outline.ReadRegionsBlock(handle, offset)) outline.FindRegionAt(CPoint(1, 1));
  pool.Free(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder* quiet = [] {
    kv::SetAlbumItemSource(&kv::albums::PageItemSource::Instance());
    return new kv::MessageRecorder();
  }();
  quiet->Clear();
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0:
    case 1:
      Trace(data + 1, size - 1);
      break;
    case 2:
      ReadArchive(rest);
      break;
    default:
      ReadRegions(rest);
      break;
  }
  return 0;
}
