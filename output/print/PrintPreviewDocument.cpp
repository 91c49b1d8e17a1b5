/*
 * Renders one page and side of the host's print job into a memory bitmap and tells the registered
 * views to show it. A change of page or side ends in RenderPage, which looks up the paper size,
 * reads the printer's geometry and lets the print manager draw. The first registered view matters
 * beyond display: its window supplies the screen context, and its frame leads to the printer's
 * device context. The zoom is state that the frame sets beforehand; page, side and zoom stay as
 * they are when a render fails.
 */
#include "output/print/PrintPreviewDocument.h"

#include <algorithm>

#include "document/XmlPage.h"
#include "foundation/PictureInfo.h"
#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/PrinterPageType.h"
#include "output/print/KVPreviewView.h"
#include "output/print/PrintPreviewWndFrame.h"
#include "platform/MessageBox.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PrinterDevice.h"
#include "platform/ui/PaintDC.h"

// EmbedPrintPreview creates the document through this runtime class.
IMPLEMENT_DYNCREATE(CPrintPreviewDocument, CObject)

namespace {

// A length scaled to the preview bitmap: the zoom shrinks, never enlarges (larger zooms
// are the view's stretch).
int ScaleToBitmap(int zoom, int length) {
  // Zoom 37 turns 2100 into 777 pixels; zoom 150 would give 3150, so the length stays 2100.
  const int scaled = MulDiv(zoom, length, 100);
  return scaled < length ? scaled : length;
}

// Rounds up: 9 cards at 4 a page give (9 + 3) / 4 = 3 pages. A divisor of 0 or less gives 0.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

}  // namespace

CPrintPreviewDocument::CPrintPreviewDocument() = default;

CPrintPreviewDocument::~CPrintPreviewDocument() {
  DeleteContents();
  // A view that is still registered would otherwise keep a pointer to the destroyed document.
  for (CKVPreviewView* view : m_views) view->SetDocument(nullptr);
}

void CPrintPreviewDocument::DeleteContents() { FreeBitmap(); }

bool CPrintPreviewDocument::OnNewDocument() {
  DeleteContents();
  // Set directly instead of through SetPage and SetSide, so nothing is rendered here. Zoom, rulers
  // and print area keep their settings.
  m_nPage = 0;
  m_nSide = 0;
  return true;
}

void CPrintPreviewDocument::AddView(CKVPreviewView* view) {
  // A view is entered once, and the order counts because the first one serves the rendering.
  if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CPrintPreviewDocument::RemoveView(CKVPreviewView* view) { std::erase(m_views, view); }

void CPrintPreviewDocument::UpdateAllViews(CKVPreviewView* sender, intptr_t hint) {
  // The loop runs over a copy, so a view may register or unregister during OnUpdate without
  // invalidating the iteration.
  for (CKVPreviewView* view : std::vector<CKVPreviewView*>(m_views))
    if (view != sender) view->OnUpdate(sender, hint);
}

void CPrintPreviewDocument::SetPrintSettingsRef(_tPRINT_INFO** settings, bool render) {
  FreeBitmap();
  m_ppSettings = settings;
  if (!render) {
    // The frame needs the paper size to work out the fitting zoom before the first render.
    UpdatePaperSize();
    return;
  }
  if (GetFirstView()) Refresh();
}

void CPrintPreviewDocument::FreeBitmap() {
  // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
  // in before the reset.
  if (m_pBitmapDC && m_pOldBitmap) m_pBitmapDC->SelectObject(m_pOldBitmap);
  m_pOldBitmap = nullptr;
  m_pBitmap.reset();
  m_pBitmapDC.reset();
  m_sizeBitmap = CSize();
  m_rectPrintable.SetRectEmpty();
}

bool CPrintPreviewDocument::LookUpPaperSize(CPrinterObject& target, const _tPRINT_INFO& job, CSize& size) const {
  CPrintManager* manager = CPrintManager::GetInstance();
  if (!manager) return false;
  const _tPRINTER_MAPPING* mapping =
      manager->GetPrinterMappingList().GetMapping(target, job.pPageType->m_strPaperFormat, job.pPageType);
  return mapping && target.GetPaperSizeById(mapping->paperId, size);
}

bool CPrintPreviewDocument::UpdatePaperSize() {
  const _tPRINT_INFO* job = GetPrintSettings();
  CPrinterObject* target = GetPrinter();
  CKVPreviewView* view = GetFirstView();
  // On failure the last known paper size stays in place.
  if (!job || !job->pPageType || !job->pSheet || !target || !view || !view->GetSafeHwnd()) return false;
  CSize size;
  if (!LookUpPaperSize(*target, *job, size)) return false;
  // As drawn: a landscape format turns the paper.
  if (!job->pPageType->IsPortrait()) std::swap(size.cx, size.cy);
  m_sizePaper = size;
  return true;
}

void CPrintPreviewDocument::ReadPrinterGeometry(const _tPRINT_INFO& job, CPrinterObject& target) {
  // The device context is the one the frame's job made for its own target; the paper
  // turn is read from the target the host has selected.
  const CKVPreviewView* view = GetFirstView();
  const CPrintPreviewWndFrame* frame = view ? view->GetParentFrame() : nullptr;
  const _tPRINT_INFO* frameJob = frame ? frame->GetPrintSettings() : nullptr;
  CPrinterObject* device = frameJob ? frameJob->pPrinter : nullptr;
  CDC* dc = device ? device->GetDC() : nullptr;
  // Without a context the margins keep their former values, while the printable area stays empty
  // because RenderPage has already called FreeBitmap.
  if (!dc) return;
  const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
  if (dpiX <= 0 || dpiY <= 0) return;
  const int offsetX = dc->GetDeviceCaps(PHYSICALOFFSETX), offsetY = dc->GetDeviceCaps(PHYSICALOFFSETY);
  CRect printable(offsetX, offsetY, offsetX + dc->GetDeviceCaps(HORZRES), offsetY + dc->GetDeviceCaps(VERTRES));
  short orientation = DMORIENT_PORTRAIT;
  target.GetOrientation(orientation);
  const bool portrait = job.pPageType->IsPortrait();
  // The device reports its area for the paper as it lies in the printer. If the format is drawn
  // the other way round, x and y have to change places.
  const bool turned =
      (portrait && orientation != DMORIENT_PORTRAIT) || (!portrait && orientation != DMORIENT_LANDSCAPE);
  if (turned) {
    std::swap(printable.left, printable.top);
    std::swap(printable.right, printable.bottom);
  }
  // 254 tenths of a millimetre make an inch: 2100 at 600 dpi are 4961 device pixels.
  const int physicalWidth = MulDiv(m_sizePaper.cx, dpiX, 254);
  const int physicalHeight = MulDiv(m_sizePaper.cy, dpiY, 254);
  m_fMarginLeft = float(printable.left * 25.4 / dpiX);
  m_fMarginTop = float(printable.top * 25.4 / dpiY);
  // What remains beyond the printable edge: 4961 - 4861 = 100 pixels at 600 dpi are about 4.23 mm.
  m_fMarginRight = float((physicalWidth - printable.right) * 25.4 / dpiX);
  m_fMarginBottom = float((physicalHeight - printable.bottom) * 25.4 / dpiY);
  // A printer's driver names its margins finer than whole device pixels, and the paper's
  // device size need not be the format's to the pixel: the labels show the driver's.
  double named[4];
  if (const auto* printer = dynamic_cast<const kv::PrinterPaintTarget*>(dc->GetTarget());
      printer && printer->UnprintableMarginsMm(named)) {
    if (turned) {
      std::swap(named[0], named[1]);
      std::swap(named[2], named[3]);
    }
    m_fMarginLeft = float(named[0]);
    m_fMarginTop = float(named[1]);
    m_fMarginRight = float(named[2]);
    m_fMarginBottom = float(named[3]);
  }
  // Device pixels become tenths of a millimetre first, then bitmap pixels: 100 pixels at 600 dpi
  // are 42 tenths, which zoom 50 turns into 21.
  m_rectPrintable = CRect(ScaleToBitmap(m_nZoom, MulDiv(printable.left, 254, dpiX)),
                          ScaleToBitmap(m_nZoom, MulDiv(printable.top, 254, dpiY)),
                          ScaleToBitmap(m_nZoom, MulDiv(printable.right, 254, dpiX)),
                          ScaleToBitmap(m_nZoom, MulDiv(printable.bottom, 254, dpiY)));
}

bool CPrintPreviewDocument::RenderPage() {
  _tPRINT_INFO* job = GetPrintSettings();
  if (!job || !job->pPageType || !job->pSheet) return false;
  CPrinterObject* target = GetPrinter();
  if (!target) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  CKVPreviewView* view = GetFirstView();
  if (!view) return false;
  if (!view->GetSafeHwnd()) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  // From here on a failure leaves no outdated picture behind.
  FreeBitmap();

  CSize paper;
  if (!LookUpPaperSize(*target, *job, paper)) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  if (!job->pPageType->IsPortrait()) std::swap(paper.cx, paper.cy);
  m_sizePaper = paper;
  // A4 upright at zoom 37 gives a bitmap of 777 x 1099 pixels.
  const CSize bitmapSize(ScaleToBitmap(m_nZoom, paper.cx), ScaleToBitmap(m_nZoom, paper.cy));
  // Has to follow the assignment of m_sizePaper, from which the right and bottom margins are
  // computed.
  ReadPrinterGeometry(*job, *target);
  if (bitmapSize.cx <= 0 || bitmapSize.cy <= 0) {
    // ReadPrinterGeometry may have filled the area already; without a bitmap it must be empty
    // again.
    m_rectPrintable.SetRectEmpty();
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }

  CClientDC viewDC(view);
  auto dc = std::make_unique<CDC>();
  auto bitmap = std::make_unique<CBitmap>();
  if (!dc->CreateCompatibleDC(&viewDC) || !bitmap->CreateCompatibleBitmap(dc.get(), bitmapSize.cx, bitmapSize.cy)) {
    m_rectPrintable.SetRectEmpty();
    return false;
  }
  // The context's original bitmap is kept so that FreeBitmap can select it back.
  m_pOldBitmap = dc->SelectObject(bitmap.get());
  m_pBitmapDC = std::move(dc);
  m_pBitmap = std::move(bitmap);
  m_sizeBitmap = bitmapSize;

  // The cards are drawn at the bitmap's own scale; a larger zoom only stretches it.
  const int scale = std::min(m_nZoom, 100);
  // The print manager draws in tenths of a millimetre, and the mapping scales them: at 37 the
  // logical length 2100 covers 777 pixels. In this mode the window extent has to be set before the
  // viewport extent.
  m_pBitmapDC->SetMapMode(MM_ISOTROPIC);
  m_pBitmapDC->SetWindowExt(100, 100);
  m_pBitmapDC->SetViewportExt(scale, scale);
  m_pBitmapDC->SetWindowOrg(0, 0);
  m_pBitmapDC->SetViewportOrg(0, 0);
  if (CPrintManager* manager = CPrintManager::GetInstance()) {
    manager->RenderSheetPreview(m_pBitmapDC.get(), job, m_nSide, m_nPage, scale / 100.0);
    ++m_nRenders;
  }
  // Copying from and into the bitmap counts in pixels again.
  m_pBitmapDC->SetMapMode(MM_TEXT);

  if (job->dwFlags & kPrintJobGrayscale) {
    // The printout is grey: so is its picture.
    m_pBitmapDC->Flush();
    // The colour picture is replaced only if every row could be read; otherwise it stays as drawn.
    if (auto picture = CPictureInfo::CreateFilled(bitmapSize, 0xFFFFFF, 24);
        picture && m_pBitmap->GetDIBits(0, bitmapSize.cy, picture->GetBits(), *picture->GetInfoHeader()) == bitmapSize.cy) {
      picture->MakeGrayscale();
      m_pBitmapDC->SetDIBitsToDevice(0, 0, bitmapSize.cx, bitmapSize.cy, 0, 0, 0, bitmapSize.cy, picture->GetBits(),
                                     reinterpret_cast<const BITMAPINFO*>(picture->GetInfoHeader()), DIB_RGB_COLORS);
    }
  }
  m_pBitmapDC->Flush();
  return true;
}

void CPrintPreviewDocument::Refresh() {
  // After a failed render the views are not told; Redraw tells them in that case too.
  if (RenderPage()) UpdateAllViews(nullptr, 0);
}

void CPrintPreviewDocument::Redraw() {
  RenderPage();
  UpdateAllViews(nullptr, 0);
}

int CPrintPreviewDocument::GetPageCount() const {
  const _tPRINT_INFO* job = GetPrintSettings();
  if (!job || !job->pSheet) return 0;
  // Card positions on one printer page; a format without any gives a page count of 0.
  const int perPage = job->pPageType ? job->pPageType->m_nColumns * job->pPageType->m_nRows : 0;
  if (perPage <= 0) return 0;
  CPrintManager* manager = CPrintManager::GetInstance();
  if (job->dwFlags & kPrintJobSerial) {
    const ParticipantList* participants = manager ? manager->GetParticipants() : nullptr;
    if (!participants) return 1;
    // One position per participant: 25 participants at 10 positions need 3 pages.
    return CeilDiv(int(participants->size()), perPage);
  }
  switch (manager ? manager->GetPrintMode() : 1) {
    case 1: {
      // A book's pages take a position each.
      if (!job->vPages.empty()) return PhysicalSheets(int(job->vPages.size()), job->nFirst, perPage);
      if (!job->pSheet->HasCounter()) return 1;
      const int cards = job->nLast - job->nFirst + 1;
      // Positions before the first card count as used: cards 3 to 12 at 10 a page give 2 + 10 = 12
      // positions, thus 2 pages.
      return std::max(1, CeilDiv(job->nFirst - 1 + cards, perPage));
    }
    // The manager is not null here, since without one the switch takes mode 1.
    case 2: return PhysicalSheets(manager->GetPrintListCount(), job->nFirst, perPage);
    default: return 0;
  }
}

void CPrintPreviewDocument::SetPage(int page) {
  const int count = GetPageCount();
  // Pages count from 0, so the last valid one is count - 1.
  if (page == m_nPage || count == 0 || page < 0 || page >= count) return;
  m_nPage = page;
  Refresh();
}

void CPrintPreviewDocument::SetSide(int side) {
  const _tPRINT_INFO* job = GetPrintSettings();
  if (!job || !job->pSheet || side < 0 || side >= job->pSheet->GetSheetCount() || side == m_nSide) return;
  m_nSide = side;
  // Unlike SetPage, the views are updated even when the render fails.
  RenderPage();
  UpdateAllViews(nullptr, 0);
}
