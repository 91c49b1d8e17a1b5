// The "EDIT" class: a Qt line edit (single line) or plain-text edit (multi-line) whose
// text only changes through the edit's messages.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <cstring>

#include "platform/Text.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Edit.h"

// Gives an edit control its behaviour by translating Windows edit messages into calls on a Qt
// widget. CreateHost builds a QLineEdit or a QPlainTextEdit depending on ES_MULTILINE and puts an
// EditImpl beside it, so that Proc can serve both through one interface. Messages carry Windows
// positions, where a line end counts two, while EditImpl works in Qt positions, where it counts
// one; Proc converts at the border. Keys, composed text, drops and menu commands go back through
// Send as messages and end in the same few helpers. A change of text then comes back through Qt's
// textChanged signal and goes to the parent as EN_UPDATE and EN_CHANGE.
IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, WPARAM(&s), LPARAM(&e));
  start = int(s);
  end = int(e);
}

// Asks for the length first, sizes a buffer from it and lets EM_GETLINE fill that. A negative line
// index gives an empty string.
std::string CEdit::GetLine(int line) const {
  const int index = LineIndex(line);
  if (index < 0) return {};
  const int len = LineLength(index);
  // Four bytes per character leave room for characters that take several bytes. The extra 8 keep
  // the buffer big enough for the two-byte capacity even on an empty line: length 0 gives 8 bytes
  // and a capacity of 7, length 5 gives 28 and 27.
  std::string buf(size_t(std::max(len, 0)) * 4 + 8, '\0');
  const auto cap = uint16_t(std::min<size_t>(buf.size() - 1, 0xFFFF));
  // EM_GETLINE expects the capacity in the first two bytes of the buffer that it is about to
  // overwrite, so this must come before the send. Being 16 bits wide, it tops out at 65535.
  std::memcpy(buf.data(), &cap, sizeof(cap));
  const LRESULT n = SendMessage(EM_GETLINE, WPARAM(line), LPARAM(buf.data()));
  // The line comes back without a terminating zero, so the returned count alone tells where it
  // ends.
  buf.resize(size_t(std::max<LRESULT>(n, 0)));
  return buf;
}

namespace kv::ui {

namespace {

bool Multi(const WindowCore& core) { return core.style & ES_MULTILINE; }

// One interface over both Qt edits; positions here are Qt positions ("\n" counts one).
class EditImpl {
 public:
  virtual ~EditImpl() = default;
  virtual QString Text() const = 0;
  virtual void SetText(const QString& text) = 0;
  // Gives start <= end whichever way the selection was made; with nothing selected both are the
  // caret position.
  virtual void Selection(int* start, int* end) const = 0;
  virtual void Select(int start, int end) = 0;
  virtual void Insert(const QString& text) = 0;  // replaces the selection
  virtual void Backspace() = 0;
  virtual void Delete() = 0;
  virtual void Undo() = 0;
  virtual bool CanUndo() const = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual int PositionAt(QPoint viewportPoint) const = 0;
  virtual int FirstVisibleLine() const { return 0; }
  int limit = 0;  // 0: the default limit
  // Set by the textChanged handler on a user's change, cleared by SetText, and read or written by
  // EM_GETMODIFY and EM_SETMODIFY.
  bool modified = false;
  bool programmatic = false;  // a change made by WM_SETTEXT
  // Kept to answer EM_GETPASSWORDCHAR. The masking on screen comes from Qt's echo mode, not from
  // this character.
  char32_t passwordChar = 0;
};

class LineImpl : public EditImpl {
 public:
  explicit LineImpl(QLineEdit* e) : e_(e) {}
  QString Text() const override { return e_->text(); }
  void SetText(const QString& t) override { e_->setText(t); }
  void Selection(int* s, int* e) const override {
    if (e_->hasSelectedText()) {
      *s = e_->selectionStart();
      *e = e_->selectionEnd();
    } else {
      *s = *e = e_->cursorPosition();
    }
  }
  // An end before the start gives a negative length, which Qt takes as a selection made backwards,
  // with the caret at e.
  void Select(int s, int e) override {
    if (s == e)
      e_->setCursorPosition(s);
    else
      e_->setSelection(s, e - s);
  }
  void Insert(const QString& t) override { e_->insert(t); }
  void Backspace() override { e_->backspace(); }
  void Delete() override { e_->del(); }
  void Undo() override { e_->undo(); }
  bool CanUndo() const override { return e_->isUndoAvailable(); }
  void SetReadOnly(bool r) override { e_->setReadOnly(r); }
  int PositionAt(QPoint p) const override { return e_->cursorPositionAt(p); }

 private:
  QLineEdit* e_;
};

class PlainImpl : public EditImpl {
 public:
  explicit PlainImpl(QPlainTextEdit* e) : e_(e) {}
  QString Text() const override {
    QString t = e_->toPlainText();
    // The line messages and position conversions look for '\n' alone. One character replaces one,
    // so Qt positions stay valid.
    t.replace(QChar(0x2029), QLatin1Char('\n'));
    return t;
  }
  void SetText(const QString& t) override { e_->setPlainText(t); }
  void Selection(int* s, int* e) const override {
    const QTextCursor c = e_->textCursor();
    *s = c.selectionStart();
    *e = c.selectionEnd();
  }
  // The first setPosition drops the old anchor and sets the new one at s; the second moves just
  // the caret to e. A cursor from textCursor() is a copy, so without setTextCursor the widget
  // would not change.
  void Select(int s, int e) override {
    QTextCursor c = e_->textCursor();
    c.setPosition(s);
    c.setPosition(e, QTextCursor::KeepAnchor);
    e_->setTextCursor(c);
  }
  void Insert(const QString& t) override { e_->insertPlainText(t); }
  void Backspace() override {
    QTextCursor c = e_->textCursor();
    c.deletePreviousChar();
    e_->setTextCursor(c);
  }
  void Delete() override {
    QTextCursor c = e_->textCursor();
    c.deleteChar();
    e_->setTextCursor(c);
  }
  void Undo() override { e_->undo(); }
  bool CanUndo() const override { return e_->document()->isUndoAvailable(); }
  void SetReadOnly(bool r) override { e_->setReadOnly(r); }
  int PositionAt(QPoint p) const override { return e_->cursorForPosition(p).position(); }
  // Counts text blocks, which end at '\n', so a wrapped paragraph is one line here, as it is for
  // EM_GETLINECOUNT and EM_LINEINDEX.
  int FirstVisibleLine() const override {
    return e_->cursorForPosition(QPoint(0, 0)).blockNumber();
  }

 private:
  QPlainTextEdit* e_;
};

struct LineEditWidget : public Host<QLineEdit> {
  using Host<QLineEdit>::Host;
  std::unique_ptr<EditImpl> impl;
};
struct PlainEditWidget : public ScrollHost<QPlainTextEdit> {
  using ScrollHost<QPlainTextEdit>::ScrollHost;
  std::unique_ptr<EditImpl> impl;
};

// The casts are unchecked and rely on CreateHost having chosen the widget by the same style bit.
// ES_MULTILINE must therefore keep its value for the life of the window.
EditImpl* ImplOf(const WindowCore& core) {
  if (Multi(core)) return static_cast<PlainEditWidget*>(core.host)->impl.get();
  return static_cast<LineEditWidget*>(core.host)->impl.get();
}

// Windows positions count "\r\n" as two characters.
int ToWin(const QString& text, int qtPos) {
  int n = qtPos;
  for (int i = 0; i < qtPos && i < text.size(); ++i)
    if (text[i] == QLatin1Char('\n')) ++n;
  return n;
}

// The reverse of ToWin. A negative position means the end of the text, and one past the end is cut
// back to it. A position between "\r" and "\n" falls back to before the break: in "a\nb" Windows
// position 2 gives 1, and 3 gives 2.
int ToQt(const QString& text, int winPos) {
  if (winPos < 0) return int(text.size());
  int w = 0;
  for (int i = 0; i < text.size(); ++i) {
    const int step = text[i] == QLatin1Char('\n') ? 2 : 1;
    if (w + step > winPos) return i;
    w += step;
  }
  return int(text.size());
}

QString ClipboardText() {
  const QClipboard* cb = QGuiApplication::clipboard();
  return cb ? cb->text() : QString();
}

void Notify(WindowCore& core, UINT code) { NotifyParentCommand(core, code); }

// Text that the edit accepts: one line for a single-line edit, case rules applied.
QString Accepted(const WindowCore& core, QString t) {
  // Line ends are converted first because the cut for single-line edits searches for '\n'.
  t = FromWindowsLines(t);
  if (!Multi(core)) {
    const int nl = t.indexOf(QLatin1Char('\n'));
    if (nl >= 0) t.truncate(nl);
  }
  // If both case styles are set, the lower-case rule wins because it runs last.
  if (core.style & ES_UPPERCASE) t = t.toUpper();
  if (core.style & ES_LOWERCASE) t = t.toLower();
  return t;
}

// The common way in for typed, pasted, dropped and replaced text. It returns true when the text
// was handed to the widget, even if shortened, and false when the edit is read-only or has no room
// for any of it.
bool InsertText(WindowCore& core, const QString& raw) {
  EditImpl* impl = ImplOf(core);
  if (core.style & ES_READONLY) {
    MessageBeep(MB_SIMPLEBEEP);
    return false;
  }
  // The length is measured after this step, since upper-casing can make text longer: "ß" becomes
  // "SS".
  QString t = Accepted(core, raw);
  int s, e;
  impl->Selection(&s, &e);
  const int limit = impl->limit > 0 ? impl->limit : (Multi(core) ? 0x7FFFFFFE : 30000);
  // The selection is about to be replaced, so its length counts as free. With a limit of 10, 8
  // characters present and 3 of them selected, the room is 10 - (8 - 3) = 5. A limit set below the
  // present length makes it negative, hence the max with 0 below.
  const int room = limit - (int(impl->Text().size()) - (e - s));
  if (int(t.size()) > room) {
    t.truncate(std::max(room, 0));
    Notify(core, EN_MAXTEXT);
    // Leaving here keeps the selection; inserting the emptied text would delete it with nothing
    // put in its place.
    if (t.isEmpty()) return false;
  }
  impl->Insert(t);
  return true;
}

// Inserting an empty string removes the selected text. There is no read-only check here, so the
// callers, WM_CUT and WM_CLEAR, make it themselves.
void DeleteSelection(EditImpl* impl) {
  int s, e;
  impl->Selection(&s, &e);
  if (s != e) impl->Insert(QString());
}

// A password edit gives nothing to the clipboard, and an empty selection leaves the clipboard's
// present content alone.
void CopySelection(WindowCore& core, EditImpl* impl) {
  if (core.style & ES_PASSWORD) return;
  int s, e;
  impl->Selection(&s, &e);
  if (s == e) return;
  const QString sel = impl->Text().mid(s, e - s);
  if (QClipboard* cb = QGuiApplication::clipboard()) cb->setText(Multi(core) ? sel : sel);
}

void ShowContextMenu(WindowCore& core, QPoint global) {
  EditImpl* impl = ImplOf(core);
  const HWND hwnd = core.Handle();
  int s, e;
  impl->Selection(&s, &e);
  const bool sel = s != e;
  const bool ro = core.style & ES_READONLY;
  QMenu menu;
  // The commands work on the selection the menu was opened for, whatever the focus
  // changes around a pop-up do to Qt's selection meanwhile.
  const int selStart = s, selEnd = e;
  auto add = [&](const char* text, UINT message, bool enabled, WPARAM w = 0, LPARAM l = 0) {
    QAction* a = menu.addAction(QString::fromUtf8(text));
    a->setEnabled(enabled);
    // The lambda keeps the handle, not the core: the menu runs its own event loop, during which
    // the window may be destroyed. The command travels as a message, so it takes the same path as
    // the key for it.
    QObject::connect(a, &QAction::triggered, [hwnd, message, w, l, selStart, selEnd] {
      WindowCore* c = WindowCore::FromHandle(hwnd);
      if (!c) return;
      ImplOf(*c)->Select(selStart, selEnd);
      c->Send(message, w, l);
    });
  };
  add("&Rückgängig", WM_UNDO, !ro && impl->CanUndo());
  menu.addSeparator();
  add("&Ausschneiden", WM_CUT, !ro && sel && !(core.style & ES_PASSWORD));
  add("&Kopieren", WM_COPY, sel && !(core.style & ES_PASSWORD));
  add("E&infügen", WM_PASTE, !ro && !ClipboardText().isEmpty());
  add("&Löschen", WM_CLEAR, !ro && sel);
  menu.addSeparator();
  // Start 0 and end -1 select everything, because a negative end is converted to the end of the
  // text.
  add("Alles &markieren", EM_SETSEL, !impl->Text().isEmpty(), 0, -1);
  EnterModalLoop();
  // Nothing after this call may use core or impl, as the window can be gone when the menu closes.
  menu.exec(global);
}

// Holds no state of its own: what belongs to a single edit lives in core.style and in the EditImpl
// of its widget, which lets these const methods serve many windows.
class EditClass : public WindowClass {
 public:
  EditClass() : WindowClass("EDIT", CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM, kNoBackground) {}

  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    const HWND hwnd = core.Handle();
    // Runs inside the widget call that changed the text. Changes before the window counts as
    // created are ignored. A user's change sets the modified flag, one made by SetText leaves it
    // as it was.
    auto changed = [hwnd] {
      WindowCore* c = WindowCore::FromHandle(hwnd);
      if (!c || !c->created) return;
      EditImpl* impl = ImplOf(*c);
      impl->modified = !impl->programmatic || impl->modified;
      if (impl->programmatic && Multi(*c)) return;  // multi-line edits stay quiet on WM_SETTEXT
      Notify(*c, EN_UPDATE);
      // The parent may destroy the window while it handles EN_UPDATE, so the handle is looked up
      // again before EN_CHANGE.
      if ((c = WindowCore::FromHandle(hwnd))) Notify(*c, EN_CHANGE);
    };
    if (Multi(core)) {
      auto* w = new PlainEditWidget(&core, parent);
      w->impl = std::make_unique<PlainImpl>(w);
      w->setLineWrapMode((core.style & ES_AUTOHSCROLL) && !(core.style & WS_HSCROLL)
                             ? QPlainTextEdit::NoWrap
                             : QPlainTextEdit::WidgetWidth);
      w->setVerticalScrollBarPolicy((core.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      w->setHorizontalScrollBarPolicy((core.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      w->setFrameShape((core.style & WS_BORDER) || (core.exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
      // Lets Tab be used as text instead of moving the focus; WM_CHAR inserts it in a multi-line
      // edit.
      w->setTabChangesFocus(false);
      w->setAcceptDrops(true);
      w->viewport()->setAcceptDrops(true);
      w->setReadOnly(core.style & ES_READONLY);
      w->setFocusPolicy(Qt::StrongFocus);
      QObject::connect(w, &QPlainTextEdit::textChanged, w, changed);
      return w;
    }
    auto* w = new LineEditWidget(&core, parent);
    w->impl = std::make_unique<LineImpl>(w);
    w->setFrame((core.style & WS_BORDER) || (core.exStyle & WS_EX_CLIENTEDGE));
    if (core.style & ES_PASSWORD) {
      w->setEchoMode(QLineEdit::Password);
      w->impl->passwordChar = U'*';
    }
    if (core.style & ES_CENTER) w->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if (core.style & ES_RIGHT) w->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w->setReadOnly(core.style & ES_READONLY);
    w->setAcceptDrops(true);
    w->setDragEnabled(false);
    // SetText does not look at impl->limit, so this cap is what bounds a text set as a whole.
    // Inserted text stops earlier, at the default of 30000 in InsertText.
    w->setMaxLength(32767);
    w->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(w, &QLineEdit::textChanged, w, changed);
    return w;
  }
  CWnd* MakeObject() const override { return new CEdit; }
  bool PaintsNatively(const WindowCore&) const override { return true; }
  // DLGC_WANTALLKEYS keeps a dialog from taking Enter and Tab away from a multi-line edit. A
  // single-line edit leaves them to the dialog and ignores both in WM_CHAR.
  UINT DlgCode(const WindowCore& core) const override {
    UINT c = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (Multi(core)) c |= DLGC_WANTALLKEYS;
    return c;
  }
  void SetText(WindowCore& core, const std::string& text) const override {
    EditImpl* impl = ImplOf(core);
    // Qt emits textChanged during the SetText call, so the flag has to be up around it, and
    // modified can be cleared only afterwards.
    impl->programmatic = true;
    impl->SetText(Accepted(core, Q(text)));
    impl->programmatic = false;
    impl->modified = false;
  }
  std::string GetText(const WindowCore& core) const override {
    const QString t = ImplOf(core)->Text();
    return S(Multi(core) ? ToWindowsLines(t) : t);
  }
  // Carries just the read-only bit over to Qt. Frame, alignment and wrapping stay as CreateHost
  // set them.
  void StyleChanged(WindowCore& core) const override {
    ImplOf(core)->SetReadOnly(core.style & ES_READONLY);
  }

  bool QtEvent(WindowCore& core, QEvent* e, bool* result) const override {
    const HWND hwnd = core.Handle();
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Drag-enter and drag-move events both derive from QDropEvent in Qt, so one cast serves
        // the two cases.
        auto* de = static_cast<QDropEvent*>(e);
        if (de->mimeData()->hasText() && !(core.style & ES_READONLY))
          de->acceptProposedAction();
        else
          de->ignore();
        *result = true;
        return true;
      }
      case QEvent::Drop: {
        // Dropped text is put in place as a selection replaced by EM_REPLACESEL.
        auto* de = static_cast<QDropEvent*>(e);
        *result = true;
        if (!de->mimeData()->hasText()) return true;
        EditImpl* impl = ImplOf(core);
        const int pos = impl->PositionAt(de->position().toPoint());
        const QString text = impl->Text();
        // EM_SETSEL takes Windows positions and Proc converts them back, so the Qt position under
        // the mouse must be converted first.
        const int winPos = Multi(core) ? ToWin(text, pos) : pos;
        // A local copy keeps the bytes alive until EM_REPLACESEL, which receives a bare pointer,
        // has returned.
        const std::string dropped = S(de->mimeData()->text());
        core.Send(EM_SETSEL, WPARAM(winPos), LPARAM(winPos));
        if (WindowCore* c = WindowCore::FromHandle(hwnd))
          c->Send(EM_REPLACESEL, TRUE, LPARAM(dropped.c_str()));
        de->acceptProposedAction();
        return true;
      }
      case QEvent::FocusOut: {
        // The old edits keep their selection when the focus goes; Qt's would drop it.
        QFocusEvent keep(QEvent::FocusOut, Qt::PopupFocusReason);
        *result = core.host->BaseEvent(&keep);
        return true;
      }
      case QEvent::InputMethod: {
        // Composed text arrives as typed characters.
        auto* ie = static_cast<QInputMethodEvent*>(e);
        // Splitting by code points sends a character outside the 16-bit range as one WM_CHAR
        // instead of two halves. The handle is looked up for each character, since handling one
        // may destroy the window.
        for (char32_t c : ie->commitString().toStdU32String()) {
          WindowCore* now = WindowCore::FromHandle(hwnd);
          if (!now) break;
          now->Send(WM_CHAR, WPARAM(c), 1);
        }
        e->accept();
        *result = true;
        return true;
      }
      default:
        return false;
    }
  }

  // Returns true when the message is dealt with, leaving its result in *r, which is 0 unless a
  // case sets it; false leaves the message to the caller.
  bool Proc(WindowCore& core, UINT m, WPARAM w, LPARAM l, LRESULT* r) const override {
    EditImpl* impl = ImplOf(core);
    const bool multi = Multi(core);
    auto win = [&](int qt) { return multi ? ToWin(impl->Text(), qt) : qt; };
    // Both kinds of edit treat a negative position as the end and clamp one that is too large: in
    // the single-line text "abc", -1 and 10 both give 3.
    auto qt = [&](int winPos) { return multi ? ToQt(impl->Text(), winPos) : std::min<int>(winPos < 0 ? INT32_MAX : winPos, int(impl->Text().size())); };
    // A character index of EM_LINEFROMCHAR/EM_LINELENGTH; -1 means the selection's start.
    auto charOrSelection = [&](WPARAM index) {
      if (int(index) >= 0) return qt(int(index));
      int s, e;
      impl->Selection(&s, &e);
      return s;
    };
    *r = 0;
    switch (m) {
      case WM_KEYDOWN: {
        const bool shift = GetAsyncKeyState(VK_SHIFT) & 0x8000;
        const bool ctrl = GetAsyncKeyState(VK_CONTROL) & 0x8000;
        switch (w) {
          case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
          case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
            // Moving the caret is Qt's.
            if (QEvent* ev = core.CurrentEventFor(WM_KEYDOWN)) core.host->BaseEvent(ev);
            return true;
          case VK_DELETE:
            // Shift+Delete cuts, as Shift+Insert and Ctrl+Insert below paste and copy. Plain
            // Delete removes the selection or, without one, the character after the caret.
            if (shift) {
              core.Send(WM_CUT);
            } else if (!(core.style & ES_READONLY)) {
              int s, e;
              impl->Selection(&s, &e);
              if (s != e)
                impl->Insert(QString());
              else
                impl->Delete();
            }
            return true;
          case VK_INSERT:
            if (shift) core.Send(WM_PASTE);
            else if (ctrl) core.Send(WM_COPY);
            return true;
          default:
            return true;
        }
      }
      case WM_KEYUP:
        return true;
      case WM_CHAR: {
        const auto ch = char32_t(w);
        // Ctrl with a letter arrives as the letter's place in the alphabet: 1 is Ctrl+A, 0x16 (22)
        // is Ctrl+V, 0x1A (26) is Ctrl+Z. These are sent on as messages, and control codes without
        // a case of their own are dropped below.
        switch (ch) {
          case 1: core.Send(EM_SETSEL, 0, -1); return true;
          case 3: core.Send(WM_COPY); return true;
          case 0x16: core.Send(WM_PASTE); return true;
          case 0x18: core.Send(WM_CUT); return true;
          case 0x1A: core.Send(WM_UNDO); return true;
          case 8:
            if (core.style & ES_READONLY) {
              MessageBeep(MB_SIMPLEBEEP);
            } else {
              int s, e;
              impl->Selection(&s, &e);
              if (s != e)
                impl->Insert(QString());
              else
                impl->Backspace();
            }
            return true;
          case '\r':
          case '\n':
            if (multi) InsertText(core, QStringLiteral("\n"));
            return true;
          case '\t':
            if (multi) InsertText(core, QStringLiteral("\t"));
            return true;
          default:
            if (ch < 0x20 || ch == 0x7F) return true;
            // ES_NUMBER restricts typing here; InsertText does not look at it, so pasted or
            // replaced text is not filtered.
            if ((core.style & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
              MessageBeep(MB_SIMPLEBEEP);
              return true;
            }
            InsertText(core, QString::fromUcs4(&ch, 1));
            return true;
        }
      }
      case WM_CUT:
        if (core.style & (ES_READONLY | ES_PASSWORD)) return true;
        // Copying must come first, as it reads the selection that the next step removes.
        CopySelection(core, impl);
        DeleteSelection(impl);
        return true;
      case WM_COPY:
        CopySelection(core, impl);
        return true;
      case WM_PASTE: {
        const QString t = ClipboardText();
        if (!t.isEmpty()) InsertText(core, t);
        return true;
      }
      case WM_CLEAR:
        if (!(core.style & ES_READONLY)) DeleteSelection(impl);
        return true;
      case WM_UNDO:
      case EM_UNDO:
        if (!impl->CanUndo()) return true;
        impl->Undo();
        *r = TRUE;
        return true;
      case EM_CANUNDO:
        *r = impl->CanUndo();
        return true;
      case EM_EMPTYUNDOBUFFER:
        return true;
      case EM_GETSEL: {
        int s, e;
        impl->Selection(&s, &e);
        s = win(s);
        e = win(e);
        // Either pointer may be null. The packed result has 16 bits for each end and stops at
        // 65535, so positions in longer texts can be had through the pointers alone.
        if (w) *reinterpret_cast<DWORD*>(w) = DWORD(s);
        if (l) *reinterpret_cast<DWORD*>(l) = DWORD(e);
        *r = MAKELRESULT(std::min(s, 0xFFFF), std::min(e, 0xFFFF));
        return true;
      }
      case EM_SETSEL: {
        const int s = int(w), e = int(l);
        // A start of -1 removes the selection and leaves the caret at its end, without changing
        // text.
        if (s == -1) {
          int a, b;
          impl->Selection(&a, &b);
          impl->Select(b, b);
          return true;
        }
        impl->Select(qt(s), qt(e));
        return true;
      }
      case EM_REPLACESEL:
        InsertText(core, l ? Q(reinterpret_cast<const char*>(l)) : QString());
        return true;
      case EM_LIMITTEXT:
        // 0 brings back the default. The QLineEdit's own cap has to follow, or a limit of 50000
        // would still end at 32767.
        impl->limit = int(w);
        if (!multi) static_cast<LineEditWidget*>(core.host)->setMaxLength(w ? int(w) : 32767);
        return true;
      // Must work out the limit as InsertText does, or the answer would differ from what is
      // enforced.
      case EM_GETLIMITTEXT:
        *r = impl->limit > 0 ? impl->limit : (multi ? 0x7FFFFFFE : 30000);
        return true;
      case EM_SETREADONLY:
        // Both are needed: the style bit is what InsertText, cutting and the menu check, the Qt
        // flag governs the widget itself.
        if (w) core.style |= ES_READONLY;
        else core.style &= ~ES_READONLY;
        impl->SetReadOnly(w != 0);
        *r = TRUE;
        return true;
      case EM_GETMODIFY:
        *r = impl->modified;
        return true;
      case EM_SETMODIFY:
        impl->modified = w != 0;
        return true;
      case EM_SETPASSWORDCHAR:
        if (!multi) {
          impl->passwordChar = char32_t(w);
          static_cast<LineEditWidget*>(core.host)->setEchoMode(w ? QLineEdit::Password : QLineEdit::Normal);
          // The style bit decides whether cutting and copying are allowed, so it changes together
          // with the echo mode.
          if (w) core.style |= ES_PASSWORD;
          else core.style &= ~ES_PASSWORD;
        }
        return true;
      case EM_GETPASSWORDCHAR:
        *r = LRESULT(impl->passwordChar);
        return true;
      case EM_GETLINECOUNT:
        *r = multi ? LRESULT(impl->Text().count(QLatin1Char('\n')) + 1) : 1;
        return true;
      case EM_LINEINDEX: {
        const QString t = impl->Text();
        int line = int(w);
        if (line < 0) {
          int s, e;
          impl->Selection(&s, &e);
          line = int(t.left(e).count(QLatin1Char('\n')));
        }
        int pos = 0;
        for (int i = 0; i < line; ++i) {
          pos = int(t.indexOf(QLatin1Char('\n'), pos));
          if (pos < 0) {
            *r = -1;
            return true;
          }
          ++pos;
        }
        *r = win(pos);
        return true;
      }
      case EM_LINEFROMCHAR: {
        const QString t = impl->Text();
        const int pos = charOrSelection(w);
        *r = t.left(pos).count(QLatin1Char('\n'));
        return true;
      }
      case EM_LINELENGTH: {
        const QString t = impl->Text();
        const int pos = charOrSelection(w);
        // Position 0 is handled apart because lastIndexOf takes -1 as the last character and would
        // search from the end. For "ab\ncd" and Qt position 4, begin is 3 and end is 5, so the
        // length is 2, line break excluded.
        const int begin = pos == 0 ? 0 : int(t.lastIndexOf(QLatin1Char('\n'), pos - 1)) + 1;
        int end = int(t.indexOf(QLatin1Char('\n'), pos));
        if (end < 0) end = int(t.size());
        *r = end - begin;
        return true;
      }
      case EM_GETLINE: {
        const QStringList lines = impl->Text().split(QLatin1Char('\n'));
        if (int(w) < 0 || int(w) >= lines.size() || !l) return true;
        char* buf = reinterpret_cast<char*>(l);
        uint16_t cap;
        // The capacity has to be read before the line overwrites it; memcpy copes with a buffer of
        // any alignment. No terminating zero is written, and *r holds the bytes copied.
        std::memcpy(&cap, buf, sizeof(cap));
        const std::string line = S(lines[int(w)]);
        const size_t n = std::min<size_t>(line.size(), cap);
        std::memcpy(buf, line.data(), n);
        *r = LRESULT(n);
        return true;
      }
      case EM_GETFIRSTVISIBLELINE:
        *r = impl->FirstVisibleLine();
        return true;
      case EM_SCROLLCARET:
        if (multi) static_cast<PlainEditWidget*>(core.host)->ensureCursorVisible();
        return true;
      case EM_GETRECT:
        if (l) {
          const QSize s = core.ClientSize();
          *reinterpret_cast<RECT*>(l) = RECT{1, 1, s.width() - 1, s.height() - 1};
        }
        return true;
      case WM_CONTEXTMENU: {
        QPoint g(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        // -1 means the menu was asked for without a mouse position, so it opens just inside the
        // edit's top left corner.
        if (l == -1) g = core.host->InputWidget()->mapToGlobal(QPoint(4, 4));
        ShowContextMenu(core, g);
        return true;
      }
      case WM_SETFOCUS:
        Notify(core, EN_SETFOCUS);
        return true;
      case WM_KILLFOCUS:
        Notify(core, EN_KILLFOCUS);
        return true;
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
        return true;  // no pasting of the selection buffer behind the messages' back
      case WM_RBUTTONDOWN:
        // The right button leaves the selection alone; it only takes the focus.
        SetFocusCore(&core);
        return true;
      case WM_RBUTTONUP: {
        const MSG* msg = CWnd::GetCurrentMessage();
        // Sent as a message instead of opening the menu directly, with the screen position that
        // WM_CONTEXTMENU expects.
        core.Send(WM_CONTEXTMENU, WPARAM(core.Handle()), MAKELPARAM(msg->pt.x, msg->pt.y));
        return true;
      }
      default:
        return false;
    }
  }
};

}  // namespace

void RegisterEditClass() { RegisterClassObject(std::make_unique<EditClass>()); }

}  // namespace kv::ui
