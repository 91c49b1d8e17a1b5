/*
 * Moves pictures and item properties between memory and two kinds of store, memory-manager blocks
 * and archives. The block readers build on each other: one checks raw bytes against the block, the
 * next takes the length from in front of them, and the pair reader joins a picture with its mask.
 * An offset passed by reference moves on only after the whole unit has been read, so a failed load
 * leaves the caller at the same place.
 */
#include "albums/ItemData.h"

#include "albums/KVObj.h"
#include "foundation/ExtMgr.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/Archive.h"
#include "platform/Text.h"

namespace kv::albums {

std::unique_ptr<CPictureInfo> ReadPictureFromPool(uint32_t handle, uint64_t offset, uint64_t size) {
  CMemMgr* pool = CMemMgr::Instance();
  // The upper bound is there because SetBlock takes the size as an int.
  if (!pool || handle == 0 || size == 0 || size > uint64_t(INT32_MAX)) return nullptr;
  const uint64_t blockSize = pool->GetSize(handle);
  // Testing the offset first keeps the subtraction from wrapping below zero. In a block of 100
  // bytes at offset 4, a size of 96 passes and 97 fails.
  if (offset > blockSize || size > blockSize - offset) return nullptr;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(size)]);
  if (!bytes || !pool->Read(handle, bytes.get(), size, offset)) return nullptr;
  auto picture = std::make_unique<CPictureInfo>();
  if (!picture->SetBlock(std::move(bytes), int(size))) return nullptr;
  return picture;
}

std::unique_ptr<CPictureInfo> ReadSizedPictureFromPool(uint32_t handle, uint64_t& offset) {
  int32_t size = 0;
  // A negative length must stop here, since the cast to unsigned would turn it into a huge size.
  if (!ReadPoolInt32(handle, offset, size) || size <= 0) return nullptr;
  std::unique_ptr<CPictureInfo> picture = ReadPictureFromPool(handle, offset + 4, uint64_t(size));
  if (picture) offset += 4 + uint64_t(size);
  return picture;
}

namespace {

int32_t PoolSizeOf(const CPictureInfo* picture) { return picture && picture->IsValid() ? picture->GetSize() : 0; }

const void* PoolBytesOf(const CPictureInfo* picture) {
  return picture && picture->IsValid() ? static_cast<const void*>(picture->GetInfoHeader()) : nullptr;
}

}  // namespace

bool SaveTransPictureToPool(const CTransPicture& picture, uint32_t& handle, uint64_t& offset) {
  const CPictureInfo* image = picture.m_pImage.get();
  const CPictureInfo* mask = picture.m_pMask.get();
  const int32_t imageSize = PoolSizeOf(image);
  const int32_t maskSize = PoolSizeOf(mask);
  if (imageSize == 0) return false;
  return WritePoolParts(handle, offset,
                        {{&imageSize, 4}, {PoolBytesOf(image), uint64_t(imageSize)}, {&maskSize, 4},
                         {PoolBytesOf(mask), uint64_t(maskSize)}});
}

bool LoadTransPictureFromPool(CTransPicture& picture, uint32_t handle, uint64_t& offset) {
  // Both halves are read through a copy of the offset, because the mask can still fail after the
  // picture was read well.
  uint64_t at = offset;
  std::unique_ptr<CPictureInfo> image = ReadSizedPictureFromPool(handle, at);
  if (!image) return false;
  int32_t maskSize = 0;
  if (!ReadPoolInt32(handle, at, maskSize) || maskSize < 0) return false;
  std::unique_ptr<CPictureInfo> mask;
  // The mask size was only peeked at: the sized reader reads the same 4 bytes again and moves past
  // them. It refuses a size of 0, so that case steps over the 4 bytes itself.
  if (maskSize > 0) {
    mask = ReadSizedPictureFromPool(handle, at);
    if (!mask) return false;
  } else {
    at += 4;
  }
  picture.m_pImage = std::move(image);
  if (mask) picture.m_pMask = std::move(mask);
  offset = at;
  return true;
}

void StoreMarkedPicture(CArchive& ar, const CPictureInfo* picture) {
  const bool held = picture && picture->IsValid();
  ar << int32_t(held ? 1 : 0);
  if (held) const_cast<CPictureInfo*>(picture)->Serialize(ar);
}

std::unique_ptr<CPictureInfo> LoadMarkedPicture(CArchive& ar) {
  int32_t marker = 0;
  ar >> marker;
  // No picture follows any other marker, so nothing more is read from the archive.
  if (marker != 1) return nullptr;
  auto picture = std::make_unique<CPictureInfo>();
  picture->Serialize(ar);
  // A damaged picture reads back empty and is dropped; the item loads its file again.
  if (!picture->IsValid()) return nullptr;
  return picture;
}

void SerializeItemWithInfo(CArchive& ar, CKVObj& item, std::string& infoText) {
  if (ar.IsStoring()) {
    ar << item.GetUrl() << infoText << item.GetTitle() << int32_t(0) << int32_t(item.IsRelativePath() ? 1 : 0);
    return;
  }
  std::string url;
  std::string title;
  int32_t unused = 0;
  int32_t relative = 0;
  ar >> url >> infoText >> title >> unused >> relative;
  item.SetUrl(url);
  item.SetTitle(title);
  item.SetRelativePath(relative == 1);
}

bool IsMetafilePath(const std::string& path) { return kv::EqualsNoCase(CExtMgr::GetFileExtension(path), "wmf"); }

std::string SiblingFilePath(const std::string& path, const std::string& extension) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "a.b/c" with "bmp" gives "a.b/c.bmp", and
  // "a/c.jpg" gives "a/c.bmp".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "." + extension;
  return path.substr(0, dot + 1) + extension;
}

}  // namespace kv::albums
