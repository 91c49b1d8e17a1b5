// Thumbnails of sides: from the preview stored in the project file when there is one,
// with the objects that depend on the user, the year or the month drawn live over it.
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/PictureInfo.h"
#include "platform/gfx/DeviceContext.h"

namespace {

CXmlSheet* ThumbnailSide(const CXmlProject& project, int pageIndex, int sheetIndex) {
  CXmlPage* page = project.GetPage(pageIndex);
  return page ? page->GetSheet(sheetIndex) : nullptr;
}

}  // namespace

void CXmlProject::DrawSheetPreview(int pageIndex, int sheetIndex, const CRect& rect, CDC* dc, bool guides) {
  if (!dc) return;
  if (std::unique_ptr<CPictureInfo> stored = LoadStoredPreview(pageIndex, sheetIndex)) {
    // SRCCOPY replaces the pixels under it, so the picture has to come before the live objects;
    // drawn after them it would cover them.
    stored->Draw(dc, rect, SRCCOPY, false);
    stored.reset();
    // The side may be missing although a picture was found; the picture alone is the thumbnail
    // then.
    if (CXmlSheet* side = ThumbnailSide(*this, pageIndex, sheetIndex)) {
      side->DrawUserDataObjects(dc, rect);
      side->DrawYearObjects(dc, rect);
      side->DrawMonthObjects(dc, rect);
      if (guides) side->DrawGuideObjects(dc, rect);
    }
    return;
  }
  UpdatePreview(pageIndex, sheetIndex);
  // The device context belongs to the caller, so its origin is saved, shifted by the corner of
  // rect and put back at the end: an origin of (5, 5) and a rect at (10, 20) give (15, 25) while
  // the side is drawn.
  const CPoint origin = dc->GetViewportOrg();
  dc->SetViewportOrg(origin.x + rect.left, origin.y + rect.top);
  RenderSheet(pageIndex, sheetIndex, rect, dc, false, false, false, true);
  dc->SetViewportOrg(origin);
}

// An index without a side or a null dc draws nothing, and the caller is not told.
void CXmlProject::RenderSheet(int pageIndex, int sheetIndex, const CRect& rect, CDC* dc, bool skipUserData,
                              bool skipPlaceholders, bool outlinePlaceholders, bool hideWizardMarks) {
  CXmlSheet* side = ThumbnailSide(*this, pageIndex, sheetIndex);
  if (!side || !dc) return;
  side->Render(dc, rect, skipUserData, skipPlaceholders, outlinePlaceholders, false, hideWizardMarks);
}

void CXmlProject::RenderSheetWithItem(int pageIndex, int sheetIndex, const CRect& rect, CDC* dc, bool skipUserData,
                                      CObject* item) {
  CXmlSheet* side = ThumbnailSide(*this, pageIndex, sheetIndex);
  if (!side || !dc) return;
  side->RenderWithItem(dc, rect, skipUserData, item);
}
