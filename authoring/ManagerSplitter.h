#pragma once
// What the authoring managers' frames share: the tree in the left third, and on the right
// a view whose own splitter holds the list above the details pane.
#include "platform/ui/FrameWnd.h"

// The right half: the list in the upper three quarters (at least 100 pixels), the details
// below. Commands that belong to the list are sent on to the frame.
class CManagerSplitterView : public CView {
  DECLARE_DYNAMIC(CManagerSplitterView)

 public:
  CSplitterWnd& GetSplitter() { return m_splitter; }
  const CSplitterWnd& GetSplitter() const { return m_splitter; }
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;

 protected:
  virtual const CRuntimeClass* GetListClass() const = 0;
  virtual const CRuntimeClass* GetDetailsClass() const = 0;
  // The manager's command that the frame passes to the list as WM_USER+6.
  virtual UINT GetRebuildCommand() const = 0;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  CSplitterWnd m_splitter;
};

namespace kv {
// Commands every manager passes from a pane to the list through its frame.
enum : UINT { kCmdManagerSettings = 32909, kCmdManagerImport = 32939 };

// The frame's panes: a static splitter of one row, the tree a third of the width wide
// (rounded), the right view the rest. False, with the splitter gone, when a view fails.
BOOL CreateManagerPanes(CWnd& frame, CSplitterWnd& splitter, const CREATESTRUCT& cs, CCreateContext* context,
                        const CRuntimeClass* treeClass, const CRuntimeClass* rightClass);

// The pane of the frame's splitter (`row` of the right view, or the tree for row -1) when
// it is of class T; null otherwise.
template <class T>
T* ManagerPane(const CSplitterWnd& outer, int row) {
  if (row < 0) return dynamic_cast<T*>(outer.GetPane(0, 0));
  auto* right = dynamic_cast<CManagerSplitterView*>(outer.GetPane(0, 1));
  return right ? dynamic_cast<T*>(right->GetSplitter().GetPane(row, 0)) : nullptr;
}
}  // namespace kv
