// The "LISTBOX" class over a Qt list widget.
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <cstring>

#include "platform/Text.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/ListBox.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id);
}

std::vector<int> CListBox::GetSelItems() const {
  const int n = GetSelCount();
  // A single-selection list answers the count with LB_ERR; the clamp turns that into an empty
  // vector instead of a huge size.
  std::vector<int> items(size_t(std::max(n, 0)));
  // The count goes along as the limit for writing, so the handler cannot run past the buffer.
  if (n > 0) SendMessage(LB_GETSELITEMS, WPARAM(n), LPARAM(items.data()));
  return items;
}

int CListBox::GetText(int index, std::string& text) const {
  // The length is asked first and passed on, because LB_GETTEXT itself takes no buffer size.
  return kv::ui::ReadItemText(*this, LB_GETTEXT, index, GetTextLen(index), text, LB_ERR);
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // What is not owner-draw work goes to the base class; handled messages answer TRUE.
  if (!kv::ui::DispatchOwnerDraw(*this, message, lParam)) return CWnd::OnChildNotify(message, wParam, lParam, result);
  if (result) *result = TRUE;
  return TRUE;
}

namespace kv::ui {

namespace {

// Holds the caller's item data, or the "string" argument itself in a list without strings.
constexpr int kDataRole = Qt::UserRole;
// An item's own height, written only in LBS_OWNERDRAWVARIABLE lists.
constexpr int kHeightRole = Qt::UserRole + 1;

bool OwnerDrawn(const WindowCore& core) { return core.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// A plain list always has strings; an owner-drawn one has them only with LBS_HASSTRINGS. This
// decides how the lParam of an added item is read.
bool HasStrings(const WindowCore& core) { return !OwnerDrawn(core) || (core.style & LBS_HASSTRINGS); }

// The delegate points to the widget and the widget creates the delegate, so one of them has to be
// declared ahead.
struct ListBoxWidget;

class ItemDelegate : public QStyledItemDelegate {
 public:
  explicit ItemDelegate(ListBoxWidget* list);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  ListBoxWidget* list_;
};

struct ListBoxWidget : public ScrollHost<QListWidget> {
  ListBoxWidget(WindowCore* core, QWidget* parent) : ScrollHost<QListWidget>(core, parent), listCore(core) {
    // The widget is the delegate's Qt parent and deletes it.
    setItemDelegate(new ItemDelegate(this));
  }
  WindowCore* listCore;
  int itemHeight = 0;  // 0 until measured
  // True while a message handler changes the list. The selection signal then stays silent, so the
  // parent hears only of changes that did not come from such a message.
  bool programmatic = false;
};

ItemDelegate::ItemDelegate(ListBoxWidget* list) : QStyledItemDelegate(list), list_(list) {}

int DefaultItemHeight(const QWidget* w) { return std::max(13, QFontMetrics(w->font()).height()); }

void ItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  WindowCore* core = list_->listCore;
  if (!core || !OwnerDrawn(*core)) {
    QStyleOptionViewItem opt = option;
    // Without the focus flag Qt draws no focus frame around an item of a plain list.
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(p, opt, index);
    return;
  }
  UINT state = 0;
  if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
  if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
  if (!(option.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
  const uintptr_t data = uintptr_t(index.data(kDataRole).toULongLong());
  // The owner draws into an image of the item's size, which is then copied to the item's place in
  // the view.
  const QImage img = OwnerDrawItem(*core, ODT_LISTBOX, UINT(index.row()), state, data, option.rect.size(),
                                   GetSysColor(COLOR_WINDOW));
  p->drawImage(option.rect.topLeft(), img);
}

QSize ItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QVariant own = index.data(kHeightRole);
  // The item's own height wins, then the list's, then the font's. With neither set and a font 16
  // high the item is 16 high; a font of 10 gives the minimum of 13.
  int h = own.isValid() ? own.toInt() : (list_->itemHeight ? list_->itemHeight : DefaultItemHeight(list_));
  return QSize(option.rect.width(), h);
}

// The cast holds because CreateHost below makes a ListBoxWidget as the host of each window of this
// class.
ListBoxWidget* WidgetOf(const WindowCore& core) { return static_cast<ListBoxWidget*>(core.host); }

int InsertAt(WindowCore& core, int index, LPARAM l) {
  ListBoxWidget* w = WidgetOf(core);
  const bool strings = HasStrings(core);
  const QString text = strings && l ? Q(reinterpret_cast<const char*>(l)) : QString();
  // -1 and any index past the end append.
  if (index < 0 || index > w->count()) index = w->count();
  auto* item = new QListWidgetItem(text);
  // With strings the data starts at 0, to be set later by LB_SETITEMDATA; without them the
  // argument is the data and the text stays empty.
  item->setData(kDataRole, QVariant::fromValue<qulonglong>(strings ? 0 : qulonglong(l)));
  w->programmatic = true;
  w->insertItem(index, item);
  w->programmatic = false;
  // Each item is measured once, when it is inserted; afterwards only LB_SETITEMHEIGHT changes its
  // height.
  if (core.style & LBS_OWNERDRAWVARIABLE)
    item->setData(kHeightRole, MeasureOwnerItem(core, ODT_LISTBOX, UINT(index),
                                                 uintptr_t(item->data(kDataRole).toULongLong()),
                                                 DefaultItemHeight(w)));
  return index;
}

// Finds the first item that sorts behind the text, ignoring case, so equal texts keep the order
// they were added in. With "a" and "c" present, "B" goes to 1, and so does another "a". The items
// must already be in order.
int SortedIndex(const ListBoxWidget* w, const QString& text) {
  const std::string key = S(text);
  for (int i = 0; i < w->count(); ++i)
    if (kv::CompareNoCase(key, S(w->item(i)->text())) < 0) return i;
  return w->count();
}

int Find(const ListBoxWidget* w, int startAfter, const QString& text, bool exact) {
  const int n = w->count();
  if (n == 0) return LB_ERR;
  const std::string key = S(text);
  for (int k = 1; k <= n; ++k) {
    // Wraps around so that the start item is tried last: with 4 items and startAfter 2 the order
    // is 3, 0, 1, 2. Any negative start gives 0, 1, 2, 3.
    const int i = ((startAfter < 0 ? -1 : startAfter) + k) % n;
    const std::string item = S(w->item(i)->text());
    if (exact ? kv::EqualsNoCase(item, key) : kv::StartsWithNoCase(item, key)) return i;
  }
  return LB_ERR;
}

bool Multi(const WindowCore& core) { return core.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

class ListBoxClass : public WindowClass {
 public:
  ListBoxClass() : WindowClass("LISTBOX", CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, kNoBackground) {}

  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new ListBoxWidget(&core, parent);
    w->setFrameShape((core.style & WS_BORDER) || (core.exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel
                                                                                  : QFrame::NoFrame);
    // With uniform sizes Qt may apply one item's size to all, which would be wrong where heights
    // vary.
    w->setUniformItemSizes(!(core.style & LBS_OWNERDRAWVARIABLE));
    // The order settles combined styles: LBS_NOSEL beats the others, and LBS_EXTENDEDSEL beats
    // LBS_MULTIPLESEL.
    if (core.style & LBS_NOSEL) w->setSelectionMode(QAbstractItemView::NoSelection);
    else if (core.style & LBS_EXTENDEDSEL) w->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (core.style & LBS_MULTIPLESEL) w->setSelectionMode(QAbstractItemView::MultiSelection);
    else w->setSelectionMode(QAbstractItemView::SingleSelection);
    w->setVerticalScrollBarPolicy((core.style & WS_VSCROLL)
                                      ? ((core.style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded)
                                      : Qt::ScrollBarAlwaysOff);
    w->setHorizontalScrollBarPolicy((core.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    w->setFocusPolicy(Qt::StrongFocus);
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The lambda keeps the handle rather than the core and looks it up at each signal, so a window
    // that is already gone is noticed as null.
    const HWND hwnd = core.Handle();
    QObject::connect(w, &QListWidget::itemSelectionChanged, w, [hwnd] {
      WindowCore* c = WindowCore::FromHandle(hwnd);
      // The style is read when the signal arrives, so a later change of LBS_NOTIFY takes effect.
      if (!c || WidgetOf(*c)->programmatic || !(c->style & LBS_NOTIFY)) return;
      NotifyParentCommand(*c, LBN_SELCHANGE);
    });
    return w;
  }
  void Created(WindowCore& core) const override {
    // With a fixed height one measurement serves the whole list. There are no items yet, so index
    // and data are passed as 0.
    if (core.style & LBS_OWNERDRAWFIXED)
      WidgetOf(core)->itemHeight = MeasureOwnerItem(core, ODT_LISTBOX, 0, 0, DefaultItemHeight(WidgetOf(core)));
  }
  CWnd* MakeObject() const override { return new CListBox; }
  bool PaintsNatively(const WindowCore&) const override { return true; }
  // Keeps arrow keys and characters for the list; a dialog would otherwise use them to move
  // between controls.
  UINT DlgCode(const WindowCore&) const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

  // Returns true when the message is answered, with the result in *r, which is 0 unless a case
  // sets it. False leaves the message to the default handling. The count n is taken before the
  // message changes anything.
  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    ListBoxWidget* w = WidgetOf(core);
    const int n = w->count();
    auto valid = [&](int i) { return i >= 0 && i < n; };
    // Runs a change with the selection signal muted. The flag is simply cleared afterwards, so
    // these calls must not be nested.
    auto programmatic = [w](auto&& fn) {
      w->programmatic = true;
      fn();
      w->programmatic = false;
    };
    *r = 0;
    switch (m) {
      case LB_ADDSTRING: {
        int index = n;
        // Sorting needs text to compare, so a list without strings appends even with LBS_SORT.
        if ((core.style & LBS_SORT) && HasStrings(core) && l) index = SortedIndex(w, Q(reinterpret_cast<const char*>(l)));
        *r = InsertAt(core, index, l);
        return true;
      }
      case LB_INSERTSTRING:
        *r = InsertAt(core, int(wp), l);
        return true;
      case LB_DELETESTRING: {
        const int i = int(wp);
        if (!valid(i)) {
          *r = LB_ERR;
          return true;
        }
        // The data is read and the owner told while the item still exists, because index and data
        // refer to it.
        const uintptr_t data = uintptr_t(w->item(i)->data(kDataRole).toULongLong());
        if (OwnerDrawn(core)) NotifyDeleteItem(core, ODT_LISTBOX, UINT(i), data);
        // takeItem hands the item over to the caller, who has to delete it. The answer is the
        // number of items left.
        programmatic([&] { delete w->takeItem(i); });
        *r = w->count();
        return true;
      }
      case LB_RESETCONTENT:
        // The owner hears of every item before any of them is removed, so that it can release its
        // data.
        if (OwnerDrawn(core))
          for (int i = 0; i < n; ++i)
            NotifyDeleteItem(core, ODT_LISTBOX, UINT(i), uintptr_t(w->item(i)->data(kDataRole).toULongLong()));
        programmatic([&] { w->clear(); });
        return true;
      case LB_GETCOUNT:
        *r = n;
        return true;
      case LB_SETCURSEL:
        if (Multi(core)) {
          *r = LB_ERR;
          return true;
        }
        programmatic([&] {
          // An index out of range clears the selection. That includes -1, the usual way to ask for
          // it, and the answer is then LB_ERR although the clearing worked.
          if (valid(int(wp))) {
            w->setCurrentRow(int(wp));
            w->scrollToItem(w->item(int(wp)));
          } else {
            w->clearSelection();
            w->setCurrentRow(-1);
          }
        });
        *r = valid(int(wp)) ? LRESULT(wp) : LB_ERR;
        return true;
      case LB_GETCURSEL: {
        // A multiple-selection list answers with the current row, selected or not; a
        // single-selection list answers with the selected one or LB_ERR.
        if (Multi(core)) {
          *r = w->currentRow();
          return true;
        }
        const auto sel = w->selectedItems();
        *r = sel.isEmpty() ? LB_ERR : w->row(sel.front());
        return true;
      }
      case LB_SETSEL:
        if (!Multi(core)) {
          *r = LB_ERR;
          return true;
        }
        programmatic([&] {
          // -1 applies the state to every item; any other index out of range changes nothing.
          if (int(l) == -1) {
            for (int i = 0; i < n; ++i) w->item(i)->setSelected(wp != 0);
          } else if (valid(int(l))) {
            w->item(int(l))->setSelected(wp != 0);
          }
        });
        return true;
      case LB_GETSEL:
        *r = valid(int(wp)) ? (w->item(int(wp))->isSelected() ? 1 : 0) : LB_ERR;
        return true;
      case LB_GETSELCOUNT:
        *r = Multi(core) ? LRESULT(w->selectedItems().size()) : LB_ERR;
        return true;
      case LB_GETSELITEMS: {
        int* out = reinterpret_cast<int*>(l);
        int k = 0;
        // Stops at the caller's limit: with 5 items selected and room for 3, the first 3 indexes
        // are written and the answer is 3.
        for (int i = 0; i < n && k < int(wp); ++i)
          if (w->item(i)->isSelected()) out[k++] = i;
        *r = k;
        return true;
      }
      case LB_GETTEXT: {
        const int i = int(wp);
        if (!valid(i)) {
          *r = LB_ERR;
          return true;
        }
        // Without strings the "text" is the data value. LB_GETTEXTLEN reports the size of that
        // value as well, so a buffer made from it fits.
        if (!HasStrings(core)) {
          *reinterpret_cast<uintptr_t*>(l) = uintptr_t(w->item(i)->data(kDataRole).toULongLong());
          *r = sizeof(uintptr_t);
          return true;
        }
        const std::string t = S(w->item(i)->text());
        // The extra byte is the closing zero. The caller's buffer must hold the length from
        // LB_GETTEXTLEN plus one.
        std::memcpy(reinterpret_cast<char*>(l), t.c_str(), t.size() + 1);
        *r = LRESULT(t.size());
        return true;
      }
      // The length is that of the converted string, not of the Qt text, so it agrees with what
      // LB_GETTEXT copies.
      case LB_GETTEXTLEN:
        *r = valid(int(wp)) ? (HasStrings(core) ? LRESULT(S(w->item(int(wp))->text()).size()) : LRESULT(sizeof(uintptr_t)))
                            : LB_ERR;
        return true;
      case LB_GETITEMDATA:
        *r = valid(int(wp)) ? LRESULT(w->item(int(wp))->data(kDataRole).toULongLong()) : LB_ERR;
        return true;
      case LB_SETITEMDATA:
        if (!valid(int(wp))) {
          *r = LB_ERR;
          return true;
        }
        w->item(int(wp))->setData(kDataRole, QVariant::fromValue<qulonglong>(qulonglong(l)));
        return true;
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
        *r = l ? Find(w, int(wp), Q(reinterpret_cast<const char*>(l)), m == LB_FINDSTRINGEXACT) : LB_ERR;
        return true;
      case LB_SELECTSTRING: {
        const int i = l ? Find(w, int(wp), Q(reinterpret_cast<const char*>(l)), false) : LB_ERR;
        // Selecting by message reuses the LB_SETCURSEL case, scrolling included, and sends no
        // LBN_SELCHANGE.
        if (i != LB_ERR) core.Send(LB_SETCURSEL, WPARAM(i));
        *r = i;
        return true;
      }
      case LB_GETTOPINDEX: {
        // The item under a point just inside the upper left corner is the top one; an empty list
        // answers 0.
        const QModelIndex top = w->indexAt(QPoint(1, 1));
        *r = top.isValid() ? top.row() : 0;
        return true;
      }
      case LB_SETTOPINDEX:
        if (valid(int(wp))) w->scrollToItem(w->item(int(wp)), QAbstractItemView::PositionAtTop);
        *r = valid(int(wp)) ? 0 : LB_ERR;
        return true;
      case LB_GETITEMRECT: {
        if (!valid(int(wp)) || !l) {
          *r = LB_ERR;
          return true;
        }
        // Only top and height come from Qt; the rectangle spans the full client width, starting at
        // 0.
        const QRect ir = w->visualItemRect(w->item(int(wp)));
        *reinterpret_cast<RECT*>(l) = RECT{0, ir.top(), core.ClientSize().width(), ir.top() + ir.height()};
        return true;
      }
      case LB_SETITEMHEIGHT:
        if (core.style & LBS_OWNERDRAWVARIABLE) {
          // Here the height belongs to one item; in the other lists below the index is ignored and
          // the height applies to all.
          if (valid(int(wp))) w->item(int(wp))->setData(kHeightRole, int(LOWORD(l)));
        } else {
          w->itemHeight = LOWORD(l);
          // Lays the items out again, so that the view asks the delegate for the new height.
          w->doItemsLayout();
        }
        return true;
      case LB_GETITEMHEIGHT:
        if ((core.style & LBS_OWNERDRAWVARIABLE) && valid(int(wp)))
          *r = w->item(int(wp))->data(kHeightRole).toInt();
        else
          *r = w->itemHeight ? w->itemHeight : DefaultItemHeight(w);
        return true;
      case LB_SETCARETINDEX:
        // NoUpdate moves the current row and leaves the selection as it is.
        if (valid(int(wp))) programmatic([&] { w->setCurrentRow(int(wp), QItemSelectionModel::NoUpdate); });
        return true;
      case LB_GETCARETINDEX:
        *r = w->currentRow();
        return true;
      case LB_ITEMFROMPOINT: {
        // These macros keep the sign, so a point left of or above the list stays negative, as the
        // test for y below needs.
        const QPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        const QModelIndex at = w->indexAt(p);
        const bool inside = ClientRect(core).contains(p);
        // A point may hit an item's row and still lie outside the client area; the item is then
        // reported with the flag set.
        if (at.isValid()) {
          *r = MAKELRESULT(at.row(), inside ? 0 : 1);
        } else if (n > 0) {
          // Past the last item (or above the first) the nearest one, flagged outside.
          const int row = p.y() < 0 ? w->indexAt(QPoint(1, 1)).row() : n - 1;
          *r = MAKELRESULT(std::max(row, 0), 1);
        } else {
          *r = MAKELRESULT(0, 1);
        }
        return true;
      }
      case WM_LBUTTONDBLCLK:
        // The default handling runs before the parent is told. A double click on the empty space
        // below the items is not reported.
        core.DefaultProc(m, wp, l);
        if (WindowCore* c = WindowCore::FromHandle(core.Handle());
            c && (c->style & LBS_NOTIFY) && w->indexAt(QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))).isValid())
          NotifyParentCommand(*c, LBN_DBLCLK);
        return true;
      case WM_KEYDOWN:
        // The Qt event behind the message goes back to the host, and selection changes it causes
        // are reported because the programmatic flag is not set.
        if (QEvent* ev = core.CurrentEventFor(WM_KEYDOWN)) core.host->BaseEvent(ev);
        return true;
      // Characters are swallowed here and cause no search in the list.
      case WM_CHAR:
        return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        if (core.style & LBS_NOTIFY) NotifyParentCommand(core, m == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

// One object serves all list boxes: it keeps no data of a single window, and each call gets the
// WindowCore it works on.
void RegisterListBoxClass() { RegisterClassObject(std::make_unique<ListBoxClass>()); }

}  // namespace kv::ui
