// Rich edit controls over a Qt text edit and month calendars over Qt's calendar.
#include <QCalendarWidget>
#include <QDate>
#include <QDateEdit>
#include <QLocale>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <cstring>
#include <memory>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/MonthCalCtrl.h"
#include "platform/ui/RichEditCtrl.h"

// Backs the rich edit, month calendar and date picker window classes with Qt widgets. For each of
// them CreateHost builds the widget and connects its signals to parent notifications, and Proc
// turns window messages into widget calls, leaving the rest to ToolkitKeyMessage. The programmatic
// flag in each host keeps the parent from being told of a text or date the program itself set.
// Printing of rich text works on a separate layout copy kept in the host. The last part formats
// and parses dates in a fixed German form.
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CMonthCalCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(DATETIMEPICK_CLASS, nullptr, style, rect, parent, id);
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(RICHEDIT_CLASS, nullptr, style, rect, parent, id);
}
BOOL CMonthCalCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(MONTHCAL_CLASS, nullptr, style, rect, parent, id);
}
// Both dates travel as one array, the first at index 0 and the last at index 1. The flags tell
// which of them count, so a null pointer leaves that limit as it is and its zeroed entry is not
// read as a date.
BOOL CMonthCalCtrl::SetRange(const SYSTEMTIME* first, const SYSTEMTIME* last) {
  SYSTEMTIME both[2] = {first ? *first : SYSTEMTIME{}, last ? *last : SYSTEMTIME{}};
  return BOOL(SendMessage(MCM_SETRANGE, (first ? GDTR_MIN : 0) | (last ? GDTR_MAX : 0), LPARAM(both)));
}

namespace kv::ui {

namespace {

// ---- rich edit --------------------------------------------------------------------

struct RichWidget : public ScrollHost<QTextEdit> {
  using ScrollHost<QTextEdit>::ScrollHost;
  // Starts empty: the parent hears of EN_UPDATE and EN_CHANGE only after EM_SETEVENTMASK has set
  // their bits.
  DWORD eventMask = ENM_NONE;
  // True while SetText replaces the text; the textChanged handler then drops the page layout but
  // notifies nobody.
  bool programmatic = false;
  int limit = 32767;
  // Measures the page layout at the program's screen resolution, whatever the monitor.
  QImage layoutDevice = ScreenResolutionImage();
  // A copy of the text laid out for printing, kept between the pages of one job.
  std::unique_ptr<QTextDocument> pageLayout;
  // The width pageLayout was wrapped at; another width forces a new copy.
  int pageLayoutWidth = 0;

  // Only the resolution of this one-pixel image matters; it serves as a paint device for measuring
  // and nothing is drawn on it.
  static QImage ScreenResolutionImage() {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 dots per inch
    image.setDotsPerMeterY(3780);
    return image;
  }
};

// The cast is unchecked and holds only for a window whose host was made by RichEditClass.
RichWidget* RichOf(const WindowCore& core) { return static_cast<RichWidget*>(core.host); }

// Sets only the properties named in dwMask, so that merging the result leaves all others in the
// text unchanged.
QTextCharFormat ToQt(const CHARFORMAT& cf) {
  QTextCharFormat f;
  if (cf.dwMask & CFM_BOLD) f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
  if (cf.dwMask & CFM_ITALIC) f.setFontItalic(cf.dwEffects & CFE_ITALIC);
  if (cf.dwMask & CFM_UNDERLINE) f.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
  if (cf.dwMask & CFM_STRIKEOUT) f.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
  // yHeight is in twentieths of a point: 240 gives 12 points. The lower bound keeps out zero and
  // negative sizes, which Qt does not accept.
  if (cf.dwMask & CFM_SIZE) f.setFontPointSize(std::max(1.0, cf.yHeight / 20.0));
  // The name may fill all 32 bytes without a terminator, hence the bounded length.
  if (cf.dwMask & CFM_FACE) f.setFontFamilies({Q(std::string(cf.szFaceName, strnlen(cf.szFaceName, 32)))});
  if (cf.dwMask & CFM_COLOR)
    f.setForeground((cf.dwEffects & CFE_AUTOCOLOR) ? QColor(Qt::black) : ToQColor(cf.crTextColor));
  return f;
}

// A twip is 1/1440 inch: 2880 twips at 300 dpi are 600 pixels. The product is formed in 64 bits
// because it can exceed an int.
int TwipsToPixels(int twips, int dpi) { return int((int64_t(twips) * dpi) / 1440); }

// EM_FORMATRANGE: the text is laid out in the screen's units at the page width and
// scaled to the device, so a page shows the lines the control shows. A page holds the
// lines from the first one starting at or after cpMin while they fit; it always takes
// one line, so a line taller than the page cannot stop the printing.
LRESULT FormatRichRange(RichWidget& w, const FORMATRANGE& range, bool display) {
  CDC* dc = range.hdc ? range.hdc : range.hdcTarget;
  // Answering cpMin, here and for an empty area below, tells the caller that no text was consumed.
  if (!dc) return range.chrg.cpMin;
  const int dpiX = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
  const int dpiY = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
  const QRect area(TwipsToPixels(range.rc.left, dpiX), TwipsToPixels(range.rc.top, dpiY),
                   TwipsToPixels(range.rc.right - range.rc.left, dpiX), TwipsToPixels(range.rc.bottom - range.rc.top, dpiY));
  if (area.width() <= 0 || area.height() <= 0) return range.chrg.cpMin;
  // At a device resolution of twice kScreenDpi the scale is 2, and an area 1600 pixels wide is
  // laid out at 800 units.
  const double scaleX = double(dpiX) / kv::kScreenDpi, scaleY = double(dpiY) / kv::kScreenDpi;
  const int layoutWidth = std::max(1, int(area.width() / scaleX));
  // The clone lets the page wrap at its own width without disturbing the visible control. Later
  // pages of the same width reuse it; a text change or an EM_FORMATRANGE without a range drops it.
  if (!w.pageLayout || w.pageLayoutWidth != layoutWidth) {
    w.pageLayout.reset(w.document()->clone());
    w.pageLayout->documentLayout()->setPaintDevice(&w.layoutDevice);
    w.pageLayout->setTextWidth(layoutWidth);
    w.pageLayoutWidth = layoutWidth;
  }
  QTextDocument& doc = *w.pageLayout;
  // Qt counts the closing paragraph mark as a character, so an empty document has a count of 1 and
  // a length of 0.
  const int length = std::max(0, doc.characterCount() - 1);
  const int first = std::clamp(range.chrg.cpMin, 0, length);
  // A negative cpMax means up to the end of the text.
  const int last = range.chrg.cpMax < 0 ? length : std::clamp(range.chrg.cpMax, first, length);
  const double pageHeight = area.height() / scaleY;
  struct PageLine {
    QTextLine line;
    QPointF origin;  // of the line's block
  };
  std::vector<PageLine> lines;
  // Negative until the first line is taken; after that it is the document height at which this
  // page begins.
  double top = -1;
  // Stays at the end of the range unless a line fails to fit, so a caller that prints until the
  // range is used up comes to an end.
  int next = last;
  bool full = false;
  for (QTextBlock block = doc.begin(); block.isValid() && !full; block = block.next()) {
    const QTextLayout* layout = block.layout();
    const QPointF origin = doc.documentLayout()->blockBoundingRect(block).topLeft();
    for (int i = 0; layout && i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const int start = block.position() + line.textStart();
      if (start < first) continue;
      if (start >= last) {
        full = true;
        break;
      }
      const double lineTop = origin.y() + line.y(), lineBottom = lineTop + line.height();
      // The first line only sets the top and is taken without a height test. With top 200 and a
      // page height of 1000, a line ending at 1190 still fits; one ending at 1215 would need 1015,
      // so its start becomes the next page's cpMin.
      if (top < 0) top = lineTop;
      else if (lineBottom - top > pageHeight) {
        next = start;
        full = true;
        break;
      }
      lines.push_back({line, origin});
    }
  }
  // Line by line, so that nothing of the next page reaches this one (not even text a
  // clip would hide).
  if (display && !lines.empty()) {
    dc->DrawWithPainter([&](QPainter& p) {
      // The transformations apply to the drawn points in reverse order: a line is first moved up
      // by the page's top in layout units, then scaled to device pixels, then shifted to the print
      // area. Swapping them would scale the area's offset as well.
      p.translate(area.topLeft());
      p.scale(scaleX, scaleY);
      p.translate(0, -top);
      p.setPen(Qt::black);
      // The lines refer to the layouts inside pageLayout, which therefore must stay alive until
      // the drawing is done.
      for (const PageLine& l : lines) l.line.draw(&p, l.origin);
    });
  }
  return next;
}

// Keys go to the toolkit's own handling of the control; characters arrive with those key
// events. False for any other message.
bool ToolkitKeyMessage(WindowCore& core, UINT m) {
  switch (m) {
    case WM_KEYDOWN:
    case WM_KEYUP:
      // When no toolkit event stands behind the message, nothing is forwarded, yet the message
      // still counts as handled.
      if (QEvent* ev = core.CurrentEventFor(m)) core.host->BaseEvent(ev);
      return true;
    case WM_CHAR: return true;
    default: return false;
  }
}

// Holds no state of its own for a window: its methods are const and find everything in the core
// and its RichWidget, so one object serves all windows of its class name.
class RichEditClass : public WindowClass {
 public:
  explicit RichEditClass(const char* name) : WindowClass(name, CS_DBLCLKS, IDC_IBEAM, kNoBackground) {}
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new RichWidget(&core, parent);
    // Pasted text arrives without its formatting; character formats come in through
    // EM_SETCHARFORMAT.
    w->setAcceptRichText(false);
    w->setReadOnly(core.style & ES_READONLY);
    w->setFrameShape((core.style & WS_BORDER) || (core.exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    w->setVerticalScrollBarPolicy((core.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    w->setHorizontalScrollBarPolicy((core.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!(core.style & ES_MULTILINE)) w->setLineWrapMode(QTextEdit::NoWrap);
    w->setFocusPolicy(Qt::StrongFocus);
    const HWND hwnd = core.Handle();
    // The handler captures the handle, not the core, and looks the window up at each signal,
    // because the window may be gone by then.
    QObject::connect(w, &QTextEdit::textChanged, w, [hwnd, w] {
      // Done ahead of the programmatic test, since the copy is out of date whoever changed the
      // text.
      w->pageLayout.reset();
      WindowCore* c = WindowCore::FromHandle(hwnd);
      if (!c || w->programmatic) return;
      if (w->eventMask & ENM_UPDATE) NotifyParentCommand(*c, EN_UPDATE);
      // The parent may have destroyed the window while handling EN_UPDATE. The lookup is repeated,
      // and it must come before the mask is read, because the widget would be gone too.
      if ((c = WindowCore::FromHandle(hwnd)) && (w->eventMask & ENM_CHANGE)) NotifyParentCommand(*c, EN_CHANGE);
    });
    return w;
  }
  CWnd* MakeObject() const override { return new CRichEditCtrl; }
  bool PaintsNatively(const WindowCore&) const override { return true; }
  UINT DlgCode(const WindowCore& core) const override {
    // A multi-line control claims all keys, so that Enter and Tab reach it instead of steering the
    // dialog.
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | ((core.style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
  }
  void SetText(WindowCore& core, const std::string& text) const override {
    RichWidget* w = RichOf(core);
    // setPlainText emits textChanged before it returns, so the flag has to enclose the call.
    w->programmatic = true;
    w->setPlainText(FromWindowsLines(Q(text)));
    w->programmatic = false;
  }
  std::string GetText(const WindowCore& core) const override {
    QString t = RichOf(core)->toPlainText();
    // U+2029 is Qt's paragraph separator; it is made a plain line feed before the line ends are
    // converted.
    t.replace(QChar(0x2029), QLatin1Char('\n'));
    return S(ToWindowsLines(t));
  }

  // True means the message is handled and its answer is in r, which is preset to 0. False can only
  // come from ToolkitKeyMessage.
  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    RichWidget* w = RichOf(core);
    *r = 0;
    switch (m) {
      case EM_EXGETSEL:
      case EM_GETSEL: {
        const QTextCursor c = w->textCursor();
        if (m == EM_EXGETSEL) {
          // The start is the smaller position even when the user selected backwards.
          if (auto* range = reinterpret_cast<CHARRANGE*>(l)) *range = CHARRANGE{c.selectionStart(), c.selectionEnd()};
        } else {
          // The packed result has only 16 bits for each end; positions above 65535 come through
          // whole only by these pointers.
          if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(c.selectionStart());
          if (l) *reinterpret_cast<DWORD*>(l) = DWORD(c.selectionEnd());
          *r = MAKELRESULT(c.selectionStart(), c.selectionEnd());
        }
        return true;
      }
      case EM_EXSETSEL:
      case EM_SETSEL: {
        int s = int(wp), e = int(l);
        if (m == EM_EXSETSEL) {
          auto* range = reinterpret_cast<CHARRANGE*>(l);
          if (!range) return true;
          s = range->cpMin;
          e = range->cpMax;
        }
        const int len = w->document()->characterCount() - 1;
        QTextCursor c = w->textCursor();
        // Any negative position means the end of the text. With 10 characters, 0 and -1 select
        // everything, while -1 and -1 put the caret at 10 with no selection. The first position
        // becomes the anchor, the second the moving end.
        c.setPosition(std::clamp(s < 0 ? len : s, 0, len));
        c.setPosition(std::clamp(e < 0 ? len : e, 0, len), QTextCursor::KeepAnchor);
        w->setTextCursor(c);
        return true;
      }
      case EM_REPLACESEL:
        // Inserting replaces the selection, so a null text just deletes it. The programmatic flag
        // is not set here, and the parent is notified as its event mask asks.
        w->textCursor().insertText(l ? FromWindowsLines(Q(reinterpret_cast<const char*>(l))) : QString());
        return true;
      case EM_SETCHARFORMAT: {
        auto* cf = reinterpret_cast<CHARFORMAT*>(l);
        if (!cf) return true;
        const QTextCharFormat f = ToQt(*cf);
        if (wp & SCF_SELECTION) {
          w->textCursor().mergeCharFormat(f);
        } else {
          // A cursor of its own, so that formatting the whole text leaves the user's selection
          // where it is.
          QTextCursor all(w->document());
          all.select(QTextCursor::Document);
          all.mergeCharFormat(f);
          // The merge above reaches only existing text; this carries the format over to what is
          // typed next.
          w->mergeCurrentCharFormat(f);
          // Face and size also go into the default font, because EM_GETCHARFORMAT answers from it.
          if (cf->dwMask & (CFM_FACE | CFM_SIZE)) {
            QFont font = w->document()->defaultFont();
            if (cf->dwMask & CFM_FACE) font.setFamilies(f.fontFamilies().toStringList());
            if (cf->dwMask & CFM_SIZE) font.setPointSizeF(f.fontPointSize());
            w->document()->setDefaultFont(font);
          }
        }
        *r = TRUE;
        return true;
      }
      case EM_GETCHARFORMAT: {
        auto* cf = reinterpret_cast<CHARFORMAT*>(l);
        if (!cf) return true;
        const QFont f = w->document()->defaultFont();
        cf->dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_FACE | CFM_SIZE;
        cf->dwEffects = (f.bold() ? CFE_BOLD : 0) | (f.italic() ? CFE_ITALIC : 0) | (f.underline() ? CFE_UNDERLINE : 0);
        cf->yHeight = int32_t(f.pointSizeF() * 20);
        const std::string face = S(f.family());
        // Cleared first and filled with at most 31 bytes, so the last byte always remains as
        // terminator.
        std::memset(cf->szFaceName, 0, sizeof(cf->szFaceName));
        std::memcpy(cf->szFaceName, face.data(), std::min<size_t>(face.size(), 31));
        *r = cf->dwMask;
        return true;
      }
      case EM_SETBKGNDCOLOR: {
        QPalette pal = w->palette();
        // Read before the palette changes, because the message answers with the previous colour.
        const COLORREF old = FromQColor(pal.color(QPalette::Base));
        pal.setColor(QPalette::Base, wp ? ToQColor(GetSysColor(COLOR_WINDOW)) : ToQColor(COLORREF(l)));
        w->setPalette(pal);
        *r = LRESULT(old);
        return true;
      }
      case EM_GETTEXTLENGTHEX: *r = std::max(0, w->document()->characterCount() - 1); return true;
      case EM_FORMATRANGE:
        // A zero wp only measures: the answer is the next page's start and nothing is drawn. A
        // null range ends the job and frees the layout copy.
        if (auto* range = reinterpret_cast<FORMATRANGE*>(l)) *r = FormatRichRange(*w, *range, wp != 0);
        else w->pageLayout.reset();
        return true;
      case EM_SETEVENTMASK: *r = w->eventMask; w->eventMask = DWORD(l); return true;
      case EM_GETEVENTMASK: *r = w->eventMask; return true;
      case EM_EXLIMITTEXT:
      case EM_LIMITTEXT: w->limit = int(l ? l : wp); return true;
      case EM_SETREADONLY:
        w->setReadOnly(wp != 0);
        // The style bit follows the widget, so that core.style keeps telling the control's real
        // state.
        if (wp) core.style |= ES_READONLY;
        else core.style &= ~ES_READONLY;
        *r = TRUE;
        return true;
      case EM_GETLINECOUNT: *r = w->document()->blockCount(); return true;
      case EM_CANUNDO: *r = w->document()->isUndoAvailable(); return true;
      case EM_UNDO:
      case WM_UNDO: w->undo(); *r = TRUE; return true;
      case WM_COPY: w->copy(); return true;
      case WM_CUT: if (!w->isReadOnly()) w->cut(); return true;
      case WM_PASTE: if (!w->isReadOnly()) w->paste(); return true;
      // Removing text through a cursor works on the document itself and would ignore the widget's
      // read-only state, hence the test.
      case WM_CLEAR: if (!w->isReadOnly()) w->textCursor().removeSelectedText(); return true;
      default: return ToolkitKeyMessage(core, m);
    }
  }
};

// ---- month calendar ------------------------------------------------------------------

SYSTEMTIME FromDate(const QDate& d) {
  // Qt numbers Monday 1 to Sunday 7, SYSTEMTIME counts Sunday as 0; the remainder turns 7 into 0
  // and leaves the others. The weekday stands before the day in the record.
  return SYSTEMTIME{WORD(d.year()), WORD(d.month()), WORD(d.dayOfWeek() % 7), WORD(d.day()), 0, 0, 0, 0};
}
// Impossible days such as 31 February, or a zeroed record, give an invalid date; the messages that
// set a selection test for that.
QDate ToDate(const SYSTEMTIME& t) { return QDate(t.wYear, t.wMonth, t.wDay); }

struct CalendarWidget : public Host<QCalendarWidget> {
  using Host<QCalendarWidget>::Host;
  bool programmatic = false;
};

CalendarWidget* CalendarOf(const WindowCore& core) { return static_cast<CalendarWidget*>(core.host); }

// Reports one day as both start and end of the selection. Does nothing when the window no longer
// exists.
void TellDay(HWND hwnd, UINT code, const QDate& d) {
  WindowCore* c = WindowCore::FromHandle(hwnd);
  if (!c) return;
  NMSELCHANGE nm{};
  nm.stSelStart = nm.stSelEnd = FromDate(d);
  NotifyParent(*c, &nm.nmhdr, code);
}

class MonthCalClass : public WindowClass {
 public:
  MonthCalClass() : WindowClass(MONTHCAL_CLASS, CS_DBLCLKS, IDC_ARROW, kNoBackground) {}
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new CalendarWidget(&core, parent);
    w->setLocale(QLocale(QLocale::German, QLocale::Germany));
    w->setFirstDayOfWeek(Qt::Monday);
    w->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const HWND hwnd = core.Handle();
    QObject::connect(w, &QCalendarWidget::selectionChanged, w, [hwnd, w] {
      // setSelectedDate emits this signal too, so the flag keeps MCM_SETCURSEL from being reported
      // back as a user's choice.
      if (!w->programmatic) TellDay(hwnd, MCN_SELCHANGE, w->selectedDate());
    });
    // MCN_SELECT reports a choice even when the chosen day was already selected, a case in which
    // selectionChanged stays silent.
    QObject::connect(w, &QCalendarWidget::clicked, w, [hwnd](QDate d) { TellDay(hwnd, MCN_SELECT, d); });
    QObject::connect(w, &QCalendarWidget::activated, w, [hwnd](QDate d) { TellDay(hwnd, MCN_SELECT, d); });
    return w;
  }
  CWnd* MakeObject() const override { return new CMonthCalCtrl; }
  bool PaintsNatively(const WindowCore&) const override { return true; }

  bool Proc(WindowCore& core, UINT m, WPARAM wp, LPARAM l, LRESULT* r) const override {
    CalendarWidget* w = CalendarOf(core);
    *r = 0;
    switch (m) {
      case MCM_GETCURSEL:
        if (auto* t = reinterpret_cast<SYSTEMTIME*>(l)) *t = FromDate(w->selectedDate());
        *r = TRUE;
        return true;
      case MCM_SETCURSEL:
        // A null pointer or an impossible date leaves the selection alone and answers 0.
        if (auto* t = reinterpret_cast<SYSTEMTIME*>(l); t && ToDate(*t).isValid()) {
          w->programmatic = true;
          w->setSelectedDate(ToDate(*t));
          w->programmatic = false;
          *r = TRUE;
        }
        return true;
      case MCM_SETRANGE:
        if (auto* t = reinterpret_cast<SYSTEMTIME*>(l)) {
          // Only the entries named by the flags are read, so the other one may stay zeroed.
          if (wp & GDTR_MIN) w->setMinimumDate(ToDate(t[0]));
          if (wp & GDTR_MAX) w->setMaximumDate(ToDate(t[1]));
          *r = TRUE;
        }
        return true;
      case MCM_GETTODAY:
        if (auto* t = reinterpret_cast<SYSTEMTIME*>(l)) *t = FromDate(QDate::currentDate());
        *r = TRUE;
        return true;
      default: return ToolkitKeyMessage(core, m);
    }
  }
};

// ---- date picker ----------------------------------------------------------------------

struct DateEditWidget : public Host<QDateEdit> {
  using Host<QDateEdit>::Host;
  bool programmatic = false;
};

class DateTimePickClass : public WindowClass {
 public:
  DateTimePickClass() : WindowClass(DATETIMEPICK_CLASS, CS_DBLCLKS, IDC_ARROW, kNoBackground) {}
  HostHooks* CreateHost(WindowCore& core, QWidget* parent) const override {
    auto* w = new DateEditWidget(&core, parent);
    w->setLocale(QLocale(QLocale::German, QLocale::Germany));
    w->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    w->setCalendarPopup(true);
    // Set before the signal is connected, so that creating the control sends no notification.
    w->setDate(QDate::currentDate());
    const HWND hwnd = core.Handle();
    QObject::connect(w, &QDateEdit::dateChanged, w, [hwnd, w](QDate d) {
      if (w->programmatic) return;
      // The handle is looked up at each change, as the window may already be gone.
      WindowCore* c = WindowCore::FromHandle(hwnd);
      if (!c) return;
      NMDATETIMECHANGE nm{};
      nm.dwFlags = GDT_VALID;
      nm.st = FromDate(d);
      NotifyParent(*c, &nm.nmhdr, DTN_DATETIMECHANGE);
    });
    return w;
  }
  CWnd* MakeObject() const override { return new CDateTimeCtrl; }
  bool PaintsNatively(const WindowCore&) const override { return true; }

  bool Proc(WindowCore& core, UINT m, WPARAM, LPARAM l, LRESULT* r) const override {
    auto* w = static_cast<DateEditWidget*>(core.host);
    *r = 0;
    switch (m) {
      case DTM_GETSYSTEMTIME:
        if (auto* t = reinterpret_cast<SYSTEMTIME*>(l)) *t = FromDate(w->date());
        *r = GDT_VALID;
        return true;
      case DTM_SETSYSTEMTIME:
        // The date is checked before the widget is touched; a null or impossible one keeps the old
        // date and answers 0.
        if (auto* t = reinterpret_cast<const SYSTEMTIME*>(l); t && ToDate(*t).isValid()) {
          w->programmatic = true;
          w->setDate(ToDate(*t));
          w->programmatic = false;
          *r = TRUE;
        }
        return true;
      default: return ToolkitKeyMessage(core, m);
    }
  }
};

}  // namespace

void RegisterDateTimePickClass() { RegisterClassObject(std::make_unique<DateTimePickClass>()); }

// The same behaviour is registered under three names, so a window created with any of them gets
// this control.
void RegisterRichEditClass() {
  RegisterClassObject(std::make_unique<RichEditClass>(RICHEDIT_CLASS));
  RegisterClassObject(std::make_unique<RichEditClass>("RICHEDIT"));
  RegisterClassObject(std::make_unique<RichEditClass>("RichEdit20W"));
}
void RegisterMonthCalClass() { RegisterClassObject(std::make_unique<MonthCalClass>()); }

}  // namespace kv::ui

namespace kv {

namespace {
// The program speaks German whatever the locale the process was started in.
QLocale UserDateLocale() { return QLocale(QLocale::German, QLocale::Germany); }

QString UserDateFormat() {
  QString format = UserDateLocale().dateFormat(QLocale::ShortFormat);
  // The short formats of the toolkit write two-digit years; the program's always had four.
  if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}
}  // namespace

// An impossible date gives an empty text; 5 March 2024 gives "05.03.2024".
std::string FormatUserDate(const SYSTEMTIME& day) {
  const QDate date(day.wYear, day.wMonth, day.wDay);
  if (!date.isValid()) return {};
  return UserDateLocale().toString(date, UserDateFormat()).toStdString();
}

// Reads the same format FormatUserDate writes, with blanks around it ignored. On failure the
// caller's day stays untouched; on success the time fields are zero.
bool ParseUserDate(const std::string& text, SYSTEMTIME& day) {
  const QDate date = UserDateLocale().toDate(QString::fromStdString(text).trimmed(), UserDateFormat());
  if (!date.isValid()) return false;
  day = SYSTEMTIME{WORD(date.year()), WORD(date.month()), WORD(date.dayOfWeek() % 7), WORD(date.day()), 0, 0, 0, 0};
  return true;
}

// Changes Qt's default locale only; the two date functions above name their locale themselves and
// do not follow it.
void SetUserLocale(const std::string& name) { QLocale::setDefault(QLocale(QString::fromStdString(name))); }

}  // namespace kv
