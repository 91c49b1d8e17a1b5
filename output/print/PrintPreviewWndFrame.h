#pragma once
// The window that carries the print preview inside a host dialog: a toolbar with the
// commands and the zoom box, two rulers, the view and a status bar with the page number
// and the mouse position on the paper. The view handles the commands; the frame handles
// zoom requests, the rulers and the layout.
//
// A host embeds it with EmbedPrintPreview over a rectangle of its client area and hands
// it the addresses of its print-job and print-target variables. The preview then asks
// the host: WM_COMMAND IDOK for its print button, kPreviewFullViewMsg for full view.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Wnd.h"
#include "ui/PaneStatusBar.h"
#include "ui/TextToolBar.h"

class CKVPreviewView;
class CPreviewRulerWnd;
class CPrintPreviewDocument;
class CPrinterObject;
struct _tPRINT_INFO;

// Messages of the preview frame. wParam of the ruler messages: 0 horizontal, 1 vertical.
constexpr UINT kPreviewZoomMsg = WM_USER + 1;         // wParam render now, lParam zoom code
constexpr UINT kPreviewRulerMarkerMsg = WM_USER + 3;  // lParam mouse position in view pixels
constexpr UINT kPreviewRulerScaleMsg = WM_USER + 4;   // lParam address of a double: pixels per unit
constexpr UINT kPreviewRulerOffsetMsg = WM_USER + 5;  // lParam the paper's edge in the scrolled area
constexpr UINT kPreviewRulerStepMsg = WM_USER + 6;    // lParam tick distance, tenths of a millimetre
constexpr UINT kPreviewRulerOriginMsg = WM_USER + 7;  // lParam scroll position
constexpr UINT kPreviewShowRulersMsg = WM_USER + 8;   // rulers after the document's flag
// Sent to the host by the full-view command.
constexpr UINT kPreviewFullViewMsg = WM_USER + 9;

// Zoom codes besides percentages, which are also the zoom box's item data.
constexpr int kPreviewZoomBest = 65522;     // "Beste Ansicht"
constexpr int kPreviewZoomCurrent = 65523;  // "Aktuelle Ansicht": 100 %
constexpr UINT IDS_PREVIEW_PAGE = 65524;    // "Seite %d / %d"
constexpr UINT IDS_PREVIEW_FULLVIEW = 337;  // "Vollbild-Anzeige"
constexpr UINT IDS_PREVIEW_FULLVIEW_CLOSE = 338;  // "schließen Vollbild"
constexpr UINT ID_PREVIEW_ZOOMBOX = 65521;
constexpr UINT ID_PREVIEW_RULER_H = 10000;
constexpr UINT ID_PREVIEW_RULER_V = 10001;
// The host's placeholder control whose rectangle the preview takes.
constexpr UINT IDC_PREVIEW_PLACEHOLDER = 1122;

// The toolbar: flat buttons (16 x 15 pixel images), the full-view button with its text,
// and the zoom box on the fifth place. Presses go to the parent frame as WM_COMMAND;
// which buttons are enabled and checked it asks the frame's view.
class CPreviewToolBar : public CTextToolBar {
  DECLARE_DYNAMIC(CPreviewToolBar)

 public:
  CPreviewToolBar();
  ~CPreviewToolBar() override;
  using CTextToolBar::Create;

  // The bar along the top of `parent`, with its buttons and the zoom box.
  BOOL Create(CWnd* parent, UINT id);

  CComboBox& GetZoomBox() { return m_wndZoom; }
  bool HasZoomBox() const { return m_wndZoom.GetSafeHwnd() != nullptr; }

 protected:
  int SeparatorWidth(int index, CDC& dc) override;
  int MinSeparatorWidth(int index, CDC& dc) override;
  void OnLayoutChanged() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Room for the longest of the zoom box's first `entries` entries with its arrow.
  int ZoomPlaceWidth(CDC& dc, size_t entries);
  void OnZoomSelChange();

  CComboBox m_wndZoom;
};

// The zoom entries of the previews: "Beste Ansicht", "Aktuelle Ansicht" and percentages,
// each with its zoom code as item data.
void FillPreviewZoomBox(CComboBox& box);

// The status bar: three panes of text.
class CPreviewStatusBar : public CPaneStatusBar {
 public:
  CPreviewStatusBar() : CPaneStatusBar(3) {}
};

class CPrintPreviewWndFrame : public CWnd {
  DECLARE_DYNCREATE(CPrintPreviewWndFrame)

 public:
  CPrintPreviewWndFrame();
  ~CPrintPreviewWndFrame() override;
  using CWnd::Create;

  // Creates the frame as a visible child of `host` over `rect` (host client coordinates)
  // with its view on `document`, which the frame owns from then on. The frame deletes
  // itself when its window is destroyed (with the host's).
  BOOL Create(CWnd* host, const RECT& rect, std::unique_ptr<CPrintPreviewDocument> document);

  CKVPreviewView* GetPreviewView() const;
  CPrintPreviewDocument* GetPreviewDocument() const;
  void SetPrintSettingsRef(_tPRINT_INFO** settings) { m_ppSettings = settings; }
  _tPRINT_INFO* GetPrintSettings() const { return m_ppSettings ? *m_ppSettings : nullptr; }
  // The host's settings changed: render the page again.
  void RefreshPreview();
  // Status pane 1 (the page) and 2 (the mouse position), repainted at once.
  void SetPageText(const std::string& text);
  void SetPositionText(const std::string& text);
  // "Seite %d / %d" in pane 1: `page` (1-based) of `count`.
  void ShowPageNumber(int page, int count);
  // Whether the zoom box shows "Beste Ansicht"; fits the page again when it does.
  bool IsBestViewChosen();
  void ReapplyBestView();
  // With "Beste Ansicht" chosen: the zoom that fits the paper of the host's job as it is
  // now, looked up without drawing, for the render that follows.
  void FitBestViewToPaper();
  // The full-view button's text: "schließen Vollbild" while the host shows the preview
  // alone, else "Vollbild-Anzeige".
  void ShowFullViewState(bool full);

  CPreviewToolBar& GetToolBar() { return m_wndToolBar; }
  CPreviewStatusBar& GetStatusBar() { return m_wndStatusBar; }
  CPreviewRulerWnd* GetRuler(bool vertical) const { return vertical ? m_pRulerV : m_pRulerH; }

  // Lengths in the user's unit, as the print manager knows it.
  double ToUserUnits(double tenthMm) const;
  std::string GetUnitName() const;

  // The frame's standard layout (toolbar, status bar, view), then the rulers.
  void RecalcLayout();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  void PostNcDestroy() override;

 private:
  LRESULT OnZoomRequest(WPARAM renderNow, LPARAM code);
  void OnRulerMessage(UINT message, WPARAM which, LPARAM value);
  void ShowRulers();
  void LayoutRulers();

  CPreviewToolBar m_wndToolBar;
  // The rulers delete themselves with their windows; null when they could not be made.
  CPreviewRulerWnd* m_pRulerH = nullptr;
  CPreviewRulerWnd* m_pRulerV = nullptr;
  _tPRINT_INFO** m_ppSettings = nullptr;
  CKVPreviewView* m_pView = nullptr;  // a child window that deletes itself
  CPreviewStatusBar m_wndStatusBar;
  std::unique_ptr<CPrintPreviewDocument> m_pDocument;
  CRect m_rectView;  // the view's place before the rulers take their strips
  bool m_bAutoDelete = false;
};

// Embeds the print preview in `host` over `rect` (host client coordinates): document,
// frame and view, the host's job and target variables, the first render at the best
// view. Null when something could not be made; the frame belongs to its window then.
CPrintPreviewWndFrame* EmbedPrintPreview(CWnd* host, const RECT& rect, _tPRINT_INFO** settings,
                                         CPrinterObject** target);
