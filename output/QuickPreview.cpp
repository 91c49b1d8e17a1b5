/*
 * Works in three steps: building sizes the previewers, rendering fills those of the current mode,
 * and painting copies them to the window. BuildPreviews does only the first, so RecalcLayout has
 * to follow before new content can show. One previewer serves the single view and a list serves
 * the grid, where the list position is the page index. Painting and hit testing share
 * SingleOrigin, GridRect and the scroll position, so a change to the placement reaches both.
 */
#include "output/QuickPreview.h"

#include <algorithm>
#include <vector>

#include "document/BaseProject.h"
#include "document/ProductServices.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawPicture.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CQuickPreview, CWnd)

namespace {
// The front side of a page, or null.
CXmlSheet* FrontSide(const CBaseProject* project, int index) {
  CXmlPage* page = project ? project->GetPage(index) : nullptr;
  return page ? page->GetSheet(0) : nullptr;
}

// For the length of a drawing, the photo places of a side that hold a photo draw as the
// pictures they are: the invitation to put a photo in belongs to the empty ones.
class FilledPlacesAsPictures {
 public:
  // The modified state is read before any flag is touched, so that the destructor can put it back
  // and a mere preview does not leave the project changed.
  explicit FilledPlacesAsPictures(CXmlSheet* side) : side_(side), modified_(side && side->IsModified()) {
    if (!side) return;
    for (const auto& object : side->GetObjectList()) {
      auto* picture = dynamic_cast<CDrawPicture*>(object.get());
      // Empty places keep their flag and are not recorded, so the destructor restores only what
      // was switched off here.
      if (!picture || !picture->IsPlaceholder() || !picture->GetItem()) continue;
      picture->SetPlaceholder(false);
      filled_.push_back(picture);
    }
  }
  ~FilledPlacesAsPictures() {
    // The objects are held by plain pointer; the side must keep them until this runs.
    for (CDrawPicture* picture : filled_) picture->SetPlaceholder(true);
    if (side_) side_->SetModified(modified_);
  }
  FilledPlacesAsPictures(const FilledPlacesAsPictures&) = delete;
  FilledPlacesAsPictures& operator=(const FilledPlacesAsPictures&) = delete;

 private:
  CXmlSheet* side_;
  bool modified_;
  std::vector<CDrawPicture*> filled_;
};

// Renders the previewer's side on white, the empty photo places outlined.
void RenderPreview(CSheetPreviewer& previewer) {
  constexpr COLORREF kWhite = 0xFFFFFF;
  // Needs a name: an unnamed temporary would restore the flags before Render runs.
  FilledPlacesAsPictures plain(previewer.GetSheet());
  previewer.Render(kWhite, false, false, true, false, false, true, false, false);
}

// `size` scaled by f and rounded the way every picture of the window is.
CSize Scaled(const CSize& size, double f) { return CSize(int(size.cx * f + 0.5), int(size.cy * f + 0.5)); }

// The largest picture of the side's proportions in `box`; (0, 0) without a size.
CSize FitInto(const CSize& size, const CSize& box) {
  if (size.cx <= 0 || size.cy <= 0) return CSize(0, 0);
  // The smaller factor keeps both edges inside the box: a side of 2100 by 2970 in 400 by 300 takes
  // 300 / 2970 and becomes 212 by 300.
  return Scaled(size, std::min(double(box.cx) / size.cx, double(box.cy) / size.cy));
}
}  // namespace

CQuickPreview::CQuickPreview() : m_crBackground(GetSysColor(COLOR_BTNFACE)) {}

CQuickPreview::~CQuickPreview() = default;

BOOL CQuickPreview::CreatePreview(CWnd* parent, UINT id) {
  // CS_DBLCLKS is what makes Windows send the double-clicks that OnLButtonDblClk handles.
  const char* cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, 0, GetSysColor(COLOR_WINDOW));
  return CreateEx(WS_EX_CLIENTEDGE, cls, "Quick Preview...", WS_CHILD | WS_VISIBLE | WS_DLGFRAME, CRect(0, 0, 1, 1),
                  parent, id);
}

int CQuickPreview::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyle(0, WS_VSCROLL);
  // In single-page mode the scroll range is empty, so this hides the bar just added.
  UpdateScrollBars();
  return 0;
}

void CQuickPreview::OnDestroy() {
  DeletePreviewers();
  CWnd::OnDestroy();
}

void CQuickPreview::DeletePreviewers() {
  m_pPreviewer.reset();
  m_listPreviewers.RemoveAndDeleteAll();
}

void CQuickPreview::SetProject(CBaseProject* project) {
  if (project == m_pProject) return;
  m_pProject = project;
  BuildPreviews();
  RecalcLayout();
  // Without a window BuildPreviews returns before it adjusts m_nCurrent, so the index is brought
  // into line with the project here as well.
  if (!m_pProject)
    m_nCurrent = -1;
  else if (m_nCurrent == -1)
    m_nCurrent = 0;
  else
    m_nCurrent = std::min(m_nCurrent, m_pProject->GetPageCount() - 1);
  if (m_hWnd) Invalidate();
}

std::unique_ptr<CSheetPreviewer> CQuickPreview::MakePreviewer(CDC* dc, CXmlSheet* side, const CSize& box) const {
  if (!side) return nullptr;
  const CSize picture = FitInto(side->GetSize(), box);
  if (picture.cx <= 0 || picture.cy <= 0) return nullptr;
  auto previewer = std::make_unique<CSheetPreviewer>(dc, picture);
  previewer->SetSheet(side);
  return previewer;
}

void CQuickPreview::BuildPreviews() {
  DeletePreviewers();
  // The old grid is cleared before the early return, so that no layout of a former project remains
  // when there is no project or window.
  m_nColumns = m_nRows = 0;
  m_sizeCell = CSize(0, 0);
  if (!m_pProject || !m_hWnd) return;
  CRect area;
  GetClientRect(&area);
  area.DeflateRect(kMargin, kMargin);
  // The layout must not depend on whether the scroll bar shows right now.
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  // The client area leaves out a visible scroll bar; its width is added back here and taken off
  // later only if the grid overflows.
  if (GetStyle() & WS_VSCROLL) area.right += arrow;
  CDC* dc = GetDC();
  const int pages = m_pProject->GetPageCount();
  m_nCurrent = std::min(std::max(m_nCurrent, 0), pages - 1);

  m_pPreviewer = MakePreviewer(dc, FrontSide(m_pProject, m_nCurrent), area.Size());

  // With fewer than two pages no grid is built: columns, rows and the list stay empty.
  if (pages > 1) {
    // Width and height are maximised separately, so one cell shape holds mixed pages: 2100 by 2970
    // and 2970 by 2100 together give 2970 by 2970.
    CSize largest(0, 0);
    for (int i = 0; i < pages; ++i) {
      const CSize s = m_pProject->GetPage(i)->GetSize();
      largest.cx = std::max(largest.cx, s.cx);
      largest.cy = std::max(largest.cy, s.cy);
    }
    if (largest.cx > 0 && largest.cy > 0) {
      // As many columns as it takes for the rows to fit the height, while a cell keeps
      // its least width; below that the grid scrolls.
      bool overflows = false;
      int n = 1;
      // Four pages of 210 by 297 in an area of 620 by 620: two columns need two rows of 431, too
      // high for the 610 left beside the gap; three columns give cells 200 wide and two rows of
      // 283, which fit.
      for (;; ++n) {
        const int w = int((area.Width() - (n - 1) * kMargin) / double(n) + 0.5);
        if (w < kMinCellWidth) {
          --n;
          overflows = true;
          break;
        }
        const int h = int(double(largest.cy) * w / largest.cx + 0.5);
        const int rowsNeeded = (pages + n - 1) / n;
        if (rowsNeeded * h <= area.Height() - (rowsNeeded - 1) * kMargin) break;
      }
      // In a window narrower than kMinCellWidth the loop ends with n at 0; one column remains,
      // which also keeps the divisions below from dividing by zero.
      m_nColumns = std::max(n, 1);
      m_nRows = (pages + m_nColumns - 1) / m_nColumns;
      int available = area.Width() - (m_nColumns - 1) * kMargin;
      // The grid will scroll, so the columns give up the width of the bar. With 5 columns in 620
      // and a bar of 17, (580 - 17) / 5 makes cells 113 wide.
      if (overflows) available -= arrow;
      m_sizeCell.cx = int(double(available) / m_nColumns + 0.5);
      m_sizeCell.cy = int(double(largest.cy) * m_sizeCell.cx / largest.cx + 0.5);
      // Every page adds exactly one entry, even without a side, because GridRect and the
      // double-click message take the list position for the page index.
      for (int i = 0; i < pages; ++i) {
        std::unique_ptr<CSheetPreviewer> previewer = MakePreviewer(dc, FrontSide(m_pProject, i), m_sizeCell);
        // A page without a side keeps its cell empty.
        if (!previewer) previewer = std::make_unique<CSheetPreviewer>();
        m_listPreviewers.push_back(std::move(previewer));
      }
    }
  }
  ReleaseDC(dc);
}

void CQuickPreview::RecalcLayout() {
  // Only the current mode is rendered; the other one's pictures may be out of date until SetMode
  // renders them.
  if (m_nMode == kSinglePage) {
    if (m_pPreviewer && m_pPreviewer->GetSheet()) {
      CXmlSheet* side = m_pPreviewer->GetSheet();
      // The placeholder look is off only while the preview is rendered; afterwards it follows the
      // authoring mode.
      side->SetPlaceholderLook(false);
      RenderPreview(*m_pPreviewer);
      side->SetPlaceholderLook(kv::GetProductServices().IsAuthoringMode());
    }
  } else {
    for (const auto& previewer : m_listPreviewers)
      if (previewer->GetSheet()) RenderPreview(*previewer);
  }
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CQuickPreview::ShowPage(int index) {
  if (!m_pProject || index < 0) {
    // The previewer itself stays; in the single view OnPaint and GetPlaceholderAt treat a negative
    // index as an empty view.
    m_nCurrent = -1;
    if (m_hWnd) Invalidate();
    return;
  }
  if (index >= m_pProject->GetPageCount()) return;
  CXmlSheet* side = FrontSide(m_pProject, index);
  if (!side) return;
  m_pPreviewer.reset();
  // The picture may use the whole client area here, while BuildPreviews keeps kMargin free on each
  // edge.
  CRect client;
  if (m_hWnd) GetClientRect(&client);
  CDC* dc = m_hWnd ? GetDC() : nullptr;
  m_pPreviewer = MakePreviewer(dc, side, client.Size());
  if (dc) ReleaseDC(dc);
  // Set before RecalcLayout, whose immediate repaint draws the single picture only for an index of
  // 0 or more.
  m_nCurrent = index;
  RecalcLayout();
}

void CQuickPreview::ShowSheet(CXmlSheet* side) {
  // Another side of a page leads to that page's front side; a side outside the project clears the
  // single view.
  CXmlPage* page = m_pProject && side ? m_pProject->FindPageOfSheet(side) : nullptr;
  if (!page) {
    m_nCurrent = -1;
    if (m_hWnd) Invalidate();
    return;
  }
  ShowPage(m_pProject->GetPageIndex(page));
}

void CQuickPreview::SetMode(int mode) {
  if (mode == m_nMode) return;
  m_nMode = mode;
  RecalcLayout();
  UpdateScrollBars();
}

void CQuickPreview::UpdateScrollBars() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // The range starts out empty and stays so in single-page mode, which hides the bar.
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  if (m_nMode == kAllPages) {
    // One margin above each row and one below the last: 3 rows of 160 give 3 * 170 + 10 = 520.
    si.nMax = m_nRows * (m_sizeCell.cy + kMargin) + kMargin;
    si.nPage = UINT(std::max(int(client.Height()), 0));
  }
  SetScrollInfo(SB_VERT, &si, TRUE);
  // The bar shows only while there is something to scroll.
  ShowScrollBar(SB_VERT, si.nMax - si.nMin + 1 > int(si.nPage) && si.nMax > 0);
}

void CQuickPreview::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(SB_VERT, &si, SIF_ALL);
  int position = si.nPos;
  switch (code) {
    case SB_LINEUP: position -= kLineStep; break;
    case SB_LINEDOWN: position += kLineStep; break;
    case SB_PAGEUP: position -= int(si.nPage); break;
    case SB_PAGEDOWN: position += int(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = int(pos); break;
    default: break;
  }
  // This limit is wider than the bar's own: with a range of 520 and a page of 400 the bar stops at
  // 520 - 400 + 1 = 121. The inner max keeps the bounds in the order std::clamp requires.
  position = std::clamp(position, si.nMin, std::max(si.nMin, si.nMax));
  if (position != si.nPos) {
    SetScrollPos(SB_VERT, position, TRUE);
    // The bar keeps the position within what a page leaves; scroll by what it took.
    ScrollWindow(0, si.nPos - GetScrollPos(SB_VERT));
  }
  CWnd::OnVScroll(code, pos, bar);
}

// With 5 columns and cells of 113 by 160, index 7 is column 2, row 1 and starts at (256, 180). A
// picture smaller than its cell sits at the top left, not in the middle.
CRect CQuickPreview::GridRect(int index, const CSheetPreviewer& previewer) const {
  const int column = m_nColumns > 0 ? index % m_nColumns : 0;
  const int row = m_nColumns > 0 ? index / m_nColumns : 0;
  const int left = kMargin + column * (m_sizeCell.cx + kMargin);
  const int top = kMargin + row * (m_sizeCell.cy + kMargin);
  return CRect(left, top, left + previewer.GetWidth(), top + previewer.GetHeight());
}

// Centres the picture: 212 pixels in a client width of 400 start at 94.
CPoint CQuickPreview::SingleOrigin() const {
  CRect client;
  if (m_hWnd) GetClientRect(&client);
  if (!m_pPreviewer) return CPoint(0, 0);
  return CPoint((client.Width() - m_pPreviewer->GetWidth()) / 2, (client.Height() - m_pPreviewer->GetHeight()) / 2);
}

// Reports the background as erased, since OnPaint covers the whole client area; erasing first
// would flicker.
BOOL CQuickPreview::OnEraseBkgnd(CDC*) { return TRUE; }

void CQuickPreview::OnPaint() {
  // Constructed before any return, because a paint message that never begins painting leaves the
  // window invalid and Windows keeps sending it.
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC memory;
  CBitmap bitmap;
  if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height())) return;
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.FillSolidRect(&client, m_crBackground);
  if (m_nMode == kSinglePage) {
    if (m_pPreviewer && m_nCurrent >= 0) m_pPreviewer->Draw(&memory, SingleOrigin());
  } else {
    const int scroll = GetScrollPos(SB_VERT);
    int index = 0;
    for (const auto& previewer : m_listPreviewers) {
      CRect rect = GridRect(index++, *previewer);
      // From content to window coordinates; hit testing goes the other way and adds the scroll
      // position.
      rect.OffsetRect(0, -scroll);
      CRect visible;
      if (previewer->GetSheet() && visible.IntersectRect(rect, client)) previewer->Draw(&memory, rect.TopLeft());
    }
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The bitmap must leave the memory context before its destructor runs, as GDI does not delete a
  // bitmap that is still selected.
  memory.SelectObject(old);
}

void CQuickPreview::OnLButtonDblClk(UINT flags, CPoint point) {
  if (m_nMode == kAllPages) {
    point.y += GetScrollPos(SB_VERT);
    int index = 0;
    for (const auto& previewer : m_listPreviewers) {
      const CRect rect = GridRect(index, *previewer);
      if (rect.PtInRect(point) && previewer->GetSheet()) {
        // The parent handles this before the call returns and may rebuild the previewers
        // meanwhile, so the loop has to be left at once without touching the list again.
        if (CWnd* parent = GetParent()) parent->SendMessage(WM_QUICKPREVIEW_SHOWPAGE, WPARAM(index), 0);
        break;
      }
      ++index;
    }
  }
  CWnd::OnLButtonDblClk(flags, point);
}

CDrawObj* CQuickPreview::PlaceholderIn(CXmlSheet* side, const CSize& pictureSize, const CPoint& point) {
  if (!side || pictureSize.cx <= 0 || pictureSize.cy <= 0) return nullptr;
  const CSize size = side->GetSize();
  // Scales from picture pixels to side units: (106, 150) in a picture of 212 by 300 showing 2100
  // by 2970 is (1050, 1485).
  const CPoint onSide(MulDiv(point.x, size.cx, pictureSize.cx), MulDiv(point.y, size.cy, pictureSize.cy));
  CDrawObj* object = side->ObjectOfClassAt(onSide, RUNTIME_CLASS(CDrawPicture));
  // A place already filled with a photo counts too, because its placeholder flag is lifted only
  // during rendering.
  return object && object->IsPlaceholder() ? object : nullptr;
}

CDrawObj* CQuickPreview::GetPlaceholderAt(int x, int y) const {
  if (!m_hWnd) return nullptr;
  CPoint point(x, y);
  // Callers pass screen coordinates; everything below works in client coordinates.
  ScreenToClient(&point);
  if (m_nMode == kSinglePage) {
    if (!m_pPreviewer || m_nCurrent < 0) return nullptr;
    const CPoint origin = SingleOrigin();
    const CRect rect(origin, m_pPreviewer->GetSize());
    // Also rejects the right and bottom edges, so the point handed on lies within the picture.
    if (!rect.PtInRect(point)) return nullptr;
    return PlaceholderIn(m_pPreviewer->GetSheet(), m_pPreviewer->GetSize(), point - origin);
  }
  point.y += GetScrollPos(SB_VERT);
  int index = 0;
  for (const auto& previewer : m_listPreviewers) {
    const CRect rect = GridRect(index++, *previewer);
    if (!rect.PtInRect(point) || !previewer->GetSheet()) continue;
    if (CDrawObj* found = PlaceholderIn(previewer->GetSheet(), previewer->GetSize(), point - rect.TopLeft()))
      return found;
  }
  return nullptr;
}
