/*
 * Supplies effect previews with a picture of the object and with the pixel work that puts it into
 * a frame. ObjectPreviewPicture chooses the source by the object's class, and the caller owns the
 * result. DrawMaskedInto cuts the target area out of the frame, mixes the picture into it and lets
 * PastePicture write it back. The pixel work runs on 24-bit rows of three bytes a pixel, which is
 * why pictures pass through PictureAt24Bits first.
 */
#include "shell/properties/ObjEffectPreview.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/PixelBlend.h"

#include "editor/TextInfo.h"
#include "foundation/GraphicsHelpers.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/ShadowBlend.h"
#include "tables/DrawTable.h"

namespace kv::shell {

namespace {

// "Text " black on white in the face and weight of the object's text.
std::unique_ptr<CTransPicture> TextSample(const std::string& face, const CTextInfo* info) {
  LOGFONT font{};
  font.lfHeight = -120;
  if (info) font.lfWeight = info->GetLogFont()->lfWeight;
  // std::string::copy writes no terminator. The zeroed LOGFONT and the last byte left free supply
  // it, and a longer name is cut.
  face.copy(font.lfFaceName, sizeof(font.lfFaceName) - 1);
  return RenderTextBitmap("Text ", font, RGB(0, 0, 0), RGB(255, 255, 255));
}

}  // namespace

std::unique_ptr<CTransPicture> ObjectPreviewPicture(CDrawObj* object, bool snapshotOfAnyKind) {
  if (!object) return nullptr;
  // An outline is kept out of this branch even where the cast to CDrawClipart succeeds; it gets
  // its snapshot at the end.
  if (auto* clipart = dynamic_cast<CDrawClipart*>(object); clipart && !dynamic_cast<CDrawOutline*>(object)) {
    // The object's own picture goes before that of its album item. Both are cloned, so the caller
    // may change or keep the result.
    if (clipart->GetContentPicture().IsValid()) return clipart->GetContentPicture().Clone();
    if (clipart->GetItem() && clipart->GetItem()->GetPicture().IsValid()) return clipart->GetItem()->GetPicture().Clone();
    return nullptr;
  }
  if (auto* text = dynamic_cast<CDrawTextInfo*>(object)) return TextSample(text->GetFaceName(), text->GetTextInfo());
  if (auto* text = dynamic_cast<CDrawText*>(object)) {
    std::string face;
    if (text->GetTextInfo()) text->GetFaceName(face);
    return TextSample(face, text->GetTextInfo());
  }
  const bool snapshotKind = dynamic_cast<CDrawPicture*>(object) || dynamic_cast<CDrawRect*>(object) ||
                            dynamic_cast<CDrawPoly*>(object) || dynamic_cast<CDrawTable*>(object) ||
                            dynamic_cast<CDrawOutline*>(object);
  if (!snapshotKind && !snapshotOfAnyKind) return nullptr;
  return object->CreateSnapshot();
}

std::unique_ptr<CPictureInfo> PictureAt24Bits(const CPictureInfo& picture) {
  return picture.Scale(CSize(picture.GetWidth(), picture.GetHeight()), 24, 0);
}

void PastePicture(CPictureInfo& frame, const CPictureInfo& part, const CPoint& at) {
  const int fw = frame.GetWidth(), fh = frame.GetHeight(), pw = part.GetWidth(), ph = part.GetHeight();
  // Clips the columns to the frame: at.x = -5 with a part 20 wide gives x0 = 0 and x1 = 15, and
  // copying starts at column 5 of the part.
  const int x0 = std::max(0, at.x), x1 = std::min(fw, at.x + pw);
  if (x0 >= x1) return;
  // Both store their rows bottom first.
  for (int y = std::max(0, at.y); y < std::min(fh, at.y + ph); ++y) {
    // y counts from the top while the rows are stored from the bottom, so y = 10 in a frame 100
    // high is stored row 89.
    uint8_t* to = frame.GetBits() + ptrdiff_t(fh - 1 - y) * frame.GetBytesPerLine() + ptrdiff_t(x0) * 3;
    const uint8_t* from =
        part.GetBits() + ptrdiff_t(ph - 1 - (y - at.y)) * part.GetBytesPerLine() + ptrdiff_t(x0 - at.x) * 3;
    std::memcpy(to, from, size_t(x1 - x0) * 3);
  }
}

void DrawMaskedInto(CPictureInfo& frame, const CTransPicture& picture, const CPoint& at, const CPictureInfo* weights) {
  if (!picture.IsValid()) return;
  const int w = picture.GetWidth(), h = picture.GetHeight();
  // Unlike PastePicture this does not clip; a picture that sticks out on one side is left out
  // whole.
  if (at.x < 0 || at.y < 0 || at.x + w > frame.GetWidth() || at.y + h > frame.GetHeight()) return;
  auto region = frame.Trim(CRect(at.x, at.y, at.x + w, at.y + h), 24);
  auto image = PictureAt24Bits(*picture.m_pImage);
  auto mask = PictureAt24Bits(*picture.m_pMask);
  std::unique_ptr<CPictureInfo> opaque;
  // `opaque` owns the substitute map, so it lives until the mixing below is done.
  if (!weights) weights = (opaque = CreateBlendingMap(w, h, -1, 0)).get();
  // The mixing works on bare pixel rows with w and h alone, so a region of another size must not
  // reach it.
  if (!region || !image || !mask || !weights || region->GetWidth() != w || region->GetHeight() != h) return;
  // Where the weight is 0 the picture's pixel replaces the frame's.
  BlendMaskedPixelRows(h, w, region->GetBits(), image->GetBits(), mask->GetBits(), weights->GetBits());
  PastePicture(frame, *region, at);
}

}  // namespace kv::shell
