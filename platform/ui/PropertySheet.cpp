/*
 * Runs a dialog whose pages are child dialogs, behind tabs or as the steps of a wizard.
 * BuildTemplate computes the sheet's own template from those of the pages, DoModal or Create makes
 * the window from it, and OnInitDialog fills the tab control and opens the first page. After that,
 * changes of page go through ShowPage, which makes a page's window on first use. pages_ and the
 * tabs keep the same order, so the one index active_ serves both. A page the user leaves is asked
 * through OnKillActive before ShowPage runs.
 */
#include "platform/ui/PropertySheet.h"

#include "platform/ui/Button.h"
#include "platform/ui/TabCtrl.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

namespace {
// OnInitDialog finds the tab control by this id, and OnNotify tells its notifications from others
// by it.
constexpr UINT kTabId = 0x3020;
// These are dialog units like the page sizes they are added to, not pixels.
constexpr short kMargin = 7;
constexpr short kButtonWidth = 50, kButtonHeight = 14, kButtonGap = 4;
}  // namespace

// ---- pages ------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId, UINT) : CDialog(templateId) {
  if (const DialogTemplate* t = kv::FindDialogTemplate(templateId); t && t->caption) m_strCaption = t->caption;
}

CPropertyPage::CPropertyPage(const DialogTemplate* t) : CDialog(t) {
  if (t && t->caption) m_strCaption = t->caption;
}

CPropertyPage::~CPropertyPage() = default;

BOOL CPropertyPage::OnSetActive() { return TRUE; }
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
// Clears the flag without telling the sheet: Apply asks the pages in turn and updates Übernehmen
// once at the end.
BOOL CPropertyPage::OnApply() {
  OnOK();
  modified_ = false;
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }

// A page that belongs to no sheet yet just keeps the flag.
void CPropertyPage::SetModified(BOOL changed) {
  modified_ = changed;
  if (sheet_) sheet_->PageChanged();
}

// ---- sheets -----------------------------------------------------------------------

CPropertySheet::CPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CDialog(static_cast<const DialogTemplate*>(nullptr), parent), caption_(caption), initialPage_(int(selectPage)) {}

CPropertySheet::~CPropertySheet() = default;

// The sheet keeps the bare pointer, so the page must outlive its membership. On a sheet already
// made this appends the tab too, while the page's window waits for ShowPage.
void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  page->sheet_ = this;
  pages_.push_back(page);
  if (tabs_) tabs_->InsertItem(int(pages_.size()) - 1, page->m_strCaption);
}

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  CPropertyPage* page = pages_[size_t(index)];
  if (page->m_hWnd) page->DestroyWindow();
  page->sheet_ = nullptr;
  // Page and tab go together before another page is shown, since ShowPage uses one index for both.
  pages_.erase(pages_.begin() + index);
  if (tabs_) tabs_->DeleteItem(index);
  if (active_ == index) {
    active_ = -1;
    // Shows the page that moved into the gap, or the new last one: removing page 2 of pages 0 to 2
    // gives min(2, 1) = 1. active_ is -1 by then, so the removed page does not count as the
    // previous one.
    if (!pages_.empty()) ShowPage(std::min(index, GetPageCount() - 1));
  } else if (active_ > index) {
    // The shown page stays the same and only its index moves: with page 3 active, removing page 1
    // makes it page 2.
    --active_;
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[size_t(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(active_); }

void CPropertySheet::SetTitle(const std::string& title) {
  caption_ = title;
  if (m_hWnd) SetWindowText(title);
}

// Sizes the sheet for the widest and the tallest page, with a floor of 100 by 50 units. Face and
// point size are taken separately, each from the last page that names one.
void CPropertySheet::BuildTemplate() {
  short w = 100, h = 50;
  std::string face = "MS Sans Serif";
  int points = 8;
  for (CPropertyPage* p : pages_)
    if (const DialogTemplate* t = p->Template()) {
      w = std::max(w, t->cx);
      h = std::max(h, t->cy);
      if (t->fontFace) face = t->fontFace;
      if (t->pointSize) points = t->pointSize;
    }
  // The tab frame takes 4 units at the sides and the tab row 16 at the top.
  const short tabW = short(w + 8), tabH = short(h + 20);
  // For pages of 200 by 100 units the tab control is 208 by 120, the sheet 222 wide, the buttons
  // start at 134 and the sheet is 155 high.
  const short cx = short(tabW + 2 * kMargin);
  const short buttonsY = short(kMargin + tabH + kMargin);
  const short cy = short(buttonsY + kButtonHeight + kMargin);
  // The template holds only a pointer to the face name, so the text must live in a member beside
  // it and not in the local string.
  fontFace_ = face;
  if (wizard_) {
    // The pages fill the place of the tab control, which stays hidden; a line parts them
    // from the buttons.
    const short pageW = w, pageH = h;
    const short wcx = short(pageW + 2 * kMargin);
    const short lineY = short(kMargin + pageH + kMargin);
    const short wButtonsY = short(lineY + kMargin);
    const short wcy = short(wButtonsY + kButtonHeight + kMargin);
    const short right = short(wcx - kMargin);
    const short cancelX = short(right - kButtonWidth);
    // Placed from the right edge: a page 200 wide gives a sheet of 214 with Abbrechen at 157,
    // Weiter at 101 and Zurück at 51. Zurück and Weiter touch, and 6 units part them from
    // Abbrechen.
    const short nextX = short(cancelX - kButtonGap - 2 - kButtonWidth);
    const short backX = short(nextX - kButtonWidth);
    // The hidden tab control is still needed: ShowPage takes the page area from its rectangle and
    // keeps its selection in step. Weiter and Fertig stellen share one rectangle, and
    // SetWizardButtons shows one of them at a time.
    sheetTemplate_ = DialogTemplate{
        DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, wcx, wcy, nullptr,
        fontFace_.c_str(), points,
        {{kTabId, WC_TABCONTROL, "", kMargin, kMargin, pageW, pageH, 0},
         {ID_WIZLINE, "STATIC", "", kMargin, lineY, short(wcx - 2 * kMargin), 1, WS_VISIBLE | SS_ETCHEDHORZ},
         {ID_WIZBACK, "BUTTON", "< Zurück", backX, wButtonsY, kButtonWidth, kButtonHeight,
          WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
         {ID_WIZNEXT, "BUTTON", "Weiter >", nextX, wButtonsY, kButtonWidth, kButtonHeight,
          WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_DEFPUSHBUTTON},
         {ID_WIZFINISH, "BUTTON", "Fertig stellen", nextX, wButtonsY, kButtonWidth, kButtonHeight,
          WS_TABSTOP | BS_PUSHBUTTON},
         {IDCANCEL, "BUTTON", "Abbrechen", cancelX, wButtonsY, kButtonWidth, kButtonHeight,
          WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON}}};
    return;
  }
  // Also placed from the right edge: in a sheet 222 wide OK stands at 57, Abbrechen at 111 and
  // Übernehmen at 165. Übernehmen starts disabled until PageChanged finds a modified page.
  sheetTemplate_ = DialogTemplate{
      DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, cx, cy, nullptr,
      fontFace_.c_str(), points,
      {{kTabId, WC_TABCONTROL, "", kMargin, kMargin, tabW, tabH, WS_VISIBLE | WS_TABSTOP},
       {IDOK, "BUTTON", "OK", short(cx - kMargin - 3 * kButtonWidth - 2 * kButtonGap), buttonsY, kButtonWidth,
        kButtonHeight, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
       {IDCANCEL, "BUTTON", "Abbrechen", short(cx - kMargin - 2 * kButtonWidth - kButtonGap), buttonsY, kButtonWidth,
        kButtonHeight, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
       {ID_APPLY_NOW, "BUTTON", "Übernehmen", short(cx - kMargin - kButtonWidth), buttonsY, kButtonWidth, kButtonHeight,
        WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON}}};
}

intptr_t CPropertySheet::DoModal() {
  // Built only now, so that the size takes in every page added so far.
  BuildTemplate();
  SetTemplate(&sheetTemplate_);
  return CDialog::DoModal();
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style) {
  BuildTemplate();
  // The caller's style decides on frame and visibility, so a sheet can be made as a plain child of
  // another window; the font bits stay.
  sheetTemplate_.style = (sheetTemplate_.style & ~(WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU)) | style;
  return CreateIndirect(&sheetTemplate_, parent ? parent : m_pParentWnd);
}

BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(caption_);
  tabs_ = static_cast<CTabCtrl*>(GetDlgItem(kTabId));
  for (int i = 0; i < GetPageCount(); ++i) tabs_->InsertItem(i, pages_[size_t(i)]->m_strCaption);
  // Must come before ShowPage, which fits the page to the tab control's size at that moment.
  FitTabRow();
  active_ = -1;
  // Flags set before the window existed were only stored; this brings the buttons in line with
  // them.
  if (wizard_) SetWizardButtons(wizardButtons_);
  // A start index past the end opens the last page: 9 with four pages gives 3.
  if (!pages_.empty()) ShowPage(std::clamp(initialPage_, 0, GetPageCount() - 1));
  return TRUE;
}

void CPropertySheet::FitTabRow() {
  // A sheet inside another window keeps the place that window gives it.
  if (wizard_ || !tabs_ || (GetStyle() & WS_CHILD)) return;
  int row = 0;
  for (int i = 0; i < tabs_->GetItemCount(); ++i) {
    CRect tab;
    if (tabs_->GetItemRect(i, &tab)) row += tab.Width();
  }
  CRect frame;
  tabs_->GetWindowRect(&frame);
  ScreenToClient(&frame);
  // It grows no wider than the screen it stands on: a row longer than that scrolls.
  CRect window;
  GetWindowRect(&window);
  const CRect area = GetWorkAreaAt(POINT{window.left + window.Width() / 2, window.top + window.Height() / 2});
  // A row of 500 pixels in a tab control of 400, with 60 pixels of the work area to spare, gives
  // min(100, 60) = 60. A row that already fits gives zero or less and changes nothing.
  const int wider = std::min(row - frame.Width(), std::max(0, int(area.Width()) - int(window.Width())));
  if (wider <= 0) return;
  tabs_->SetWindowPos(nullptr, 0, 0, frame.Width() + wider, frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
  // The buttons keep to the right edge.
  for (const int id : {int(IDOK), int(IDCANCEL), int(ID_APPLY_NOW)}) {
    CWnd* button = GetDlgItem(id);
    if (!button) continue;
    CRect rect;
    button->GetWindowRect(&rect);
    ScreenToClient(&rect);
    button->SetWindowPos(nullptr, rect.left + wider, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  const int width = window.Width() + wider;
  // Half of the growth goes to the left, as far as the work area allows. wider never exceeds the
  // spare width, so the upper bound is not below the lower one, as std::clamp requires.
  const int left = std::clamp(int(window.left) - wider / 2, int(area.left), int(area.right) - width);
  SetWindowPos(nullptr, left, window.top, width, window.Height(), SWP_NOZORDER);
}

// Does not ask the page being left; SetActivePage and the TCN_SELCHANGING branch do that
// beforehand. False means the page could not be made or, in a wizard, refused to open.
bool CPropertySheet::ShowPage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page || !tabs_) return false;
  if (!page->m_hWnd) {
    // Made on first show, as a child of the sheet over the tab's display area.
    const DialogTemplate* t = page->Template();
    if (!t) return false;
    // The changes go into a copy, so the page's own template stays as it is.
    DialogTemplate child = *t;
    // A page template may describe a popup with a caption; inside the sheet it must be a child
    // without a frame. It starts hidden and is shown once it has its place.
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)) | WS_CHILD | DS_CONTROL;
    child.x = 0;
    child.y = 0;
    if (!page->CreateIndirect(&child, this)) return false;
  }
  CRect display;
  tabs_->GetWindowRect(&display);
  ScreenToClient(&display);
  // With tabs the page gets the area inside the frame and below the row; in a wizard it takes the
  // whole rectangle of the hidden control.
  if (!wizard_) tabs_->AdjustRect(FALSE, &display);
  // Every page fills the display area, the smaller ones too.
  page->SetWindowPos(&wndTop, display.left, display.top, display.Width(), display.Height(), 0);
  for (CPropertyPage* other : pages_)
    if (other != page && other->m_hWnd) other->ShowWindow(SW_HIDE);
  page->ShowWindow(SW_SHOW);
  const int previous = active_;
  active_ = index;
  if (tabs_->GetCurSel() != index) tabs_->SetCurSel(index);
  // With tabs the page's answer is ignored; only a wizard step can refuse.
  if (page->OnSetActive() || !wizard_) return true;
  // A wizard step that refuses to open leaves the user on the step before.
  CPropertyPage* before = previous != index ? GetPage(previous) : nullptr;
  // With no earlier step to return to, as on the first page, the refusing page stays shown.
  if (!before || !before->m_hWnd) return true;
  page->ShowWindow(SW_HIDE);
  before->ShowWindow(SW_SHOW);
  active_ = previous;
  tabs_->SetCurSel(previous);
  return false;
}

BOOL CPropertySheet::SetActivePage(int index) {
  // Before the sheet is made: the page it opens on.
  if (!m_hWnd) {
    if (index < 0 || index >= GetPageCount()) return FALSE;
    initialPage_ = index;
    return TRUE;
  }
  if (index == active_) return TRUE;
  // Asked before anything changes, so a refusal leaves page, tab and active_ as they were.
  if (CPropertyPage* current = GetActivePage(); current && current->m_hWnd && !current->OnKillActive()) return FALSE;
  return ShowPage(index);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (pages_[size_t(i)] == page) return SetActivePage(i);
  return FALSE;
}

// Looks at all pages, so one page clearing its flag does not grey Übernehmen while another is
// still modified. A wizard has no such button and returns early.
void CPropertySheet::PageChanged() {
  bool any = false;
  for (CPropertyPage* p : pages_) any |= p->IsModified();
  CWnd* apply = m_hWnd ? GetDlgItem(ID_APPLY_NOW) : nullptr;
  if (!apply) return;
  // A pressed Übernehmen that goes grey hands the keyboard focus to OK.
  if (!any && CWnd::GetFocus() == apply) GotoDlgCtrl(GetDlgItem(IDOK));
  apply->EnableWindow(any);
}

bool CPropertySheet::Apply() {
  // The shown page hands over its data first, since the others did so when they were left.
  if (CPropertyPage* current = GetActivePage(); current && !current->OnKillActive()) return false;
  // Pages never shown have no window and are skipped. The first refusal ends the loop, and pages
  // before it stay applied.
  for (CPropertyPage* p : pages_)
    if (p->m_hWnd && !p->OnApply()) return false;
  PageChanged();
  return true;
}

void CPropertySheet::OnOK() {
  if (Apply()) EndDialog(IDOK);
}

// Unlike OnOK this cannot be refused: every page made so far is reset and the sheet closes.
void CPropertySheet::OnCancel() {
  for (CPropertyPage* p : pages_)
    if (p->m_hWnd) p->OnReset();
  EndDialog(IDCANCEL);
}

// For OK, TRUE means only that the button was pressed, as a page may still keep the sheet open;
// for Übernehmen it is the outcome of Apply.
BOOL CPropertySheet::PressButton(UINT button) {
  switch (button) {
    case PSBTN_OK: OnOK(); return TRUE;
    case PSBTN_CANCEL: OnCancel(); return TRUE;
    case PSBTN_APPLYNOW: return Apply();
    default: return FALSE;
  }
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
  wizardButtons_ = flags;
  if (!m_hWnd || !wizard_) return;
  CWnd* back = GetDlgItem(ID_WIZBACK);
  CWnd* next = GetDlgItem(ID_WIZNEXT);
  CWnd* finish = GetDlgItem(ID_WIZFINISH);
  if (back) back->EnableWindow((flags & PSWIZB_BACK) != 0);
  // Fertig stellen takes Weiter's place on the last step.
  const bool last = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  if (next) {
    next->EnableWindow((flags & PSWIZB_NEXT) != 0);
    next->ShowWindow(last ? SW_HIDE : SW_SHOW);
  }
  if (finish) {
    finish->EnableWindow((flags & PSWIZB_FINISH) != 0);
    finish->ShowWindow(last ? SW_SHOW : SW_HIDE);
  }
  SetDefID(last ? ID_WIZFINISH : ID_WIZNEXT);
}

// The page is asked twice: its wizard handler can stop the step with -1, then SetActivePage calls
// OnKillActive, for Zurück as well as Weiter. A step past either end does nothing.
void CPropertySheet::WizardStep(int step) {
  CPropertyPage* page = GetActivePage();
  if (!page) return;
  const LRESULT answer = step < 0 ? page->OnWizardBack() : page->OnWizardNext();
  if (answer == -1) return;
  const int target = active_ + step;
  if (target >= 0 && target < GetPageCount()) SetActivePage(target);
}

// Only the current page is asked, and no page gets OnApply. The dialog ends with ID_WIZFINISH, not
// IDOK, so callers must compare with that.
void CPropertySheet::WizardFinish() {
  CPropertyPage* page = GetActivePage();
  if (page && page->m_hWnd && !page->OnKillActive()) return;
  if (page && !page->OnWizardFinish()) return;
  EndDialog(int(ID_WIZFINISH));
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == PSM_SETWIZBUTTONS) {
    SetWizardButtons(DWORD(lParam));
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (wizard_ && HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case ID_WIZBACK: WizardStep(-1); return TRUE;
      case ID_WIZNEXT: WizardStep(1); return TRUE;
      case ID_WIZFINISH: WizardFinish(); return TRUE;
      default: break;
    }
  }
  if (LOWORD(wParam) == ID_APPLY_NOW && HIWORD(wParam) == BN_CLICKED) {
    Apply();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kTabId) {
    // A nonzero result forbids the change, so a page that refuses keeps its tab selected.
    if (hdr->code == TCN_SELCHANGING) {
      CPropertyPage* current = GetActivePage();
      *result = current && current->m_hWnd && !current->OnKillActive();
      return TRUE;
    }
    // The selection has already moved and the old page has agreed, so the sheet follows the tab
    // control here.
    if (hdr->code == TCN_SELCHANGE) {
      ShowPage(tabs_->GetCurSel());
      *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}
