#pragma once
// Editing the text of a tree item or list row in place, and sorting a tree item's
// children by the caller's order. The parent hears TVN_BEGINLABELEDIT (an answer other
// than 0 refuses) and TVN_ENDLABELEDIT (pszText null when the edit was cancelled; an
// answer other than 0 takes the new text); Enter takes the text, Escape cancels, and
// losing the focus takes it as well.
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"

constexpr UINT TVM_SORTCHILDRENCB = 0x1115;
constexpr UINT LVM_CANCELEDITLABEL = 0x10B3;  // ends a list's label edit as Escape does

using PFNTVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortData);
// The children of hParent reordered by lpfnCompare over their item data (equal ones keep
// their order).
struct TVSORTCB {
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
};

namespace kv {
// Starts editing the item's text; the editor, null when the parent refused.
inline CWnd* TreeEditLabel(CTreeCtrl& tree, HTREEITEM item) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(tree.SendMessage(TVM_EDITLABEL, 0, LPARAM(item))));
}
// The editor while a text is edited, else null.
inline CWnd* TreeEditControl(const CTreeCtrl& tree) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(tree.SendMessage(TVM_GETEDITCONTROL)));
}
// Ends the edit: cancelled, or taking the text.
inline void TreeEndEditLabelNow(CTreeCtrl& tree, bool cancel) { tree.SendMessage(TVM_ENDEDITLABELNOW, WPARAM(cancel)); }
inline void TreeSortChildren(CTreeCtrl& tree, const TVSORTCB& sort) {
  tree.SendMessage(TVM_SORTCHILDRENCB, 0, LPARAM(&sort));
}
inline void ListCancelEditLabel(CListCtrl& list) { list.SendMessage(LVM_CANCELEDITLABEL); }
}  // namespace kv
