#pragma once
// Private to platform/ui: what the standard control classes share.
#include <QColor>
#include <QImage>
#include <QFont>
#include <QPainter>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/ImageList.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WindowCore.h"

namespace kv::ui {

// An item's text as list and combo boxes hand it out: the length first (negative when
// the item does not exist: `error` is returned), then the text message into a buffer.
inline int ReadItemText(const CWnd& control, UINT textMessage, int index, int length, std::string& text,
                        int error) {
  if (length < 0) {
    text.clear();
    return error;
  }
  std::string buf(size_t(length) + 1, '\0');
  control.SendMessage(textMessage, WPARAM(index), LPARAM(buf.data()));
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  text = std::move(buf);
  return int(text.size());
}

// The owner-draw messages a list or combo box gets back from its parent; false for any
// other message.
template <typename Control>
bool DispatchOwnerDraw(Control& control, UINT message, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM: control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return true;
    case WM_MEASUREITEM: control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); return true;
    case WM_DELETEITEM: control.DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); return true;
    default: return false;
  }
}

// What a parent answers to WM_CTLCOLOR... for a control: text colour, text background
// and the brush that fills the control (each absent when the parent left the default).
struct ControlColors {
  std::optional<QColor> text;
  std::optional<QColor> background;  // the text background (opaque mode)
  bool transparent = false;
  std::optional<QColor> brush;  // the fill of the control
};
ControlColors AskControlColors(WindowCore& control, UINT message);

// Text conversions at the window boundary.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }
// Line breaks of multi-line controls: "\r\n" outside, "\n" inside Qt.
QString FromWindowsLines(const QString& text);
QString ToWindowsLines(const QString& text);

// Draws text with the DrawText flags of the old interface (DT_...) into `rect`.
void DrawTextFlags(QPainter& p, const QRect& rect, const QString& text, unsigned format);

// A window's own client rectangle in its client coordinates.
inline QRect ClientRect(const WindowCore& core) { return QRect(QPoint(0, 0), core.ClientSize()); }

// Lets the control's parent draw one item (WM_DRAWITEM) on a bitmap of `size`, filled
// with `background` first and with the control's font selected, and answers the
// picture. For owner-drawn list and combo boxes.
QImage OwnerDrawItem(WindowCore& control, UINT ctlType, UINT itemId, UINT state, uintptr_t data,
                     QSize size, COLORREF background);
// WM_PAINT of a whole owner-drawn control (button, static): the parent draws it through
// WM_DRAWITEM into the paint context. Answers true (painted, or the window went away).
bool PaintOwnerDrawnControl(WindowCore& control, UINT ctlType, UINT state);
// Asks the parent for an item's height (WM_MEASUREITEM); `fallback` when it sets none.
int MeasureOwnerItem(WindowCore& control, UINT ctlType, UINT itemId, uintptr_t data, int fallback);
// WM_DELETEITEM to the parent of an owner-drawn list or combo box.
void NotifyDeleteItem(WindowCore& control, UINT ctlType, UINT itemId, uintptr_t data);

// A tab's text keeps this far from either side of its tab.
constexpr int kTabTextInsetPx = 4;

// Item roles of the views that show image-list pictures (tree and list views).
constexpr int kImageRole = Qt::UserRole + 10;          // image index (absent: 0)
constexpr int kSelectedImageRole = Qt::UserRole + 11;  // image when selected (absent: the image)
constexpr int kOverlayRole = Qt::UserRole + 12;        // overlay bits (INDEXTOOVERLAYMASK)
constexpr int kDropHiliteRole = Qt::UserRole + 13;     // drawn as a drop target

// Draws the image-list picture of each item beside its text, read at paint time from
// the list `list` answers (none: no pictures), and drop-highlighted items as selected.
class ImageListDelegate : public QStyledItemDelegate {
 public:
  ImageListDelegate(QObject* parent, std::function<HIMAGELIST()> list)
      : QStyledItemDelegate(parent), list_(std::move(list)) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  std::function<HIMAGELIST()> list_;
};

// The label editor of a list or tree view: an edit control child of `control` holding
// `text`, hidden until ShowLabelEditor places it; null when it cannot be made.
HWND MakeLabelEditor(CWnd* control, const std::string& text);
// Places the editor over `label` and gives it the focus with its text selected. Enter
// takes the text, Escape cancels and losing the focus to another control takes it as well: `end` (cancel)
// runs then, once the editor's widget has finished with its event.
void ShowLabelEditor(HWND editor, const QRect& label, std::function<void(bool cancel)> end);

// Watches a label editor's widget: Enter takes the text, Escape cancels, and losing the
// focus to another control takes it as well (the window losing its activation does not end
// the edit). `end` runs later, once the widget has finished with its event
// (ending destroys the editor), with whether the edit was cancelled.
// A mouse press on the Cancel button of the editor's window takes the focus as well: there
// the decision waits until the button is released, so the window's cancel handling sees
// the edit still open and can end it as cancelled; a press that ends without a click
// takes the text.
class LabelEditorWatch : public QObject {
 public:
  LabelEditorWatch(QObject* parent, HWND editor, std::function<void(bool cancel)> end)
      : QObject(parent), editor_(editor), end_(std::move(end)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void End(bool cancel);
  void WaitForRelease(bool wait);
  HWND editor_;
  std::function<void(bool)> end_;
  bool waitingForRelease_ = false;
};

// Registration of the control classes (one function per control file).
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterTrackBarClass();
void RegisterUpDownClass();
void RegisterProgressClass();
void RegisterTabClass();
void RegisterTreeViewClass();
void RegisterListViewClass();
void RegisterRichEditClass();
void RegisterMonthCalClass();
void RegisterDateTimePickClass();
void RegisterToolTipClass();
void RegisterDialogClass();
void RegisterGridClass();

}  // namespace kv::ui
