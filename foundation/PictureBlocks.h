#pragma once
// The heap blocks that pictures keep their packed bitmaps in. Memory fresh from the
// system costs a page fault per page the first time it is written, which for a photo of
// tens of megabytes takes far longer than the pixel work on it; blocks of large pictures
// that are let go are therefore kept a while as spares, and the next picture of the same
// byte size takes one of them instead of fresh memory. Retouching makes and drops pictures
// of one size over and over, so it works on memory already touched.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/PictureBudget.h"

namespace kv {

// How a picture's block is released: blocks come from new[] (the program's own) or from
// malloc (CPictureInfo::SetMallocBlock); a block of NewPictureBlock carries its byte size
// and may become a spare. A block drawn from a picture budget gives its bytes back to it
// (and never becomes a spare, which would hold memory no budget counts).
struct PictureBlockRelease {
  bool fromMalloc = false;
  size_t spareSize = 0;
  std::shared_ptr<PictureBudget> budget;
  uint64_t charged = 0;
  PictureBlockRelease() = default;
  PictureBlockRelease(std::default_delete<uint8_t[]>) {}
  void operator()(uint8_t* block) const;
};

using PictureBlock = std::unique_ptr<uint8_t[], PictureBlockRelease>;

// A block of `size` bytes with unspecified content: a spare of that size when one is
// kept, otherwise fresh; null when there is no memory for it or the current picture budget
// (CurrentPictureBudget) refuses it.
PictureBlock NewPictureBlock(size_t size);
// The same with the block's bytes left to be charged by the caller as it writes them
// (ChargeBlock): a block that is written row by row costs the budget only as far as it is
// written. Nothing is charged yet; the budget is the current one.
PictureBlock NewUnchargedPictureBlock(size_t size);
// Charges `bytes` more of `block` to its budget; false when the budget refuses.
bool ChargeBlock(PictureBlock& block, uint64_t bytes);
// Gives the spares back to the system (when the pictures of a task are gone for good), all
// but the `keepNewest` most recently let go.
void ReleaseSparePictureBlocks(size_t keepNewest = 0);
// The bytes kept in spares.
size_t SparePictureBytes();

}  // namespace kv
