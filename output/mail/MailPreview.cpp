/*
 * Shows the project's pages inside the send-mail sheet at the picture size the mail will have. The
 * property page creates a preview frame as its child, gives the frame's document the project and
 * the percent, and exchanges that percent with the sheet when it becomes active or is left. Two
 * scales are kept apart: the picture percent decides how many pixels are rendered, while the zoom
 * box sets the document's zoom. A zoom choice travels from the toolbar to the frame as
 * kMailPreviewZoomMsg, and the page sends the same message when a new picture size calls for a new
 * best view.
 */
#include "output/mail/MailPreview.h"

#include <algorithm>

#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "foundation/PictureInfo.h"
#include "output/mail/SendMailPropertySheet.h"
#include "output/print/PrintPreviewWndFrame.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SpinButtonCtrl.h"

// CreatePreview makes both objects through their runtime classes, which these macros supply.
IMPLEMENT_DYNCREATE(CMailPreviewDocument, CPrjPreviewDocument)
IMPLEMENT_DYNCREATE(CMailPreviewWndFrame, CPrjPreviewWndFrame)

namespace {

// The group box at the end is also the placeholder for the preview: CreatePreview measures it and
// puts the frame in its rectangle.
const DialogTemplate kMailPreviewTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    330,
    318,
    "E-Mail Vorschau",
    "MS Sans Serif",
    8,
    {{0xFFFF, "STATIC", "Bildgröße (Prozent vom Original)", 7, 9, 120, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_SCALE, "EDIT", "", 130, 7, 30, 12, ES_NUMBER | ES_RIGHT | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_MAIL_SCALE_SPIN, UPDOWN_CLASS, "", 160, 7, 10, 12,
      UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT | WS_VISIBLE},
     {0xFFFF, "STATIC", "Größe", 182, 9, 24, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_SIZE, "STATIC", "", 208, 9, 60, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_OTHER_PAGE, "BUTTON", "<- Zurück", 273, 6, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDC_MAIL_PREVIEW_PLACE, "BUTTON", "Vorschau", 7, 26, 316, 285, BS_GROUPBOX}}};
// Ties the template to its id during static initialization, so the page's constructor needs only
// the id. The template stands above it in this file and is therefore ready first.
const kv::DialogTemplateRegistration kMailPreviewRegistration(IDD_MAIL_PREVIEW, kMailPreviewTemplate);

// The room for the zoom box at the front of the toolbar; LeadingButtons and SeparatorWidth must
// give the same width.
constexpr int kZoomPlaceWidth = 100;

}  // namespace

namespace kv::mail {

int PictureDpi(int percent) { return CXmlProject::ExportDpiForPercent(percent); }

std::string PictureSizeText(const CXmlProject& project, int percent) {
  // Goes from percent through dpi to pixels with the project's own functions, so any rounding of
  // the export shows in the text too.
  const CSize pixels = project.GetExportPixelSize(PictureDpi(percent));
  return std::to_string(pixels.cx) + " x " + std::to_string(pixels.cy);
}

// True tells the caller to stop its set-up, whether or not a sheet was there to be ended.
bool EndSheetWithoutProject(CPropertyPage& page, const CXmlProject* project) {
  if (project) return false;
  if (CPropertySheet* sheet = page.GetSheet()) sheet->EndDialog(IDCANCEL);
  return true;
}

}  // namespace kv::mail

// ---- the document -------------------------------------------------------------------------

void CMailPreviewDocument::SetImagePercent(int percent) {
  // Without a project the percent is not even stored, so the project has to be set before the
  // first call.
  if (!GetProject() || percent == m_nImagePercent) return;
  DeleteContents();
  m_nImagePercent = percent;
  // The page number is read before it is forgotten, so the same page comes back at the new size.
  const int page = GetCurrentPage();
  ForgetCurrentPage();
  GoToPage(page);
}

std::unique_ptr<CPictureInfo> CMailPreviewDocument::RenderSide(CXmlPage& sheet, CXmlSheet& side) {
  // The percent is -1 until a size has been set; rendering then falls back to 100.
  const int percent = m_nImagePercent > 0 ? m_nImagePercent : 100;
  // The size the mail sends.
  const CXmlProject* project = GetProject();
  const CSize paper = sheet.GetSize();
  // Without a project the paper size itself is scaled: a paper of 2100 x 2970 at 50 percent gives
  // 1050 x 1485 pixels.
  CSheetPreviewer previewer(nullptr, project ? project->GetExportPixelSize(kv::mail::PictureDpi(percent))
                                             : CSize(MulDiv(paper.cx, percent, 100), MulDiv(paper.cy, percent, 100)));
  previewer.SetSheet(&side);
  // Cut to the product's shape, as the picture that is sent.
  previewer.SetCutToShape(true);
  previewer.Render(0xFFFFFF, false, true, false, false, false, true, true, false);
  return previewer.GetPicture();
}

// ---- the toolbar --------------------------------------------------------------------------

std::vector<ToolBarButton> CMailPreviewToolBar::LeadingButtons() const {
  // The first separator is the gap the zoom box covers. It must stay item 0, because Create and
  // OnLayoutChanged ask for that item's rectangle.
  return {Separator(0, kZoomPlaceWidth), Separator()};
}

BOOL CMailPreviewToolBar::Create(CWnd* parent, UINT id) {
  if (!CPrjPreviewToolBar::Create(parent, id)) return FALSE;
  CRect place;
  // The rectangle of the gap becomes the place of the zoom box; the 500 added to its top below is
  // the height for the opened list, not for the closed field.
  GetItemRect(0, &place);
  // Without the zoom box the bar is complete all the same.
  if (!m_wndZoom.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_CHILD | WS_VISIBLE,
                        CRect(place.left, place.top, place.right, place.top + 500), this, ID_MAILPREVIEW_ZOOMBOX))
    return TRUE;
  m_wndZoom.SetFont(&m_font);
  FillPreviewZoomBox(m_wndZoom);
  // Called again now that the box exists and has its font, so that it is centred by its real
  // height.
  OnLayoutChanged();
  return TRUE;
}

int CMailPreviewToolBar::SeparatorWidth(int index, CDC& dc) {
  return index == 0 ? kZoomPlaceWidth : CPrjPreviewToolBar::SeparatorWidth(index, dc);
}

void CMailPreviewToolBar::OnLayoutChanged() {
  CPrjPreviewToolBar::OnLayoutChanged();
  // Covers a layout that happens before the zoom box is created, and a bar whose box could not be
  // created.
  if (!m_wndZoom.GetSafeHwnd()) return;
  CRect place, field;
  GetItemRect(0, &place);
  m_wndZoom.GetWindowRect(&field);
  // Centres the field vertically: in a gap 30 high, a field of 22 starts 4 below the top. A field
  // taller than the gap starts at the top instead of above it.
  m_wndZoom.MoveWindow(place.left, place.top + std::max(0, (place.Height() - field.Height()) / 2), place.Width(),
                       field.Height());
}

BOOL CMailPreviewToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_MAILPREVIEW_ZOOMBOX && HIWORD(wParam) == CBN_SELCHANGE) {
    int index = m_wndZoom.GetCurSel();
    // With nothing selected the entry "100%" is taken, and failing that the first one; an empty
    // box sends no message. The entry's item data is the zoom code.
    if (index < 0) index = m_wndZoom.FindStringExact(-1, "100%");
    if (index < 0 && m_wndZoom.GetCount() > 0) index = 0;
    if (index >= 0)
      if (CWnd* parent = GetParent()) parent->SendMessage(kMailPreviewZoomMsg, 0, LPARAM(m_wndZoom.GetItemData(index)));
    return TRUE;
  }
  return CPrjPreviewToolBar::OnCommand(wParam, lParam);
}

// ---- the frame ----------------------------------------------------------------------------

std::unique_ptr<CPrjPreviewToolBar> CMailPreviewWndFrame::MakeToolBar() {
  return std::make_unique<CMailPreviewToolBar>();
}

// Null when there is no document or it is of another class; callers have to test for it.
CMailPreviewDocument* CMailPreviewWndFrame::GetMailDocument() const {
  return dynamic_cast<CMailPreviewDocument*>(GetDocument());
}

// Answers null also when the bar exists but the box has no window, so a preview without a zoom box
// goes on working.
CComboBox* CMailPreviewWndFrame::GetZoomBox() {
  auto* bar = dynamic_cast<CMailPreviewToolBar*>(&GetToolBar());
  return bar && bar->GetZoomBox().GetSafeHwnd() ? &bar->GetZoomBox() : nullptr;
}

bool CMailPreviewWndFrame::IsBestViewChosen() {
  CComboBox* zoom = GetZoomBox();
  const int index = zoom ? zoom->GetCurSel() : -1;
  // An index of 0 or more implies that the box exists, so the pointer is not followed when it is
  // null.
  return index >= 0 && int(zoom->GetItemData(index)) == kPreviewZoomBest;
}

// Turns a zoom code into a percentage and renders with it. Answers 0 when the zoom was applied and
// -1 when it was refused, in which case the old zoom stays.
LRESULT CMailPreviewWndFrame::OnZoomRequest(LPARAM code) {
  CPrjPreviewDocument* document = GetDocument();
  CPrjPreviewView* view = GetView();
  if (code == 0 || !document || !view || !view->GetSafeHwnd()) return -1;
  int percent = 0;
  if (code == kPreviewZoomBest) {
    const CPictureInfo* picture = document->GetPicture();
    const CSize size = picture ? CSize(picture->GetWidth(), picture->GetHeight()) : CSize();
    // Before the first picture is rendered there is nothing to fit; CreatePreview therefore asks
    // again after going to page 0.
    if (size.cx <= 0 || size.cy <= 0) return -1;
    CRect client;
    view->GetClientRect(&client);
    const CSize total = view->GetTotalSize();
    if (client.Width() < total.cx) client.right += GetSystemMetrics(SM_CXVSCROLL);
    if (client.Height() < total.cy) client.bottom += GetSystemMetrics(SM_CYHSCROLL);
    // Ten pixels of room on each side of the picture.
    const double f = std::min(double(client.Width() - 20) / size.cx, double(client.Height() - 20) / size.cy);
    // The tighter direction decides: a client area of 620 x 420 and a picture of 800 x 400 give
    // 0.75 and 1.0, hence 75 percent. Cutting off the fraction keeps the picture within the room,
    // and an area of 20 pixels or less gives no positive value and is refused below.
    percent = int(f * 100);
  } else if (code == kPreviewZoomCurrent) {
    percent = 100;
  } else {
    // Any other code is the percentage itself, so 150 means 150 percent.
    percent = int(code);
  }
  if (percent <= 0) return -1;
  document->SetZoom(percent);
  document->RenderAndUpdate();
  return 0;
}

BOOL CMailPreviewWndFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == kMailPreviewZoomMsg) {
    *result = OnZoomRequest(lParam);
    return TRUE;
  }
  return CPrjPreviewWndFrame::OnWndMsg(message, wParam, lParam, result);
}

// ---- the page -----------------------------------------------------------------------------

CMailPreviewPropertyPage::CMailPreviewPropertyPage() : CPropertyPage(IDD_MAIL_PREVIEW) {}

// Null when the page stands in another kind of sheet; the percent then starts at 100 and is not
// shared.
CSendMailPropertySheet* CMailPreviewPropertyPage::MailSheet() const {
  return dynamic_cast<CSendMailPropertySheet*>(GetSheet());
}

void CMailPreviewPropertyPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_MAIL_SCALE, m_nPercent);
  DDX_Control(dx, IDC_MAIL_SCALE_SPIN, m_spin);
  DDX_Text(dx, IDC_MAIL_SIZE, m_strSize);
}

BOOL CMailPreviewPropertyPage::OnInitDialog() {
  // Filling the edit field raises the same EN_CHANGE as typing does; the flag keeps the handlers
  // from taking it for user input. Each way out of this method must reset it.
  m_bFilling = true;
  CPropertyPage::OnInitDialog();
  CSendMailPropertySheet* sheet = MailSheet();
  if (kv::mail::EndSheetWithoutProject(*this, m_pProject)) {
    m_bFilling = false;
    return TRUE;
  }
  if (CWnd* spin = GetDlgItem(IDC_MAIL_SCALE_SPIN)) {
    // Skipped when the data exchange has already bound the control, so it is not subclassed twice.
    if (!m_spin.GetSafeHwnd()) m_spin.SubclassWindow(spin->GetSafeHwnd());
    m_spin.SetBuddy(GetDlgItem(IDC_MAIL_SCALE));
    m_spin.SetRange32(kMailScaleMin, kMailScaleMax);
  }
  // Set before UpdateData writes the field and before CreatePreview hands the value to the
  // document.
  m_nPercent = sheet ? sheet->GetImageScale() : 100;
  UpdateData(FALSE);
  if (!CreatePreview()) {
    if (sheet) sheet->EndDialog(IDCANCEL);
    m_bFilling = false;
    return TRUE;
  }
  UpdateSizeText();
  m_bFilling = false;
  return TRUE;
}

bool CMailPreviewPropertyPage::CreatePreview() {
  CWnd* place = GetDlgItem(IDC_MAIL_PREVIEW_PLACE);
  if (!place) return false;
  CRect rect;
  place->GetWindowRect(&rect);
  // The frame will be a child of this page, so the rectangle is needed in the page's client
  // coordinates.
  ScreenToClient(&rect);
  const CRuntimeClass* documentClass = RUNTIME_CLASS(CMailPreviewDocument);
  const CRuntimeClass* frameClass = RUNTIME_CLASS(CMailPreviewWndFrame);
  std::unique_ptr<CObject> documentObject(documentClass->CreateObject());
  std::unique_ptr<CObject> frameObject(frameClass->CreateObject());
  // These checks are what makes the static casts below valid.
  if (!documentObject || !documentObject->IsKindOf(documentClass) || !frameObject || !frameObject->IsKindOf(frameClass))
    return false;
  // The document's ownership moves into the frame with Create; mailDocument is only a borrowed
  // pointer and is not used once Create has failed.
  std::unique_ptr<CPrjPreviewDocument> document(static_cast<CMailPreviewDocument*>(documentObject.release()));
  auto* mailDocument = static_cast<CMailPreviewDocument*>(document.get());
  auto* frame = static_cast<CMailPreviewWndFrame*>(frameObject.release());
  if (!frame->Create(this, rect, std::move(document))) {
    // Without a window the frame has to be deleted by hand. Once the window exists, destroying it
    // deletes the object, so the next failure uses DestroyWindow.
    delete frame;
    return false;
  }
  if (!frame->GetView() || !mailDocument->OnNewDocument()) {
    frame->DestroyWindow();
    return false;
  }
  // Set only once view and document are ready; after a failure it stays null, which the other
  // methods test for.
  m_pPreviewFrame = frame;
  // The project comes first, because SetImagePercent ignores a percent without one.
  mailDocument->SetProject(m_pProject);
  mailDocument->SetImagePercent(m_nPercent);
  if (CComboBox* zoom = frame->GetZoomBox()) {
    // Selecting an entry by code sends no CBN_SELCHANGE, so the notification is sent by hand and
    // takes the same path as a user's choice.
    zoom->SetCurSel(0);
    frame->GetToolBar().SendMessage(WM_COMMAND, MAKEWPARAM(ID_MAILPREVIEW_ZOOMBOX, CBN_SELCHANGE),
                                    LPARAM(zoom->GetSafeHwnd()));
  }
  frame->SendMessage(kPrjPreviewFillPagesMsg);
  mailDocument->GoToPage(0);
  // The zoom box asked for the best view before there was a picture: now there is one.
  if (frame->IsBestViewChosen()) frame->SendMessage(kMailPreviewZoomMsg, 0, kPreviewZoomBest);
  return true;
}

// Keeps m_strSize and the control in step; without a project both become empty.
void CMailPreviewPropertyPage::UpdateSizeText() {
  m_strSize = m_pProject ? kv::mail::PictureSizeText(*m_pProject, m_nPercent) : std::string();
  SetDlgItemText(IDC_MAIL_SIZE, m_strSize);
}

// Shows the size for the number being typed without rendering. An empty or unreadable field leaves
// the last size text standing.
void CMailPreviewPropertyPage::OnPercentTyped() {
  if (m_bFilling || !m_pPreviewFrame) return;
  BOOL valid = FALSE;
  const int typed = int(GetDlgItemInt(IDC_MAIL_SCALE, &valid, FALSE));
  if (!valid) return;
  const int kept = m_nPercent;
  m_nPercent = typed;
  UpdateSizeText();
  // The old percent is put back so that OnPercentCommitted still sees a difference: with 150 typed
  // over 100, m_nPercent stays 100 until the commit and the new size is then rendered.
  m_nPercent = kept;
}

// Runs when the field loses the focus, when the arrows are let go and when the page is left.
// Repeated calls cost no rendering, since an unchanged value ends here early.
void CMailPreviewPropertyPage::OnPercentCommitted() {
  if (m_bFilling) return;
  const int old = m_nPercent;
  if (!UpdateData(TRUE)) return;
  if (m_nPercent == old) return;
  if (CMailPreviewDocument* document = m_pPreviewFrame ? m_pPreviewFrame->GetMailDocument() : nullptr)
    document->SetImagePercent(m_nPercent);
  UpdateSizeText();
  // The new picture has other pixel dimensions, so the percentage of the best view must be
  // reckoned again.
  if (m_pPreviewFrame && m_pPreviewFrame->IsBestViewChosen())
    m_pPreviewFrame->SendMessage(kMailPreviewZoomMsg, 0, kPreviewZoomBest);
}

// Uses the committed percent and does not read the field. The answer is FALSE even when the
// document took the value.
BOOL CMailPreviewPropertyPage::OnApply() {
  if (CMailPreviewDocument* document = m_pPreviewFrame ? m_pPreviewFrame->GetMailDocument() : nullptr) {
    document->SetImagePercent(m_nPercent);
    UpdateSizeText();
  }
  return FALSE;
}

BOOL CMailPreviewPropertyPage::OnSetActive() {
  CSendMailPropertySheet* sheet = MailSheet();
  // The scale may have changed in the sheet while another page was shown. Before this page has a
  // window nothing is done here, as OnInitDialog takes the sheet's value itself.
  if (sheet && sheet->GetImageScale() != m_nPercent && GetSafeHwnd()) {
    m_bFilling = true;
    m_nPercent = sheet->GetImageScale();
    // Raises EN_CHANGE, which OnPercentTyped ignores while m_bFilling is set.
    SetDlgItemInt(IDC_MAIL_SCALE, UINT(m_nPercent), FALSE);
    if (CMailPreviewDocument* document = m_pPreviewFrame ? m_pPreviewFrame->GetMailDocument() : nullptr)
      document->SetImagePercent(m_nPercent);
    UpdateSizeText();
    if (m_pPreviewFrame && m_pPreviewFrame->IsBestViewChosen())
      m_pPreviewFrame->SendMessage(kMailPreviewZoomMsg, 0, kPreviewZoomBest);
    m_bFilling = false;
  }
  return CPropertyPage::OnSetActive();
}

BOOL CMailPreviewPropertyPage::OnKillActive() {
  // A value typed and not yet committed counts as committed.
  OnPercentCommitted();
  // Has to follow the commit, so that the sheet receives the number just typed and not the one
  // before it.
  if (CSendMailPropertySheet* sheet = MailSheet()) sheet->SetImageScale(m_nPercent);
  return CPropertyPage::OnKillActive();
}

BOOL CMailPreviewPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // The handlers return nothing; the comma expression runs them and answers TRUE for a handled
  // command.
  if (id == IDC_MAIL_SCALE && code == EN_CHANGE) return OnPercentTyped(), TRUE;
  if (id == IDC_MAIL_SCALE && code == EN_KILLFOCUS) return OnPercentCommitted(), TRUE;
  if (id == IDC_MAIL_OTHER_PAGE && code == BN_CLICKED) {
    if (CPropertySheet* sheet = GetSheet()) sheet->SetActivePage(0);
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CMailPreviewPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // While an arrow is held, the changing field only updates the size text; rendering waits for
  // this message and so happens once for the whole run of steps.
  if (message == CCustomSpinButtonCtrl::kReleasedMessage) {
    OnPercentCommitted();
    return 0;
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}
