// The "COMBOBOX" class over a Qt combo box.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTimer>

#include <cstring>

#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/ControlSupport.h"

// The control class and the Qt widget share the work: CComboBox sends messages,
// ComboBoxClass::Proc answers them from the ComboWidget.
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}

// The length is asked for first, since CB_GETLBTEXT itself is given no buffer size.
int CComboBox::GetLBText(int index, std::string& text) const {
  return kv::ui::ReadItemText(*this, CB_GETLBTEXT, index, GetLBTextLen(index), text, CB_ERR);
}

// Reflected owner-draw messages end here with the result TRUE; others go on to CWnd.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!kv::ui::DispatchOwnerDraw(*this, message, lParam)) return CWnd::OnChildNotify(message, wParam, lParam, result);
  if (result) *result = TRUE;
  return TRUE;
}

IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)

BOOL CComboBoxEx::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_COMBOBOXEX, nullptr, style, rect, parent, id);
}

// Answers the list that was set before, so the caller can restore or release it.
CImageList* CComboBoxEx::SetImageList(CImageList* list) {
  return CImageList::FromHandle(
      reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_SETIMAGELIST, 0, LPARAM(list ? list->GetSafeHandle() : nullptr))));
}

CImageList* CComboBoxEx::GetImageList() const {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(CBEM_GETIMAGELIST)));
}

namespace kv::ui {

namespace {

// Each item's extra values sit in the Qt model under these roles, so they move with the item when
// others are inserted or removed.
constexpr int kDataRole = Qt::UserRole;
constexpr int kHeightRole = Qt::UserRole + 1;
constexpr int kIndentRole = Qt::UserRole + 2;  // extended combo boxes: levels of 10 pixels
constexpr int kIndentPx = 10;

// The low two bits of the style hold one number, not flags: simple, drop-down or drop-down list.
// They have to be compared as a whole.
DWORD Kind(const WindowCore& core) { return core.style & 3; }
bool OwnerDrawn(const WindowCore& core) { return core.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }
// An owner-drawn combo box without CBS_HASSTRINGS keeps no text; the value passed as text becomes
// the item's data instead.
bool HasStrings(const WindowCore& core) { return !OwnerDrawn(core) || (core.style & CBS_HASSTRINGS); }
bool Editable(const WindowCore& core) { return Kind(core) != CBS_DROPDOWNLIST; }

struct ComboWidget;

// Draws and measures the rows of the dropped list. For combo boxes that are not owner-drawn the
// painting is left to Qt, but the row height is still the one kept here.
class ComboDelegate : public QStyledItemDelegate {
 public:
  ComboDelegate(ComboWidget* combo, QObject* parent) : QStyledItemDelegate(parent), combo_(combo) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  ComboWidget* combo_;
};

// The Qt widget behind the window, with the state that Qt does not keep for it. dropped, closing
// and indexAtDrop together turn Qt's popup and activation events into the CBN_ sequence a parent
// expects.
struct ComboWidget : public Host<QComboBox> {
  ComboWidget(WindowCore* core, QWidget* parent) : Host<QComboBox>(core, parent), comboCore(core) {}
  WindowCore* comboCore;
  // 0 means not set; ItemHeight() then goes by the font.
  int itemHeight = 0;
  // 0 until AdjustGeometry first works it out; it includes 6 pixels beyond the height that
  // CB_GETITEMHEIGHT reports.
  int fieldHeight = 0;
  // Counted from the top of the window, so it includes the selection field.
  int droppedHeight = 100;
  int droppedWidth = 0;
  HIMAGELIST images = nullptr;  // extended combo boxes
  // The selection when the list opened, compared on closing to tell whether CBN_SELCHANGE is due.
  int indexAtDrop = -1;
  bool dropped = false;
  // Set between the closing of the list and the decision whether it was a choice or a cancel.
  // Whoever clears it, Chosen or the timer, sends the closing notifications, so they go out once.
  bool closing = false;
  // Set while the program itself changes items or selection, so that Chosen reports nothing to the
  // parent.
  bool programmatic = false;

  // CBN_DROPDOWN goes out before the list is shown, because parents often fill the list in that
  // handler; the selection and the row count are therefore read afterwards.
  void showPopup() override {
    const HWND hwnd = comboCore->Handle();
    NotifyParentCommand(*comboCore, CBN_DROPDOWN);
    // The handler may have destroyed the window and this widget with it, so no member may be
    // touched before this check.
    if (!WindowCore::FromHandle(hwnd)) return;
    indexAtDrop = currentIndex();
    dropped = true;
    if (droppedWidth > width()) view()->setMinimumWidth(droppedWidth);
    // The field's share is taken off first. With a dropped height of 120, a window 21 high and
    // rows of 16, (120 - 21) / 16 gives 6 visible rows; at least one is kept.
    const int rows = std::max(1, (droppedHeight - height()) / std::max(1, ItemHeight()));
    setMaxVisibleItems(rows);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    // Qt may ask to hide a list that is not open; without this test the parent would hear of a
    // closing that had no opening.
    if (!dropped) return;
    dropped = false;
    closing = true;
    const HWND hwnd = comboCore->Handle();
    // A choice arrives right after the list closes; without one the drop was cancelled.
    QTimer::singleShot(0, this, [this, hwnd] {
      // If Chosen has run by now, closing is already false and the parent has been told. The timer
      // belongs to this widget, so it does not fire once the widget is gone.
      if (!closing || !WindowCore::FromHandle(hwnd)) return;
      closing = false;
      NotifyParentCommand(*comboCore, CBN_SELENDCANCEL);
      // The handle is looked up again because the parent may destroy the control while handling
      // the first notification.
      if (WindowCore::FromHandle(hwnd)) NotifyParentCommand(*comboCore, CBN_CLOSEUP);
    });
  }
  int ItemHeight() const { return itemHeight ? itemHeight : std::max(13, QFontMetrics(font()).height()); }

 protected:
  // Just an owner-drawn drop-down list is painted by hand; with an edit field, Qt's line edit
  // shows the text and the normal painting stays.
  void paintEvent(QPaintEvent* e) override {
    if (!comboCore || !OwnerDrawn(*comboCore) || Editable(*comboCore)) {
      QComboBox::paintEvent(e);
      return;
    }
    // The frame and arrow are Qt's; the selection field is the parent's drawing.
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const int cur = currentIndex();
    UINT state = ODS_COMBOBOXEDIT;
    // Focus counts whether Qt or the window system's own record says so.
    if (hasFocus() || FocusCore() == comboCore) state |= ODS_SELECTED | ODS_FOCUS;
    if (!isEnabled()) state |= ODS_DISABLED;
    // With no selection the parent is still asked to draw, with item number UINT(-1) and data 0,
    // so its handler has to allow for that number.
    const uintptr_t data = cur >= 0 ? uintptr_t(itemData(cur, kDataRole).toULongLong()) : 0;
    const QImage img = OwnerDrawItem(*comboCore, ODT_COMBOBOX, UINT(cur), state, data, field.size(),
                                     (state & ODS_SELECTED) ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
    p.drawImage(field.topLeft(), img);
  }
};

void ComboDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  WindowCore* core = combo_->comboCore;
  if (!core || !OwnerDrawn(*core)) {
    QStyledItemDelegate::paint(p, option, index);
    return;
  }
  // The row under the mouse counts as selected too, so the parent's highlight follows the pointer
  // through the list.
  UINT state = 0;
  if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) state |= ODS_SELECTED;
  const uintptr_t data = uintptr_t(index.data(kDataRole).toULongLong());
  const QImage img = OwnerDrawItem(*core, ODT_COMBOBOX, UINT(index.row()), state, data, option.rect.size(),
                                   (state & ODS_SELECTED) ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
  p->drawImage(option.rect.topLeft(), img);
}

// A height stored for the item itself (CBS_OWNERDRAWVARIABLE) wins over the common row height.
QSize ComboDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QVariant own = index.data(kHeightRole);
  return QSize(option.rect.width(), own.isValid() ? own.toInt() : combo_->ItemHeight());
}

// The cast holds because CreateHost of both classes here makes a ComboWidget.
ComboWidget* WidgetOf(const WindowCore& core) { return static_cast<ComboWidget*>(core.host); }

// Visits each item once, starting after startAfter and wrapping. With 3 items and startAfter 1 the
// order is 2, 0, 1, so the starting item itself is tried last and repeated calls step through the
// matches.
int Find(const QComboBox* w, int startAfter, const QString& text, bool exact) {
  const int n = w->count();
  if (n == 0) return CB_ERR;
  const std::string key = S(text);
  for (int k = 1; k <= n; ++k) {
    // Negative starts are all treated as -1, which makes the first position tried 0.
    const int i = ((startAfter < 0 ? -1 : startAfter) + k) % n;
    const std::string item = S(w->itemText(i));
    if (exact ? kv::EqualsNoCase(item, key) : kv::StartsWithNoCase(item, key)) return i;
  }
  return CB_ERR;
}

// Runs when the user picks an item. After a drop the parent hears CBN_SELENDOK, CBN_CLOSEUP and,
// if the item differs from the one at the drop, CBN_SELCHANGE. A change without a drop, by arrow
// key for example, sends CBN_SELCHANGE alone.
void Chosen(HWND hwnd, int index) {
  WindowCore* core = WindowCore::FromHandle(hwnd);
  if (!core) return;
  ComboWidget* w = WidgetOf(*core);
  if (w->programmatic) return;
  if (w->closing) {
    // Cleared before the first notification, so the pending timer does not report a cancel as
    // well.
    w->closing = false;
    NotifyParentCommand(*core, CBN_SELENDOK);
    // Each notification can destroy the window, and w with it; the lookup must come before the
    // next use of either.
    if (!(core = WindowCore::FromHandle(hwnd))) return;
    NotifyParentCommand(*core, CBN_CLOSEUP);
    if (!(core = WindowCore::FromHandle(hwnd))) return;
    if (index != w->indexAtDrop) NotifyParentCommand(*core, CBN_SELCHANGE);
    return;
  }
  NotifyParentCommand(*core, CBN_SELCHANGE);
}

// Creates the widget for a "COMBOBOX" window and answers the window's messages from it. The object
// holds no state of a single combo box: that is in the WindowCore and its ComboWidget, passed in
// or looked up on each call.
class ComboBoxClass : public WindowClass {
 public:
  explicit ComboBoxClass(const char* name = "COMBOBOX") : WindowClass(name, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, kNoBackground) {}

  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new ComboWidget(&core, parent);
    w->setEditable(Editable(core));
    // Without this, Qt would add typed text to the list when Enter is pressed.
    w->setInsertPolicy(QComboBox::NoInsert);
    w->setItemDelegate(new ComboDelegate(w, w));
    w->setFocusPolicy(Qt::StrongFocus);
    w->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The connections below keep the handle, not the core, and look it up when they fire, since
    // the window may be gone by then.
    const HWND hwnd = core.Handle();
    QObject::connect(w, qOverload<int>(&QComboBox::activated), w, [hwnd](int i) { Chosen(hwnd, i); });
    if (QLineEdit* edit = w->lineEdit()) {
      // textEdited fires for the user's typing but not for text set by the program, so SetText
      // causes no edit notifications.
      QObject::connect(edit, &QLineEdit::textEdited, edit, [hwnd] {
        WindowCore* c = WindowCore::FromHandle(hwnd);
        if (!c) return;
        NotifyParentCommand(*c, CBN_EDITUPDATE);
        if ((c = WindowCore::FromHandle(hwnd))) NotifyParentCommand(*c, CBN_EDITCHANGE);
      });
    }
    return w;
  }
  // Splits the requested height in two: the whole of it is remembered for the dropped list, and
  // the window shrinks to its field. A request of 200 with a field of 21 gives a window 21 high
  // and a dropped height of 200. CBS_SIMPLE keeps the full height.
  void AdjustGeometry(WindowCore& core, QRect& rect) const override {
    ComboWidget* w = WidgetOf(core);
    w->droppedHeight = rect.height();
    // Measured once; later moves must not overwrite a height set through CB_SETITEMHEIGHT.
    if (!w->fieldHeight) {
      if (OwnerDrawn(core)) {
        // Item number UINT(-1) asks the parent for the field's height, number 0 for that of the
        // rows. The 6 pixels are added here and taken off again in CB_GETITEMHEIGHT.
        w->fieldHeight = MeasureOwnerItem(core, ODT_COMBOBOX, UINT(-1), 0, 15) + 6;
        w->itemHeight = MeasureOwnerItem(core, ODT_COMBOBOX, 0, 0, 13);
      } else {
        w->fieldHeight = std::max(21, QFontMetrics(w->font()).height() + 8);
      }
    }
    rect.setHeight(Kind(core) == CBS_SIMPLE ? rect.height() : w->fieldHeight);
  }
  CWnd* MakeObject() const override { return new CComboBox; }
  bool PaintsNatively(const WindowCore&) const override { return true; }
  UINT DlgCode(const WindowCore&) const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
  void SetText(WindowCore& core, const std::string& text) const override {
    // The text is kept in the core even for a drop-down list, though GetText there answers with
    // the selected item.
    core.text = text;
    ComboWidget* w = WidgetOf(core);
    if (Editable(core)) {
      w->programmatic = true;
      w->setEditText(Q(text));
      w->programmatic = false;
    }
  }
  std::string GetText(const WindowCore& core) const override {
    ComboWidget* w = WidgetOf(core);
    if (Editable(core)) return S(w->currentText());
    return w->currentIndex() >= 0 && HasStrings(core) ? S(w->itemText(w->currentIndex())) : std::string();
  }
  // Owner-drawn heights come from the parent and are left alone when the font changes.
  void FontChanged(WindowCore& core) const override {
    WindowClass::FontChanged(core);
    ComboWidget* w = WidgetOf(core);
    if (!OwnerDrawn(core)) {
      w->fieldHeight = std::max(21, QFontMetrics(w->font()).height() + 8);
      if (Kind(core) != CBS_SIMPLE) w->resize(w->width(), w->fieldHeight);
    }
  }

  // Returns true when the message is answered, with the answer in *r, and false to leave it to the
  // default handling.
  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    ComboWidget* w = WidgetOf(core);
    // Taken before the message acts; insert relies on it being the old count, while
    // CB_DELETESTRING asks the widget again for the new one.
    const int n = w->count();
    auto valid = [&](int i) { return i >= 0 && i < n; };
    // Runs a change by the program with the notifications to the parent held back.
    auto quietly = [w](auto&& fn) {
      w->programmatic = true;
      fn();
      w->programmatic = false;
    };
    // Shared by adding and inserting: fixes the position, stores text or data, and measures the
    // item if heights vary. The answer is the position used.
    auto insert = [&](int index, LPARAM text) {
      const bool strings = HasStrings(core);
      if (index < 0 || index > n) index = n;
      quietly([&] {
        w->insertItem(index, strings && text ? Q(reinterpret_cast<const char*>(text)) : QString());
        // Data always gets a value: 0 for items with text, the passed value itself for items
        // without.
        w->setItemData(index, QVariant::fromValue<qulonglong>(strings ? 0 : qulonglong(text)), kDataRole);
        // Qt selects the first item put into an empty list, whereas a Win32 combo box stays
        // without a selection until one is set.
        if (!Editable(core) && w->currentIndex() >= 0 && n == 0) w->setCurrentIndex(-1);
      });
      // Has to follow the insertion, as the item's data is handed to the parent and the height is
      // stored on the item.
      if (core.style & CBS_OWNERDRAWVARIABLE)
        w->setItemData(index, MeasureOwnerItem(core, ODT_COMBOBOX, UINT(index),
                                               uintptr_t(w->itemData(index, kDataRole).toULongLong()), 13),
                       kHeightRole);
      return index;
    };
    *r = 0;
    switch (m) {
      case CB_ADDSTRING: {
        int index = n;
        // The new text goes after items that compare equal: "b" added to a, b, c lands at index 2.
        // The scan stops at the first greater item, so the place is right just while the list is
        // in order.
        if ((core.style & CBS_SORT) && HasStrings(core) && l) {
          const std::string key = reinterpret_cast<const char*>(l);
          index = 0;
          while (index < n && kv::CompareNoCase(key, S(w->itemText(index))) >= 0) ++index;
        }
        *r = insert(index, l);
        return true;
      }
      case CB_INSERTSTRING:
        *r = insert(int(wp), l);
        return true;
      case CB_DELETESTRING:
        if (!valid(int(wp))) {
          *r = CB_ERR;
          return true;
        }
        // The parent is told before the removal, while the item's data can still be read, so that
        // it can free what the data points to.
        if (OwnerDrawn(core))
          NotifyDeleteItem(core, ODT_COMBOBOX, UINT(wp), uintptr_t(w->itemData(int(wp), kDataRole).toULongLong()));
        quietly([&] { w->removeItem(int(wp)); });
        *r = w->count();
        return true;
      case CB_RESETCONTENT:
        // One notice per item, with its index and data, before the list is emptied.
        if (OwnerDrawn(core))
          for (int i = 0; i < n; ++i)
            NotifyDeleteItem(core, ODT_COMBOBOX, UINT(i), uintptr_t(w->itemData(i, kDataRole).toULongLong()));
        quietly([&] {
          w->clear();
          if (Editable(core)) w->setEditText(QString());
        });
        return true;
      case CB_GETCOUNT:
        *r = n;
        return true;
      case CB_GETCURSEL:
        *r = w->currentIndex();
        return true;
      case CB_SETCURSEL:
        // An invalid index becomes -1, which clears the selection.
        quietly([&] { w->setCurrentIndex(valid(int(wp)) ? int(wp) : -1); });
        *r = valid(int(wp)) ? LRESULT(wp) : CB_ERR;
        return true;
      case CB_GETLBTEXT: {
        if (!valid(int(wp)) || !l) {
          *r = CB_ERR;
          return true;
        }
        // Without strings the caller receives the item's data in place of text, so the buffer must
        // hold a uintptr_t.
        if (!HasStrings(core)) {
          *reinterpret_cast<uintptr_t*>(l) = uintptr_t(w->itemData(int(wp), kDataRole).toULongLong());
          *r = sizeof(uintptr_t);
          return true;
        }
        const std::string t = S(w->itemText(int(wp)));
        // Copies the terminating zero as well. The buffer must therefore hold one byte more than
        // CB_GETLBTEXTLEN answers; the message carries no size to check against.
        std::memcpy(reinterpret_cast<char*>(l), t.c_str(), t.size() + 1);
        *r = LRESULT(t.size());
        return true;
      }
      case CB_GETLBTEXTLEN:
        *r = valid(int(wp)) ? (HasStrings(core) ? LRESULT(S(w->itemText(int(wp))).size()) : LRESULT(sizeof(uintptr_t)))
                            : CB_ERR;
        return true;
      case CB_GETITEMDATA:
        *r = valid(int(wp)) ? LRESULT(w->itemData(int(wp), kDataRole).toULongLong()) : CB_ERR;
        return true;
      // Success answers 0, a bad index CB_ERR.
      case CB_SETITEMDATA:
        if (!valid(int(wp))) {
          *r = CB_ERR;
          return true;
        }
        w->setItemData(int(wp), QVariant::fromValue<qulonglong>(qulonglong(l)), kDataRole);
        return true;
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        *r = l ? Find(w, int(wp), Q(reinterpret_cast<const char*>(l)), m == CB_FINDSTRINGEXACT) : CB_ERR;
        return true;
      case CB_SELECTSTRING: {
        // Matches by prefix, as CB_FINDSTRING does. When nothing matches, the selection stays as
        // it was.
        const int i = l ? Find(w, int(wp), Q(reinterpret_cast<const char*>(l)), false) : CB_ERR;
        if (i != CB_ERR) quietly([&] { w->setCurrentIndex(i); });
        *r = i;
        return true;
      }
      case CB_SHOWDROPDOWN:
        // Goes through the overridden popup methods, so the parent gets the same notifications as
        // when the user opens or closes the list.
        if (wp)
          w->showPopup();
        else
          w->hidePopup();
        *r = TRUE;
        return true;
      case CB_GETDROPPEDSTATE:
        *r = w->dropped;
        return true;
      case CB_GETDROPPEDCONTROLRECT: {
        if (!l) return true;
        RECT rc;
        core.wnd->GetWindowRect(&rc);
        // The rectangle covers field and list together: a window top of 100 and a dropped height
        // of 150 give a bottom of 250.
        rc.bottom = rc.top + w->droppedHeight;
        *reinterpret_cast<RECT*>(l) = rc;
        *r = TRUE;
        return true;
      }
      case CB_SETITEMHEIGHT:
        if (int(wp) == -1) {
          // Mirrors the 6 pixels of AdjustGeometry: setting 18 makes the field 24 high, and
          // CB_GETITEMHEIGHT answers 18 again.
          w->fieldHeight = int(l) + 6;
          if (Kind(core) != CBS_SIMPLE) w->resize(w->width(), w->fieldHeight);
        } else if ((core.style & CBS_OWNERDRAWVARIABLE) && valid(int(wp))) {
          w->setItemData(int(wp), int(l), kHeightRole);
        } else {
          // Without variable heights the index is ignored and the height holds for the whole list.
          w->itemHeight = int(l);
        }
        return true;
      case CB_GETITEMHEIGHT:
        if (int(wp) == -1)
          *r = w->fieldHeight - 6;
        else if ((core.style & CBS_OWNERDRAWVARIABLE) && valid(int(wp)))
          *r = w->itemData(int(wp), kHeightRole).toInt();
        else
          *r = w->ItemHeight();
        return true;
      case CB_LIMITTEXT:
        // A limit of 0 restores 32767, the default maximum of a Qt line edit.
        if (QLineEdit* e = w->lineEdit()) e->setMaxLength(wp ? int(wp) : 32767);
        *r = TRUE;
        return true;
      case CB_GETEDITSEL: {
        int s = 0, e = 0;
        if (QLineEdit* le = w->lineEdit()) {
          // Without a selection, start and end are both the cursor position.
          s = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
          e = le->hasSelectedText() ? le->selectionEnd() : s;
        }
        // The optional pointers receive the full positions; the packed answer has 16 bits for
        // each. A selection from 2 to 5 answers 0x00050002.
        if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(s);
        if (l) *reinterpret_cast<DWORD*>(l) = DWORD(e);
        *r = MAKELRESULT(s, e);
        return true;
      }
      case CB_SETEDITSEL:
        if (QLineEdit* le = w->lineEdit()) {
          // The words are read as signed, so that 0xFFFF counts as -1.
          const int s = int16_t(LOWORD(l)), e = int16_t(HIWORD(l));
          const int len = int(le->text().size());
          // Positions past the text are cut to its length: with 5 characters, an end of 9 becomes
          // 5. Start 0 with end -1 selects the whole text.
          const int a = s < 0 ? le->cursorPosition() : std::min(s, len);
          const int b = e < 0 ? len : std::min(e, len);
          le->setSelection(a, b - a);
          *r = TRUE;
        } else {
          *r = CB_ERR;
        }
        return true;
      case CB_SETDROPPEDWIDTH:
        // Takes effect the next time the list opens, and then just if it is wider than the
        // control.
        w->droppedWidth = int(wp);
        *r = int(wp);
        return true;
      case CB_GETDROPPEDWIDTH:
        *r = std::max(w->droppedWidth, w->width());
        return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        NotifyParentCommand(core, m == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return true;
      case WM_KEYDOWN:
      case WM_KEYUP:
        // The combo box and its edit field take the keys as Qt has them.
        if (QEvent* ev = core.CurrentEventFor(m)) core.host->BaseEvent(ev);
        return true;
      case WM_CHAR:
        return true;  // the key press went to Qt with WM_KEYDOWN
      default:
        return false;
    }
  }
};

// The items of an extended combo box: indented, with their image-list pictures.
class ComboExDelegate : public ImageListDelegate {
 public:
  // The image list is looked up through the widget at each use, so a list set later by
  // CBEM_SETIMAGELIST shows without a new delegate.
  ComboExDelegate(QObject* parent, ComboWidget* combo)
      : ImageListDelegate(parent, [combo] { return combo->images; }), combo_(combo) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem indented = option;
    // Moves the left edge alone, keeping the right one: an item of level 2 starts 20 pixels
    // further in.
    indented.rect.setLeft(option.rect.left() + kIndentPx * index.data(kIndentRole).toInt());
    ImageListDelegate::paint(p, indented, index);
  }
  // The width grows by the same indent that paint uses, and the row is never lower than the common
  // item height.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = ImageListDelegate::sizeHint(option, index);
    size.rwidth() += kIndentPx * index.data(kIndentRole).toInt();
    size.setHeight(std::max(size.height(), combo_->ItemHeight()));
    return size;
  }

 private:
  ComboWidget* combo_;
};

// Extends the plain combo box with items described by COMBOBOXEXITEM. It handles the CBEM_
// messages and the notices of deletion itself and passes the rest to ComboBoxClass, working on the
// same ComboWidget and data role.
class ComboBoxExClass : public ComboBoxClass {
 public:
  ComboBoxExClass() : ComboBoxClass(WC_COMBOBOXEX) {}
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    // Always a drop-down list; the pictures come from the image list.
    core.style = (core.style & ~DWORD(3)) | CBS_DROPDOWNLIST;
    // The style must be settled before this call, as the base class decides from it whether the
    // widget gets an edit field.
    HostHooks* host = ComboBoxClass::CreateHost(core, parent);
    auto* w = static_cast<ComboWidget*>(host);
    w->setItemDelegate(new ComboExDelegate(w, w));
    return host;
  }
  CWnd* MakeObject() const override { return new CComboBoxEx; }

  // Fills in just the fields that the mask asks for; the others keep what the caller had there.
  static void Describe(ComboWidget* w, int index, COMBOBOXEXITEM* item) {
    if ((item->mask & CBEIF_TEXT) && item->pszText && item->cchTextMax > 0) {
      const std::string t = S(w->itemText(index));
      // Leaves room for the zero: with cchTextMax 5, a text of 8 bytes is cut to 4.
      const size_t n = std::min<size_t>(t.size(), size_t(item->cchTextMax - 1));
      std::memcpy(item->pszText, t.data(), n);
      item->pszText[n] = 0;
    }
    if (item->mask & CBEIF_IMAGE) item->iImage = w->itemData(index, kImageRole).toInt();
    if (item->mask & CBEIF_SELECTEDIMAGE) {
      const QVariant selected = w->itemData(index, kSelectedImageRole);
      // An item that was given no picture for the selected state reports its normal one.
      item->iSelectedImage = selected.isValid() ? selected.toInt() : w->itemData(index, kImageRole).toInt();
    }
    // The role holds the overlay as a drawing mask, the index shifted up by 8 bits: overlay 2 is
    // stored as 0x200 and read back as 2.
    if (item->mask & CBEIF_OVERLAY) item->iOverlay = int(w->itemData(index, kOverlayRole).toUInt() >> 8);
    if (item->mask & CBEIF_INDENT) item->iIndent = w->itemData(index, kIndentRole).toInt();
    if (item->mask & CBEIF_LPARAM) item->lParam = LPARAM(w->itemData(index, kDataRole).toULongLong());
  }
  // The counterpart of Describe: fields outside the mask leave the item's present values
  // untouched, so a caller can change the picture without resending the text.
  static void Apply(ComboWidget* w, int index, const COMBOBOXEXITEM& item) {
    if ((item.mask & CBEIF_TEXT) && item.pszText) w->setItemText(index, Q(item.pszText));
    if (item.mask & CBEIF_IMAGE) w->setItemData(index, item.iImage, kImageRole);
    if (item.mask & CBEIF_SELECTEDIMAGE) w->setItemData(index, item.iSelectedImage, kSelectedImageRole);
    if (item.mask & CBEIF_OVERLAY) w->setItemData(index, INDEXTOOVERLAYMASK(item.iOverlay), kOverlayRole);
    if (item.mask & CBEIF_INDENT) w->setItemData(index, item.iIndent, kIndentRole);
    if (item.mask & CBEIF_LPARAM) w->setItemData(index, QVariant::fromValue<qulonglong>(qulonglong(item.lParam)), kDataRole);
  }
  // CBEN_DELETEITEM for the item; false when the parent destroyed the control meanwhile.
  static bool TellDeleted(WindowCore& core, int index) {
    const HWND hwnd = core.Handle();
    NMCOMBOBOXEX nm{};
    nm.ceItem.mask = CBEIF_LPARAM;
    nm.ceItem.iItem = index;
    // The data is read before the parent is told and while the item still exists, so callers must
    // remove the item after this call, not before.
    nm.ceItem.lParam = LPARAM(WidgetOf(core)->itemData(index, kDataRole).toULongLong());
    NotifyParent(core, &nm.hdr, CBEN_DELETEITEM);
    return WindowCore::FromHandle(hwnd) != nullptr;
  }

  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    ComboWidget* w = WidgetOf(core);
    const int n = w->count();
    *r = 0;
    switch (m) {
      case CBEM_INSERTITEM: {
        const auto* item = reinterpret_cast<const COMBOBOXEXITEM*>(l);
        if (!item) {
          *r = -1;
          return true;
        }
        // Position -1 or one past the end appends, and the answer is the position used.
        const int index = item->iItem < 0 || item->iItem > n ? n : int(item->iItem);
        w->programmatic = true;
        w->insertItem(index, QString());
        w->programmatic = false;
        // Gives the item a defined value first, in case the mask carries no CBEIF_LPARAM.
        w->setItemData(index, QVariant::fromValue<qulonglong>(0), kDataRole);
        Apply(w, index, *item);
        *r = index;
        return true;
      }
      case CBEM_GETITEM:
      case CBEM_SETITEM: {
        auto* item = reinterpret_cast<COMBOBOXEXITEM*>(l);
        // Item -1 is the selection field, which shows the selected item.
        const int index = item && item->iItem == -1 ? w->currentIndex() : item ? int(item->iItem) : -1;
        // The result stays 0, which tells the caller of a failure; this covers a null item, and
        // item -1 when nothing is selected.
        if (index < 0 || index >= n) return true;
        if (m == CBEM_GETITEM)
          Describe(w, index, item);
        else
          Apply(w, index, *item);
        // The field may be showing the changed item, so the control is repainted too.
        w->update();
        *r = TRUE;
        return true;
      }
      case CBEM_SETIMAGELIST:
        *r = LRESULT(w->images);
        w->images = reinterpret_cast<HIMAGELIST>(l);
        w->view()->update();
        return true;
      case CBEM_GETIMAGELIST:
        *r = LRESULT(w->images);
        return true;
      case CBEM_DELETEITEM:
        // A bad index sends no notice and falls through to the base class, which answers CB_ERR.
        // In Win32 CBEM_DELETEITEM is the same message as CB_DELETESTRING, so the base class does
        // the removal.
        if (int(wp) >= 0 && int(wp) < n && !TellDeleted(core, int(wp))) return true;
        return ComboBoxClass::Proc(core, m, wp, l, r);
      case CB_RESETCONTENT:
        // Returns at once if a handler destroyed the control, because core and w are then gone.
        for (int i = 0; i < n; ++i)
          if (!TellDeleted(core, i)) return true;
        return ComboBoxClass::Proc(core, m, wp, l, r);
      case WM_DESTROY:
        // The items go with the control, each told to the parent.
        for (int i = 0; i < n; ++i)
          if (!TellDeleted(core, i)) return true;
        // The list is emptied after the last notice, so the items cannot be reported a second
        // time; returning false lets the destruction go on.
        w->programmatic = true;
        w->clear();
        w->programmatic = false;
        return false;
      default: return ComboBoxClass::Proc(core, m, wp, l, r);
    }
  }
};

}  // namespace

// Must run before a window of either class is created, since Create names its class by string.
void RegisterComboBoxClass() {
  RegisterClassObject(std::make_unique<ComboBoxClass>());
  RegisterClassObject(std::make_unique<ComboBoxExClass>());
}

}  // namespace kv::ui
