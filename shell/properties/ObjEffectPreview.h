#pragma once
// What the shadow and transparency dialogs show of a page object in their previews.
#include <memory>

#include "platform/GdiTypes.h"

class CDrawObj;
class CPictureInfo;
class CTransPicture;

namespace kv::shell {

// The object's appearance: a clipart's picture, the word "Text " in a text's font, or
// the object's snapshot. `snapshotOfAnyKind` takes the snapshot for every other kind;
// without it only photos, shapes, polygons, tables and outlines have one. Null when the
// object has nothing to show.
std::unique_ptr<CTransPicture> ObjectPreviewPicture(CDrawObj* object, bool snapshotOfAnyKind);

// A copy of a picture at 24 bits per pixel, the same size.
std::unique_ptr<CPictureInfo> PictureAt24Bits(const CPictureInfo& picture);
// Copies the 24-bit `part` into the 24-bit `frame` with its top-left corner at `at` (top
// down), leaving out what falls outside the frame.
void PastePicture(CPictureInfo& frame, const CPictureInfo& part, const CPoint& at);
// Draws the picture into the 24-bit frame at `at` where its mask is opaque, mixed with
// what is there by the 8-bit `weights` (0 the picture alone); null weights draw it fully.
// Nothing when it does not fit in the frame.
void DrawMaskedInto(CPictureInfo& frame, const CTransPicture& picture, const CPoint& at, const CPictureInfo* weights);

}  // namespace kv::shell
