#pragma once
// The data forms the picture items share: the memory-manager blocks in which they park
// their pictures for a page object, the archive form of an optional picture, and the
// files that lie beside an item's resource file.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/PoolParts.h"

class CArchive;
class CKVObj;
class CPictureInfo;
class CTransPicture;

namespace kv::albums {

// ---- memory-manager blocks ------------------------------------------------------------

using kv::PoolPart;
using kv::ReadPoolInt32;
using kv::WritePoolParts;

// A packed bitmap of `size` bytes at `offset`; null when the block is too short or the
// bytes are no picture.
std::unique_ptr<CPictureInfo> ReadPictureFromPool(uint32_t handle, uint64_t offset, uint64_t size);
// A picture stored as its 32-bit length and its bytes; on success the offset moves past
// them. Null for a length of 0 or below, one past the block's end, or no picture.
std::unique_ptr<CPictureInfo> ReadSizedPictureFromPool(uint32_t handle, uint64_t& offset);

// A picture and its mask: the picture's size and bytes, then the mask's size (0 without
// mask) and bytes. Needs a picture; the halves stay in `picture` (the caller frees them).
bool SaveTransPictureToPool(const CTransPicture& picture, uint32_t& handle, uint64_t& offset);
// On failure `picture` and `offset` are as they were. A mask size of 0 leaves the held mask.
bool LoadTransPictureFromPool(CTransPicture& picture, uint32_t handle, uint64_t& offset);

// ---- archives ---------------------------------------------------------------------------

// An int 1 and the picture's archive form, or an int 0 without a (valid) picture.
void StoreMarkedPicture(CArchive& ar, const CPictureInfo* picture);
// The picture after a marker of 1; null for any other marker or a damaged picture.
std::unique_ptr<CPictureInfo> LoadMarkedPicture(CArchive& ar);

// Url, info text, title, an int 0 (ignored when read) and the relative flag as 1 or 0
// (set when read back as 1): the archive form of cliparts and outlines.
void SerializeItemWithInfo(CArchive& ar, CKVObj& item, std::string& infoText);

// ---- files beside the resource file -------------------------------------------------------

// Metafiles bring their own mask from their plug-in.
bool IsMetafilePath(const std::string& path);
// `path` with the text after the file name's last '.' replaced by `extension`, or with
// "." and `extension` added when the name has none.
std::string SiblingFilePath(const std::string& path, const std::string& extension);

}  // namespace kv::albums
