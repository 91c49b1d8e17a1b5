#pragma once
// A child window that shows the pages of a project as small pictures: the current page
// alone, fitted to the window, or all pages in a grid that scrolls vertically. The
// calendar print wizard keeps it up to date while photos are put in; a double-click on
// a page of the grid tells the parent (WM_QUICKPREVIEW_SHOWPAGE) which page to show
// alone, and the wizard asks which picture placeholder lies under a screen point when a
// photo is dropped on it. Every page shows its front side.
#include "document/SheetPreviewer.h"
#include "platform/ui/Wnd.h"

class CBaseProject;
class CDrawObj;
class CXmlSheet;

// Sent (not posted) to the parent in the grid: wParam is the double-clicked page's index.
constexpr UINT WM_QUICKPREVIEW_SHOWPAGE = 0x1105;

class CQuickPreview : public CWnd {
  DECLARE_DYNAMIC(CQuickPreview)

 public:
  enum : int { kSinglePage = 0, kAllPages = 1 };
  // Pixels around and between the pictures, the narrowest grid cell and one scroll line.
  static constexpr int kMargin = 10;
  static constexpr int kMinCellWidth = 100;
  static constexpr int kLineStep = 10;

  CQuickPreview();
  ~CQuickPreview() override;

  // Creates the window as the wizard does: client edge, dialog frame, the title
  // "Quick Preview...", control id 1001, at (0, 0, 1, 1) until it is placed.
  BOOL CreatePreview(CWnd* parent, UINT id = 1001);

  // A new project is laid out and shown from its first page (the current index is kept
  // within the pages); the same project again changes nothing. Not owned.
  void SetProject(CBaseProject* project);
  CBaseProject* GetProject() const { return m_pProject; }
  // New previewers for the window's size; nothing is rendered.
  void BuildPreviews();
  // Renders the previewers of the current mode and repaints at once.
  void RecalcLayout();
  // The page alone, fitted to the whole window; -1 clears, an index past the last page
  // changes nothing.
  void ShowPage(int index);
  // The page that holds the side.
  void ShowSheet(CXmlSheet* side);
  int GetCurrentPage() const { return m_nCurrent; }
  void SetMode(int mode);
  int GetMode() const { return m_nMode; }
  void UpdateScrollBars();
  // The picture placeholder under a screen point in either mode; null over anything else.
  CDrawObj* GetPlaceholderAt(int x, int y) const;

  // The grid as laid out (for the wizard's tests and the benchmark).
  int GetColumns() const { return m_nColumns; }
  int GetRows() const { return m_nRows; }
  CSize GetCellSize() const { return m_sizeCell; }
  const CSheetPreviewerList& GetPreviewers() const { return m_listPreviewers; }
  const CSheetPreviewer* GetSinglePreviewer() const { return m_pPreviewer.get(); }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;

 private:
  void DeletePreviewers();
  // A previewer of the side fitted into `box`; null without side or size.
  std::unique_ptr<CSheetPreviewer> MakePreviewer(CDC* dc, CXmlSheet* side, const CSize& box) const;
  // The picture rectangle of grid cell `index` in content coordinates (unscrolled).
  CRect GridRect(int index, const CSheetPreviewer& previewer) const;
  // Where the single view puts its picture.
  CPoint SingleOrigin() const;
  // The placeholder at `point` of a picture of `pictureSize` showing `side`.
  static CDrawObj* PlaceholderIn(CXmlSheet* side, const CSize& pictureSize, const CPoint& point);

  CBaseProject* m_pProject = nullptr;
  CSheetPreviewerList m_listPreviewers;
  std::unique_ptr<CSheetPreviewer> m_pPreviewer;
  COLORREF m_crBackground;
  int m_nCurrent = -1;
  int m_nMode = kSinglePage;
  int m_nColumns = 0;
  int m_nRows = 0;
  CSize m_sizeCell{0, 0};
};
