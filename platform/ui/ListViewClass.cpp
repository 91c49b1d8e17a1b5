// The "SysListView32" class: a Qt item model shown by a tree view (report view) or a
// list view (icon and list views).
#include <algorithm>
#include <QSignalBlocker>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <cstring>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/PaintTarget.h"
#include "platform/gfx/QtBridge.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Edit.h"
#include "platform/ui/LabelEdit.h"
#include "platform/ui/ListCtrl.h"

// Two halves of one control meet here through window messages. The CListCtrl methods pack their
// arguments into LVITEM, LVCOLUMN and similar structures and send LVM_ messages;
// ListViewClass::Proc answers them from the item model and the view kept behind the window handle.
// User input and model changes travel the other way, as notifications to the parent through
// NotifyItem, NotifyActivate and NotifyParent. A parent may destroy the list while it handles a
// notification, so code that goes on afterwards usually looks the handle up again first. Item
// data, picture, overlay and drop highlight are stored as roles on the column 0 item of a row.
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_LISTVIEW, nullptr, style, rect, parent, id);
}

// Null also when the handle that comes back belongs to a window object that is not a CEdit, since
// the cast is checked at run time.
CEdit* CListCtrl::EditLabel(int index) {
  return dynamic_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABEL, WPARAM(index)))));
}

CEdit* CListCtrl::GetEditControl() const {
  return dynamic_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL))));
}

// LVITEM wants a writable char pointer, so the text is copied first; the copy lives until the
// message has been answered.
int CListCtrl::InsertItem(int index, const std::string& text) {
  std::string copy = text;
  LVITEM item{LVIF_TEXT, index, 0, 0, 0, copy.data(), 0, 0, 0, 0};
  return InsertItem(&item);
}

int CListCtrl::InsertItem(int index, const std::string& text, int image) {
  std::string copy = text;
  LVITEM item{LVIF_TEXT | LVIF_IMAGE, index, 0, 0, 0, copy.data(), 0, image, 0, 0};
  return InsertItem(&item);
}

// A null `list` takes the present one away. The answer is the handle that was in the slot before,
// turned back into an object.
CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
  return CImageList::FromHandle(
      reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, WPARAM(kind), LPARAM(list ? list->GetSafeHandle() : nullptr))));
}

CImageList* CListCtrl::GetImageList(int kind) const {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, WPARAM(kind))));
}

// Both spacings travel in one 32-bit value, 16 bits for each: cx in the low word and cy in the
// high word, and the old pair comes back in the same layout.
CSize CListCtrl::SetIconSpacing(int cx, int cy) {
  const auto old = DWORD(SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy)));
  return CSize(LOWORD(old), HIWORD(old));
}

// The buffer bounds the result: the handler copies at most cchTextMax - 1 bytes, so 1023 bytes of
// UTF-8 and the terminator. An index out of range leaves the zeroed buffer alone and gives an
// empty string.
std::string CListCtrl::GetItemText(int index, int subItem) const {
  char buf[1024] = {0};
  LVITEM item{LVIF_TEXT, index, subItem, 0, 0, buf, int(sizeof(buf)), 0, 0, 0};
  SendMessage(LVM_GETITEMTEXT, WPARAM(index), LPARAM(&item));
  return buf;
}

BOOL CListCtrl::SetItemText(int index, int subItem, const std::string& text) {
  std::string copy = text;
  LVITEM item{LVIF_TEXT, index, subItem, 0, 0, copy.data(), 0, 0, 0, 0};
  return BOOL(SendMessage(LVM_SETITEMTEXT, WPARAM(index), LPARAM(&item)));
}

// The structure starts with lParam 0 and the handler leaves it untouched for a bad index, so a
// missing row answers 0. A caller cannot tell that from stored data of 0.
uintptr_t CListCtrl::GetItemData(int index) const {
  LVITEM item{LVIF_PARAM, index, 0, 0, 0, nullptr, 0, 0, 0, 0};
  GetItem(&item);
  return uintptr_t(item.lParam);
}

BOOL CListCtrl::SetItemData(int index, uintptr_t data) {
  LVITEM item{LVIF_PARAM, index, 0, 0, 0, nullptr, 0, 0, LPARAM(data), 0};
  return SetItem(&item);
}

// `mask` names the bits to change and `state` their new values; bits outside the mask keep theirs.
// An index of -1 applies the change to all rows. For example, state 0 with mask LVIS_SELECTED and
// index -1 clears the whole selection.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEM item{LVIF_STATE, index, 0, state, mask, nullptr, 0, 0, 0, 0};
  return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(index), LPARAM(&item)));
}

int CListCtrl::InsertColumn(int index, const std::string& heading, int format, int width, int subItem) {
  std::string copy = heading;
  LVCOLUMN col{LVCF_TEXT | LVCF_FMT, format, width, copy.data(), 0, subItem};
  // The default of -1 means "not given": without its mask bit the handler does not look at the
  // width, and the view's default width stays.
  if (width >= 0) col.mask |= LVCF_WIDTH;
  if (subItem >= 0) col.mask |= LVCF_SUBITEM;
  return int(SendMessage(LVM_INSERTCOLUMN, WPARAM(index), LPARAM(&col)));
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const {
  if (!rect) return FALSE;
  // The message uses `rect` both ways: `left` carries the wanted part in (LVIR_BOUNDS, LVIR_ICON
  // or LVIR_LABEL), and the handler overwrites the whole rectangle with the answer.
  rect->left = int32_t(code);
  return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(index), LPARAM(rect)));
}

// Receives the owner-draw messages the parent reflects and turns them into the virtual calls a
// derived list overrides. A TRUE return with *result TRUE marks them as handled; other messages go
// on to CWnd.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    default: return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
  if (result) *result = TRUE;
  return TRUE;
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  // iItem starts at -1, meaning no hit, and the handler fills in the flags that are passed on when
  // the caller asked for them.
  LVHITTESTINFO info{point, 0, -1, 0};
  const int r = int(SendMessage(LVM_HITTEST, 0, LPARAM(&info)));
  if (flags) *flags = info.flags;
  return r;
}

namespace kv::ui {

namespace {

// Holds the item's LPARAM as a 64-bit integer on the column 0 item. Notifications, sorting and
// LVIF_PARAM read it from there.
constexpr int kParamRole = Qt::UserRole;
// The place an item takes while the list sorts itself.
constexpr int kSortRankRole = Qt::UserRole + 40;

// State of one list that the Qt view does not keep in the form the messages need. It is a member
// of the host widget, so the delegate's pointer to it follows later changes, such as a new image
// list.
struct ListData {
  QStandardItemModel model;
  DWORD extended = 0;
  bool programmatic = false;
  // Where the left button went down. WM_MOUSEMOVE measures the drag distance from here and looks
  // up the dragged item here, not at the present mouse position.
  QPoint pressAt;
  bool pressed = false;
  HIMAGELIST normalImages = nullptr, smallImages = nullptr;
  QSize spacing;
  // The label editor while a label is edited, and its item.
  HWND labelEditor = nullptr;
  // Set and cleared together with labelEditor; -1 while no label is being edited.
  int labelItem = -1;
  int ownerRowHeight = 0;  // owner-drawn lists: the height the parent measured
  COLORREF background = CLR_NONE, text = CLR_NONE, textBackground = CLR_NONE;  // none: the system's
  bool clearBackground = false;  // LVM_SETBKCOLOR with CLR_NONE: the parent shows through
};

// An item's image index. An item laid out before its picture was in the image list was
// measured without one: the view measures it again also when the index stays.
void SetListItemImage(QStandardItemModel& model, int row, int image) {
  // Pictures belong to the row, so they sit on column 0 whichever sub-item a caller named.
  QStandardItem* first = model.item(row, 0);
  // setData with a new value makes the model report the change by itself, so this path needs no
  // signal of its own.
  if (first->data(kImageRole) != QVariant(image)) {
    first->setData(image, kImageRole);
    return;
  }
  const QModelIndex at = first->index();
  emit model.dataChanged(at, at, {kImageRole});
}

// Both conditions must hold: with LVS_OWNERDRAWFIXED in an icon or list view the rows are drawn by
// the delegate as usual.
bool OwnerDrawnRows(const WindowCore& core) {
  return (core.style & LVS_OWNERDRAWFIXED) && (core.style & LVS_TYPEMASK) == LVS_REPORT;
}

// Pictures beside the texts, and the measured height of an owner-drawn list's rows.
class ListRowDelegate : public ImageListDelegate {
 public:
  // `icons`: the icon view, which keeps room for every item's picture.
  ListRowDelegate(QObject* parent, std::function<HIMAGELIST()> list, const ListData* data, HWND list_window,
                  bool icons)
      : ImageListDelegate(parent, std::move(list)), data_(data), hwnd_(list_window), icons_(icons) {}
  // Report view cells ask the parent for custom drawing first.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Custom drawing needs a live list, a report view and a cell with some area. In the other
    // cases, a column dragged to width 0 among them, the parent is not asked and the default
    // drawing runs.
    WindowCore* core = WindowCore::FromHandle(hwnd_);
    const auto* tree = qobject_cast<const QTreeView*>(option.widget);
    if (!core || !tree || option.rect.isEmpty()) {
      ImageListDelegate::paint(painter, option, index);
      return;
    }
    // The parent draws into a transparent image of its own and not straight onto the view. The
    // answer arrives after its drawing, and the background has to go beneath that drawing; if the
    // parent declines, the image is simply dropped.
    QImage cell(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    LRESULT answer = CDRF_DODEFAULT;
    NMLVCUSTOMDRAW cd{};
    {
      CDC dc;
      dc.AttachTarget(std::make_unique<CellTarget>(&cell));
      // Shifts the origin so that the parent can draw in the list's client coordinates. With a
      // cell at (120, 40), a point drawn at (125, 42) lands on pixel (5, 2) of the image.
      dc.SetViewportOrg(-option.rect.left(), -option.rect.top());
      cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
      cd.nmcd.hdc = &dc;
      const QRect& q = option.rect;
      cd.nmcd.rc = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
      cd.nmcd.dwItemSpec = uintptr_t(index.row());
      cd.nmcd.uItemState = (option.state & QStyle::State_Selected) ? CDIS_SELECTED : 0;
      // Item data is kept on column 0, so the parent gets the row's data for a cell of any column.
      const QModelIndex first = index.sibling(index.row(), 0);
      cd.nmcd.lItemlParam = LPARAM(first.data(kParamRole).toLongLong());
      // CLR_DEFAULT marks "unchanged"; after the call a colour is applied just where the parent
      // replaced this value.
      cd.clrText = cd.clrTextBk = CLR_DEFAULT;
      cd.iSubItem = index.column();
      answer = NotifyParent(*core, &cd.nmcd.hdr, NM_CUSTOMDRAW);
      // Lets go of the image before it is painted onto the view below.
      dc.DeleteDC();
    }
    // With the list gone, `option.widget` and `data_` may point at destroyed objects, so nothing
    // more may be drawn.
    if (!WindowCore::FromHandle(hwnd_)) return;  // the parent destroyed the list meanwhile
    QStyleOptionViewItem own = option;
    if (cd.clrTextBk != CLR_DEFAULT) painter->fillRect(option.rect, kv::gfx::ToQColor(cd.clrTextBk));
    if (cd.clrText != CLR_DEFAULT) own.palette.setColor(QPalette::Text, kv::gfx::ToQColor(cd.clrText));
    if (!(answer & CDRF_SKIPDEFAULT)) {
      ImageListDelegate::paint(painter, own, index);
      return;
    }
    // The cell's background (the selection's when selected), then what the parent drew.
    initStyleOption(&own, index);
    // Text, icon and the room for a picture are removed, so the style draws the bare item
    // background and what the parent drew goes on top of it.
    own.text.clear();
    own.icon = QIcon();
    own.features &= ~QStyleOptionViewItem::HasDecoration;
    QStyle* style = option.widget->style();
    style->drawControl(QStyle::CE_ItemViewItem, &own, painter, option.widget);
    painter->drawImage(option.rect.topLeft(), cell);
  }
  // In the icon view every item has its picture's place above its text, whether its image
  // is in the list yet or not (a picture still being made): the item is laid out, drawn
  // and hit as a whole from the moment it exists, and does not grow when its picture comes.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    ImageListDelegate::initStyleOption(option, index);
    // The base class has already added a picture when there was one. The rest concerns column 0 of
    // an icon view whose picture is still missing.
    if (!icons_ || index.column() != 0 || (option->features & QStyleOptionViewItem::HasDecoration)) return;
    const CImageList* list = CImageList::FromHandle(data_->normalImages);
    if (!list) return;
    const CSize size = list->GetImageSize();
    // Announces a picture of the image list's size without supplying one, so the layout is the
    // same before and after the real picture arrives. With 48 by 48 pictures, the text starts
    // below a 48 pixel high space either way.
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->decorationSize = QSize(size.cx, size.cy);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = ImageListDelegate::sizeHint(option, index);
    // The parent's measured height replaces the height but not the width. A value of 0 means
    // nothing was measured and the natural height stands.
    if (data_->ownerRowHeight > 0) size.setHeight(data_->ownerRowHeight);
    return size;
  }
  // The picture (LVIR_ICON) or the text (LVIR_LABEL) part of an item drawn in `item`,
  // laid out as the view's style draws it: above the text in the icon view, left of it
  // elsewhere.
  QRect PartRect(const QAbstractItemView* view, const QModelIndex& index, const QRect& item, UINT code) const {
    // Builds by hand the option a view would pass to the delegate, because the style can place the
    // parts just from a complete option. Position, alignment and icon size have to match the
    // view's mode, or the answer would differ from what is drawn.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = item;
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    const auto* list = qobject_cast<const QListView*>(view);
    const bool above = list && list->viewMode() == QListView::IconMode;
    option.decorationPosition = above ? QStyleOptionViewItem::Top : QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = above ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(0, 0);
    // Runs after the geometry is set and adds the item's own text and picture, including the room
    // kept for a missing picture in the icon view.
    initStyleOption(&option, index);
    if (!(option.features & QStyleOptionViewItem::HasDecoration)) {
      // No picture: the text takes the whole item, the picture an empty strip at its edge.
      if (code == LVIR_LABEL) return item;
      // Example for an item of 100 by 20 at (0, 40): outside the icon view the picture part is 0
      // wide and 20 high at (0, 40), in the icon view 100 wide and 0 high.
      return above ? QRect(item.topLeft(), QSize(item.width(), 0)) : QRect(item.topLeft(), QSize(0, item.height()));
    }
    QStyle* style = view->style();
    return style->subElementRect(code == LVIR_ICON ? QStyle::SE_ItemViewItemDecoration : QStyle::SE_ItemViewItemText,
                                 &option, view);
  }

 private:
  // The pixels of one cell, as the context a custom-drawing parent draws on.
  class CellTarget : public kv::PaintTarget {
   public:
    // Keeps a plain pointer and owns nothing: the image must outlive the device context the target
    // is attached to. In paint() the context's block ends before the image does.
    explicit CellTarget(QImage* image) : image_(image) {}
    QPaintDevice* PaintDevice() override { return image_; }
    QImage* Pixels() override { return image_; }
    CSize SizePx() const override { return CSize(image_->width(), image_->height()); }

   private:
    QImage* image_;
  };
  const ListData* data_;
  HWND hwnd_;
  bool icons_;
};

// Common face of the tree-based and the list-based widget, so the message code can work on a
// QAbstractItemView and the shared ListData without knowing which of the two it has.
class ListHostBase {
 public:
  virtual ~ListHostBase() = default;
  virtual QAbstractItemView* View() = 0;
  ListData data;
};

// Joins a Qt view, its scroll and window host, and the list's data in one object. ViewBase is
// QTreeView for the report view and QListView for the others.
template <class ViewBase>
struct ListViewWidget : public ScrollHost<ViewBase>, public ListHostBase {
  ListViewWidget(WindowCore* core, QWidget* parent) : ScrollHost<ViewBase>(core, parent) {}
  QAbstractItemView* View() override { return this; }
  // Icon-view items placed by the program keep their places; Qt honours them only for
  // freely movable items, so the view turns free (without Qt's own item dragging).
  void PlaceItem(const QModelIndex& index, QPoint at) {
    // Decided at compile time, as QTreeView has neither a movement nor item positions; for it the
    // function is empty.
    if constexpr (std::is_base_of_v<QListView, ViewBase>) {
      if (this->movement() != QListView::Free) {
        // The order counts: setMovement(Free) also switches Qt's item dragging on, so dragging is
        // turned off after it. Both are done on the first placement, when the view is not yet
        // free.
        this->setMovement(QListView::Free);
        this->setDragEnabled(false);
      }
      this->setPositionForIndex(at, index);
    }
  }
};

// A cross-cast from the host interface to the list part of the same widget. The answer is null
// when the host is of another kind or there is none.
ListHostBase* ListOf(const WindowCore& core) { return dynamic_cast<ListHostBase*>(core.host); }

// Gathers the LVIS_ bits of a row from where they live: selection and focus from the view, drop
// highlight and overlay from item roles. A selected row with the focus gives 0x0001 | 0x0002 =
// 0x0003.
UINT StateOf(ListHostBase* lh, int row) {
  QAbstractItemView* v = lh->View();
  const QModelIndex idx = lh->data.model.index(row, 0);
  UINT s = 0;
  if (v->selectionModel()->isSelected(idx)) s |= LVIS_SELECTED;
  if (v->currentIndex().row() == row && v->currentIndex().isValid()) s |= LVIS_FOCUSED;
  if (idx.data(kDropHiliteRole).toBool()) s |= LVIS_DROPHILITED;
  // The overlay index is stored already shifted into bits 8 to 11, so it is masked and not shifted
  // again.
  s |= idx.data(kOverlayRole).toUInt() & LVIS_OVERLAYMASK;
  return s;
}

// Sends a notification about one row. The item data is read from the model at this moment, so for
// a deletion the call has to come before the row is removed.
LRESULT NotifyItem(WindowCore& core, UINT code, int row, UINT newState, UINT oldState, UINT changed, int subItem = 0) {
  ListHostBase* lh = ListOf(core);
  NMLISTVIEW nm{};
  nm.iItem = row;
  nm.iSubItem = subItem;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  // The action point is the input position converted to client coordinates, also when the change
  // came from the keyboard or the program.
  const QPoint p = lh->View()->viewport()->mapFromGlobal(InputPosition());
  nm.ptAction = POINT{p.x(), p.y()};
  // Column clicks pass row -1; their lParam then stays 0.
  if (row >= 0 && row < lh->data.model.rowCount())
    nm.lParam = LPARAM(lh->data.model.item(row, 0)->data(kParamRole).toLongLong());
  return NotifyParent(core, &nm.hdr, code);
}

LRESULT NotifyActivate(WindowCore& core, UINT code, QPoint at) {
  ListHostBase* lh = ListOf(core);
  NMITEMACTIVATE nm{};
  const QModelIndex idx = lh->View()->indexAt(at);
  // A click beside the items is reported too, with iItem -1, so that the parent can react to empty
  // space.
  nm.iItem = idx.isValid() ? idx.row() : -1;
  nm.iSubItem = idx.isValid() ? idx.column() : 0;
  nm.ptAction = POINT{at.x(), at.y()};
  nm.uKeyFlags = 0;
  if (GetAsyncKeyState(VK_SHIFT) & 0x8000) nm.uKeyFlags |= 0x4;
  if (GetAsyncKeyState(VK_CONTROL) & 0x8000) nm.uKeyFlags |= 0x1;
  if (idx.isValid()) nm.lParam = LPARAM(lh->data.model.item(idx.row(), 0)->data(kParamRole).toLongLong());
  return NotifyParent(core, &nm.hdr, code);
}

// Ends the label edit of the list: the parent hears LVN_ENDLABELEDIT with the edited
// text (null when cancelled) and answers whether the item takes it; the editor goes.
// `only`: end only the edit of that editor (null: whichever runs).
void EndLabelEdit(HWND list, bool cancel, HWND only = nullptr) {
  WindowCore* core = WindowCore::FromHandle(list);
  ListHostBase* lh = core ? ListOf(*core) : nullptr;
  // Nothing happens when no edit runs or when a different editor runs by now. The second test
  // stops a late callback of an old editor from ending a newer edit.
  if (!lh || !lh->data.labelEditor || (only && lh->data.labelEditor != only)) return;
  const HWND editor = lh->data.labelEditor;
  const int row = lh->data.labelItem;
  // Cleared before the parent is told and the editor destroyed. Either step can lead back into
  // this function, for example through a loss of focus, and that inner call then finds no edit to
  // end.
  lh->data.labelEditor = nullptr;
  lh->data.labelItem = -1;
  CWnd* editWnd = CWnd::FromHandle(editor);
  std::string text;
  // The text is taken while the editor still exists; the handler of the notification could destroy
  // it.
  if (editWnd) editWnd->GetWindowText(text);
  NMLVDISPINFO info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.pszText = cancel ? nullptr : text.data();
  info.item.cchTextMax = int(text.size());
  const bool take = NotifyParent(*core, &info.hdr, LVN_ENDLABELEDIT) != 0;
  // The parent's handler may have destroyed the list or deleted rows. Both are looked up again,
  // and a row that no longer exists takes no text.
  if ((core = WindowCore::FromHandle(list)) && take && !cancel) {
    ListHostBase* now = ListOf(*core);
    if (QStandardItem* it = now->data.model.item(row, 0)) it->setText(Q(text));
  }
  // The editor goes last, so the parent can still use it during LVN_ENDLABELEDIT. The new lookup
  // covers a parent that has destroyed it already.
  if ((editWnd = CWnd::FromHandle(editor))) editWnd->DestroyWindow();
}

// LVM_EDITLABEL: makes the editor over the item's label with its text, asks the parent
// (LVN_BEGINLABELEDIT, which may subclass the editor or refuse), then places and shows
// it with the focus and the text selected.
HWND BeginLabelEdit(WindowCore& core, int row) {
  const HWND list = core.Handle();
  // An edit still running ends as accepted, not cancelled. That notifies the parent, hence the new
  // lookup of the list right after it.
  EndLabelEdit(list, false);
  WindowCore* c = WindowCore::FromHandle(list);
  if (!c) return nullptr;
  ListHostBase* lh = ListOf(*c);
  QStandardItemModel& model = lh->data.model;
  // Tested after the earlier edit has ended, because the parent's answer to that edit may have
  // changed the number of rows.
  if (row < 0 || row >= model.rowCount()) return nullptr;
  CWnd* listWnd = CWnd::FromHandle(list);
  listWnd->SetFocus();
  // Moving the focus sends messages to other windows, and one of their handlers may have destroyed
  // the list.
  if (!WindowCore::FromHandle(list)) return nullptr;
  const QRect label = lh->View()->visualRect(model.index(row, 0));
  std::string text = model.item(row, 0) ? S(model.item(row, 0)->text()) : std::string();
  const HWND editor = MakeLabelEditor(listWnd, text);
  if (!editor) return nullptr;
  // Registered before the parent is asked, so that GetEditControl already answers the editor
  // during LVN_BEGINLABELEDIT and the parent can subclass it.
  lh->data.labelEditor = editor;
  lh->data.labelItem = row;

  NMLVDISPINFO info{};
  info.item.mask = LVIF_TEXT | LVIF_PARAM;
  info.item.iItem = row;
  info.item.pszText = text.data();
  info.item.cchTextMax = int(text.size());
  info.item.lParam = LPARAM(model.item(row, 0) ? model.item(row, 0)->data(kParamRole).toLongLong() : 0);
  // A nonzero answer refuses the edit. An unhandled notification is expected to answer 0, which
  // lets the edit go on.
  const bool refused = NotifyParent(*c, &info.hdr, LVN_BEGINLABELEDIT) != 0;
  c = WindowCore::FromHandle(list);
  CWnd* editWnd = CWnd::FromHandle(editor);
  // Three ways to end here: the parent refused, destroyed the list, or destroyed the editor.
  // Whatever still exists is tidied up, so no dead handle stays in labelEditor.
  if (refused || !c || !editWnd) {
    if (c) {
      ListOf(*c)->data.labelEditor = nullptr;
      ListOf(*c)->data.labelItem = -1;
    }
    if (editWnd) editWnd->DestroyWindow();
    return nullptr;
  }
  // The callback captures handles and not pointers, so it can run after the list is gone:
  // EndLabelEdit looks the list up and returns when it is not there.
  ShowLabelEditor(editor, label, [list, editor](bool cancel) { EndLabelEdit(list, cancel, editor); });
  // Showing the editor moves the focus and can end the edit at once; the caller then gets null and
  // not a dead handle.
  return WindowCore::FromHandle(editor) ? editor : nullptr;
}

class ListViewClass : public WindowClass {
 public:
  ListViewClass() : WindowClass(WC_LISTVIEW, CS_DBLCLKS, IDC_ARROW, kNoBackground) {}

  // Builds the Qt widget for the view type in the style and wires its signals to notifications.
  // The type is settled here: StyleChanged does not exchange the widget later.
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    HostHooks* host;
    ListHostBase* lh;
    const DWORD type = core.style & LVS_TYPEMASK;
    if (type == LVS_REPORT) {
      auto* w = new ListViewWidget<QTreeView>(&core, parent);
      w->setRootIsDecorated(false);
      w->setItemsExpandable(false);
      // Lets the tree take one measured row height for the whole list, which spares measuring long
      // lists row by row.
      w->setUniformRowHeights(true);
      w->setHeaderHidden(core.style & LVS_NOCOLUMNHEADER);
      w->setModel(&w->ListHostBase::data.model);
      w->header()->setStretchLastSection(false);
      // Columns may be as narrow as the program makes them, down to nothing.
      w->header()->setMinimumSectionSize(0);
      // With LVS_NOSORTHEADER the header sections do not react to clicks, so sectionClicked does
      // not fire and no LVN_COLUMNCLICK is sent for them.
      w->header()->setSectionsClickable(!(core.style & LVS_NOSORTHEADER));
      const HWND hwnd = core.Handle();
      // Captures the handle and not `core`, and looks it up at each click. The signal connections
      // below do the same.
      QObject::connect(w->header(), &QHeaderView::sectionClicked, w, [hwnd](int column) {
        if (WindowCore* c = WindowCore::FromHandle(hwnd)) NotifyItem(*c, LVN_COLUMNCLICK, -1, 0, 0, 0, column);
      });
      host = w;
      lh = w;
    } else {
      auto* w = new ListViewWidget<QListView>(&core, parent);
      w->setViewMode(type == LVS_LIST ? QListView::ListMode : QListView::IconMode);
      // The list view fills a column downwards before it starts the next one to the right.
      if (type == LVS_LIST) w->setFlow(QListView::TopToBottom);
      w->setWrapping(true);
      w->setResizeMode(QListView::Adjust);
      // Items follow the automatic arrangement until the program places one; PlaceItem then
      // switches the view to free movement.
      w->setMovement(QListView::Static);
      w->setModel(&w->ListHostBase::data.model);
      host = w;
      lh = w;
    }
    QAbstractItemView* v = lh->View();
    {
      // The delegate fetches the image list through this pointer whenever it needs it, so a list
      // set after creation is picked up without a new delegate.
      ListData* d = &lh->data;
      const bool icons = type == LVS_ICON;
      v->setItemDelegate(
          new ListRowDelegate(v, [d, icons] { return icons ? d->normalImages : d->smallImages; }, d, core.Handle(), icons));
    }
    v->setSelectionMode((core.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's built-in editors stay off; labels are edited through BeginLabelEdit, which asks the
    // parent first.
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setFocusPolicy(Qt::StrongFocus);
    if (auto* frame = qobject_cast<QFrame*>(v))
      frame->setFrameShape((core.style & WS_BORDER) || (core.exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel
                                                                                        : QFrame::NoFrame);
    const HWND hwnd = core.Handle();
    // Every change of an item's selection or focus, the program's own too.
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v,
                     [hwnd](const QItemSelection& selected, const QItemSelection& deselected) {
                       auto tell = [hwnd](const QItemSelection& sel, bool now) {
                         for (const QModelIndex& idx : sel.indexes()) {
                           // Rows are selected as a whole, so a selection lists an index per
                           // column. Counting column 0 gives one notification per row: a row of
                           // four columns yields four indexes and one LVN_ITEMCHANGED.
                           if (idx.column() != 0) continue;
                           // Looked up inside the loop, as the parent may destroy the list while
                           // it handles the item before.
                           WindowCore* c = WindowCore::FromHandle(hwnd);
                           if (!c) return;
                           // The selection has already changed when the signal comes, so this is
                           // the new state; the old one is rebuilt by flipping the selected bit. A
                           // focused row that becomes selected reports new 0x0003 and old 0x0001.
                           const UINT state = StateOf(ListOf(*c), idx.row());
                           NotifyItem(*c, LVN_ITEMCHANGED, idx.row(), state,
                                      now ? (state & ~LVIS_SELECTED) : (state | LVIS_SELECTED), LVIF_STATE);
                         }
                       };
                       // Deselected rows are reported before selected ones, so in a
                       // single-selection list the parent hears the old row leave before the new
                       // one arrives.
                       tell(deselected, false);
                       tell(selected, true);
                     });
    QObject::connect(v->selectionModel(), &QItemSelectionModel::currentChanged, v,
                     [hwnd](const QModelIndex& now, const QModelIndex& before) {
                       WindowCore* c = WindowCore::FromHandle(hwnd);
                       if (!c) return;
                       if (before.isValid()) {
                         // The current index has already moved, so StateOf gives this row without
                         // LVIS_FOCUSED, and the old state adds the bit again.
                         const UINT s = StateOf(ListOf(*c), before.row());
                         NotifyItem(*c, LVN_ITEMCHANGED, before.row(), s, s | LVIS_FOCUSED, LVIF_STATE);
                       }
                       // `now` is invalid when no item has the focus any more, for example after
                       // the last row is removed. The list is looked up again because the first
                       // notification may have destroyed it.
                       if (now.isValid() && (c = WindowCore::FromHandle(hwnd))) {
                         const UINT s = StateOf(ListOf(*c), now.row());
                         NotifyItem(*c, LVN_ITEMCHANGED, now.row(), s, s & ~LVIS_FOCUSED, LVIF_STATE);
                       }
                     });
    // A scrolled view tells its parent, which may fill in what came into sight.
    for (QScrollBar* bar : {v->horizontalScrollBar(), v->verticalScrollBar()}) {
      const bool vertical = bar == v->verticalScrollBar();
      // `last` lives in the lambda, one for each bar, and turns positions into differences: a move
      // from 10 to 7 reports -3. It is updated before the lookup and the notification, so a
      // handler that scrolls again gets the difference from the right position.
      QObject::connect(bar, &QScrollBar::valueChanged, v, [hwnd, vertical, last = bar->value()](int value) mutable {
        const int moved = value - last;
        last = value;
        WindowCore* c = WindowCore::FromHandle(hwnd);
        if (!c) return;
        NMLVSCROLL info{};
        (vertical ? info.dy : info.dx) = moved;
        NotifyParent(*c, &info.hdr, LVN_ENDSCROLL);
      });
    }
    return host;
  }
  CWnd* MakeObject() const override { return new CListCtrl; }
  bool PaintsNatively(const WindowCore&) const override { return true; }
  // Of the styles read at creation, this brings LVS_SINGLESEL up to date on the existing view.
  void StyleChanged(WindowCore& core) const override {
    ListOf(core)->View()->setSelectionMode((core.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                                       : QAbstractItemView::ExtendedSelection);
  }
  void Created(WindowCore& core) const override {
    if (!OwnerDrawnRows(core)) return;
    ListHostBase* lh = ListOf(core);
    // The height offered when the parent does not measure: one line of text in the view's font
    // plus 2 pixels.
    const int fallback = QFontMetrics(lh->View()->font()).height() + 2;
    const HWND hwnd = core.Handle();
    const int height = MeasureOwnerItem(core, ODT_LISTVIEW, 0, 0, fallback);
    // The measuring message goes to the parent, which may destroy the list; `lh` would then point
    // at a destroyed widget.
    if (!WindowCore::FromHandle(hwnd)) return;
    lh->data.ownerRowHeight = height;
    // Items may have been laid out with the natural height already, so the layout is done again
    // with the measured one.
    lh->View()->doItemsLayout();
  }

  // Every visible row drawn by the parent into the paint context, over the background
  // the list's WM_ERASEBKGND painted.
  static void PaintOwnerDrawnRows(WindowCore& core, ListHostBase* lh) {
    const HWND hwnd = core.Handle();
    PAINTSTRUCT ps;
    CDC* dc = core.wnd->BeginPaint(&ps);
    if (!dc) return;
    QAbstractItemView* v = lh->View();
    QStandardItemModel& model = lh->data.model;
    const int height = v->viewport()->height();
    // Starts at the row under the top edge so that rows scrolled out above are not visited.
    // Without a hit it starts at row 0, and the tests in the loop skip what is not visible.
    const QModelIndex top = v->indexAt(QPoint(1, 1));
    for (int row = top.isValid() ? top.row() : 0; row < model.rowCount(); ++row) {
      QRect r = v->visualRect(model.index(row, 0));
      // A row is the union of its cells, so the parent gets one rectangle across the columns, not
      // just the first cell.
      for (int c = 1; c < model.columnCount(); ++c) r |= v->visualRect(model.index(row, c));
      // Rows run downwards, so the first one that begins below the viewport ends the loop.
      if (r.top() >= height) break;
      if (r.bottom() < 0) continue;
      UINT state = 0;
      if (v->selectionModel()->isSelected(model.index(row, 0))) state |= ODS_SELECTED;
      // The focus mark is passed just while the list itself has the keyboard focus; the current
      // row stays current without it.
      if (v->currentIndex().row() == row && v->hasFocus()) state |= ODS_FOCUS;
      // RECT excludes its right and bottom edges while QRect::right() includes them, hence left +
      // width. A row with left 10 and width 20 gives 30, where right() would give 29.
      DRAWITEMSTRUCT dis{ODT_LISTVIEW, core.id, UINT(row), ODA_DRAWENTIRE, state, hwnd, dc,
                         RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                         uintptr_t(model.item(row, 0)->data(kParamRole).toLongLong())};
      // A child window is drawn by its parent, any other window by its owner; with neither, the
      // row is not drawn.
      WindowCore* parent = core.IsChild() ? core.parent : core.owner;
      if (parent) parent->Send(WM_DRAWITEM, core.id, LPARAM(&dis));
      // The parent may have destroyed the list while drawing.
      if (!WindowCore::FromHandle(hwnd)) return;
    }
    core.wnd->EndPaint(&ps);
  }
  // Tells a dialog to leave the arrow keys and characters to the list and not to use them for
  // moving between controls.
  UINT DlgCode(const WindowCore&) const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

  // Answers the LVM_ messages from the model and the view and turns mouse and key messages into
  // notifications. True means the message is finished and *r is its result; false leaves it to the
  // caller. *r starts at 0, so a bad index or null structure that returns early reports failure,
  // except where a case sets -1.
  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    ListHostBase* lh = ListOf(core);
    QStandardItemModel& model = lh->data.model;
    QAbstractItemView* v = lh->View();
    auto* tree = qobject_cast<QTreeView*>(v);
    const HWND hwnd = core.Handle();
    // Counted once at the start of the message; `valid` tests against this number and not against
    // the model's present count.
    const int rows = model.rowCount();
    auto valid = [&](int row) { return row >= 0 && row < rows; };
    // Gives the item of a cell and creates what is missing: the column count grows to reach `col`,
    // and an empty cell gets a new item the model then owns. Asking for column 3 of a one-column
    // model makes four columns. The answer is null for an invalid row or a negative column.
    auto cell = [&](int row, int col) -> QStandardItem* {
      if (!valid(row) || col < 0) return nullptr;
      if (col >= model.columnCount()) model.setColumnCount(col + 1);
      QStandardItem* it = model.item(row, col);
      if (!it) {
        it = new QStandardItem;
        model.setItem(row, col, it);
      }
      return it;
    };
    *r = 0;
    switch (m) {
      case LVM_GETITEMCOUNT: *r = rows; return true;
      case LVM_EDITLABEL:
        *r = LRESULT(BeginLabelEdit(core, int(wp)));
        return true;
      case LVM_CANCELEDITLABEL:
        EndLabelEdit(core.Handle(), true);
        return true;
      case LVM_GETEDITCONTROL:
        *r = LRESULT(lh->data.labelEditor);
        return true;
      case LVM_INSERTITEM: {
        auto* item = reinterpret_cast<const LVITEM*>(l);
        if (!item) {
          *r = -1;
          return true;
        }
        // An index beyond the end appends and a negative one inserts at the top: with 3 rows, 99
        // becomes 3 and -5 becomes 0.
        int row = std::clamp(item->iItem, 0, rows);
        auto* first = new QStandardItem((item->mask & LVIF_TEXT) && item->pszText ? Q(item->pszText) : QString());
        first->setData(QVariant::fromValue<qlonglong>((item->mask & LVIF_PARAM) ? item->lParam : 0), kParamRole);
        first->setEditable(false);
        if (item->mask & LVIF_IMAGE) first->setData(item->iImage, kImageRole);
        if ((item->mask & LVIF_STATE) && (item->stateMask & LVIS_OVERLAYMASK))
          first->setData(item->state & LVIS_OVERLAYMASK, kOverlayRole);
        // A sorted list ignores the requested index and looks for the place by text. Ascending
        // passes equal texts, so a new equal item goes after them: "b" into a, b, c lands at 2.
        // Descending stops at the first equal text, so it goes before them.
        if (core.style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
          row = 0;
          const bool desc = core.style & LVS_SORTDESCENDING;
          while (row < rows && (desc ? model.item(row, 0)->text() > first->text()
                                     : model.item(row, 0)->text() <= first->text()))
            ++row;
        }
        // The row has to be in the model before LVN_INSERTITEM, as NotifyItem reads the item data
        // from there.
        model.insertRow(row, QList<QStandardItem*>{first});
        *r = row;
        NotifyItem(core, LVN_INSERTITEM, row, 0, 0, 0);
        // Selection and focus need an existing row, so they are applied after the insertion and
        // sent as a message of their own; the LVN_ITEMCHANGED they cause follows LVN_INSERTITEM.
        if ((item->mask & LVIF_STATE) && WindowCore::FromHandle(hwnd)) {
          LVITEM st{LVIF_STATE, row, 0, item->state, item->stateMask, nullptr, 0, 0, 0, 0};
          core.Send(LVM_SETITEMSTATE, WPARAM(row), LPARAM(&st));
        }
        return true;
      }
      case LVM_DELETEITEM:
        if (!valid(int(wp))) return true;
        // The parent is told first, while the row still exists, because it gets the item data in
        // lParam and may release what that points to.
        NotifyItem(core, LVN_DELETEITEM, int(wp), 0, 0, 0);
        if (!WindowCore::FromHandle(hwnd)) return true;
        model.removeRow(int(wp));
        *r = TRUE;
        return true;
      case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm{};
        nm.iItem = -1;
        // A nonzero answer means that the parent does not want a notification for each item; an
        // answer of 0 has LVN_DELETEITEM sent row by row before the rows go.
        const bool noEach = NotifyParent(core, &nm.hdr, LVN_DELETEALLITEMS) != 0;
        if (!WindowCore::FromHandle(hwnd)) return true;
        if (!noEach)
          for (int i = 0; i < rows; ++i) NotifyItem(core, LVN_DELETEITEM, i, 0, 0, 0);
        if (!WindowCore::FromHandle(hwnd)) return true;
        // Uses the model's present count and not `rows`, as the handlers may have changed the
        // list.
        model.removeRows(0, model.rowCount());
        *r = TRUE;
        return true;
      }
      case LVM_GETITEM:
      case LVM_SETITEM: {
        auto* item = reinterpret_cast<LVITEM*>(l);
        if (!item || !valid(item->iItem)) return true;
        // Text belongs to the named sub-item; picture, item data and state belong to the row and
        // are read or set on column 0 below.
        QStandardItem* it = cell(item->iItem, item->iSubItem);
        if (m == LVM_GETITEM) {
          if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            const std::string t = S(it->text());
            // Room for the terminator comes off first: with cchTextMax 5, "abcdefg" is copied as
            // "abcd" and a zero. Lengths count UTF-8 bytes.
            const size_t n = std::min<size_t>(t.size(), size_t(item->cchTextMax - 1));
            std::memcpy(item->pszText, t.data(), n);
            item->pszText[n] = 0;
          }
          if (item->mask & LVIF_PARAM) item->lParam = LPARAM(model.item(item->iItem, 0)->data(kParamRole).toLongLong());
          // The caller gets the bits it asked for in stateMask; a mask of 0 gives a state of 0.
          if (item->mask & LVIF_STATE) item->state = StateOf(lh, item->iItem) & item->stateMask;
          if (item->mask & LVIF_IMAGE) item->iImage = model.item(item->iItem, 0)->data(kImageRole).toInt();
        } else {
          if (item->mask & LVIF_IMAGE) SetListItemImage(model, item->iItem, item->iImage);
          if ((item->mask & LVIF_TEXT) && item->pszText) it->setText(Q(item->pszText));
          if (item->mask & LVIF_PARAM)
            model.item(item->iItem, 0)->setData(QVariant::fromValue<qlonglong>(item->lParam), kParamRole);
          if (item->mask & LVIF_STATE) {
            LVITEM st = *item;
            // Goes through LVM_SETITEMSTATE so that the rules for selection, focus and overlays
            // stand in one place.
            core.Send(LVM_SETITEMSTATE, WPARAM(item->iItem), LPARAM(&st));
          }
        }
        *r = TRUE;
        return true;
      }
      case LVM_GETITEMTEXT:
      case LVM_SETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(l);
        if (!item || !valid(int(wp))) return true;
        QStandardItem* it = cell(int(wp), item->iSubItem);
        if (m == LVM_SETITEMTEXT) {
          // A null text empties the cell, unlike LVM_SETITEM, where a null pointer leaves the text
          // as it is.
          it->setText(item->pszText ? Q(item->pszText) : QString());
          *r = TRUE;
        } else if (item->pszText && item->cchTextMax > 0) {
          const std::string t = S(it->text());
          const size_t n = std::min<size_t>(t.size(), size_t(item->cchTextMax - 1));
          std::memcpy(item->pszText, t.data(), n);
          item->pszText[n] = 0;
          *r = LRESULT(n);
        }
        return true;
      }
      case LVM_GETITEMSTATE:
        *r = valid(int(wp)) ? (StateOf(lh, int(wp)) & UINT(l)) : 0;
        return true;
      case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<LVITEM*>(l);
        if (!item) return true;
        auto apply = [&](int row) {
          const QModelIndex idx = model.index(row, 0);
          // The Rows flag extends the change to all columns. The view's selectionChanged signal
          // reports it, so no notification is sent here, and setting a state the row already has
          // causes none.
          if (item->stateMask & LVIS_SELECTED)
            v->selectionModel()->select(idx, ((item->state & LVIS_SELECTED) ? QItemSelectionModel::Select
                                                                             : QItemSelectionModel::Deselect) |
                                                 QItemSelectionModel::Rows);
          // NoUpdate moves the focus without touching the selection, as the two bits are set
          // independently of each other.
          if ((item->stateMask & LVIS_FOCUSED) && (item->state & LVIS_FOCUSED))
            v->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
          QStandardItem* first = model.item(row, 0);
          // Clearing stores an empty QVariant, which StateOf reads as false.
          if (item->stateMask & LVIS_DROPHILITED)
            first->setData((item->state & LVIS_DROPHILITED) ? QVariant(true) : QVariant(), kDropHiliteRole);
          if (item->stateMask & LVIS_OVERLAYMASK) first->setData(item->state & LVIS_OVERLAYMASK, kOverlayRole);
        };
        if (int(wp) == -1)
          for (int i = 0; i < rows; ++i) apply(i);
        else if (valid(int(wp)))
          apply(int(wp));
        *r = TRUE;
        return true;
      }
      case LVM_SETIMAGELIST:
      case LVM_GETIMAGELIST: {
        // Normal and small lists each have a slot; another kind, such as LVSIL_STATE, has none and
        // answers 0.
        HIMAGELIST* slot = wp == WPARAM(LVSIL_NORMAL) ? &lh->data.normalImages
                           : wp == WPARAM(LVSIL_SMALL) ? &lh->data.smallImages
                                                       : nullptr;
        if (!slot) return true;
        *r = LRESULT(*slot);
        if (m == LVM_SETIMAGELIST) {
          *slot = reinterpret_cast<HIMAGELIST>(l);
          // True when the list set is the one this view draws: the icon view uses the normal list,
          // the other views the small one. For a report view and LVSIL_SMALL both sides are false,
          // so they match and the icon size is taken over.
          const bool shown = ((core.style & LVS_TYPEMASK) == LVS_ICON) == (wp == WPARAM(LVSIL_NORMAL));
          if (const CImageList* list = CImageList::FromHandle(*slot); list && shown)
            v->setIconSize(QSize(list->GetImageSize().cx, list->GetImageSize().cy));
          // Picture sizes go into the item sizes, so a repaint alone would leave the old layout.
          v->doItemsLayout();
          v->viewport()->update();
        }
        return true;
      }
      case LVM_GETBKCOLOR:
      case LVM_GETTEXTCOLOR:
      case LVM_GETTEXTBKCOLOR:
      case LVM_SETBKCOLOR:
      case LVM_SETTEXTCOLOR:
      case LVM_SETTEXTBKCOLOR: {
        const bool get = m == LVM_GETBKCOLOR || m == LVM_GETTEXTCOLOR || m == LVM_GETTEXTBKCOLOR;
        COLORREF& slot = (m == LVM_GETBKCOLOR || m == LVM_SETBKCOLOR)       ? lh->data.background
                         : (m == LVM_GETTEXTCOLOR || m == LVM_SETTEXTCOLOR) ? lh->data.text
                                                                            : lh->data.textBackground;
        if (get) {
          // After a clear background was set, the getter answers CLR_NONE itself. A list whose
          // colour was simply not set has the same value in the slot but answers the system's
          // window colour.
          if (m == LVM_GETBKCOLOR && lh->data.clearBackground) {
            *r = LRESULT(CLR_NONE);
            return true;
          }
          *r = LRESULT(slot == CLR_NONE ? GetSysColor(&slot == &lh->data.text ? COLOR_WINDOWTEXT : COLOR_WINDOW) : slot);
          return true;
        }
        slot = COLORREF(l);
        if (m == LVM_SETBKCOLOR) {
          // The slot value CLR_NONE alone cannot tell "not set" from "transparent", so the choice
          // is remembered separately.
          lh->data.clearBackground = COLORREF(l) == CLR_NONE;
          v->viewport()->setAutoFillBackground(!lh->data.clearBackground);
        }
        QPalette palette = v->palette();
        if (lh->data.clearBackground) palette.setColor(QPalette::Base, Qt::transparent);
        if (lh->data.background != CLR_NONE) palette.setColor(QPalette::Base, kv::gfx::ToQColor(lh->data.background));
        if (lh->data.text != CLR_NONE) palette.setColor(QPalette::Text, kv::gfx::ToQColor(lh->data.text));
        v->setPalette(palette);
        v->viewport()->update();
        *r = TRUE;
        return true;
      }
      case LVM_SETITEMPOSITION32: {
        auto* place = dynamic_cast<ListViewWidget<QListView>*>(lh);
        const auto* at = reinterpret_cast<const POINT*>(l);
        if (!place || !at || !valid(int(wp))) return true;
        // setPositionForIndex takes positions in the scrolled contents, while the message gives
        // client coordinates. With the view scrolled down by 100, client y 20 is stored as 120.
        const QPoint scroll(v->horizontalScrollBar()->value(), v->verticalScrollBar()->value());
        place->PlaceItem(model.index(int(wp), 0), QPoint(at->x, at->y) + scroll);
        *r = TRUE;
        return true;
      }
      case LVM_GETITEMPOSITION: {
        auto* at = reinterpret_cast<POINT*>(l);
        if (!at || !valid(int(wp))) return true;
        // visualRect is already in client coordinates, so no scroll offset is added here.
        const QRect ir = v->visualRect(model.index(int(wp), 0));
        *at = POINT{ir.left(), ir.top()};
        *r = TRUE;
        return true;
      }
      case LVM_SETICONSPACING: {
        const QSize old = lh->data.spacing;
        *r = MAKELRESULT(old.width(), old.height());
        // The halves are read as signed 16-bit numbers. A width of 0 or less is remembered but
        // leaves the present grid as it is.
        lh->data.spacing = QSize(int16_t(LOWORD(l)), int16_t(HIWORD(l)));
        if (auto* list = qobject_cast<QListView*>(v); list && lh->data.spacing.width() > 0)
          list->setGridSize(lh->data.spacing);
        return true;
      }
      case LVM_GETNEXTITEM: {
        *r = -1;
        // The search begins after the given row, so a start of -1 includes row 0. Passing the last
        // answer back in walks through the matches, and -1 ends the walk. When both flags are
        // given, a row must satisfy both.
        for (int i = int(wp) + 1; i < rows; ++i) {
          const UINT s = StateOf(lh, i);
          if ((l & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
          if ((l & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
          *r = i;
          break;
        }
        return true;
      }
      case LVM_GETSELECTEDCOUNT: *r = LRESULT(v->selectionModel()->selectedRows().size()); return true;
      case LVM_SORTITEMS: {
        const auto compare = reinterpret_cast<PFNLVCOMPARE>(l);
        if (!compare) return true;
        std::vector<int> order(size_t(rows), 0);
        // The item data is collected beforehand, so the many comparisons do not go through the
        // model.
        std::vector<LPARAM> params(size_t(rows), 0);
        for (int i = 0; i < rows; ++i) {
          order[size_t(i)] = i;
          params[size_t(i)] = LPARAM(cell(i, 0)->data(kParamRole).toLongLong());
        }
        // Sorts row numbers, not rows. With data 30, 10, 20 and a numeric compare, `order` becomes
        // 1, 2, 0: the old row 1 comes first.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
          return compare(params[size_t(a)], params[size_t(b)], LPARAM(wp)) < 0;
        });
        {
          // The ranks are no change anyone needs to hear of.
          const QSignalBlocker quiet(&model);
          // Writes to each item the place it is to take. In the same example old rows 0, 1, 2 get
          // the ranks 2, 0, 1.
          for (int rank = 0; rank < rows; ++rank) model.item(order[size_t(rank)], 0)->setData(rank, kSortRankRole);
        }
        // The model moves rows as a layout change, so selection and focus stay with them.
        const int role = model.sortRole();
        // The model sorts by the ranks and gives the order already worked out; the earlier sort
        // role is put back afterwards.
        model.setSortRole(kSortRankRole);
        model.sort(0);
        model.setSortRole(role);
        v->viewport()->update();
        *r = TRUE;
        return true;
      }
      case LVM_INSERTCOLUMN: {
        auto* col = reinterpret_cast<const LVCOLUMN*>(l);
        if (!col) {
          *r = -1;
          return true;
        }
        const int index = std::clamp(int(wp), 0, model.columnCount());
        // The column must exist before its heading, alignment and width can be set on it.
        model.insertColumn(index);
        model.setHeaderData(index, Qt::Horizontal, (col->mask & LVCF_TEXT) && col->pszText ? Q(col->pszText) : QString());
        const int align = (col->mask & LVCF_FMT) ? (col->fmt == LVCFMT_RIGHT ? Qt::AlignRight : col->fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) : Qt::AlignLeft;
        // Vertical centring is added because setting the alignment role replaces the header's
        // default alignment as a whole.
        model.setHeaderData(index, Qt::Horizontal, int(align | Qt::AlignVCenter), Qt::TextAlignmentRole);
        if (tree && (col->mask & LVCF_WIDTH) && col->cx >= 0) tree->setColumnWidth(index, col->cx);
        *r = index;
        return true;
      }
      case LVM_DELETECOLUMN:
        *r = model.removeColumn(int(wp));
        return true;
      // Views without columns answer the width of the whole control.
      case LVM_GETCOLUMNWIDTH: *r = tree ? tree->columnWidth(int(wp)) : v->width(); return true;
      case LVM_SETCOLUMNWIDTH:
        if (tree) tree->setColumnWidth(int(wp), int16_t(LOWORD(l)));
        *r = TRUE;
        return true;
      case LVM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(l);
        if (!rc || !valid(int(wp))) return true;
        const QModelIndex first = model.index(int(wp), 0);
        QRect ir = v->visualRect(first);
        // In a report view the bounds span all columns. The picture and label parts, and the other
        // views, start from the first cell.
        if (tree && rc->left == LVIR_BOUNDS)
          for (int c = 1; c < model.columnCount(); ++c) ir |= v->visualRect(model.index(int(wp), c));
        // Taken out before the rectangle is overwritten, since `left` is both the question and
        // part of the answer.
        const UINT code = UINT(rc->left);
        if (code == LVIR_ICON || code == LVIR_LABEL)
          if (const auto* delegate = dynamic_cast<const ListRowDelegate*>(v->itemDelegate()))
            ir = delegate->PartRect(v, first, ir, code);
        *rc = RECT{ir.left(), ir.top(), ir.left() + ir.width(), ir.top() + ir.height()};
        *r = TRUE;
        return true;
      }
      case LVM_HITTEST:
      case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(l);
        if (!info) return true;
        const QModelIndex idx = v->indexAt(QPoint(info->pt.x, info->pt.y));
        info->iItem = idx.isValid() ? idx.row() : -1;
        info->iSubItem = idx.isValid() ? idx.column() : 0;
        // A hit is reported as on the label wherever in the item it falls, also on its picture.
        info->flags = idx.isValid() ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        *r = info->iItem;
        return true;
      }
      case LVM_ENSUREVISIBLE:
        if (valid(int(wp))) v->scrollTo(model.index(int(wp), 0));
        *r = TRUE;
        return true;
      case LVM_REDRAWITEMS:
        // The pictures of the items may have changed in their image list: the view
        // measures them again, as the item's size follows its picture.
        if (rows > 0) {
          const int first = std::clamp(int(wp), 0, rows - 1);
          // The end is kept between `first` and the last row: with 10 rows, 5 to 50 becomes 5 to
          // 9, and 5 to 2 becomes 5 to 5.
          const int last = std::clamp(int(l), first, rows - 1);
          emit model.dataChanged(model.index(first, 0), model.index(last, 0), {kImageRole});
        }
        v->viewport()->update();
        *r = TRUE;
        return true;
      case LVM_GETTOPINDEX: {
        // Probes a point just inside the corner; an empty list answers 0.
        const QModelIndex top = v->indexAt(QPoint(2, 2));
        *r = top.isValid() ? top.row() : 0;
        return true;
      }
      case LVM_GETCOUNTPERPAGE: {
        // An empty list has no row to measure and takes 16 pixels. The height is at least 1, which
        // keeps the division valid, and the answer is at least 1: a 200 pixel viewport with 18
        // pixel rows gives 11.
        const int h = rows ? std::max(1, v->visualRect(model.index(0, 0)).height()) : 16;
        *r = std::max(1, v->viewport()->height() / h);
        return true;
      }
      case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        *r = lh->data.extended;
        // wParam selects the bits to change, and 0 replaces the whole style, which is what
        // CListCtrl::SetExtendedStyle sends. With 0x21 set, a mask of 0x20 and a value of 0 leave
        // 0x01.
        lh->data.extended = wp ? (lh->data.extended & ~DWORD(wp)) | (DWORD(l) & DWORD(wp)) : DWORD(l);
        if (auto* t = qobject_cast<QTreeView*>(v)) t->setAllColumnsShowFocus(lh->data.extended & LVS_EX_FULLROWSELECT);
        return true;
      }
      case LVM_GETEXTENDEDLISTVIEWSTYLE: *r = lh->data.extended; return true;
      case LVM_SCROLL: {
        const int dx = int(wp), dy = int(l);
        if (QScrollBar* bar = v->verticalScrollBar(); bar && dy) {
          // Scrolled by items, the view's bar counts rows: the pixels are whole rows.
          const int row = rows ? std::max(1, v->visualRect(model.index(0, 0)).height()) : 1;
          // The division cuts towards zero: 50 pixels with 18 pixel rows scroll 2 rows, and 10
          // pixels scroll none. The bar keeps the value within its range.
          bar->setValue(bar->value() + (v->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? dy / row : dy));
        }
        if (QScrollBar* bar = v->horizontalScrollBar(); bar && dx) bar->setValue(bar->value() + dx);
        *r = TRUE;
        return true;
      }
      case LVM_GETVIEWRECT: {
        auto* rc = reinterpret_cast<RECT*>(l);
        if (!rc) return true;
        // Starts empty, and uniting with an empty rectangle gives the other one, so a list without
        // items answers 0, 0, 0, 0.
        QRect all;
        for (int i = 0; i < rows; ++i) {
          all |= v->visualRect(model.index(i, 0));
          for (int c = 1; tree && c < model.columnCount(); ++c) all |= v->visualRect(model.index(i, c));
        }
        *rc = RECT{all.left(), all.top(), all.left() + all.width(), all.top() + all.height()};
        *r = TRUE;
        return true;
      }
      case LVM_GETHEADERITEMCOUNT: *r = tree ? tree->header()->count() : 0; return true;
      case LVM_SHOWNATIVESCROLLBARS: {
        auto* area = qobject_cast<QAbstractScrollArea*>(v);
        const Qt::ScrollBarPolicy policy = wp ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        if (area) {
          area->setVerticalScrollBarPolicy(policy);
          area->setHorizontalScrollBarPolicy(policy);
        }
        return true;
      }
      case WM_PAINT:
        // Other views return false here and are painted by the Qt view.
        if (!OwnerDrawnRows(core)) return false;
        PaintOwnerDrawnRows(core, lh);
        return true;
      case WM_LBUTTONDOWN:
        // Noted before the default handling, which selects the item and so can notify the parent.
        lh->data.pressAt = QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        lh->data.pressed = true;
        core.DefaultProc(m, wp, l);
        return true;
      case WM_MOUSEMOVE: {
        const QPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        // The drag begins once the mouse is farther from the press than the system's drag distance
        // in either direction; small jitters during a click stay clicks.
        if (lh->data.pressed && (wp & MK_LBUTTON) &&
            (std::abs(p.x() - lh->data.pressAt.x()) > GetSystemMetrics(SM_CXDRAG) ||
             std::abs(p.y() - lh->data.pressAt.y()) > GetSystemMetrics(SM_CYDRAG))) {
          // Cleared before the parent is told, so one press starts at most one drag.
          lh->data.pressed = false;
          const QModelIndex idx = v->indexAt(lh->data.pressAt);
          if (idx.isValid()) {
            // The program drags the items itself once told.
            NotifyItem(core, LVN_BEGINDRAG, idx.row(), 0, 0, 0);
            // The move does not reach the view, so Qt does not stretch the selection while the
            // parent drags. A press on empty space goes on to the default handling below.
            return true;
          }
        }
        core.DefaultProc(m, wp, l);
        return true;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        lh->data.pressed = false;
        // The view finishes the left click first, so the parent finds the selection up to date in
        // NM_CLICK. The right button's release is not passed on to the view.
        if (m == WM_LBUTTONUP) core.DefaultProc(m, wp, l);
        if (!WindowCore::FromHandle(hwnd)) return true;
        NotifyActivate(core, m == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK, QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
        return true;
      }
      case WM_RBUTTONDOWN:
        // The right button selects the item under it, as the old list views did.
        if (const QModelIndex idx = v->indexAt(QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
            idx.isValid() && !v->selectionModel()->isSelected(idx))
          v->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The right button press is not passed to the view, so the focus is moved here. A press on
        // an item already selected keeps a multiple selection, which lets a context menu act on
        // all of it.
        SetFocusCore(&core);
        return true;
      case WM_LBUTTONDBLCLK: {
        core.DefaultProc(m, wp, l);
        if (!WindowCore::FromHandle(hwnd)) return true;
        const QPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        NotifyActivate(core, NM_DBLCLK, p);
        // Activation follows NM_DBLCLK and needs an item under the mouse. The check runs after the
        // first notification, as its handler may have destroyed the list or removed the item.
        if (WindowCore::FromHandle(hwnd) && v->indexAt(p).isValid()) NotifyActivate(core, LVN_ITEMACTIVATE, p);
        return true;
      }
      case WM_KEYDOWN: {
        NMLVKEYDOWN kd{{}, WORD(wp), 0};
        // The parent hears of the key before the view moves the selection, so GetNextItem called
        // in the handler still answers the state before the key.
        NotifyParent(core, &kd.hdr, LVN_KEYDOWN);
        if (!WindowCore::FromHandle(hwnd)) return true;
        // The view gets the original Qt event, where there is one, and does its own navigation
        // with it.
        if (QEvent* ev = core.CurrentEventFor(WM_KEYDOWN)) core.host->BaseEvent(ev);
        return true;
      }
      // Characters end here; WM_KEYDOWN has already given the view its key event.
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

// Has to run before the first list is created, since CListCtrl::Create asks for the class by its
// name.
void RegisterListViewClass() { RegisterClassObject(std::make_unique<ListViewClass>()); }

}  // namespace kv::ui
