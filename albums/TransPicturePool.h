#pragma once
// The memory-manager form of a picture with its mask, shared by the items that park
// both (cliparts, mats, outlines): from the offset, the picture's 32-bit size and bytes,
// then the mask's 32-bit size (0 without mask) and bytes.
#include <cstdint>
#include <string>

class CTransPicture;

namespace kv::albums {

// Needs a picture. A handle of 0 gets a new block of offset + the exact size; a handed-in
// block too small fails before anything is written and stays its owner's. On success the
// offset moves past the data; the halves stay in `picture` (the caller frees them).
bool SaveTransPictureToPool(const CTransPicture& picture, uint32_t& handle, uint64_t& offset);
// Every length is bounded by the bytes left in the block and every half checked as a
// picture; on failure `picture` and `offset` are as they were. A mask size of 0 leaves
// the held mask.
bool LoadTransPictureFromPool(CTransPicture& picture, uint32_t handle, uint64_t& offset);

// Metafiles bring their own mask from their plug-in.
bool IsMetafilePath(const std::string& path);

// `path` with the text after the file name's last '.' replaced by `extension`, or with
// "." and `extension` added when the name has none.
std::string SiblingFilePath(const std::string& path, const std::string& extension);

}  // namespace kv::albums
