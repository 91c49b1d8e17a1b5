#pragma once
// The print preview's view: the rendered printer page centred on grey at the chosen
// zoom, the printable-area overlay with the margins, and the feed of the frame's rulers
// and status panes. It handles the preview's toolbar commands.
#include <array>
#include <string>

#include "platform/ui/CmdUI.h"
#include "platform/ui/ScrollView.h"

class CCmdUI;
class CPrintPreviewDocument;
class CPrintPreviewWndFrame;

// Toolbar commands of the preview.
constexpr UINT ID_PREVIEW_PRINT = 32921;
constexpr UINT ID_PREVIEW_PRINTAREA = 32942;
constexpr UINT ID_PREVIEW_RULER = 32944;
constexpr UINT ID_PREVIEW_FIRST = 32931;
constexpr UINT ID_PREVIEW_PREV = 32932;
constexpr UINT ID_PREVIEW_NEXT = 32935;
constexpr UINT ID_PREVIEW_LAST = 32934;
constexpr UINT ID_PREVIEW_SIDE = 32936;
constexpr UINT ID_PREVIEW_FULLVIEW = 32945;

class CKVPreviewView : public CScrollView {
  DECLARE_DYNCREATE(CKVPreviewView)

 public:
  CKVPreviewView() = default;
  ~CKVPreviewView() override;

  // The view shows `document` from now on (the frame's creation context).
  void SetDocument(CPrintPreviewDocument* document);
  CPrintPreviewDocument* GetDocument() const { return m_pDocument; }
  CPrintPreviewWndFrame* GetParentFrame() const;

  // Lays the view out for the document's current bitmap and repaints.
  virtual void OnUpdate(CKVPreviewView* sender, intptr_t hint);

  // The stretch of the view in percent (100 and more) and where the paper lies.
  int GetViewZoom() const { return m_nViewZoom; }
  CRect GetMargins() const { return m_rectMargins; }
  // The texts of the print-area overlay: the printer's unprintable margins left, top,
  // right and bottom, each in millimetres with its unit.
  std::array<std::string, 4> MarginLabels() const;

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  void OnDraw(CDC* dc) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
  void OnNcDestroy() override;
  void PostNcDestroy() override;

 private:
  // ---- commands
  void OnPrint(UINT id);
  void OnPrintArea(UINT id);
  void OnRuler(UINT id);
  void OnPageCommand(UINT id);
  void OnSide(UINT id);
  void OnFullView(UINT id);
  void OnUpdateAlways(CCmdUI* cmdUI);
  void OnUpdatePrintArea(CCmdUI* cmdUI);
  void OnUpdateRuler(CCmdUI* cmdUI);
  void OnUpdateFirstPrev(CCmdUI* cmdUI);
  void OnUpdateNextLast(CCmdUI* cmdUI);
  void OnUpdateSide(CCmdUI* cmdUI);

  static const kv::CommandEntry<CKVPreviewView> kCommands[7];

  // Sends a ruler message to the frame: wParam 0 horizontal, 1 vertical.
  void TellRulers(UINT message, LPARAM horizontal, LPARAM vertical) const;
  // After scrolling: the rulers learn the new position, everything repaints.
  void AfterScroll();
  // The overlay of the printable rectangle and the margin labels, in client pixels.
  void DrawPrintArea(CDC* dc);

  CPrintPreviewDocument* m_pDocument = nullptr;
  int m_nViewZoom = 100;
  CRect m_rectMargins;
};
