/*
 * Builds dialog windows from templates, moves values between their controls and variables, and
 * runs the modal loop. DoModal and Create both go through CreateIndirect, which makes the window
 * and its controls, then sends WM_INITDIALOG; the default OnInitDialog loads the controls through
 * UpdateData. The close box, Enter and Escape end as WM_COMMAND, and OnCommand turns IDOK and
 * IDCANCEL into OnOK and OnCancel. EndDialog only notes the result and a flag; the loop in DoModal
 * sees the flag and takes the window down. The DDX and DDV functions belong inside UpdateData,
 * which catches the exception that a wrong input throws.
 */
#include "platform/ui/Dialog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Edit.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/WindowReport.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

using kv::ui::WindowCore;

namespace kv {

namespace {
// Lock and map are local statics, built on first use, so a DialogTemplateRegistration object can
// register during static initialisation whatever the order of the source files.
std::mutex& TemplateLock() {
  static std::mutex lock;
  return lock;
}
std::map<UINT, const DialogTemplate*>& Templates() {
  static std::map<UINT, const DialogTemplate*> templates;
  return templates;
}
}  // namespace

// Keeps the pointer, not a copy, so the template must live as long as it can be looked up. A
// second registration under the same id replaces the first.
void RegisterDialogTemplate(UINT id, const DialogTemplate* t) {
  std::lock_guard g(TemplateLock());
  Templates()[id] = t;
}

const DialogTemplate* FindDialogTemplate(UINT id) {
  std::lock_guard g(TemplateLock());
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : it->second;
}

std::vector<UINT> RegisteredDialogTemplateIds() {
  std::lock_guard g(TemplateLock());
  std::vector<UINT> ids;
  for (const auto& [id, t] : Templates()) ids.push_back(id);
  return ids;
}

// Measures the font in a memory device context, so no window is needed. An empty face or a point
// size of 0 or less falls back to the template defaults.
CSize DialogBaseUnits(const std::string& face, int pointSize) {
  EnsureUiApplication();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  const int dpi = dc.GetDeviceCaps(LOGPIXELSY);
  // The negative height asks for a character height without internal leading: 8 points at 96 dpi
  // give MulDiv(8, 96, 72) = 11, so -11.
  LOGFONT lf = MakeLogFont(face.empty() ? "MS Sans Serif" : face, -MulDiv(pointSize > 0 ? pointSize : 8, dpi, 72),
                           FW_NORMAL);
  CFont font;
  // The same 6 by 13 that a CDialog holds before its window is made.
  if (!font.CreateFontIndirect(&lf)) return CSize(6, 13);
  dc.SelectObject(&font);
  const CSize alphabet = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  // Integer steps round the average letter width: an alphabet 312 pixels wide gives 312 / 26 = 12
  // and (12 + 1) / 2 = 6, one of 338 pixels gives 13 and then 7.
  return CSize((alphabet.cx / 26 + 1) / 2, tm.tmHeight);
}

// Scales the four edges one by one, so the width follows from two rounded edges. With a base width
// of 6, left 1 and right 2 become 2 and 3, one pixel apart, while a width of 1 scaled alone
// becomes 2.
CRect MapDialogUnits(const RECT& r, CSize base) {
  return CRect(MulDiv(r.left, base.cx, 4), MulDiv(r.top, base.cy, 8), MulDiv(r.right, base.cx, 4),
               MulDiv(r.bottom, base.cy, 8));
}

}  // namespace kv

namespace kv::ui {

namespace {

// Default behaviour of dialog windows: closing is turned into a command and the dialog, its labels
// and buttons get the 3D face colour. Answering true ends the handling with the value in *r; false
// leaves the message to others.
class DialogClass : public WindowClass {
 public:
  DialogClass() : WindowClass("#32770", CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW, GetSysColor(COLOR_3DFACE)) {}
  bool Proc(WindowCore& core, UINT m, WPARAM w, LPARAM l, LRESULT* r) const override {
    switch (m) {
      case WM_CLOSE: {
        // Closing a dialog is its cancel command.
        CWnd* cancel = core.wnd->GetDlgItem(IDCANCEL);
        // Sent as a command so that an overridden OnCancel decides whether the dialog ends;
        // nothing here destroys the window. Without a cancel button the handle is null, which
        // OnCommand accepts too.
        core.Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel ? cancel->m_hWnd : nullptr));
        *r = 0;
        return true;
      }
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
        *r = LRESULT(GetSysColorBrush(COLOR_3DFACE));
        return true;
      default:
        return false;
    }
  }
};

// The tab order: controls of the dialog in z-order, entering child dialogs that hold
// controls of their own (WS_EX_CONTROLPARENT, DS_CONTROL).
void TabOrder(WindowCore* parent, std::vector<WindowCore*>& out) {
  for (WindowCore* c : parent->children) {
    // A hidden or disabled container is skipped with everything in it, so its controls cannot be
    // reached by Tab even if they are enabled themselves.
    if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if ((c->exStyle & WS_EX_CONTROLPARENT) || (c->cls && c->cls->Name() == "#32770"))
      TabOrder(c, out);
    else
      out.push_back(c);
  }
}

// Check boxes and radio buttons share the class "BUTTON" but are not counted here: Enter on them
// presses the dialog's default button, not the control itself.
bool IsPushButton(const WindowCore* c) {
  if (!c || !c->cls || c->cls->Name() != "BUTTON") return false;
  const DWORD t = c->style & BS_TYPEMASK;
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW;
}

// Thrown by CDataExchange::Fail and caught in UpdateData. It carries no data because the user has
// already seen the message.
struct DataExchangeFailure {};

}  // namespace

void RegisterDialogClass() { RegisterClassObject(std::make_unique<DialogClass>()); }

}  // namespace kv::ui

using namespace kv::ui;

// ---- data exchange ----------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
  // Noted before the look-up: Fail and DDV_MaxChars find their control through this id.
  m_idLastControl = id;
  CWnd* c = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  return c ? c->m_hWnd : nullptr;
}

// Puts the user back on the control handled last, with its text selected for overtyping. The throw
// then leaves DoDataExchange at once, so the exchanges after it do not run.
void CDataExchange::Fail() {
  if (CWnd* c = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(m_idLastControl) : nullptr) {
    c->SetFocus();
    c->SendMessage(EM_SETSEL, 0, -1);
  }
  throw DataExchangeFailure{};
}

namespace {

// Goes through PrepareCtrl for its side effect of noting the id, then fetches the window object.
// Null means the dialog has no such control, and the callers then leave the variable as it is.
CWnd* Item(CDataExchange* dx, int id) {
  dx->PrepareCtrl(id);
  return dx->m_pDlgWnd ? dx->m_pDlgWnd->GetDlgItem(id) : nullptr;
}

// Accepts a text only if the number fills it after trimming: " 42 " passes, "42a" and "" fail.
// `out` may be changed even on failure. strtoll clamps a number too long for it, which the range
// checks in DDX_Text then refuse.
bool ParseInt(const std::string& text, long long& out) {
  const std::string t = kv::Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(t.c_str(), &end, 10);
  return end && *end == 0;
}

}  // namespace

// Attaches the variable on the first exchange only; UpdateData runs again and again, and an object
// that already has a window must not be attached twice.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  if (CWnd* item = Item(dx, id)) control.SubclassWindow(item->m_hWnd);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  CWnd* item = Item(dx, id);
  if (!item) return;
  if (dx->m_bSaveAndValidate)
    value = item->GetWindowText();
  else
    item->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  CWnd* item = Item(dx, id);
  if (!item) return;
  if (!dx->m_bSaveAndValidate) {
    item->SetWindowText(std::to_string(value));
    return;
  }
  long long v = 0;
  // Read into a long long so that a value outside int is noticed instead of being cut off. Fail
  // does not return, so `value` changes only for a good input.
  if (!ParseInt(item->GetWindowText(), v) || v < INT32_MIN || v > INT32_MAX) {
    kv::ShowMessage("Geben Sie eine ganze Zahl ein.", kv::MB_OK | kv::MB_ICONWARNING);
    dx->Fail();
  }
  value = int(v);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  CWnd* item = Item(dx, id);
  if (!item) return;
  if (!dx->m_bSaveAndValidate) {
    item->SetWindowText(std::to_string(value));
    return;
  }
  long long v = 0;
  // "-1" parses as a number and is refused here by its sign; 4294967295 is the largest value that
  // passes.
  if (!ParseInt(item->GetWindowText(), v) || v < 0 || v > UINT32_MAX) {
    kv::ShowMessage("Geben Sie eine positive ganze Zahl ein.", kv::MB_OK | kv::MB_ICONWARNING);
    dx->Fail();
  }
  value = UINT(v);
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
  CWnd* item = Item(dx, id);
  if (!item) return;
  if (!dx->m_bSaveAndValidate) {
    // %g writes up to six significant digits, so 0.1234567 appears as 0,123457.
    std::string t = kv::Format("%g", value);
    for (char& c : t)
      if (c == '.') c = ',';
    item->SetWindowText(t);
    return;
  }
  // Comma and point both count as the decimal sign: "1,5" and "1.5" give 1.5. A thousands
  // separator is refused, since "1.234,5" turns into "1.234.5" and strtod stops at the second
  // point.
  std::string t = kv::Trim(item->GetWindowText());
  for (char& c : t)
    if (c == ',') c = '.';
  char* end = nullptr;
  const double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
  // strtod also takes "inf" and "nan" and turns 1e999 into infinity; the isfinite test refuses
  // them. `end` stays null for an empty text, which is refused as well.
  if (t.empty() || !end || *end != 0 || !std::isfinite(v)) {
    kv::ShowMessage("Geben Sie eine Zahl ein.", kv::MB_OK | kv::MB_ICONWARNING);
    dx->Fail();
  }
  value = v;
}

namespace {

// A number a control reports with one message and takes with another.
void ExchangeByMessages(CDataExchange* dx, int id, int& value, UINT get, UINT set) {
  CWnd* item = Item(dx, id);
  if (!item) return;
  if (dx->m_bSaveAndValidate)
    value = int(item->SendMessage(get));
  else
    item->SendMessage(set, WPARAM(value));
}

}  // namespace

void DDX_Check(CDataExchange* dx, int id, int& value) { ExchangeByMessages(dx, id, value, BM_GETCHECK, BM_SETCHECK); }

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  CWnd* first = Item(dx, id);
  if (!first) return;
  // The group runs from the first button to the next control with WS_GROUP.
  int index = 0;
  // -1 stands for no checked button. Loading -1 unchecks the whole group, since no index matches
  // it.
  if (dx->m_bSaveAndValidate) value = -1;
  for (CWnd* w = first; w; w = w->GetWindow(GW_HWNDNEXT), ++index) {
    if (w != first && (w->GetStyle() & WS_GROUP)) break;
    const DWORD t = w->GetStyle() & BS_TYPEMASK;
    if (t != BS_RADIOBUTTON && t != BS_AUTORADIOBUTTON) continue;
    if (dx->m_bSaveAndValidate) {
      if (w->SendMessage(BM_GETCHECK) == BST_CHECKED) value = index;
    } else {
      w->SendMessage(BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED);
    }
  }
}

// The index is zero-based, and -1 means no selection in both directions, as CB_ERR has the same
// value.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) { ExchangeByMessages(dx, id, index, CB_GETCURSEL, CB_SETCURSEL); }

void DDX_LBIndex(CDataExchange* dx, int id, int& index) { ExchangeByMessages(dx, id, index, LB_GETCURSEL, LB_SETCURSEL); }

void DDX_CBString(CDataExchange* dx, int id, std::string& value) {
  CWnd* item = Item(dx, id);
  if (!item) return;
  if (dx->m_bSaveAndValidate) {
    value = item->GetWindowText();
    return;
  }
  // CB_SELECTSTRING looks from the top for an entry that begins with the text. If there is none,
  // the text itself is set, which suits a combo box with an edit field.
  const LRESULT i = item->SendMessage(CB_SELECTSTRING, WPARAM(-1), LPARAM(value.c_str()));
  if (i == CB_ERR) item->SetWindowText(value);
}

// Call it right after the DDX function of the same control: Fail puts the focus on the control
// exchanged last. Both limits are allowed values, and loading checks nothing.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
  if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
  kv::ShowMessage(kv::Format("Geben Sie eine ganze Zahl zwischen %d und %d ein.", minValue, maxValue),
                  kv::MB_OK | kv::MB_ICONWARNING);
  dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars) {
  // While loading, the limit goes to the control itself, so the user cannot type more than that;
  // the check below covers texts that got longer in another way.
  if (!dx->m_bSaveAndValidate) {
    if (CWnd* item = dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl)) item->SendMessage(EM_LIMITTEXT, WPARAM(maxChars));
    return;
  }
  // Counts UTF-16 units, not bytes: "Tür" has four bytes in UTF-8 but counts as 3.
  if (int(QString::fromStdString(value).size()) <= maxChars) return;
  kv::ShowMessage(kv::Format("Geben Sie höchstens %d Zeichen ein.", maxChars), kv::MB_OK | kv::MB_ICONWARNING);
  dx->Fail();
}

// ---- dialogs ----------------------------------------------------------------------

CDialog::CDialog() = default;

// The id is looked up only when the dialog is made, so the template may be registered after this
// object is constructed.
CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_nIDTemplate(templateId) {}

// Keeps the pointer without copying, so the template must outlive the use of this dialog.
CDialog::CDialog(const DialogTemplate* t, CWnd* parent) : m_pParentWnd(parent), template_(t) {}

CDialog::~CDialog() = default;

// A template given directly wins over the id.
const DialogTemplate* CDialog::Template() const {
  return template_ ? template_ : kv::FindDialogTemplate(m_nIDTemplate);
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate* t, CWnd* parent, bool asChild) {
  if (!t) return FALSE;
  kv::EnsureUiApplication();
  const std::string face = t->fontFace ? t->fontFace : "MS Sans Serif";
  const int points = t->pointSize > 0 ? t->pointSize : 8;
  baseUnits_ = kv::DialogBaseUnits(face, points);
  // The dialog and its controls get this font as a bare pointer, so it is a member and lives as
  // long as the dialog object.
  font_ = std::make_unique<CFont>();
  LOGFONT lf = kv::MakeLogFont(face, -MulDiv(points, 96, 72), FW_NORMAL);
  font_->CreateFontIndirect(&lf);

  const CRect client = kv::MapDialogUnits(CRect(t->x, t->y, t->x + t->cx, t->y + t->cy), baseUnits_);
  // Kept hidden while the controls are added and WM_INITDIALOG runs; CreateIndirect or DoModal
  // shows the finished window.
  DWORD style = t->style & ~WS_VISIBLE;
  if (asChild) style = (style & ~WS_POPUP) | WS_CHILD;
  CRect rect(0, 0, client.Width(), client.Height());
  if (style & WS_CHILD) {
    // A child dialog keeps the template's position, taken relative to its parent.
    rect.OffsetRect(client.left, client.top);
  } else if (t->style & DS_CENTER || (t->x == 0 && t->y == 0)) {
    // Centred over the parent, or on the screen without one. A parent at left 100 and 800 wide
    // puts a dialog 300 wide at 100 + (800 - 300) / 2 = 350.
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (parent && parent->m_hWnd) parent->GetWindowRect(&area);
    rect.OffsetRect(area.left + (area.Width() - rect.Width()) / 2, area.top + (area.Height() - rect.Height()) / 2);
  } else {
    // Any other position counts from the parent's client area, or from the screen corner without a
    // parent.
    CPoint origin(client.left, client.top);
    if (parent && parent->m_hWnd) parent->ClientToScreen(&origin);
    rect.OffsetRect(origin.x, origin.y);
  }
  // The frame of a top-level dialog belongs to the window manager; the template gives
  // the client area.
  if (!(style & WS_CHILD)) style &= ~(DWORD(WS_BORDER) | WS_DLGFRAME | WS_THICKFRAME) | ((style & WS_CAPTION) == WS_CAPTION ? DWORD(WS_CAPTION) : 0);
  // WS_EX_CONTROLPARENT marks a child dialog as a container, so the tab order of the outer dialog
  // runs through its controls.
  if (!CreateEx(t->exStyle | ((style & WS_CHILD) ? WS_EX_CONTROLPARENT : 0), "#32770",
                t->caption ? t->caption : "", style, rect, parent, 0))
    return FALSE;
  SendMessage(WM_SETFONT, WPARAM(font_.get()), FALSE);
  for (const DialogItem& item : t->items) {
    // A dialog without one of its controls would go on as if all were well: like the
    // system's dialog manager, the layer makes no dialog at all then, and says why.
    const char* className = item.className ? item.className : "STATIC";
    const WindowClass* cls = FindWindowClass(className);
    CWnd* control = cls ? MakeDefaultObject(*cls) : nullptr;
    // A registered class that supplies no object of its own gets a plain CWnd.
    if (cls && !control) control = new CWnd;
    // Position and size are scaled separately, so controls of equal size in the template stay
    // equal in pixels wherever they stand.
    if (!control || !control->CreateEx(item.exStyle, className, item.text ? item.text : "", item.style | WS_CHILD,
                                       CRect(MulDiv(item.x, baseUnits_.cx, 4), MulDiv(item.y, baseUnits_.cy, 8),
                                             MulDiv(item.x, baseUnits_.cx, 4) + MulDiv(item.cx, baseUnits_.cx, 4),
                                             MulDiv(item.y, baseUnits_.cy, 8) + MulDiv(item.cy, baseUnits_.cy, 8)),
                                       this, item.id)) {
      // This control has no window and must be freed here; it is null if the class is unknown.
      // DestroyWindow then takes down the dialog with the controls made so far.
      delete control;
      std::fprintf(stderr, "Dialog \"%s\": control %u of the window class \"%s\" %s; the dialog is not made.\n",
                   t->caption ? t->caption : "", item.id, className,
                   cls ? "could not be created" : "that no one registered");
      DestroyWindow();
      return FALSE;
    }
    // From here on the object is left to its window; the dialog keeps no pointer to it and never
    // deletes it.
    if (WindowCore* c = control->Core()) c->ownsObject = true;
    control->SendMessage(WM_SETFONT, WPARAM(font_.get()), FALSE);
    // Without such a button the default id stays as it was, IDOK at first. With several, the last
    // in the template wins.
    if (item.className && kv::EqualsNoCase(item.className, "BUTTON") && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      defId_ = item.id;
  }
  return TRUE;
}

BOOL CDialog::CreateIndirect(const DialogTemplate* t, CWnd* parent) {
  // A null template ends here too, because CreateFromTemplate refuses it, so `t` can be used
  // freely below.
  if (!CreateFromTemplate(t, parent, (t && (t->style & WS_CHILD)))) return FALSE;
  // Kept because OnInitDialog may destroy the window; the handle still tells afterwards whether it
  // exists.
  const HWND hwnd = m_hWnd;
  CWnd* first = GetNextDlgTabItem(nullptr);
  const LRESULT focusDefault = SendMessage(WM_INITDIALOG, WPARAM(first ? first->m_hWnd : nullptr), 0);
  if (!IsWindow(hwnd)) return FALSE;
  // The first tab stop is looked up again, since OnInitDialog may have hidden, disabled or added
  // controls. An OnInitDialog that sets the focus itself returns FALSE to keep it.
  if (focusDefault && (first = GetNextDlgTabItem(nullptr))) GotoDlgCtrl(first);
  if (t->style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  // A null parent keeps the one given to the constructor.
  if (parent) m_pParentWnd = parent;
  return CreateIndirect(Template(), m_pParentWnd);
}

namespace {
// The window a modal dialog opened from `parent` belongs to: the top of the parent's
// window chain, except inside another modal dialog (the windows above that one are
// disabled while it runs), where the dialog belongs to the window of `parent` itself.
CWnd* ModalOwner(CWnd* parent) {
  // Example: dialog B runs modal over main window A, and a dialog is opened from a button in B. A
  // is disabled and B is not, so B becomes the owner.
  CWnd* top = parent->GetTopLevelParent();
  CWnd* window = parent;
  while (window && (window->GetStyle() & WS_CHILD)) window = window->GetParent();
  if (window && top && !top->IsWindowEnabled() && window->IsWindowEnabled()) return window;
  return top;
}
}  // namespace

// Answers the value given to EndDialog, IDCANCEL if the window went away without one, or -1 if
// there is no template or the window could not be made.
intptr_t CDialog::DoModal() {
  const DialogTemplate* t = Template();
  if (!t) return -1;
  // Once the session has ended nobody answers: the dialog ends as cancelled unseen, and
  // the program goes on to its shut-down.
  if (kv::SessionEnded()) return IDCANCEL;
  kv::ui::CancelModeForModalWindow();
  CWnd* owner = m_pParentWnd ? ModalOwner(m_pParentWnd) : kv::ui::SafeOwnerWindow();
  if (owner == this) owner = nullptr;
  // Set before the window exists, because OnInitDialog may already call EndDialog, which acts on
  // modal_ and sets ended_. The reset also lets one object run DoModal several times.
  modal_ = true;
  ended_ = false;
  result_ = IDCANCEL;
  // Disabling the owner takes the keyboard focus from its window that held it; that
  // window gets it back when the dialog is gone.
  CWnd* focused = owner ? CWnd::GetFocus() : nullptr;
  // Remembered as a handle, not a pointer, so that IsWindow can tell later whether the control
  // still exists.
  const HWND focusBefore = focused && (focused == owner || owner->IsChild(focused)) ? focused->m_hWnd : nullptr;
  // A copy without WS_VISIBLE keeps CreateIndirect from showing the dialog; it appears below, once
  // the other windows are disabled.
  DialogTemplate shown = *t;
  shown.style &= ~WS_VISIBLE;
  if (!CreateIndirect(&shown, owner)) {
    modal_ = false;
    // If OnInitDialog ended the dialog and its window is gone, that result counts and not the
    // error value.
    return ended_ ? result_ : -1;
  }
  const HWND hwnd = m_hWnd;
  kv::ui::ModalDialogScope running(hwnd);
  // The session may have ended while the dialog set itself up (a message it showed was
  // open then, and ended as answered).
  if (!ended_ && kv::SessionEnded()) {
    result_ = IDCANCEL;
    ended_ = true;
  }
  // A dialog ended during its set-up is never shown and the other windows are not disabled.
  if (!ended_) {
    kv::ui::ModalDisabling disabled(hwnd);
    ShowWindow(SW_SHOW);
    EnterModalLoop();
    // Whenever the queue runs dry the owner hears that the dialog idles (WM_ENTERIDLE,
    // unless DS_NOIDLEMSG) and the dialog gets WM_KICKIDLE with a growing count for as
    // long as it answers non-zero and nothing else arrives.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // idleTold holds for one quiet spell and is reset when events arrive; readyTold lets the ready
    // report go out once per dialog run.
    bool idleTold = false, readyTold = false;
    while (!ended_ && IsWindow(hwnd)) {
      const bool busy = dispatcher->processEvents(QEventLoop::AllEvents);
      FlushGraveyard();
      // Any event may have ended the dialog or destroyed its window, so both are tested before
      // anything is sent to it.
      if (ended_ || !IsWindow(hwnd)) break;
      if (busy) {
        idleTold = false;
        continue;
      }
      if (!idleTold) {
        idleTold = true;
        if (!readyTold) {
          readyTold = true;
          if (kv::ui::WindowCore* core = kv::ui::WindowCore::FromHandle(hwnd)) kv::ui::ReportModalLoopIdle(core->widget);
        }
        if (owner && IsWindow(owner->m_hWnd) && !(GetStyle() & DS_NOIDLEMSG))
          owner->SendMessage(WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(hwnd));
        for (LPARAM count = 0; !ended_ && IsWindow(hwnd) && SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, count); ++count) {
          // Events are polled between the idle messages so that long idle work does not hold up
          // input. Once some arrive, the idle round stops and a new one begins at the next quiet
          // moment.
          if (dispatcher->processEvents(QEventLoop::AllEvents)) {
            idleTold = false;
            break;
          }
        }
        FlushGraveyard();
        // Polls once more before sleeping, as the idle handlers may have posted something. If the
        // queue is still empty, idleTold leads to the waiting call below.
        continue;
      }
      dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      FlushGraveyard();
      idleTold = false;
    }
    // The windows below take input again before the dialog goes, so that the activation
    // returns to the owner rather than to no window.
    disabled.Restore();
  }
  if (IsWindow(hwnd)) {
    ShowWindow(SW_HIDE);
    if (owner && IsWindow(owner->m_hWnd)) owner->SetActiveWindow();
    DestroyWindow();
  }
  // focusBefore is set only if there was an owner, so `owner` is not null here.
  if (focusBefore && IsWindow(focusBefore) && IsWindow(owner->m_hWnd)) {
    CWnd* before = CWnd::FromHandle(focusBefore);
    CWnd* now = CWnd::GetFocus();
    // The toolkit hands the focus to the owner's first control on reactivation.
    if (before && now != before && before->IsWindowVisible() && before->IsWindowEnabled()) before->SetFocus();
  }
  modal_ = false;
  return result_;
}

// May be called from any handler, as the window is not destroyed here: a modal one goes in DoModal
// after the loop ends. A modeless dialog is only hidden, and its window stays until someone
// destroys it.
void CDialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (modal_ && m_hWnd) kv::ui::NoteModalDialogEnded(m_hWnd);
  if (!modal_ && m_hWnd) ShowWindow(SW_HIDE);
}

// An override sets its variables before calling this one so that they appear in the controls. TRUE
// lets CreateIndirect put the focus on the first tab stop.
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A refused input keeps the dialog open, with the focus on the control in question.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Answers FALSE when a check failed. Variables exchanged before the failing control already have
// their new values then; the later ones keep the old.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const DataExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

// Deliberately does not delete the object: DoModal still reads members such as result_ after
// DestroyWindow, and callers read the dialog's variables.
void CDialog::PostNcDestroy() {}

// Uses the base units of this dialog's font, which are known once the window is made; before that
// the default of 6 by 13 applies.
void CDialog::MapDialogRect(RECT* rect) const {
  if (rect) *rect = kv::MapDialogUnits(*rect, baseUnits_);
}

// Wraps around at both ends. With stops A, B and C, the one after C is A and the one before A is
// C.
CWnd* CDialog::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
  WindowCore* me = Core();
  if (!me) return nullptr;
  std::vector<WindowCore*> order;
  TabOrder(me, order);
  std::vector<WindowCore*> stops;
  for (WindowCore* c : order)
    if (c->style & WS_TABSTOP) stops.push_back(c);
  if (stops.empty()) return nullptr;
  WindowCore* at = control ? control->Core() : nullptr;
  auto it = std::find(stops.begin(), stops.end(), at);
  // Null, or a control that is no tab stop, starts from the first stop, or from the last when
  // going back.
  if (it == stops.end()) return previous ? stops.back()->wnd : stops.front()->wnd;
  if (previous) return (it == stops.begin() ? stops.back() : *(it - 1))->wnd;
  return (it + 1 == stops.end() ? stops.front() : *(it + 1))->wnd;
}

// The group reaches from the nearest WS_GROUP control at or before this one up to the next
// WS_GROUP control. With R1 (WS_GROUP), R2, R3 and Cancel (WS_GROUP), the step from R3 leads back
// to R1. Hidden and disabled members are passed over.
CWnd* CDialog::GetNextDlgGroupItem(CWnd* control, BOOL previous) const {
  WindowCore* c = control ? control->Core() : nullptr;
  if (!c || !c->parent) return control;
  auto& kids = c->parent->children;
  auto me = std::find(kids.begin(), kids.end(), c);
  auto first = me;
  while (first != kids.begin() && !((*first)->style & WS_GROUP)) --first;
  // Starts behind the control itself, so that its own WS_GROUP does not end the group at once.
  auto last = me + 1;
  while (last != kids.end() && !((*last)->style & WS_GROUP)) ++last;
  std::vector<WindowCore*> group;
  for (auto i = first; i != last; ++i)
    if (((*i)->style & WS_VISIBLE) && !((*i)->style & WS_DISABLED)) group.push_back(*i);
  auto pos = std::find(group.begin(), group.end(), c);
  if (group.empty() || pos == group.end()) return control;
  if (previous) return (pos == group.begin() ? group.back() : *(pos - 1))->wnd;
  return (pos + 1 == group.end() ? group.front() : *(pos + 1))->wnd;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (!control) return;
  control->SetFocus();
  // An edit field entered from the keyboard shows its whole text selected.
  if (WindowCore* c = control->Core(); c && c->cls && c->cls->Name() == "EDIT")
    control->SendMessage(EM_SETSEL, 0, -1);
}

void CDialog::NextDlgCtrl() { GotoDlgCtrl(GetNextDlgTabItem(CWnd::GetFocus())); }
void CDialog::PrevDlgCtrl() { GotoDlgCtrl(GetNextDlgTabItem(CWnd::GetFocus(), TRUE)); }

BOOL CDialog::CheckDlgButton(int id, UINT check) {
  CWnd* item = GetDlgItem(id);
  if (!item) return FALSE;
  item->SendMessage(BM_SETCHECK, check);
  return TRUE;
}

// A missing control answers 0, the same as an unchecked one.
UINT CDialog::IsDlgButtonChecked(int id) const {
  CWnd* item = GetDlgItem(id);
  return item ? UINT(item->SendMessage(BM_GETCHECK)) : 0;
}

// Relies on the buttons having consecutive ids; gaps are skipped. A checkId outside the range
// unchecks them all.
void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id) CheckDlgButton(id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

// Answers the first checked id, or 0 if none is checked.
int CDialog::GetCheckedRadioButton(int firstId, int lastId) const {
  for (int id = firstId; id <= lastId; ++id)
    if (IsDlgButtonChecked(id) == BST_CHECKED) return id;
  return 0;
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

std::string CDialog::GetDlgItemText(int id) const {
  CWnd* item = GetDlgItem(id);
  return item ? item->GetWindowText() : std::string();
}

void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  // The UINT carries signed values too: 4294967295 is written as "-1" when isSigned is set.
  SetDlgItemText(id, isSigned ? std::to_string(int(value)) : std::to_string(value));
}

// Failure answers 0, so only `translated` tells it from a real 0. A negative number comes back as
// its unsigned pattern, which a cast to int restores.
UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  long long v = 0;
  const bool ok = ParseInt(GetDlgItemText(id), v) && (isSigned || v >= 0);
  if (translated) *translated = ok;
  return ok ? UINT(v) : 0;
}

LRESULT CDialog::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* item = GetDlgItem(id);
  return item ? item->SendMessage(message, wParam, lParam) : 0;
}

// TRUE means the key is used up and does not go on to the control. The focused control is first
// asked which keys it wants, then Tab, Enter, Escape and the arrows are handled for the dialog.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (GetStyle() & WS_CHILD) return FALSE;  // the top dialog handles the keyboard
  if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR) return FALSE;
  CWnd* target = CWnd::FromHandle(msg->hwnd);
  if (!target || (target != this && !IsChild(target))) return FALSE;
  const UINT code = UINT(target->SendMessage(WM_GETDLGCODE, msg->wParam, LPARAM(msg)));
  if (code & DLGC_WANTMESSAGE) {
    // A multi-line edit takes Enter only with ES_WANTRETURN; Tab and Escape stay the
    // dialog's.
    WindowCore* c = target->Core();
    const bool edit = c && c->cls && c->cls->Name() == "EDIT";
    // A control other than an edit that wants every key also gets Enter and Tab, but Escape still
    // cancels the dialog.
    if (msg->wParam == VK_RETURN && (!edit || (target->GetStyle() & ES_WANTRETURN))) return FALSE;
    if (msg->wParam != VK_RETURN && msg->wParam != VK_TAB && msg->wParam != VK_ESCAPE) return FALSE;
    if (msg->wParam == VK_TAB && !edit) return FALSE;
  }
  if (msg->message == WM_CHAR) {
    // The characters of the keys handled below never reach the controls.
    return msg->wParam == 0x0D || msg->wParam == 0x1B || (msg->wParam == 0x09 && !(code & DLGC_WANTTAB));
  }
  const bool ctrl = GetAsyncKeyState(VK_CONTROL) & 0x8000;
  const bool shift = GetAsyncKeyState(VK_SHIFT) & 0x8000;
  switch (msg->wParam) {
    case VK_TAB:
      if (ctrl || (code & DLGC_WANTTAB)) return FALSE;
      // With the focus on the dialog itself there is no current control, so the search starts at
      // the first or last stop.
      GotoDlgCtrl(GetNextDlgTabItem(target == this ? nullptr : target, shift));
      return TRUE;
    case VK_ESCAPE: {
      CWnd* cancel = GetDlgItem(IDCANCEL);
      // A disabled cancel button blocks Escape; a dialog with no such button still gets the
      // command.
      if (cancel && !cancel->IsWindowEnabled()) return TRUE;
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel ? cancel->m_hWnd : nullptr));
      return TRUE;
    }
    case VK_RETURN: {
      WindowCore* focus = target->Core();
      UINT id = defId_;
      CWnd* button = nullptr;
      // A focused push button takes Enter for itself; from any other control the default button is
      // pressed.
      if (IsPushButton(focus)) {
        id = focus->id;
        button = target;
      } else {
        button = GetDlgItem(int(id));
      }
      // A disabled button swallows Enter. If no control has the default id the command is still
      // sent, so Enter reaches OnOK in a dialog without an OK button.
      if (button && !button->IsWindowEnabled()) return TRUE;
      SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button ? button->m_hWnd : nullptr));
      return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return FALSE;
      CWnd* next = GetNextDlgGroupItem(target, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
      // The key is used up even if the group has no other member to go to.
      if (!next || next == target) return TRUE;
      next->SetFocus();
      // Moving onto a radio button also selects it, so the arrows change the choice along with the
      // focus.
      if (next->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON)
        next->SendMessage(BM_CLICK);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    // The return value of OnInitDialog becomes the answer to the message, by which CreateIndirect
    // decides about the focus.
    case WM_INITDIALOG:
      *result = OnInitDialog();
      return TRUE;
    // The id sits in the low word and DC_HASDEFID in the high word.
    case DM_GETDEFID:
      *result = MAKELRESULT(defId_, DC_HASDEFID);
      return TRUE;
    case DM_SETDEFID:
      defId_ = UINT(wParam);
      *result = TRUE;
      return TRUE;
    default:
      return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Takes clicks, and commands that come without a control. Other notifications, such as a text
  // change in a control that happens to have the id IDOK, do not end the dialog.
  if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
    switch (LOWORD(wParam)) {
      case IDOK:
        OnOK();
        return TRUE;
      case IDCANCEL:
        OnCancel();
        return TRUE;
      default:
        break;
    }
  }
  // IDOK and IDCANCEL handled above do not get here, so a dialog changes their effect by
  // overriding OnOK and OnCancel.
  return CWnd::OnCommand(wParam, lParam);
}
