// The "SysTreeView32" class over a Qt tree widget.
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <vector>
#include <unordered_set>

#include "platform/Text.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Edit.h"
#include "platform/ui/LabelEdit.h"
#include "platform/ui/TreeCtrl.h"

// Carries tree-control messages over to a QTreeWidget. The CTreeCtrl methods pack their arguments
// into records and send them; TreeClass::Proc unpacks these and works on the Qt items. A handle is
// an item's address, checked against the `live` set before it is used as an item. User actions
// arrive as Qt signals and become notifications to the parent, which may refuse them; changes the
// program makes run with `programmatic` set, which keeps those signals silent. A notification can
// destroy the tree or an item, so the order of notifying, checking again and changing matters
// throughout. Label editing is a begin and end pair sharing the editor and item fields.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM after) {
  // The record needs a writable char*. The copy may go when this returns, because the item keeps
  // its own text.
  std::string copy = text;
  TVINSERTSTRUCT ins{parent, after, TVITEM{TVIF_TEXT, nullptr, 0, 0, copy.data(), 0, 0, 0, 0, 0}};
  return InsertItem(&ins);
}

HTREEITEM CTreeCtrl::InsertItem(const std::string& text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
  std::string copy = text;
  // The mask decides which fields are read, so it must name the two images as well as the text;
  // fields it does not name are ignored.
  TVINSERTSTRUCT ins{parent, after,
                     TVITEM{TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, 0, 0, copy.data(), 0, image,
                            selectedImage, 0, 0}};
  return InsertItem(&ins);
}

// Returns the list that was set before. Kinds other than TVSIL_NORMAL are not stored and answer
// with a null handle.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind) {
  return CImageList::FromHandle(
      reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, WPARAM(kind), LPARAM(list ? list->GetSafeHandle() : nullptr))));
}

CImageList* CTreeCtrl::GetImageList(int kind) const {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, WPARAM(kind))));
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TVITEM tv{TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE, item, 0, 0, nullptr, 0, image, selectedImage, 0, 0};
  return SetItem(&tv);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TVITEM tv{TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE, item, 0, 0, nullptr, 0, 0, 0, 0, 0};
  // On failure the caller's two numbers are left untouched.
  if (!GetItem(&tv)) return FALSE;
  image = tv.iImage;
  selectedImage = tv.iSelectedImage;
  return TRUE;
}

std::string CTreeCtrl::GetItemText(HTREEITEM item) const {
  // Zeroed because GetItem's result is not checked: an unknown item leaves the buffer as it is and
  // gives an empty string. Longer texts are cut to 1023 bytes.
  char buf[1024] = {0};
  TVITEM tv{TVIF_TEXT | TVIF_HANDLE, item, 0, 0, buf, int(sizeof(buf)), 0, 0, 0, 0};
  GetItem(&tv);
  return buf;
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const std::string& text) {
  std::string copy = text;
  TVITEM tv{TVIF_TEXT | TVIF_HANDLE, item, 0, 0, copy.data(), 0, 0, 0, 0, 0};
  return SetItem(&tv);
}

uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const {
  // lParam starts at 0, so an unknown item gives 0, the same as an item that has no data.
  TVITEM tv{TVIF_PARAM | TVIF_HANDLE, item, 0, 0, nullptr, 0, 0, 0, 0, 0};
  GetItem(&tv);
  return uintptr_t(tv.lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, uintptr_t data) {
  TVITEM tv{TVIF_PARAM | TVIF_HANDLE, item, 0, 0, nullptr, 0, 0, 0, 0, LPARAM(data)};
  return SetItem(&tv);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TVITEM tv{TVIF_STATE | TVIF_HANDLE, item, 0, mask, nullptr, 0, 0, 0, 0, 0};
  GetItem(&tv);
  // An unknown item leaves the state at 0, which reads as none of the asked bits being set.
  return tv.state & mask;
}

// Also true for an item without children that was marked with TVIF_CHILDREN to show an expander.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEM tv{TVIF_CHILDREN | TVIF_HANDLE, item, 0, 0, nullptr, 0, 0, 0, 0, 0};
  GetItem(&tv);
  return tv.cChildren != 0;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
  if (!rect) return FALSE;
  // The message has no other place for the item, so its handle travels in the first bytes of the
  // rectangle. The tree reads it before writing the result over it.
  std::memcpy(rect, &item, sizeof(item));
  return BOOL(SendMessage(TVM_GETITEMRECT, textOnly, LPARAM(rect)));
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item) {
  // Null when the edit did not start, and also when the window returned is not a CEdit.
  return dynamic_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABEL, 0, LPARAM(item)))));
}

CEdit* CTreeCtrl::GetEditControl() const {
  return dynamic_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL))));
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  TVHITTESTINFO info{point, 0, nullptr};
  // The record carries the point in and the item and flags out; the item is null where there is
  // none.
  SendMessage(TVM_HITTEST, 0, LPARAM(&info));
  if (flags) *flags = info.flags;
  return info.hItem;
}

namespace kv::ui {

namespace {

constexpr int kParamRole = Qt::UserRole;

struct TreeWidget : public ScrollHost<QTreeWidget> {
  using ScrollHost<QTreeWidget>::ScrollHost;
  // The items that exist, which is to say the valid handles. An item must enter it when inserted
  // and leave it before it is deleted; TVM_GETCOUNT answers with its size.
  std::unordered_set<QTreeWidgetItem*> live;
  // Set while the program itself changes the tree. The signal handlers return at once when they
  // see it, so the parent is not asked about changes it did not get from the user.
  bool programmatic = false;
  // The cause reported with a selection change. It is set around the handling of a mouse press or
  // key, because the Qt signal does not say what caused it.
  UINT lastInput = TVC_UNKNOWN;
  HIMAGELIST images = nullptr;
  QTreeWidgetItem* dropHilite = nullptr;
  // The label editor while a label is edited, and its item (null once deleted).
  HWND labelEditor = nullptr;
  QTreeWidgetItem* labelItem = nullptr;
  // Set while an edit is being ended, so that a second call caused by the notification does not
  // end it again.
  bool labelEnding = false;
};

TreeWidget* TreeOf(const WindowCore& core) { return static_cast<TreeWidget*>(core.host); }

// Turns a handle into an item, or null if it is not in the tree. The pointer is only compared, not
// followed, so stale handles and special values such as TVI_ROOT may be passed.
QTreeWidgetItem* ItemOf(const TreeWidget* w, HTREEITEM h) {
  auto* item = reinterpret_cast<QTreeWidgetItem*>(h);
  return w->live.count(item) ? item : nullptr;
}
HTREEITEM Handle(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }

// The record sent in notifications. Without an item it holds a null handle and zeroes, which is
// how a selection change from or to nothing is told.
TVITEM Describe(QTreeWidgetItem* item) {
  TVITEM tv{TVIF_HANDLE | TVIF_PARAM | TVIF_STATE, Handle(item), 0, 0, nullptr, 0, 0, 0, 0, 0};
  if (!item) return tv;
  tv.lParam = LPARAM(item->data(0, kParamRole).toLongLong());
  if (item->isSelected()) tv.state |= TVIS_SELECTED;
  if (item->isExpanded()) tv.state |= TVIS_EXPANDED;
  if (item->data(0, kDropHiliteRole).toBool()) tv.state |= TVIS_DROPHILITED;
  tv.state |= item->data(0, kOverlayRole).toUInt() & TVIS_OVERLAYMASK;
  tv.stateMask = TVIS_SELECTED | TVIS_EXPANDED | TVIS_DROPHILITED | TVIS_OVERLAYMASK;
  return tv;
}

// The pictures and overlay an item record asks for.
void SetImages(QTreeWidgetItem* item, const TVITEM& tv) {
  if (tv.mask & TVIF_IMAGE) item->setData(0, kImageRole, tv.iImage);
  if (tv.mask & TVIF_SELECTEDIMAGE) item->setData(0, kSelectedImageRole, tv.iSelectedImage);
  // The overlay changes only if stateMask names it, so setting another state bit does not wipe it.
  if ((tv.mask & TVIF_STATE) && (tv.stateMask & TVIS_OVERLAYMASK))
    item->setData(0, kOverlayRole, tv.state & TVIS_OVERLAYMASK);
}

// Returns the parent's answer. For TVN_SELCHANGING and TVN_ITEMEXPANDING anything other than 0
// refuses the change.
LRESULT NotifyTree(WindowCore& core, UINT code, UINT action, QTreeWidgetItem* oldItem, QTreeWidgetItem* newItem) {
  NMTREEVIEW nm{};
  nm.action = action;
  nm.itemOld = Describe(oldItem);
  nm.itemNew = Describe(newItem);
  const QPoint p = InputPosition();
  nm.ptDrag = POINT{p.x(), p.y()};
  return NotifyParent(core, &nm.hdr, code);
}

// Prepares an item and all below it for deletion, children before parents. The parent window is
// told while the item still exists and its handle is valid, so it can release what the item's data
// refers to. The Qt item itself is not deleted; the caller does that afterwards.
void ForgetSubtree(WindowCore& core, QTreeWidgetItem* item) {
  TreeWidget* w = TreeOf(core);
  for (int i = 0; i < item->childCount(); ++i) ForgetSubtree(core, item->child(i));
  NotifyTree(core, TVN_DELETEITEM, 0, item, nullptr);
  w->live.erase(item);
  if (w->dropHilite == item) w->dropHilite = nullptr;
  // Tells a running label edit that its item is gone; EndLabelEdit then closes the editor without
  // a notification.
  if (w->labelItem == item) w->labelItem = nullptr;
}

// Ends the label edit: the parent hears TVN_ENDLABELEDIT (text null when cancelled) while
// the editor still exists, and answers whether the item takes the text; the editor goes.
// `only`: end only the edit of that editor (null: whichever runs).
void EndLabelEdit(HWND tree, bool cancel, HWND only = nullptr) {
  WindowCore* core = WindowCore::FromHandle(tree);
  TreeWidget* w = core ? TreeOf(*core) : nullptr;
  // Nothing to do when no edit runs, when one is already ending, or when the call comes from an
  // editor that is no longer the current one.
  if (!w || !w->labelEditor || w->labelEnding || (only && w->labelEditor != only)) return;
  const HWND editor = w->labelEditor;
  w->labelEnding = true;
  std::string text;
  if (CWnd* editWnd = CWnd::FromHandle(editor)) editWnd->GetWindowText(text);
  if (QTreeWidgetItem* item = w->labelItem) {
    NMTVDISPINFO info{};
    info.item = Describe(item);
    info.item.mask |= TVIF_TEXT;
    info.item.pszText = cancel ? nullptr : text.data();
    info.item.cchTextMax = int(text.size());
    const bool take = NotifyParent(*core, &info.hdr, TVN_ENDLABELEDIT) != 0;
    core = WindowCore::FromHandle(tree);
    w = core ? TreeOf(*core) : nullptr;
    // The item is compared again because the parent may have deleted it while answering;
    // ForgetSubtree then cleared labelItem and the local pointer must not be used.
    if (w && take && !cancel && w->labelItem == item) item->setText(0, Q(text));
  }
  if (w) {
    // The fields are cleared before the editor is destroyed: the focus loss this causes may call
    // back here, and must then find no edit running.
    w->labelEditor = nullptr;
    w->labelItem = nullptr;
    w->labelEnding = false;
  }
  // An edit ended by Enter or Escape gives the focus back to the tree; one ended by a
  // click elsewhere leaves it where the click put it.
  const WindowCore* ec = WindowCore::FromHandle(editor);
  // Must be read before the editor is destroyed, as afterwards there is no widget to ask.
  const bool hadFocus = ec && ec->widget && ec->widget->hasFocus();
  if (CWnd* editWnd = CWnd::FromHandle(editor)) editWnd->DestroyWindow();
  if (hadFocus && (core = WindowCore::FromHandle(tree)) && core->widget) core->widget->setFocus();
}

// TVM_EDITLABEL: the editor over the item's text, once the parent has agreed
// (TVN_BEGINLABELEDIT).
HWND BeginLabelEdit(WindowCore& core, HTREEITEM handle) {
  const HWND tree = core.Handle();
  // An edit still running is finished first, and its text is offered to the parent rather than
  // dropped.
  EndLabelEdit(tree, false);
  WindowCore* c = WindowCore::FromHandle(tree);
  if (!c || !(c->style & TVS_EDITLABELS)) return nullptr;
  TreeWidget* w = TreeOf(*c);
  QTreeWidgetItem* item = ItemOf(w, handle);
  CWnd* treeWnd = CWnd::FromHandle(tree);
  if (!item || !treeWnd) return nullptr;
  treeWnd->SetFocus();
  // Taking the focus runs other code, which may remove the window or the item, so both are looked
  // up again.
  if (!(c = WindowCore::FromHandle(tree)) || !(item = ItemOf(w, handle))) return nullptr;
  w->scrollToItem(item);
  const HWND editor = MakeLabelEditor(treeWnd, S(item->text(0)));
  if (!editor) return nullptr;
  // Recorded before the parent is asked, so that during TVN_BEGINLABELEDIT it can already reach
  // the editor through TVM_GETEDITCONTROL.
  w->labelEditor = editor;
  w->labelItem = item;
  NMTVDISPINFO info{};
  info.item = Describe(item);
  std::string text = S(item->text(0));
  info.item.mask |= TVIF_TEXT;
  info.item.pszText = text.data();
  info.item.cchTextMax = int(text.size());
  const bool refused = NotifyParent(*c, &info.hdr, TVN_BEGINLABELEDIT) != 0;
  c = WindowCore::FromHandle(tree);
  // An item deleted by the handler has cleared labelItem, and this counts as a refusal.
  if (refused || !c || !TreeOf(*c)->labelItem) {
    if (c) {
      TreeOf(*c)->labelEditor = nullptr;
      TreeOf(*c)->labelItem = nullptr;
    }
    if (CWnd* editWnd = CWnd::FromHandle(editor)) editWnd->DestroyWindow();
    return nullptr;
  }
  QRect label = w->visualItemRect(item);
  // Moves the left edge past the picture and a gap of 4 pixels; the right edge stays. With the
  // item at 20 and pictures 16 wide, the editor starts at 40.
  label.setLeft(label.left() + w->iconSize().width() + 4);
  // The callback names its own editor, so a late call from an old one cannot end a newer edit.
  ShowLabelEditor(editor, label, [tree, editor](bool cancel) { EndLabelEdit(tree, cancel, editor); });
  // Showing the editor may already have ended the edit, in which case there is no window to
  // return.
  return WindowCore::FromHandle(editor) ? editor : nullptr;
}

class TreeClass : public WindowClass {
 public:
  TreeClass() : WindowClass(WC_TREEVIEW, CS_DBLCLKS, IDC_ARROW, kNoBackground) {}
  // Makes the Qt tree and ties its signals to the parent's notifications. The edit triggers are
  // off because labels are edited through BeginLabelEdit, which asks the parent first.
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new TreeWidget(&core, parent);
    w->setHeaderHidden(true);
    w->setColumnCount(1);
    w->setRootIsDecorated(core.style & TVS_LINESATROOT);
    w->setFrameShape((core.style & WS_BORDER) || (core.exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w->setExpandsOnDoubleClick(true);
    w->setFocusPolicy(Qt::StrongFocus);
    // The delegate fetches the image list through the function when it needs it, so a list set
    // later takes effect.
    w->setItemDelegate(new ImageListDelegate(w, [w] { return w->images; }));
    const HWND hwnd = core.Handle();
    QObject::connect(w, &QTreeWidget::currentItemChanged, w, [hwnd, w](QTreeWidgetItem* now, QTreeWidgetItem* before) {
      WindowCore* c = WindowCore::FromHandle(hwnd);
      if (!c || w->programmatic) return;
      const UINT action = w->lastInput;
      // Qt reports the change after making it, so a refusal has to put the former item back.
      // Blocking the tree's signals meanwhile keeps this from being taken for another change by
      // the user.
      if (NotifyTree(*c, TVN_SELCHANGING, action, before, now)) {
        const QSignalBlocker block(w);
        w->setCurrentItem(before);
        return;
      }
      // The window is looked up again, as the handler of TVN_SELCHANGING may have destroyed it.
      if ((c = WindowCore::FromHandle(hwnd))) NotifyTree(*c, TVN_SELCHANGED, action, before, now);
    });
    // Here too the signal comes after the fact: the parent is asked once the item has opened or
    // closed, and a refusal turns it back with `programmatic` set, so that the reverse signal is
    // not asked about.
    auto expansion = [hwnd, w](QTreeWidgetItem* item, bool expanded) {
      WindowCore* c = WindowCore::FromHandle(hwnd);
      if (!c || w->programmatic) return;
      const UINT action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
      if (NotifyTree(*c, TVN_ITEMEXPANDING, action, nullptr, item)) {
        w->programmatic = true;
        item->setExpanded(!expanded);
        w->programmatic = false;
        return;
      }
      if ((c = WindowCore::FromHandle(hwnd))) NotifyTree(*c, TVN_ITEMEXPANDED, action, nullptr, item);
    };
    QObject::connect(w, &QTreeWidget::itemExpanded, w, [expansion](QTreeWidgetItem* i) { expansion(i, true); });
    QObject::connect(w, &QTreeWidget::itemCollapsed, w, [expansion](QTreeWidgetItem* i) { expansion(i, false); });
    return w;
  }
  CWnd* MakeObject() const override { return new CTreeCtrl; }
  bool PaintsNatively(const WindowCore&) const override { return true; }
  // In a dialog, arrow keys and characters go to the tree instead of moving between controls.
  UINT DlgCode(const WindowCore&) const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    TreeWidget* w = TreeOf(core);
    const HWND hwnd = core.Handle();
    // Runs a change without notifications. It clears the flag at the end instead of restoring its
    // former value, so calls must not be nested.
    auto quiet = [w](auto&& fn) {
      w->programmatic = true;
      fn();
      w->programmatic = false;
    };
    *r = 0;
    switch (m) {
      case TVM_INSERTITEM: {
        auto* ins = reinterpret_cast<TVINSERTSTRUCT*>(l);
        if (!ins) return true;
        QTreeWidgetItem* parent = (ins->hParent == TVI_ROOT || !ins->hParent) ? nullptr : ItemOf(w, ins->hParent);
        // A parent that is neither the root nor a known item fails the insertion with a null
        // handle.
        if (ins->hParent && ins->hParent != TVI_ROOT && !parent) return true;
        auto* item = new QTreeWidgetItem;
        const TVITEM& tv = ins->item;
        // The pointer value -1 asks for the text to be supplied later and must not be read as a
        // string; the item then starts without text.
        if ((tv.mask & TVIF_TEXT) && tv.pszText && tv.pszText != reinterpret_cast<char*>(intptr_t(-1)))
          item->setText(0, Q(tv.pszText));
        item->setData(0, kParamRole, QVariant::fromValue<qlonglong>((tv.mask & TVIF_PARAM) ? tv.lParam : 0));
        // Shows an expander before there are children, so the parent can fill the item in when the
        // user opens it.
        if ((tv.mask & TVIF_CHILDREN) && tv.cChildren != 0)
          item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        SetImages(item, tv);
        const int count = parent ? parent->childCount() : w->topLevelItemCount();
        // The end is the default. It holds for an hInsertAfter that is not a known item and has no
        // case of its own here.
        int index = count;
        if (ins->hInsertAfter == TVI_FIRST) {
          index = 0;
        } else if (ins->hInsertAfter == TVI_SORT) {
          // Goes past siblings that are equal without regard to case, so a new one lands behind
          // them: "b" among "a", "b", "c" gets index 2. This supposes the siblings are already in
          // order.
          const std::string key = S(item->text(0));
          index = 0;
          while (index < count && kv::CompareNoCase(key, S((parent ? parent->child(index) : w->topLevelItem(index))->text(0))) >= 0)
            ++index;
        } else if (QTreeWidgetItem* after = ItemOf(w, ins->hInsertAfter)) {
          // One past the named sibling. An item under another parent is not found, and -1 + 1 = 0
          // puts the new item first.
          index = (parent ? parent->indexOfChild(after) : w->indexOfTopLevelItem(after)) + 1;
        }
        quiet([&] {
          if (parent)
            parent->insertChild(index, item);
          else
            w->insertTopLevelItem(index, item);
        });
        // From here on the handle is valid for other messages.
        w->live.insert(item);
        if (tv.mask & TVIF_STATE) {
          if ((tv.stateMask & TVIS_BOLD) && (tv.state & TVIS_BOLD)) {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
          }
        }
        *r = LRESULT(item);
        return true;
      }
      case TVM_DELETEITEM: {
        auto* h = reinterpret_cast<HTREEITEM>(l);
        if (h == TVI_ROOT || !h) {
          // Deletes everything, always taking the first top-level item, until none is left.
          while (w->topLevelItemCount()) {
            QTreeWidgetItem* top = w->topLevelItem(0);
            ForgetSubtree(core, top);
            // The notifications may have destroyed the tree, and its widget must not be touched
            // after that.
            if (!WindowCore::FromHandle(hwnd)) return true;
            // Deleting the current item makes Qt move the selection; run quietly, so the parent
            // gets no selection notifications for it.
            quiet([&] { delete w->takeTopLevelItem(0); });
          }
          *r = TRUE;
          return true;
        }
        QTreeWidgetItem* item = ItemOf(w, h);
        if (!item) return true;
        ForgetSubtree(core, item);
        if (!WindowCore::FromHandle(hwnd)) return true;
        // Deleting a Qt item also takes it out of the tree and deletes its children, which is why
        // ForgetSubtree has to cover the whole branch first.
        quiet([&] { delete item; });
        *r = TRUE;
        return true;
      }
      case TVM_EXPAND: {
        QTreeWidgetItem* item = ItemOf(w, reinterpret_cast<HTREEITEM>(l));
        if (!item) return true;
        // The action is in the low two bits of wParam; other flags are ignored. Toggle turns into
        // expand only if the item is closed, and whatever is neither closes it.
        const bool expand = (wp & 3) == TVE_EXPAND || ((wp & 3) == TVE_TOGGLE && !item->isExpanded());
        quiet([&] { item->setExpanded(expand); });
        *r = TRUE;
        return true;
      }
      case TVM_GETCOUNT: *r = LRESULT(w->live.size()); return true;
      case TVM_GETNEXTITEM: {
        QTreeWidgetItem* item = ItemOf(w, reinterpret_cast<HTREEITEM>(l));
        QTreeWidgetItem* out = nullptr;
        switch (wp) {
          case TVGN_ROOT: out = w->topLevelItem(0); break;
          case TVGN_CARET: out = w->currentItem(); break;
          // Without a known item this starts at the top level, so the root can be passed as the
          // item.
          case TVGN_CHILD: out = item ? item->child(0) : w->topLevelItem(0); break;
          case TVGN_PARENT: out = item ? item->parent() : nullptr; break;
          case TVGN_NEXT:
          case TVGN_PREVIOUS:
            if (item) {
              QTreeWidgetItem* p = item->parent();
              // The neighbour's index among the siblings. Beyond the last one Qt returns null, and
              // the test for -1 covers the step before the first.
              const int i = (p ? p->indexOfChild(item) : w->indexOfTopLevelItem(item)) + (wp == TVGN_NEXT ? 1 : -1);
              if (i >= 0) out = p ? p->child(i) : w->topLevelItem(i);
            }
            break;
          // The item at a point just inside the top left corner is the first one in view.
          case TVGN_FIRSTVISIBLE: out = w->itemAt(1, 1); break;
          case TVGN_NEXTVISIBLE: out = item ? w->itemBelow(item) : nullptr; break;
          case TVGN_PREVIOUSVISIBLE: out = item ? w->itemAbove(item) : nullptr; break;
          case TVGN_DROPHILITE: out = w->dropHilite; break;
          default: break;
        }
        *r = LRESULT(out);
        return true;
      }
      case TVM_SETIMAGELIST:
      case TVM_GETIMAGELIST: {
        if (wp != TVSIL_NORMAL) return true;
        *r = LRESULT(w->images);
        // The former list is already in the result by now, so both messages answer with it and
        // setting only adds the change.
        if (m == TVM_SETIMAGELIST) {
          w->images = reinterpret_cast<HIMAGELIST>(l);
          if (const CImageList* list = CImageList::FromHandle(w->images))
            w->setIconSize(QSize(list->GetImageSize().cx, list->GetImageSize().cy));
          // The picture size affects the rows, so they are laid out again before repainting.
          w->doItemsLayout();
          w->viewport()->update();
        }
        return true;
      }
      case TVM_SELECTITEM: {
        QTreeWidgetItem* item = ItemOf(w, reinterpret_cast<HTREEITEM>(l));
        if (wp == TVGN_DROPHILITE) {
          // One item at a time carries the mark, so the old one loses it first. An unknown or null
          // item just removes the mark.
          if (w->dropHilite) w->dropHilite->setData(0, kDropHiliteRole, QVariant());
          w->dropHilite = item;
          if (item) item->setData(0, kDropHiliteRole, true);
          w->viewport()->update();
          *r = TRUE;
          return true;
        }
        QTreeWidgetItem* before = w->currentItem();
        // Selecting the current item again succeeds without any notification.
        if (item == before) {
          *r = TRUE;
          return true;
        }
        // The tree asks and tells about the program's own selection too.
        if (NotifyTree(core, TVN_SELCHANGING, TVC_UNKNOWN, before, item)) return true;
        if (!WindowCore::FromHandle(hwnd)) return true;
        // The parent has been asked already; without quiet the Qt signal would ask it a second
        // time.
        quiet([&] {
          w->setCurrentItem(item);
          if (item) w->scrollToItem(item);
        });
        NotifyTree(core, TVN_SELCHANGED, TVC_UNKNOWN, before, item);
        *r = TRUE;
        return true;
      }
      case TVM_GETITEM:
      case TVM_SETITEM: {
        auto* tv = reinterpret_cast<TVITEM*>(l);
        QTreeWidgetItem* item = tv ? ItemOf(w, tv->hItem) : nullptr;
        if (!item) return true;
        if (m == TVM_GETITEM) {
          if ((tv->mask & TVIF_TEXT) && tv->pszText && tv->cchTextMax > 0) {
            const std::string t = S(item->text(0));
            // One byte of the buffer is kept for the terminator: with cchTextMax 10, at most 9
            // bytes of text are copied.
            const size_t n = std::min<size_t>(t.size(), size_t(tv->cchTextMax - 1));
            std::memcpy(tv->pszText, t.data(), n);
            tv->pszText[n] = 0;
          }
          if (tv->mask & TVIF_PARAM) tv->lParam = LPARAM(item->data(0, kParamRole).toLongLong());
          // A stateMask of 0 is taken as a request for all the bits Describe reports.
          if (tv->mask & TVIF_STATE) tv->state = Describe(item).state & (tv->stateMask ? tv->stateMask : ~0u);
          if (tv->mask & TVIF_CHILDREN)
            tv->cChildren = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
          if (tv->mask & TVIF_IMAGE) tv->iImage = item->data(0, kImageRole).toInt();
          if (tv->mask & TVIF_SELECTEDIMAGE) {
            const QVariant sel = item->data(0, kSelectedImageRole);
            // An item that was given no picture for the selected state answers with its normal
            // one.
            tv->iSelectedImage = sel.isValid() ? sel.toInt() : item->data(0, kImageRole).toInt();
          }
        } else {
          SetImages(item, *tv);
          if ((tv->mask & TVIF_TEXT) && tv->pszText) item->setText(0, Q(tv->pszText));
          if (tv->mask & TVIF_PARAM) item->setData(0, kParamRole, QVariant::fromValue<qlonglong>(tv->lParam));
          // Clearing the mark hides the expander only while the item has no children; real
          // children still show it.
          if (tv->mask & TVIF_CHILDREN)
            item->setChildIndicatorPolicy(tv->cChildren ? QTreeWidgetItem::ShowIndicator
                                                        : QTreeWidgetItem::DontShowIndicatorWhenChildless);
          if ((tv->mask & TVIF_STATE) && (tv->stateMask & TVIS_BOLD)) {
            QFont f = item->font(0);
            f.setBold(tv->state & TVIS_BOLD);
            item->setFont(0, f);
          }
          // Opened or closed quietly, so the parent hears no TVN_ITEMEXPANDING for it.
          if ((tv->mask & TVIF_STATE) && (tv->stateMask & TVIS_EXPANDED))
            quiet([&] { item->setExpanded(tv->state & TVIS_EXPANDED); });
        }
        *r = TRUE;
        return true;
      }
      case TVM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(l);
        if (!rc) return true;
        HTREEITEM h;
        // The handle has to be copied out first, as the same memory receives the rectangle.
        std::memcpy(&h, rc, sizeof(h));
        QTreeWidgetItem* item = ItemOf(w, h);
        if (!item) return true;
        // An item inside a closed branch has no valid rectangle, and the message then answers
        // FALSE. The right edge is computed as left + width because RECT excludes it: left 20 and
        // width 100 give 120, where QRect::right() would be 119.
        QRect ir = w->visualItemRect(item);
        // wParam 0 asks for the whole line, so the rectangle starts at the left edge and not at
        // the item's indent.
        if (!wp) ir.setLeft(0);
        *rc = RECT{ir.left(), ir.top(), ir.left() + ir.width(), ir.top() + ir.height()};
        *r = ir.isValid();
        return true;
      }
      case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(l);
        if (!info) return true;
        QTreeWidgetItem* item = w->itemAt(QPoint(info->pt.x, info->pt.y));
        info->hItem = Handle(item);
        info->flags = item ? TVHT_ONITEMLABEL : TVHT_NOWHERE;
        *r = LRESULT(item);
        return true;
      }
      case TVM_SORTCHILDREN: {
        QTreeWidgetItem* item = ItemOf(w, reinterpret_cast<HTREEITEM>(l));
        // With a known item its children are sorted by text; otherwise the tree is sorted from the
        // top level.
        quiet([&] {
          if (item)
            item->sortChildren(0, Qt::AscendingOrder);
          else
            w->sortItems(0, Qt::AscendingOrder);
        });
        *r = TRUE;
        return true;
      }
      case TVM_EDITLABEL: *r = LRESULT(BeginLabelEdit(core, reinterpret_cast<HTREEITEM>(l))); return true;
      case TVM_GETEDITCONTROL: *r = LRESULT(w->labelEditor); return true;
      case TVM_ENDEDITLABELNOW:
        EndLabelEdit(hwnd, wp != 0);
        *r = TRUE;
        return true;
      case TVM_SORTCHILDRENCB: {
        const auto* sort = reinterpret_cast<const TVSORTCB*>(l);
        if (!sort || !sort->lpfnCompare) return true;
        QTreeWidgetItem* parent = ItemOf(w, sort->hParent);
        // An unknown parent must not be mistaken for the root, or the top level would be sorted
        // instead.
        if (sort->hParent && sort->hParent != TVI_ROOT && !parent) return true;
        std::vector<QTreeWidgetItem*> children;
        const int count = parent ? parent->childCount() : w->topLevelItemCount();
        for (int i = 0; i < count; ++i) children.push_back(parent ? parent->child(i) : w->topLevelItem(i));
        auto data = [](QTreeWidgetItem* item) { return LPARAM(item->data(0, kParamRole).toLongLong()); };
        // The caller's function gets the data of the two items, not their handles, and a negative
        // answer puts the first one ahead. Items it calls equal keep their order.
        std::stable_sort(children.begin(), children.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
          return sort->lpfnCompare(data(a), data(b), sort->lParam) < 0;
        });
        QTreeWidgetItem* current = w->currentItem();
        quiet([&] {
          // Taking out each child and adding it at the end, in sorted order, leaves the whole list
          // sorted: data 3, 1, 2 ends as 1, 2, 3. Removal loses the child's open state, so this is
          // read before and set after.
          for (QTreeWidgetItem* child : children) {
            const bool open = child->isExpanded();
            if (parent) {
              parent->removeChild(child);
              parent->addChild(child);
            } else {
              w->takeTopLevelItem(w->indexOfTopLevelItem(child));
              w->addTopLevelItem(child);
            }
            child->setExpanded(open);
          }
          // Taking items out can move the current item, so the former one is put back.
          if (current) w->setCurrentItem(current);
        });
        *r = TRUE;
        return true;
      }
      case TVM_ENSUREVISIBLE:
        if (QTreeWidgetItem* item = ItemOf(w, reinterpret_cast<HTREEITEM>(l))) w->scrollToItem(item);
        return true;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        w->lastInput = TVC_BYMOUSE;
        // Qt changes the selection inside this call, so lastInput must hold the mouse as its cause
        // for just that long.
        core.DefaultProc(m, wp, l);
        w->lastInput = TVC_UNKNOWN;
        return true;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        core.DefaultProc(m == WM_RBUTTONUP ? WM_LBUTTONUP : m, wp, l);
        // The default handling may run code that destroys the tree, and then there is nobody left
        // to notify for.
        if (!WindowCore::FromHandle(hwnd)) return true;
        NMHDR hdr{};
        NotifyParent(core, &hdr, m == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK);
        return true;
      }
      case WM_LBUTTONDBLCLK: {
        core.DefaultProc(m, wp, l);
        if (!WindowCore::FromHandle(hwnd)) return true;
        NMHDR hdr{};
        NotifyParent(core, &hdr, NM_DBLCLK);
        return true;
      }
      case WM_KEYDOWN: {
        NMTVKEYDOWN kd{{}, WORD(wp), UINT(l)};
        // The parent hears of the key before the tree acts on it, and may destroy the tree in
        // answer.
        NotifyParent(core, &kd.hdr, TVN_KEYDOWN);
        if (!WindowCore::FromHandle(hwnd)) return true;
        if (wp == VK_F1 + 1 && w->currentItem()) {  // F2
          // Takes the same path as TVM_EDITLABEL, so it needs TVS_EDITLABELS and the parent's
          // consent too. The key is used up even if no edit starts.
          BeginLabelEdit(core, Handle(w->currentItem()));
          return true;
        }
        w->lastInput = TVC_BYKEYBOARD;
        // The Qt event behind the message goes on to the tree widget, which moves the selection;
        // without such an event the key has no further effect.
        if (QEvent* ev = core.CurrentEventFor(WM_KEYDOWN)) core.host->BaseEvent(ev);
        w->lastInput = TVC_UNKNOWN;
        return true;
      }
      case WM_CHAR: return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        NMHDR hdr{};
        NotifyParent(core, &hdr, m == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return true;
      }
      default: return false;
    }
  }
};

}  // namespace

void RegisterTreeViewClass() { RegisterClassObject(std::make_unique<TreeClass>()); }

}  // namespace kv::ui
