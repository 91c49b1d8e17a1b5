/*
 * Parks a picture and its optional mask in one memory block and reads them back. Saving and
 * loading both advance a local copy of the offset and hand it to the caller only after the last
 * step succeeded, so a failed call leaves the caller's offset alone.
 */
#include "albums/TransPicturePool.h"

#include "albums/ImageItems.h"
#include "foundation/ExtMgr.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/Text.h"

namespace kv::albums {
namespace {

// A null or invalid picture is written as a size of 0 with no bytes after it. The offset may
// already have moved when this fails, so callers pass a working copy.
bool WriteSizedHalf(CMemMgr& pool, uint32_t handle, const CPictureInfo* picture, uint64_t& offset) {
  const int32_t size = picture && picture->IsValid() ? picture->GetSize() : 0;
  if (!pool.Write(handle, &size, 4, offset)) return false;
  offset += 4;
  if (size == 0) return true;
  if (!pool.Write(handle, picture->GetInfoHeader(), uint64_t(size), offset)) return false;
  offset += uint64_t(size);
  return true;
}

// The 32-bit size at `offset`, bounded by the bytes left behind it; -1 on failure.
int64_t ReadSizeField(CMemMgr& pool, uint32_t handle, uint64_t offset) {
  // The offset is compared before the subtraction, which would wrap around in unsigned arithmetic.
  // With a block of 100 bytes and offset 40, a size of 56 is accepted and 57 is refused.
  const uint64_t blockSize = pool.GetSize(handle);
  if (offset > blockSize || blockSize - offset < 4) return -1;
  int32_t size = 0;
  if (!pool.Read(handle, &size, 4, offset) || size < 0) return -1;
  if (uint64_t(size) > blockSize - offset - 4) return -1;
  return size;
}

}  // namespace

bool SaveTransPictureToPool(const CTransPicture& picture, uint32_t& handle, uint64_t& offset) {
  CMemMgr* pool = CMemMgr::Instance();
  if (!picture.m_pImage || !picture.m_pImage->IsValid() || !pool) return false;
  const CPictureInfo* mask = picture.m_pMask && picture.m_pMask->IsValid() ? picture.m_pMask.get() : nullptr;
  // The 8 covers the two 4-byte size fields: an image of 1000 bytes and a mask of 200 need 1208.
  const uint64_t needed = uint64_t(picture.m_pImage->GetSize()) + 8 + (mask ? uint64_t(mask->GetSize()) : 0);
  const bool allocated = handle == 0;
  if (allocated) {
    handle = pool->Alloc(offset + needed, false);
    if (handle == 0) return false;
  } else if (pool->GetSize(handle) < offset || pool->GetSize(handle) - offset < needed) {
    return false;
  }
  uint64_t at = offset;
  if (!WriteSizedHalf(*pool, handle, picture.m_pImage.get(), at) || !WriteSizedHalf(*pool, handle, mask, at)) {
    // Only a block allocated by this call is freed; a handed-in one belongs to the caller.
    if (allocated) {
      pool->Free(handle);
      handle = 0;
    }
    return false;
  }
  offset = at;
  return true;
}

bool LoadTransPictureFromPool(CTransPicture& picture, uint32_t handle, uint64_t& offset) {
  CMemMgr* pool = CMemMgr::Instance();
  if (handle == 0 || !pool || pool->GetSize(handle) == 0) return false;
  uint64_t at = offset;
  const int64_t imageSize = ReadSizeField(*pool, handle, at);
  // The image is required, so 0 fails here, while further down a mask size of 0 is valid.
  if (imageSize <= 0) return false;
  at += 4;
  std::unique_ptr<CPictureInfo> image = ReadPictureFromPool(handle, at, uint64_t(imageSize));
  if (!image) return false;
  at += uint64_t(imageSize);
  const int64_t maskSize = ReadSizeField(*pool, handle, at);
  if (maskSize < 0) return false;
  at += 4;
  std::unique_ptr<CPictureInfo> mask;
  if (maskSize > 0) {
    mask = ReadPictureFromPool(handle, at, uint64_t(maskSize));
    if (!mask) return false;
    at += uint64_t(maskSize);
  }
  // The picture is changed only now, when both halves have been read.
  picture.m_pImage = std::move(image);
  if (mask) picture.m_pMask = std::move(mask);
  offset = at;
  return true;
}

bool IsMetafilePath(const std::string& path) { return kv::EqualsNoCase(CExtMgr::GetFileExtension(path), "wmf"); }

std::string SiblingFilePath(const std::string& path, const std::string& extension) {
  // A dot before the last slash belongs to a folder name: with "msk", "a.b/c" becomes "a.b/c.msk"
  // and "a/b.png" becomes "a/b.msk".
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "." + extension;
  return path.substr(0, dot + 1) + extension;
}

}  // namespace kv::albums
