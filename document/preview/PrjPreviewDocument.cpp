/*
 * Turns the sides of a project's sheets into cached pictures and keeps the shown one, scaled down
 * to the zoom, in a memory DC that the view copies from. GoToPage and SetSide fetch a record
 * through GetPagePreview and hand one of its pictures to SetPicture, which renders and then tells
 * the views. The shown picture is a bare pointer into the records, so it is valid only as long as
 * they are. Zoom changes take effect at the next Render.
 */
#include "document/preview/PrjPreviewDocument.h"

#include <algorithm>

#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/preview/PrjPreviewWnd.h"
#include "foundation/PictureInfo.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNCREATE(CPrjPreviewDocument, CObject)

CPrjPreviewDocument::CPrjPreviewDocument() = default;

CPrjPreviewDocument::~CPrjPreviewDocument() {
  // The views are told not to call back: RemoveView would erase from m_views while this loop walks
  // it.
  for (CPrjPreviewView* view : m_views) view->SetDocument(nullptr, false);
  DeleteContents();
}

void CPrjPreviewDocument::FreeZoomSurface() {
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back in
  // before the DC and then the bitmap are freed.
  if (m_pZoomDC && m_pOldBitmap) m_pZoomDC->SelectObject(m_pOldBitmap);
  m_pOldBitmap = nullptr;
  m_pZoomDC.reset();
  m_pZoomBitmap.reset();
}

void CPrjPreviewDocument::DeleteContents() {
  FreeZoomSurface();
  m_pPicture = nullptr;
  m_previews.clear();
}

bool CPrjPreviewDocument::OnNewDocument() {
  DeleteContents();
  m_nPage = -1;
  m_nSide = 0;
  return true;
}

void CPrjPreviewDocument::AddView(CPrjPreviewView* view) {
  if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CPrjPreviewDocument::RemoveView(CPrjPreviewView* view) { std::erase(m_views, view); }

void CPrjPreviewDocument::UpdateAllViews(CPrjPreviewView* sender) {
  // A copy is walked, so a view added or removed during OnUpdate does not invalidate the
  // iteration.
  const std::vector<CPrjPreviewView*> views = m_views;
  for (CPrjPreviewView* view : views)
    if (view != sender) view->OnUpdate();
}

int CPrjPreviewDocument::GetPageCount() const { return m_pProject ? m_pProject->GetPageCount() : 0; }

tPagePreview* CPrjPreviewDocument::GetPagePreview(int page) {
  for (const auto& preview : m_previews)
    if (preview->page == page) return preview.get();
  auto preview = std::make_unique<tPagePreview>();
  preview->page = page;
  if (CXmlPage* sheet = m_pProject ? m_pProject->GetPage(page) : nullptr) {
    for (int side = 0; side < 2; ++side) {
      CXmlSheet* shown = sheet->GetSheet(side);
      if (!shown) continue;
      (side == 0 ? preview->front : preview->back) = RenderSide(*sheet, *shown);
      ++m_nRenders;
    }
  }
  // An index without a sheet gets an empty record too. Records are held by pointer, so those
  // handed out earlier survive growth of the vector.
  m_previews.push_back(std::move(preview));
  return m_previews.back().get();
}

std::unique_ptr<CPictureInfo> CPrjPreviewDocument::RenderSide(CXmlPage& sheet, CXmlSheet& side) {
  // One pixel per tenth of a millimetre; placeholders and guides are left out.
  CSheetPreviewer previewer(nullptr, sheet.GetSize());
  previewer.SetSheet(&side);
  previewer.Render(0xFFFFFF, false, true, false, false, false, true, false, false);
  return previewer.GetPicture();
}

void CPrjPreviewDocument::GoToPage(int page) {
  if (page == m_nPage) return;
  if (GetPageCount() <= 0 || page < 0 || page >= GetPageCount()) return;
  m_nPage = page;
  tPagePreview* preview = GetPagePreview(page);
  CPictureInfo* picture = preview->front.get();
  // The chosen side carries over from sheet to sheet; a sheet without a back drops it to the
  // front, and it stays there for later sheets.
  if (m_nSide == 1) {
    if (preview->back)
      picture = preview->back.get();
    else
      m_nSide = 0;
  }
  SetPicture(picture);
}

void CPrjPreviewDocument::SetSide(int side) {
  if (side == m_nSide || m_nPage < 0) return;
  tPagePreview* preview = GetPagePreview(m_nPage);
  // A side other than 0 or 1, or one without a picture, leaves the current side and picture as
  // they were.
  CPictureInfo* picture = side == 0 ? preview->front.get() : side == 1 ? preview->back.get() : nullptr;
  if (!picture) return;
  m_nSide = side;
  SetPicture(picture);
}

bool CPrjPreviewDocument::HasBack() const {
  for (const auto& preview : m_previews)
    if (preview->page == m_nPage) return preview->back != nullptr;
  return false;
}

void CPrjPreviewDocument::SetPicture(CPictureInfo* picture) {
  m_pPicture = picture;
  if (GetFirstView()) RenderAndUpdate();
}

bool CPrjPreviewDocument::Render() {
  if (!m_pPicture) return false;
  CPrjPreviewView* view = GetFirstView();
  if (!view || !view->GetSafeHwnd()) return false;
  FreeZoomSurface();
  m_sizePicture = CSize(m_pPicture->GetWidth(), m_pPicture->GetHeight());
  // Never more than the picture's own pixels: larger zooms are the view's stretch.
  const auto zoomed = [this](int length) { return std::min(length, MulDiv(length, m_nZoom, 100)); };
  // A length of 2100 becomes 1050 at zoom 50 and stays 2100 at zoom 200. A very small length can
  // round to 0, which is refused below.
  m_sizeZoomed = CSize(zoomed(m_sizePicture.cx), zoomed(m_sizePicture.cy));
  if (m_sizeZoomed.cx <= 0 || m_sizeZoomed.cy <= 0) {
    m_sizeZoomed = CSize();
    return false;
  }
  CClientDC viewDC(view);
  auto dc = std::make_unique<CDC>();
  auto bitmap = std::make_unique<CBitmap>();
  if (!dc->CreateCompatibleDC(&viewDC) || !bitmap->CreateCompatibleBitmap(&viewDC, m_sizeZoomed.cx, m_sizeZoomed.cy)) {
    m_sizeZoomed = CSize();
    return false;
  }
  // The members are filled only after both GDI objects exist, so a failure above leaves no
  // half-built surface.
  m_pOldBitmap = dc->SelectObject(bitmap.get());
  m_pZoomDC = std::move(dc);
  m_pZoomBitmap = std::move(bitmap);

  const int scale = std::min(m_nZoom, 100);
  // Maps 100 logical units to `scale` pixels, so the picture is drawn in its own coordinates and
  // shrinks on the way: at 50, 2100 units cover 1050 pixels. The mode comes first because MM_TEXT
  // ignores the extents, and MM_ISOTROPIC needs the window extent before the viewport extent.
  const int oldMode = m_pZoomDC->SetMapMode(MM_ISOTROPIC);
  const CSize oldWindow = m_pZoomDC->SetWindowExt(100, 100);
  const CSize oldViewport = m_pZoomDC->SetViewportExt(scale, scale);
  const CPoint oldWindowOrg = m_pZoomDC->SetWindowOrg(0, 0);
  const CPoint oldViewportOrg = m_pZoomDC->SetViewportOrg(0, 0);
  m_pPicture->Draw(m_pZoomDC.get(), CRect(0, 0, m_sizePicture.cx, m_sizePicture.cy), SRCCOPY, false);
  // The old mapping is restored because the view later reads this DC in plain bitmap pixels.
  m_pZoomDC->SetViewportOrg(oldViewportOrg.x, oldViewportOrg.y);
  m_pZoomDC->SetWindowOrg(oldWindowOrg.x, oldWindowOrg.y);
  m_pZoomDC->SetViewportExt(oldViewport.cx, oldViewport.cy);
  m_pZoomDC->SetWindowExt(oldWindow.cx, oldWindow.cy);
  m_pZoomDC->SetMapMode(oldMode);
  return true;
}

bool CPrjPreviewDocument::RenderAndUpdate() {
  if (!Render()) return false;
  UpdateAllViews(nullptr);
  return true;
}
