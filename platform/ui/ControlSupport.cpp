/*
 * Helpers the controls share: questions to the parent window, text conversion and drawing, and
 * in-place label editing. The owner-draw and colour helpers send the parent a structure or a
 * device context and read back what it left there. For a label edit, MakeLabelEditor creates the
 * edit control, ShowLabelEditor places it and attaches a LabelEditorWatch, and the watch turns
 * Enter, Escape or lost focus into a deferred call of the end callback.
 */
#include "platform/ui/ControlSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextLayout>
#include <QTimer>

#include <vector>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Edit.h"

namespace kv::ui {

HWND MakeLabelEditor(CWnd* control, const std::string& text) {
  auto* edit = new CEdit;
  // Without WS_VISIBLE and with an empty rectangle nothing shows yet.
  if (!edit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT, CRect(0, 0, 0, 0), control, 1)) {
    delete edit;
    return nullptr;
  }
  const HWND editor = edit->GetSafeHwnd();
  // The caller gets only a handle, so the flag records that the CEdit made with new belongs to its
  // window.
  if (WindowCore* ec = WindowCore::FromHandle(editor)) ec->ownsObject = true;
  if (CFont* font = control->GetFont()) edit->SetFont(font, FALSE);
  edit->SetWindowText(text);
  return editor;
}

void ShowLabelEditor(HWND editor, const QRect& label, std::function<void(bool cancel)> end) {
  CWnd* editWnd = CWnd::FromHandle(editor);
  if (!editWnd) return;
  editWnd->SetWindowPos(nullptr, label.left(), label.top(), label.width(), label.height() + 2,
                        SWP_NOZORDER | SWP_SHOWWINDOW);
  // Looked up only after SetWindowPos, whose messages can run other handlers.
  WindowCore* ec = WindowCore::FromHandle(editor);
  if (!ec) return;
  // As a child of the widget the watch dies with it, and its parent() later tells the editor's own
  // events from others.
  if (ec->widget) ec->widget->installEventFilter(new LabelEditorWatch(ec->widget, editor, std::move(end)));
  editWnd->SetFocus();
  editWnd->SendMessage(EM_SETSEL, 0, -1);
}

// Compares a fresh context before and after the message, so a parent that sets a colour equal to
// the default counts as having left it alone.
ControlColors AskControlColors(WindowCore& control, UINT message) {
  ControlColors out;
  WindowCore* parent = control.IsChild() ? control.parent : control.owner;
  if (!parent) return out;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  const COLORREF text0 = dc.GetTextColor();
  const COLORREF bk0 = dc.GetBkColor();
  const int mode0 = dc.GetBkMode();
  const LRESULT r = parent->Send(message, WPARAM(&dc), LPARAM(control.Handle()));
  if (dc.GetTextColor() != text0) out.text = ToQColor(dc.GetTextColor());
  if (dc.GetBkColor() != bk0) out.background = ToQColor(dc.GetBkColor());
  out.transparent = dc.GetBkMode() == TRANSPARENT && mode0 != TRANSPARENT;
  // The answer is taken as a CBrush pointer, not a GDI handle. Brushes that are neither solid nor
  // null leave the fill absent.
  if (auto* brush = reinterpret_cast<CBrush*>(r); r && brush->IsValid()) {
    const LOGBRUSH& lb = brush->Data();
    if (lb.lbStyle == BS_SOLID) out.brush = ToQColor(lb.lbColor);
    if (lb.lbStyle == BS_NULL) out.transparent = true;
  }
  return out;
}

QImage OwnerDrawItem(WindowCore& control, UINT ctlType, UINT itemId, UINT state, uintptr_t data,
                     QSize size, COLORREF background) {
  // An empty size still gives a picture: 0 by 20 becomes 1 by 20.
  const int w = std::max(1, size.width()), h = std::max(1, size.height());
  QImage out(w, h, QImage::Format_RGB32);
  out.fill(ToQColor(background));
  WindowCore* parent = control.IsChild() ? control.parent : control.owner;
  if (!parent) return out;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  bmp.CreateBitmap(w, h);
  CBitmap* oldBmp = dc.SelectObject(&bmp);
  // The bitmap needs the background too, since its pixels replace the whole of `out` at the end.
  dc.FillSolidRect(0, 0, w, h, background);
  CFont* oldFont = control.font ? dc.SelectObject(control.font) : nullptr;
  DRAWITEMSTRUCT dis{ctlType, control.id, itemId, ODA_DRAWENTIRE, state, control.Handle(), &dc,
                     RECT{0, 0, w, h}, data};
  parent->Send(WM_DRAWITEM, control.id, LPARAM(&dis));
  if (oldFont) dc.SelectObject(oldFont);
  dc.Flush();
  dc.SelectObject(oldBmp);
  // The negative height asks for rows from the top down, and 32 bits per pixel match Format_RGB32,
  // so the rows land in the QImage as they are.
  BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  bmp.GetDIBits(0, h, out.bits(), bih);
  return out;
}

bool PaintOwnerDrawnControl(WindowCore& control, UINT ctlType, UINT state) {
  // Kept because `control` may be gone after WM_DRAWITEM; the handle can still be looked up then.
  const HWND hwnd = control.Handle();
  PAINTSTRUCT ps;
  CDC* dc = control.wnd->BeginPaint(&ps);
  if (!dc) return true;
  const QSize s = control.ClientSize();
  DRAWITEMSTRUCT dis{ctlType, control.id, 0, ODA_DRAWENTIRE, state, hwnd, dc, RECT{0, 0, s.width(), s.height()}, 0};
  if (WindowCore* p = control.parent ? control.parent : control.owner) p->Send(WM_DRAWITEM, control.id, LPARAM(&dis));
  // The parent may have destroyed the control while drawing it.
  if (WindowCore* c = WindowCore::FromHandle(hwnd)) c->wnd->EndPaint(&ps);
  return true;
}

int MeasureOwnerItem(WindowCore& control, UINT ctlType, UINT itemId, uintptr_t data, int fallback) {
  WindowCore* parent = control.IsChild() ? control.parent : control.owner;
  if (!parent) return fallback;
  // The height starts as the fallback, so a parent that ignores the message keeps it. With a
  // fallback of 16, an answer of 24 gives 24 and an answer of 0 gives 16.
  MEASUREITEMSTRUCT mis{ctlType, control.id, itemId, UINT(control.ClientSize().width()), UINT(fallback), data};
  parent->Send(WM_MEASUREITEM, control.id, LPARAM(&mis));
  return int(mis.itemHeight) > 0 ? int(mis.itemHeight) : fallback;
}

void NotifyDeleteItem(WindowCore& control, UINT ctlType, UINT itemId, uintptr_t data) {
  DELETEITEMSTRUCT dis{ctlType, control.id, itemId, control.Handle(), data};
  if (WindowCore* parent = control.IsChild() ? control.parent : control.owner)
    parent->Send(WM_DELETEITEM, control.id, LPARAM(&dis));
}

QString FromWindowsLines(const QString& text) {
  QString t = text;
  // Pairs go first; otherwise "a\r\nb" would end up with two line breaks.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

QString ToWindowsLines(const QString& text) {
  QString t = text;
  // Qt's paragraph separator counts as a line break too. The input must hold bare "\n": a "\r\n"
  // would come out as "\r\r\n".
  t.replace(QChar(0x2029), QLatin1Char('\n'));
  t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return t;
}

void DrawTextFlags(QPainter& p, const QRect& rect, const QString& text, unsigned format) {
  int flags = 0;
  if (format & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  // Vertical alignment counts for a single line only; other text starts at the top and may wrap.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
      flags |= Qt::AlignBottom;
    else
      flags |= Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  }
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  QString shown = text;
  if (!(format & DT_NOPREFIX)) {
    flags |= Qt::TextShowMnemonic;
  }
  if (format & (DT_END_ELLIPSIS | 0x4000 /* path */ | 0x40000 /* word */)) {
    const Qt::TextElideMode mode = (format & 0x4000) ? Qt::ElideMiddle : Qt::ElideRight;
    QString plain = shown;
    // Prefixes are resolved before eliding, so that '&' takes no width and is not cut from its
    // letter. "R&&D &Plan" becomes "R&D Plan", with U+E000 standing in for "&&" meanwhile. The
    // mnemonic flag then goes, or the remaining '&' would be read as a prefix again.
    if (!(format & DT_NOPREFIX)) {
      plain.replace(QLatin1String("&&"), QChar(0xE000));
      plain.remove(QLatin1Char('&'));
      plain.replace(QChar(0xE000), QLatin1Char('&'));
      flags &= ~Qt::TextShowMnemonic;
    }
    shown = p.fontMetrics().elidedText(plain, mode, rect.width());
  }
  if (format & DT_NOCLIP)
    p.drawText(rect, flags | Qt::TextDontClip, shown);
  else {
    p.save();
    // Intersecting keeps any clip the caller has already set.
    p.setClipRect(rect, Qt::IntersectClip);
    p.drawText(rect, flags, shown);
    p.restore();
  }
}

namespace {
// Whether `focus` is the widget of the Cancel button in the top-level window holding `editor`.
bool IsCancelButtonOfWindow(HWND editor, const QWidget* focus) {
  WindowCore* top = WindowCore::FromHandle(editor);
  if (!top || !focus) return false;
  while (top->parent) top = top->parent;
  // Walks the window tree with an explicit stack until it meets the focused widget. That widget
  // must have both the id IDCANCEL and the class BUTTON; a focus outside the tree answers false.
  std::vector<WindowCore*> open{top};
  while (!open.empty()) {
    WindowCore* c = open.back();
    open.pop_back();
    if (c->widget == focus) return c->id == IDCANCEL && c->cls && c->cls->Name() == "BUTTON";
    open.insert(open.end(), c->children.begin(), c->children.end());
  }
  return false;
}
}  // namespace

bool LabelEditorWatch::eventFilter(QObject* watched, QEvent* e) {
  if (waitingForRelease_) {
    // The button has had its release (and its click) once this event is handled.
    if (e->type() == QEvent::MouseButtonRelease) {
      WaitForRelease(false);
      End(false);
    }
    // While waiting, the filter sits on the application and sees events of other objects, whose
    // keys and focus changes must not end the edit.
    if (watched != parent()) return false;
  }
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      End(key == Qt::Key_Escape);
      // The key is consumed, so the edit control does not handle it as well.
      return true;
    }
  } else if (e->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    // The window losing its activation (to another window, or for a moment while the
    // window manager passes the focus around) or a pop-up menu takes the keyboard only for a
    // while: the editor stays the window's focus, gets the keys again when the window is
    // active once more, and the edit goes on.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
      return QObject::eventFilter(watched, e);
    // The button state also catches a focus moved by code during a mouse press, where the reason
    // is not the mouse.
    const bool byMouse = reason == Qt::MouseFocusReason || IsKeyDown(VK_LBUTTON);
    if (byMouse && IsCancelButtonOfWindow(editor_, QApplication::focusWidget()))
      WaitForRelease(true);
    else
      End(false);
  }
  return QObject::eventFilter(watched, e);
}

void LabelEditorWatch::WaitForRelease(bool wait) {
  // Keeps installing and removing the application filter in step with the flag.
  if (wait == waitingForRelease_) return;
  waitingForRelease_ = wait;
  if (wait)
    QApplication::instance()->installEventFilter(this);
  else
    QApplication::instance()->removeEventFilter(this);
}

void LabelEditorWatch::End(bool cancel) {
  // The zero timer runs after the current event, because `end` destroys the editor whose event is
  // being filtered. The lambda holds its own copy of the callback and does not touch the watch,
  // which may be gone by then.
  QTimer::singleShot(0, [end = end_, cancel] { end(cancel); });
}

}  // namespace kv::ui
