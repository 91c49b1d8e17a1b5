/*
 * Draws a paper format to scale into an off-screen bitmap and shows that bitmap centred in a child
 * window. Update is the way in: PrepareBitmap looks up the paper and sizes the bitmap, DrawFormat
 * fills it, and the repaint copies it out through OnPaint and Paint. A changed format therefore
 * becomes visible only after another Update. The methods share the memory DC, the bitmap with its
 * size, and m_nScale; a null m_pMemDC means there is nothing to show, and Paint then draws a
 * cross.
 */
#include "output/print/PaperFormatPreviewWnd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/BaseProject.h"
#include "document/KVCategory.h"
#include "document/ShapeMetafile.h"
#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/PrinterMapping.h"
#include "output/PrinterObject.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "platform/MessageBox.h"
#include "platform/gfx/Region.h"
#include "platform/ui/PaintDC.h"

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kArrowLength = 30;  // tenths of a millimetre
// Half the base of the head, which is thus 30 tenths long and 30 wide.
constexpr int kArrowHalfWidth = 15;

// A length of the format in tenths of a millimetre, rounded half up.
int Tenths(float centimetres) { return int(std::floor(double(centimetres) * 100 + 0.5)); }

// Drawing in tenths of a millimetre on a pixel surface: one tenth is scale / 100 pixels.
class TenthsCanvas {
 public:
  // The scale is an integer, in pixels per 100 tenths (one centimetre). At scale 13 a card 850
  // tenths wide comes out at 110.5, rounded to 111 pixels.
  TenthsCanvas(CDC& dc, int scale) : dc_(dc), scale_(scale) {}
  int Px(int tenths) const { return int(std::lround(double(tenths) * scale_ / 100.0)); }
  // Converts each edge by itself instead of the width, so two rectangles that share an edge in
  // tenths share it in pixels too and rounding errors do not add up across the sheet.
  CRect Px(const CRect& r) const { return CRect(Px(r.left), Px(r.top), Px(r.right), Px(r.bottom)); }
  CPoint Px(CPoint p) const { return CPoint(Px(p.x), Px(p.y)); }

  void FillRect(const CRect& tenths, COLORREF fill) {
    CBrush brush(fill);
    CPen pen(PS_SOLID, 1, kBlack);
    CPen* oldPen = dc_.SelectObject(&pen);
    CBrush* oldBrush = dc_.SelectObject(&brush);
    const CRect r = Px(tenths);
    dc_.Rectangle(r.left, r.top, r.right, r.bottom);
    // The old objects go back in before the local pen and brush are destroyed; a GDI object must
    // not be deleted while a DC still holds it. The other drawing methods keep the same rule.
    dc_.SelectObject(oldBrush);
    dc_.SelectObject(oldPen);
  }

  // A measuring line from `a` to `b` with arrowheads pointing outwards at both ends.
  void Measure(CPoint a, CPoint b, bool dotted) {
    // PS_DOT works only with a pen one pixel wide.
    CPen pen(dotted ? PS_DOT : PS_SOLID, 1, kBlack);
    CPen* oldPen = dc_.SelectObject(&pen);
    const CPoint pa = Px(a), pb = Px(b);
    dc_.MoveTo(pa.x, pa.y);
    dc_.LineTo(pb.x, pb.y);
    dc_.SelectObject(oldPen);
    Arrow(a, b);
    Arrow(b, a);
  }

  // The number in a circle centred at `centre` (tenths); answers the circle's diameter.
  int Number(const std::string& text, CPoint centre) {
    const CSize extent = dc_.GetTextExtent(text);
    // In pixels, as the font does not follow the scale; the larger side of the text plus 2 leaves
    // a small margin.
    const int diameter = std::max(extent.cx, extent.cy) + 2;
    const CPoint c = Px(centre);
    CPen pen(PS_SOLID, 1, kBlack);
    CPen* oldPen = dc_.SelectObject(&pen);
    CGdiObject* oldBrush = dc_.SelectStockObject(NULL_BRUSH);
    // The right and bottom edges are reckoned from the left and top ones, so an odd diameter is
    // not lost to halving: 13 runs from c - 6 to c + 7.
    dc_.Ellipse(c.x - diameter / 2, c.y - diameter / 2, c.x - diameter / 2 + diameter, c.y - diameter / 2 + diameter);
    dc_.SelectObject(oldPen);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush)) dc_.SelectObject(brush);
    dc_.TextOut(c.x - extent.cx / 2, c.y - extent.cy / 2, text);
    return diameter;
  }

  // The circle's diameter of a number in tenths of a millimetre.
  int NumberDiameter(const std::string& text) const {
    const CSize extent = dc_.GetTextExtent(text);
    const int px = std::max(extent.cx, extent.cy) + 2;
    // The inverse of Px, needed to place a number next to a line in tenths. A circle of 13 pixels
    // at scale 13 covers 100 tenths; the smaller the paper is drawn, the more tenths a number
    // takes up.
    return scale_ > 0 ? px * 100 / scale_ : 0;
  }

 private:
  // A filled head at `tip` pointing away from `from`.
  void Arrow(CPoint tip, CPoint from) {
    const double dx = tip.x - from.x, dy = tip.y - from.y;
    const double length = std::hypot(dx, dy);
    // Equal end points, as with a margin or gap of zero, have no direction and would divide by
    // zero below.
    if (length < 1) return;
    const double ux = dx / length, uy = dy / length;
    const double bx = tip.x - ux * kArrowLength, by = tip.y - uy * kArrowLength;
    // The base lies 30 tenths behind the tip, its corners 15 to either side at right angles to the
    // line. Tip (100,0) seen from (0,0) gives the corners (70,15) and (70,-15); the tip is
    // repeated to close the outline.
    const CPoint points[4] = {
        Px(tip), Px(CPoint(int(std::lround(bx - uy * kArrowHalfWidth)), int(std::lround(by + ux * kArrowHalfWidth)))),
        Px(CPoint(int(std::lround(bx + uy * kArrowHalfWidth)), int(std::lround(by - ux * kArrowHalfWidth)))), Px(tip)};
    CBrush brush(kBlack);
    CPen pen(PS_SOLID, 1, kBlack);
    CPen* oldPen = dc_.SelectObject(&pen);
    CBrush* oldBrush = dc_.SelectObject(&brush);
    dc_.Polygon(points, 4);
    dc_.SelectObject(oldBrush);
    dc_.SelectObject(oldPen);
  }

  CDC& dc_;
  int scale_;
};

}  // namespace

// Null when there is no print manager, no project, or a category of another class.
CKVCategory* CurrentProjectCategory() {
  CPrintManager* manager = CPrintManager::GetInstance();
  CBaseProject* project = manager ? manager->GetCurrentProject() : nullptr;
  return project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr;
}

CPaperFormatPreviewWnd::~CPaperFormatPreviewWnd() { FreeBitmap(); }

BOOL CPaperFormatPreviewWnd::Create(CWnd* parent, const RECT& rect) {
  if (!parent || GetSafeHwnd()) return FALSE;
  // The two redraw styles repaint the whole window on a size change, since a centred picture moves
  // as a whole.
  const char* cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, 0, GetSysColor(COLOR_BTNFACE));
  return CreateEx(0, cls, "Paper format preview window", WS_CHILD | WS_VISIBLE, rect, parent,
                  IDC_PAPER_FORMAT_PREVIEW);
}

// The order matters: the bitmap has to leave the DC before it can be deleted. A second call finds
// null pointers and does nothing, so OnDestroy and the destructor may both call it.
void CPaperFormatPreviewWnd::FreeBitmap() {
  if (m_pMemDC && m_pOldBitmap) m_pMemDC->SelectObject(m_pOldBitmap);
  m_pOldBitmap = nullptr;
  m_pMemDC.reset();
  m_pBitmap.reset();
  m_nWidth = m_nHeight = 0;
}

void CPaperFormatPreviewWnd::OnDestroy() {
  FreeBitmap();
  CWnd::OnDestroy();
}

// Repaints even when PrepareBitmap fails, so that the old picture gives way to the cross. No
// background erase is asked for, because Paint covers the whole client area.
void CPaperFormatPreviewWnd::Update(bool showDimensions) {
  if (PrepareBitmap()) DrawFormat(showDimensions);
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

bool CPaperFormatPreviewWnd::PrepareBitmap() {
  CClientDC windowDC(this);
  CPrintManager* manager = CPrintManager::GetInstance();
  // Comes before all checks, so that each early return below leaves m_pMemDC null.
  FreeBitmap();
  // With every format deleted there is nothing to draw and nothing to tell.
  if (!m_pPageType) return false;
  if (!m_pPrinter || !manager || !GetSafeHwnd()) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  const _tPRINTER_MAPPING* mapping = manager->GetPrinterMappingList().GetMapping(
      *m_pPrinter, m_pPageType->m_strPaperFormat, m_pPageType);
  CSize paper;
  // A paper without a size (a file target's table may list some) cannot be drawn to scale.
  if (!mapping || !m_pPrinter->GetPaperSizeById(mapping->paperId, paper) || paper.cx <= 0 || paper.cy <= 0) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  // Swapped before the scale is worked out, so that a landscape sheet is fitted as it will be
  // shown.
  if (!m_pPageType->IsPortrait()) std::swap(paper.cx, paper.cy);
  CRect client;
  GetClientRect(&client);
  const double scale = std::min(double(client.Width()) / paper.cx, double(client.Height()) / paper.cy);
  // Cut off, not rounded up, so the sheet stays within the window. Paper of 2100 x 2970 in a
  // client area of 300 x 400 pixels: the smaller ratio is 0.1346, s becomes 13 and the bitmap 273
  // x 386. A very small window gives 0, which the size check below catches.
  const int s = int(scale * 100);
  const int width = int(std::lround(s / 100.0 * paper.cx));
  const int height = int(std::lround(s / 100.0 * paper.cy));
  if (width <= 0 || height <= 0) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  auto memory = std::make_unique<CDC>();
  auto bitmap = std::make_unique<CBitmap>();
  if (!memory->CreateCompatibleDC(&windowDC) || !bitmap->CreateCompatibleBitmap(&windowDC, width, height)) return false;
  // The members are set only once both objects exist. The bitmap selected before is kept for
  // FreeBitmap to put back.
  m_pOldBitmap = memory->SelectObject(bitmap.get());
  m_pMemDC = std::move(memory);
  m_pBitmap = std::move(bitmap);
  m_nWidth = width;
  m_nHeight = height;
  m_nScale = s;
  return true;
}

// The numbers stand for 1 left margin, 2 top margin, 3 column gap, 4 row gap, 5 card width and 6
// card height.
void CPaperFormatPreviewWnd::DrawFormat(bool showDimensions) {
  if (!m_pMemDC || !m_pPageType) return;
  CDC& dc = *m_pMemDC;
  dc.FillSolidRect(0, 0, m_nWidth, m_nHeight, kWhite);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  TenthsCanvas canvas(dc, m_nScale);
  const CPrinterPageType& type = *m_pPageType;
  const int left = Tenths(type.m_fLeftMargin), top = Tenths(type.m_fTopMargin);
  const int width = Tenths(type.m_fWidth), height = Tenths(type.m_fHeight);
  const int gapX = Tenths(type.m_fColumnGap), gapY = Tenths(type.m_fRowGap);
  const int foldLeft = Tenths(type.m_fFoldLeft), foldTop = Tenths(type.m_fFoldTop);
  CKVCategory* category = CurrentProjectCategory();
  const auto cardAt = [&](int row, int column) {
    // The fold values move only the left and top edges, so the card shrinks and its right and
    // bottom edges stay. With left 100, width 850, gap 50 and fold 20, column 1 spans 1000 to 1850
    // and then 1020 to 1850.
    CRect card(CPoint(left + column * (width + gapX), top + row * (height + gapY)), CSize(width, height));
    card.left += foldLeft;
    card.top += foldTop;
    return card;
  };
  for (int row = 0; row < type.m_nRows; ++row)
    for (int column = 0; column < type.m_nColumns; ++column) {
      const CRect card = cardAt(row, column);
      canvas.FillRect(card, kGrey);
      // Inside a shaped product the card is light grey, around it grey.
      {
        // The inner block ends the clip's lifetime before the dimensions are drawn, which reach
        // beyond the card.
        CardShapeClip clip(&dc, category, canvas.Px(card), false);
        canvas.FillRect(card, kLightGrey);
      }

      if (!showDimensions) continue;
      if (row == 0 && column == 0) {
        const int d1 = canvas.NumberDiameter("1");
        const int middleY = card.top + card.Height() / 2;
        canvas.Measure(CPoint(0, middleY), CPoint(card.left, middleY), false);
        // Half the circle plus 5 tenths lifts the number clear of its line; the other numbers are
        // set off in the same way.
        canvas.Number("1", CPoint(card.left / 2, middleY - d1 / 2 - 5));
        const int d2 = canvas.NumberDiameter("2");
        const int middleX = card.left + card.Width() / 2;
        canvas.Measure(CPoint(middleX, 0), CPoint(middleX, card.top), false);
        canvas.Number("2", CPoint(middleX + d2 / 2 + 10, card.top / 2));
        const int d6 = canvas.NumberDiameter("6");
        canvas.Measure(CPoint(card.left + 50, card.top), CPoint(card.left + 50, card.bottom - 1), true);
        canvas.Number("6", CPoint(card.left + 50 + d6 / 2 + 5, card.top + card.Height() / 2));
        const int d5 = canvas.NumberDiameter("5");
        canvas.Measure(CPoint(card.left, card.top + 50), CPoint(card.right - 1, card.top + 50), true);
        canvas.Number("5", CPoint(card.left + card.Width() / 2, card.top + 50 + d5 / 2 + 5));
      }
      // Waits for the second card, whose fill would otherwise cover the arrow and number in the
      // gap. With a single column there is no gap and no 3; the 4 depends on a second row in the
      // same way.
      if (row == 0 && column == 1) {
        const CRect first = cardAt(0, 0);
        const int y = first.top + first.Height() / 2;
        const int d3 = canvas.NumberDiameter("3");
        canvas.Measure(CPoint(first.right - 1, y), CPoint(card.left, y), false);
        canvas.Number("3", CPoint((first.right + card.left) / 2, y - d3 / 2 - 5));
      }
      if (row == 1 && column == 0) {
        const CRect first = cardAt(0, 0);
        const int x = first.left + first.Width() / 2;
        const int d4 = canvas.NumberDiameter("4");
        canvas.Measure(CPoint(x, first.bottom - 1), CPoint(x, card.top), false);
        canvas.Number("4", CPoint(x + d4 / 2 + 10, (first.bottom + card.top) / 2));
      }
    }
  dc.SetBkMode(oldMode);
  dc.Flush();
}

void CPaperFormatPreviewWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC buffer;
  CBitmap bitmap;
  // Without a buffer the window is painted directly, which may flicker but shows the same picture.
  if (client.IsRectEmpty() || !buffer.CreateCompatibleDC(&dc) ||
      !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) {
    Paint(&dc, client);
    return;
  }
  CBitmap* old = buffer.SelectObject(&bitmap);
  Paint(&buffer, client);
  buffer.Flush();
  dc.BitBlt(0, 0, client.Width(), client.Height(), &buffer, 0, 0, SRCCOPY);
  // Needed because `bitmap`, declared after `buffer`, is destroyed first and must not be selected
  // by then.
  buffer.SelectObject(old);
}

void CPaperFormatPreviewWnd::Paint(CDC* dc, const CRect& client) {
  dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  if (!m_pMemDC) {
    dc->FillSolidRect(&client, kWhite);
    CPen pen(PS_SOLID, 1, kBlack);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(client.left, client.top);
    dc->LineTo(client.right, client.bottom);
    dc->MoveTo(client.right, client.top);
    dc->LineTo(client.left, client.bottom);
    dc->SelectObject(old);
    return;
  }
  // Centres the sheet: a bitmap of 273 x 386 in 300 x 400 starts at (13, 7). One larger than the
  // window starts at 0 and is cut through srcX and srcY instead: 500 pixels in 300 begin at source
  // column 100.
  const int x0 = std::max(0, (client.Width() - m_nWidth) / 2);
  const int y0 = std::max(0, (client.Height() - m_nHeight) / 2);
  const int visibleWidth = std::min(client.Width(), m_nWidth);
  const int visibleHeight = std::min(client.Height(), m_nHeight);
  // A paper larger than the window shows its middle.
  const int srcX = std::max(0, (m_nWidth - client.Width()) / 2);
  const int srcY = std::max(0, (m_nHeight - client.Height()) / 2);
  const CRect frame(x0, y0, x0 + visibleWidth, y0 + visibleHeight);
  {
    CPen framePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWFRAME));
    CPen* old = dc->SelectObject(&framePen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(frame.left, frame.top, frame.right, frame.bottom);
    CPen shadow(PS_SOLID, 3, GetSysColor(COLOR_BTNSHADOW));
    dc->SelectObject(&shadow);
    dc->MoveTo(frame.right + 1, frame.top + 3);
    dc->LineTo(frame.right + 1, frame.bottom + 1);
    dc->MoveTo(frame.left + 3, frame.bottom + 1);
    dc->LineTo(frame.right + 1, frame.bottom + 1);
    // `old` is the pen from before framePen, so this one call releases the shadow pen as well.
    dc->SelectObject(old);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush)) dc->SelectObject(brush);
  }
  // Leaves the frame uncovered, which costs 3 pixels each way: 273 x 386 becomes 270 x 383.
  const CRect inside(frame.left + 1, frame.top + 1, frame.right - 2, frame.bottom - 2);
  dc->FillSolidRect(&inside, kWhite);
  const int oldStretch = dc->SetStretchBltMode(HALFTONE);
  // Source and target have the same size, so the bitmap is copied one to one; the scaling was done
  // when it was drawn.
  dc->StretchBlt(inside.left, inside.top, inside.Width(), inside.Height(), m_pMemDC.get(), srcX, srcY,
                 inside.Width(), inside.Height(), SRCCOPY);
  dc->SetStretchBltMode(oldStretch);
}
