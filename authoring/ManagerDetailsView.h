#pragma once
// The details pane of the authoring managers: one property panel at a time, made on its
// first use, placed at the pane's top-left corner and scrolled when the pane is smaller.
// Each manager says which panel stands for which kind of object.
#include "authoring/PropertyPanel.h"
#include "platform/ui/FrameWnd.h"

class CManagerDetailsView : public CView {
  DECLARE_DYNAMIC(CManagerDetailsView)

 public:
  // Shows the panel of `kind` with `object`; a kind without a panel (0) hides the one
  // shown. `discard` drops the pending edits of the object shown before instead of
  // applying them.
  LRESULT ShowDetails(int kind, CObject* object, bool discard);
  int GetCurrentKind() const { return m_nKind; }
  // The panel shown, or null.
  CPropertyPanel* GetCurrentPanel() const { return m_pPanel; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  // The panel of a kind; null for the kinds without one.
  virtual CPropertyPanel* PanelOf(int kind) = 0;
  // The pane's save command: enabled while the shown panel holds changes, which it applies.
  BOOL OnSaveCommand(int code, CCmdUI* cmdUI, bool probe);

 private:
  void Layout();

  CPropertyPanel* m_pPanel = nullptr;
  int m_nKind = 0;
  CSize m_contentSize;
  bool m_bLayingOut = false;
};
