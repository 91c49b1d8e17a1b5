/*
 * Keeps the buttons of a floating tool window in step with the editing view's selection.
 * UpdateButtons reaches the view through the current group window and enables a button only if the
 * view handles its command and FitsSelection accepts the selection. On destruction the window
 * removes itself from the group.
 */
#include "shell/editing/AlignToolWnd.h"

#include "pageobjects/DrawGroup.h"
#include "platform/ui/CmdUI.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"

IMPLEMENT_DYNAMIC(CAlignToolWnd, CToolWnd)

bool CAlignToolWnd::FitsSelection(int id, int count, bool oneGroup) {
  // These ids are exceptions and must be tested before the range below: 3506 lies within 3501 to
  // 3509 but is content with one object, while 3505 needs at least two.
  switch (id) {
    case 3506:
    case 3507:
    case 3522: return count > 0;
    case 3515: return count == 1 && oneGroup;
    default: break;
  }
  if (id >= 3501 && id <= 3509) return count > 1;
  if (id == 3514) return count > 1;
  return id >= kFirstButton && id <= kLastButton && count == 1;
}

int CAlignToolWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CToolWnd::OnCreate(cs) == -1) return -1;
  UpdateButtons();
  return 0;
}

void CAlignToolWnd::OnNcDestroy() {
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  if (group && group->GetAlignToolWnd() == this) group->SetAlignToolWnd(nullptr);
  CToolWnd::OnNcDestroy();
}

void CAlignToolWnd::UpdateButtons() {
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  UpdateButtons(group ? group->GetTemplatesView() : nullptr);
}

void CAlignToolWnd::UpdateButtons(CTemplatesView* view) {
  if (!view) return;
  const int count = view->GetSelectedCount();
  const bool oneGroup = count == 1 && view->IsSelectionKindOf(RUNTIME_CLASS(CDrawGroup));
  // Skins may leave out buttons from 3516 on.
  for (int id = kFirstButton; id <= kLastButton; ++id) {
    CWnd* button = FindChildById(id);
    if (!button) continue;
    const bool handled = view->OnCmdMsg(UINT(id), CN_COMMAND, nullptr, true) != FALSE;
    const BOOL enable = handled && FitsSelection(id, count, oneGroup) ? TRUE : FALSE;
    // Only a button whose state really changes is touched.
    if ((button->IsWindowEnabled() != FALSE) != (enable != FALSE)) button->EnableWindow(enable);
  }
}
