/*
 * Implements the thumbnail items: how large they are, when they turn hot and how they paint
 * themselves. A plain item stores no picture but asks its project type or occasion for one at each
 * drawing, so selected and hot states show at once. A category item instead renders its picture
 * once through CreateBitmap and afterwards just copies it, so CreateBitmap must run before Draw
 * can show anything.
 */
#include "templates/selection/PreviewObj.h"

#include "albums/Occasion.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/SheetPreviewer.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/gfx/DeviceContext.h"

IMPLEMENT_DYNCREATE(CPreviewObj, CObject)
IMPLEMENT_DYNCREATE(CPreviewCategory, CPreviewObj)

namespace kv::templates {

std::unique_ptr<CPictureInfo> MakeFilledPreview(const CSize& size, COLORREF color) {
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  CSheetPreviewer canvas(nullptr, size);
  canvas.Render(color, false, false, false, false, false, true, false, false);
  return canvas.GetPicture();
}

}  // namespace kv::templates

namespace {
// The size comes from the picture that is neither selected nor hot, so it does not depend on the
// item's state. A type or occasion without a valid picture gives 0 x 0; another object, or null,
// gives the default 238 x 76.
CSize PlainItemSize(const CObject* object) {
  auto sizeOf = [](const CPictureInfo* picture) {
    return picture && picture->IsValid() ? CSize(picture->GetWidth(), picture->GetHeight()) : CSize(0, 0);
  };
  if (const auto* type = dynamic_cast<const CPrjType*>(object)) return sizeOf(type->GetPreviewPicture(false, false));
  if (const auto* occasion = dynamic_cast<const COccasion*>(object)) return sizeOf(occasion->GetPreview(false, false));
  return CSize(CPreviewObj::kDefaultWidth, CPreviewObj::kDefaultHeight);
}
}  // namespace

CPreviewObj::CPreviewObj() = default;

CPreviewObj::CPreviewObj(CObject* object, int id) : m_size(PlainItemSize(object)), m_nId(id), m_pObject(object) {}

// The object is deleted when ownership was set with SetOwnsObject; by default it belongs to
// someone else.
CPreviewObj::~CPreviewObj() {
  if (m_bOwnsObject) delete m_pObject;
}

void CPreviewObj::SetPosition(int x, int y) { m_position = CPoint(x, y); }

// Leaving the item clears the hot state but also returns false, so a caller who must repaint on
// leaving has to compare IsHot before and after.
bool CPreviewObj::UpdateHover(const CPoint& point) {
  const bool inside = point.x > 0 && point.x < m_size.cx && point.y > 0 && point.y < m_size.cy;
  if (!inside) {
    m_bHot = false;
    return false;
  }
  if (m_bHot) return false;
  m_bHot = true;
  return true;
}

// Unlike Draw, this paints into a rectangle chosen by the caller and uses the selected and hot
// pictures for occasions too.
void CPreviewObj::DrawStatePicture(CDC* dc, const CRect& rect) {
  const CPictureInfo* picture = nullptr;
  if (const auto* type = dynamic_cast<const CPrjType*>(m_pObject))
    picture = type->GetPreviewPicture(m_bSelected, m_bHot);
  else if (const auto* occasion = dynamic_cast<const COccasion*>(m_pObject))
    picture = occasion->GetPreview(m_bSelected, m_bHot);
  if (dc && picture && picture->IsValid()) picture->Draw(dc, rect, SRCCOPY, false);
}

void CPreviewObj::Draw(CDC* dc) {
  if (!dc || !m_pObject) return;
  const CPictureInfo* picture = nullptr;
  if (const auto* type = dynamic_cast<const CPrjType*>(m_pObject))
    picture = type->GetPreviewPicture(m_bSelected, m_bHot);
  else if (const auto* occasion = dynamic_cast<const COccasion*>(m_pObject))
    picture = occasion->GetPreview(false, false);
  if (picture && picture->IsValid()) picture->Draw(dc, GetRect(), SRCCOPY, false);
}

CPreviewCategory::CPreviewCategory() { m_nId = -1; }

// The category is kept twice, as m_pObject for the base class and typed in m_pCategory.
// CreateBitmap reads the latter, so SetObject does not change what is rendered.
CPreviewCategory::CPreviewCategory(CKVCategory* category) : m_pCategory(category) {
  m_pObject = category;
  m_size = category ? category->GetPreviewSize() : CSize(0, 0);
}

CPreviewCategory::~CPreviewCategory() = default;

void CPreviewCategory::CreateBitmap(COLORREF background) {
  if (m_size.cx <= 0 || m_size.cy <= 0) return;
  CSheetPreviewer canvas(nullptr, m_size);
  canvas.Render(background, false, false, false, false, false, true, false, false);
  const CSheetPreviewerTile* tile = canvas.GetTile(0, 0);
  CDC* dc = tile ? tile->GetDC() : nullptr;
  CTransPicture* picture = m_pCategory ? m_pCategory->GetPreviewPicture() : nullptr;
  if (dc && picture && picture->IsValid() && picture->GetWidth() > 0 && picture->GetHeight() > 0) {
    const double sx = double(m_size.cx) / picture->GetWidth();
    const double sy = double(m_size.cy) / picture->GetHeight();
    // The smaller factor keeps the whole picture visible. A 100 x 40 picture in a 200 x 60 item
    // has the factors 2 and 1.5, so it is drawn 150 x 60 with 25 pixels free on the left and
    // right.
    const double scale = sx < sy ? sx : sy;
    const int width = int(picture->GetWidth() * scale);
    const int height = int(picture->GetHeight() * scale);
    const int left = (m_size.cx - width) / 2;
    const int top = (m_size.cy - height) / 2;
    picture->Draw(dc, CRect(left, top, left + width, top + height), false);
  }
  // Taken after the drawing on the tile. Without a valid category picture the result is the plain
  // background.
  m_pPicture = canvas.GetPicture();
}

void CPreviewCategory::Draw(CDC* dc) {
  if (dc && m_pPicture) m_pPicture->Draw(dc, GetRect(), SRCCOPY, false);
}
