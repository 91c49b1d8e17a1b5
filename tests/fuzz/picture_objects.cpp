// Feeds random bytes to the readers of the picture, clipart and background objects: the
// first byte chooses the object's archive form (with the album items it names), its XML
// element, or a memory-manager block handed back to it. Damaged input must end in
// kv::ArchiveError or a false result, never crash, and an archive form that was read
// must write and read back alike.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/PageItemSource.h"
#include "foundation/MemMgr.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzPool.h"

namespace {

template <class Object>
void ReadArchiveForm(const std::string& bytes) {
  try {
    Object object;
    CArchive in(bytes);
    object.Serialize(in);
    std::string stored;
    {
      CArchive out(&stored);
      object.Serialize(out);
    }
    Object again;
    CArchive back(stored);
    again.Serialize(back);
    std::string restored;
    CArchive out(&restored);
    again.Serialize(out);
    if (restored != stored) __builtin_trap();
  } catch (const kv::ArchiveError&) {
  }
}

template <class Object>
void ReadXmlForm(const std::string& bytes) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  XmlDocument doc = LoadXmlDocumentFromMemory(block, bytes.size());
  if (!doc) return;
  Object object;
  object.ReadXml(GetRootElement(doc));
  XmlDocument out;
  CreateXmlDocument(out);
  object.WriteXml(out);
}

void ReadBlocks(uint8_t choice, const std::string& bytes) {
  CMemMgr& pool = FuzzPool();
  const uint32_t handle = pool.Alloc(bytes.size() + 1, false);
  if (handle == 0) return;
  if (!bytes.empty()) pool.Write(handle, bytes.data(), bytes.size(), 0);
  uint64_t offset = choice & 0x0F;
  switch ((choice >> 4) % 3) {
    case 0: {
      CDrawPicture picture(CRect(0, 0, 40, 30), std::make_unique<CPictureKVObj>());
      picture.ReadDataBlock(handle, offset);
      break;
    }
    case 1: {
      CDrawClipart clipart(CRect(0, 0, 40, 30), std::make_unique<CClipartKVObj>());
      clipart.ReadDataBlock(handle, offset);
      clipart.PrepareContent();
      break;
    }
    default: {
      CDrawBackground background(std::make_unique<CBackgroundKVObj>());
      background.ReadDataBlock(handle, offset);
      break;
    }
  }
  pool.Free(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder* quiet = [] {
    kv::SetAlbumItemSource(&kv::albums::PageItemSource::Instance());
    return new kv::MessageRecorder();
  }();
  quiet->Clear();
  if (size < 2) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  switch (data[0] % 5) {
    case 0:
      ReadArchiveForm<CDrawPicture>(rest);
      break;
    case 1:
      ReadArchiveForm<CDrawClipart>(rest);
      break;
    case 2:
      ReadXmlForm<CDrawPicture>(rest);
      break;
    case 3:
      ReadXmlForm<CDrawClipart>(rest);
      break;
    default:
      ReadBlocks(data[1], rest);
      break;
  }
  return 0;
}
