/*
 * Lets the user write a mail and sends it with the sides of a project as pictures. What the
 * controls hold goes into the page's members; OnSend builds a CMIMEMessage from them and hands it
 * to the mail manager together with a function that renders the pictures during the send. The
 * Content-IDs are fixed before the rendering, so the HTML body and the picture files must agree in
 * number and order. The sheet keeps the picture scale between page changes: the compose page
 * stores it on leaving and takes it up again when shown.
 */
#include "output/mail/SendMailPropertySheet.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/ProgressCallbackInfo.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "output/PrintTexts.h"
#include "output/mail/MIMEMessage.h"
#include "output/mail/MailMgr.h"
#include "output/mail/MailSettingsDlg.h"
#include "output/mail/MailTexts.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ShellRun.h"
#include "platform/StringTable.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"

namespace {

constexpr unsigned kStrClose = 62052;  // "Schließen"

// Controls with the id 0xFFFF are labels and frames that no code addresses. WS_GROUP on the first
// radio button and on the label after the second closes the radio group, so the two mail kinds
// exclude each other and nothing else. UDS_SETBUDDYINT lets the arrows write their number straight
// into the scale field.
const DialogTemplate kSendMailTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    330,
    318,
    "E-Mail",
    "MS Sans Serif",
    8,
    {{0xFFFF, "STATIC", "An:", 7, 9, 40, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_TO, "EDIT", "", 50, 7, 273, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {0xFFFF, "STATIC", "CC:", 7, 25, 40, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_CC, "EDIT", "", 50, 23, 273, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {0xFFFF, "STATIC", "Betreff:", 7, 41, 40, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_SUBJECT, "EDIT", "", 50, 39, 273, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {0xFFFF, "STATIC", "Nachricht:", 7, 57, 60, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_TEXT, "EDIT", "", 7, 67, 316, 96,
      ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_MAIL_KIND_TEXT, "BUTTON", "Text-Mail ", 7, 169, 60, 10,
      BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
     {IDC_MAIL_KIND_HTML, "BUTTON", "HTML-Mail", 72, 169, 60, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
     {0xFFFF, "STATIC", "Bildgröße (Prozent vom Original)", 7, 187, 120, 8, SS_LEFT | WS_VISIBLE | WS_GROUP},
     {IDC_MAIL_SCALE, "EDIT", "", 130, 185, 30, 12, ES_NUMBER | ES_RIGHT | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_MAIL_SCALE_SPIN, UPDOWN_CLASS, "", 160, 185, 10, 12,
      UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_ALIGNRIGHT | WS_VISIBLE},
     {0xFFFF, "STATIC", "Größe", 182, 187, 24, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_SIZE, "STATIC", "", 208, 187, 60, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_OTHER_PAGE, "BUTTON", "Vorschau -->", 268, 184, 55, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {0xFFFF, "STATIC",
      "Hinweis:\nJe nach Größe und Anzahl der zu versendenden E-Mail-Dateien kann dieser Vorgang mehrere Minuten in "
      "Anspruch nehmen.\nBei mehrseitigen Dokumenten werden alle Seiten in einer E-Mail versandt.\nNach erfolgreichem Versand "
      "erhalten Sie eine Bestätigung.",
      7, 204, 316, 44, SS_LEFT | WS_VISIBLE},
     {0xFFFF, "BUTTON", "Übertragungs-Status", 7, 251, 316, 38, BS_GROUPBOX | WS_VISIBLE},
     {IDC_MAIL_STATUS, "STATIC", "Fertig", 14, 262, 302, 8, SS_LEFT | WS_VISIBLE},
     {IDC_MAIL_PROGRESS, PROGRESS_CLASS, "", 14, 273, 302, 9, WS_BORDER | WS_VISIBLE},
     {IDC_MAIL_SEND, "BUTTON", "Senden", 7, 297, 60, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDC_MAIL_OPEN_SETTINGS, "BUTTON", "E-Mail Einstellungen", 73, 297, 90, 14,
      BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {IDC_MAIL_OPEN_HELP, "BUTTON", "Hilfe", 169, 297, 60, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
// The page's constructor passes only IDD_SEND_MAIL; this static object ties that id to the
// template above.
const kv::DialogTemplateRegistration kSendMailRegistration(IDD_SEND_MAIL, kSendMailTemplate);

const char kPicturesFailed[] =
    "Die Seiten konnten nicht als Bilder gespeichert werden. Die E-Mail wurde nicht versandt.";

// A folder of the user's own for the pictures of one mail; gone with the object.
class PrivatePictureFolder {
 public:
  // An empty path afterwards means that no folder could be made; OnSend treats that like a failed
  // export. The error_code overload keeps a failing create_directories from throwing, and mkdtemp
  // then fails in its turn because the base is missing.
  PrivatePictureFolder() {
    std::error_code ec;
    const std::filesystem::path base = kv::TempFolder();
    std::filesystem::create_directories(base, ec);
    // mkdtemp needs the six X at the end and overwrites them in place with the name it chose,
    // hence a writable string.
    std::string pattern = (base / "kv-mail-XXXXXX").string();
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(pattern.data())) m_path = pattern;
  }
  // Removal errors are dropped, since a destructor must not throw.
  ~PrivatePictureFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  // A copy would delete the same folder a second time, possibly while the other object still uses
  // it.
  PrivatePictureFolder(const PrivatePictureFolder&) = delete;
  PrivatePictureFolder& operator=(const PrivatePictureFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// The pictures of a mail as they are made, told on the sending window's status line.
struct PictureSteps {
  // Only a reference: the steps must not outlive the call that was given the status function.
  const CMailMgr::Status& status;
  int done = 0;
  int sides = 0;
  std::string Text() const {
    return "Die Seiten werden als Bilder gespeichert (" + std::to_string(done) + " von " + std::to_string(sides) +
           ") ...";
  }
};

// Shows the wait cursor for the length of a scope, so each early return in OnSend also brings the
// previous cursor back.
class WaitCursor {
 public:
  WaitCursor() : m_previous(SetCursor(LoadCursor(IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(m_previous); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

}  // namespace

namespace kv::mail {

// Works in one pass over the input, so the "&" of an entity just written is not escaped again.
// Bytes of multi-byte UTF-8 characters pass through unchanged.
std::string MailTextToHtml(const std::string& text) {
  std::string html;
  html.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      // The test looks at the input, not at the output: "a  b" becomes "a &nbsp;b", since the
      // first blank follows a letter and the second a blank.
      case ' ':
        // Single blanks stay blanks, so the text wraps; a run of them and the indent of a
        // line keep their width.
        html += i == 0 || text[i - 1] == ' ' || text[i - 1] == '\r' || text[i - 1] == '\n' ? "&nbsp;" : " ";
        break;
      case '\r':
        // CR LF, a lone CR and a lone LF are each one line break.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        html += "<br>";
        break;
      case '\n': html += "<br>"; break;
      default: html += c; break;
    }
  }
  return html;
}

// The list must follow the order in which the export writes its files, because OnSend pairs the
// two by index and can check only their number. Missing and empty sides get no id.
std::vector<std::string> MailContentIds(const CXmlProject& project) {
  std::vector<std::string> ids;
  // Unique in the world, not only in this mail: a reader that keeps mails together
  // (a thread, a forward) must not mix up the pictures of two of them.
  const std::string unique = CMailMessage::MakeUniqueId("kolvane.invalid");
  int n = 0;
  for (int page = 0; page < project.GetPageCount(); ++page) {
    const CXmlPage* sheet = project.GetPage(page);
    if (!sheet) continue;
    for (int side = 0; side < sheet->GetSheetCount(); ++side) {
      const CXmlSheet* shown = sheet->GetSheet(side);
      // The number grows only for sides that are taken: of three sides with a blank second one,
      // the first and third become "side1." and "side2.", each followed by the common unique text.
      if (shown && !shown->IsEmpty()) ids.push_back("side" + std::to_string(++n) + "." + unique);
    }
  }
  return ids;
}

// Takes the plain text and escapes it here, so text that is already HTML would show its tags. Each
// "cid:" reference finds its picture only if a part of the same mail carries exactly that
// Content-ID.
std::string MailHtmlBody(const std::string& text, const std::vector<std::string>& contentIds) {
  std::string body = "<html><body>" + MailTextToHtml(text) + "<br>";
  for (const std::string& id : contentIds) body += "<img src=\"cid:" + id + "\"><br><br><br>";
  return body + "</body></html>";
}

// Both pointers must have been passed as CWnd*, because a cast back from void* is valid only for
// the type that went in. A null pointer or a control without a window is skipped.
void SendProgressCallback(void* progressBar, void* statusLabel, const std::string& text) {
  // The bar moves by the step of 1 that OnInitDialog set.
  if (text.empty()) {
    if (auto* bar = static_cast<CWnd*>(progressBar); bar && bar->GetSafeHwnd()) bar->SendMessage(PBM_STEPIT);
    return;
  }
  auto* label = static_cast<CWnd*>(statusLabel);
  if (!label || !label->GetSafeHwnd()) return;
  label->SetWindowText(text);
  // UpdateWindow paints at once; otherwise the new text would wait until the message loop runs
  // again.
  label->Invalidate(TRUE);
  label->UpdateWindow();
}

}  // namespace kv::mail

// ---- the compose page ---------------------------------------------------------------------

CSendMailPropertyPage::CSendMailPropertyPage() : CPropertyPage(IDD_SEND_MAIL) {}

// Null when the page stands in no sheet or in one of another class, so callers test the result.
CSendMailPropertySheet* CSendMailPropertyPage::MailSheet() const {
  return dynamic_cast<CSendMailPropertySheet*>(GetSheet());
}

// The scale is left out on purpose of this exchange: it is read with GetDlgItemInt, which reports
// an empty field instead of interrupting the user.
void CSendMailPropertyPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_MAIL_TO, m_strTo);
  DDX_Text(dx, IDC_MAIL_CC, m_strCc);
  DDX_Text(dx, IDC_MAIL_SUBJECT, m_strSubject);
  DDX_Text(dx, IDC_MAIL_TEXT, m_strText);
  DDX_Text(dx, IDC_MAIL_SIZE, m_strSize);
}

BOOL CSendMailPropertyPage::OnInitDialog() {
  // Writing to the scale field raises EN_CHANGE; the flag makes OnScaleChange ignore that until
  // the page is filled. Each way out of this method has to clear it.
  m_bFilling = true;
  CPropertyPage::OnInitDialog();
  CSendMailPropertySheet* sheet = MailSheet();
  if (kv::mail::EndSheetWithoutProject(*this, m_pProject)) {
    m_bFilling = false;
    return TRUE;
  }
  if (CWnd* progress = GetDlgItem(IDC_MAIL_PROGRESS)) {
    // Each piece of the body sent moves the bar by one, so the range is the number of pieces the
    // manager plans, or 20 without a manager.
    progress->SendMessage(PBM_SETRANGE32, 0, g_pMailMgr ? g_pMailMgr->GetProgressSteps() : 20);
    progress->SendMessage(PBM_SETSTEP, 1);
  }
  if (CWnd* spin = GetDlgItem(IDC_MAIL_SCALE_SPIN)) {
    spin->SendMessage(UDM_SETBUDDY, WPARAM(GetDlgItem(IDC_MAIL_SCALE)->GetSafeHwnd()));
    // This range binds the arrows only. A typed number can lie outside it and is clamped in
    // OnKillActive and OnSend.
    spin->SendMessage(UDM_SETRANGE32, WPARAM(kMailScaleMin), kMailScaleMax);
  }
  CheckRadioButton(IDC_MAIL_KIND_TEXT, IDC_MAIL_KIND_HTML, IDC_MAIL_KIND_TEXT);
  if (sheet) {
    // The buttons belong to the sheet, not to the page. Sending has its own button, so OK
    // disappears and Cancel just closes.
    if (CWnd* ok = sheet->GetDlgItem(IDOK)) ok->ShowWindow(SW_HIDE);
    if (CWnd* cancel = sheet->GetDlgItem(IDCANCEL)) cancel->SetWindowText(kv::LoadString(kStrClose));
  }
  m_nScale = sheet ? sheet->GetImageScale() : 100;
  SetDlgItemInt(IDC_MAIL_SCALE, UINT(m_nScale), FALSE);
  UpdateData(FALSE);
  ShowSizeText(m_nScale);
  m_bFilling = false;
  return TRUE;
}

// Takes the scale as an argument because OnScaleChange shows sizes for numbers that are not yet
// stored in m_nScale. The member is kept equal to the label, so a later UpdateData(FALSE) writes
// the same text.
void CSendMailPropertyPage::ShowSizeText(int scale) {
  if (!m_pProject) return;
  m_strSize = kv::mail::PictureSizeText(*m_pProject, scale);
  SetDlgItemText(IDC_MAIL_SIZE, m_strSize);
}

// The sheet's scale may have changed while this page was hidden, so the field and the size text
// are filled anew from it.
BOOL CSendMailPropertyPage::OnSetActive() {
  if (CSendMailPropertySheet* sheet = MailSheet(); sheet && GetSafeHwnd()) {
    m_bFilling = true;
    m_nScale = sheet->GetImageScale();
    SetDlgItemInt(IDC_MAIL_SCALE, UINT(m_nScale), FALSE);
    ShowSizeText(m_nScale);
    m_bFilling = false;
  }
  return CPropertyPage::OnSetActive();
}

// Stores the scale in the sheet before the next page is shown. An empty or unreadable field leaves
// `valid` FALSE, and the last good scale stays in force.
BOOL CSendMailPropertyPage::OnKillActive() {
  BOOL valid = FALSE;
  const int scale = int(GetDlgItemInt(IDC_MAIL_SCALE, &valid, FALSE));
  if (valid) m_nScale = std::clamp(scale, kMailScaleMin, kMailScaleMax);
  if (CSendMailPropertySheet* sheet = MailSheet()) sheet->SetImageScale(m_nScale);
  return CPropertyPage::OnKillActive();
}

// Changes only the size text. Clamping here would get in the way of typing: on the way to "150"
// the field holds 1, then 15, and both are passed on as they are. An empty field leaves the old
// text standing.
void CSendMailPropertyPage::OnScaleChange() {
  if (m_bFilling) return;
  BOOL valid = FALSE;
  const int scale = int(GetDlgItemInt(IDC_MAIL_SCALE, &valid, FALSE));
  if (valid) ShowSizeText(scale);
}

BOOL CSendMailPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word holds the control's id, the high word its notification code.
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_MAIL_SCALE && code == EN_CHANGE) return OnScaleChange(), TRUE;
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_MAIL_SEND: OnSend(); return TRUE;
      case IDC_MAIL_OPEN_SETTINGS: OnMailSettings(); return TRUE;
      case IDC_MAIL_OTHER_PAGE: OnPreview(); return TRUE;
      case IDC_MAIL_OPEN_HELP: OnHelp(); return TRUE;
      default: break;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Runs in a fixed order: read the fields, settle the scale, check the recipients, build the
// message, then send. A failed recipient check returns before any folder or picture is made.
void CSendMailPropertyPage::OnSend() {
  if (!m_pProject) return;
  UpdateData(TRUE);
  BOOL valid = FALSE;
  const int typed = int(GetDlgItemInt(IDC_MAIL_SCALE, &valid, FALSE));
  // Falls back to the last scale when the field holds no number. The clamped value is written back
  // below, so the user sees the size that is really used.
  m_nScale = std::clamp(valid ? typed : m_nScale, kMailScaleMin, kMailScaleMax);
  m_bFilling = true;
  SetDlgItemInt(IDC_MAIL_SCALE, UINT(m_nScale), FALSE);
  ShowSizeText(m_nScale);
  m_bFilling = false;
  if (CSendMailPropertySheet* sheet = MailSheet()) sheet->SetImageScale(m_nScale);
  // Blanks and tabs alone count as no recipient.
  if (m_strTo.find_first_not_of(" \t") == std::string::npos) {
    kv::ShowMessage(kStrMailToEmpty, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  WaitCursor wait;
  const bool html = IsDlgButtonChecked(IDC_MAIL_KIND_HTML) == BST_CHECKED;
  CMIMEMessage message;
  // multipart/related marks the pictures as belonging to the body, which refers to them by
  // Content-ID.
  if (html) message.SetMultipartType("multipart/related");
  if (!message.AppendRecipientList(0, m_strTo) || !message.AppendRecipientList(1, m_strCc)) {
    kv::ShowMessage(message.GetErrorText(), kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  message.Subject = m_strSubject;
  // The ids come first because the body has to name the pictures before they exist.
  const std::vector<std::string> ids = kv::mail::MailContentIds(*m_pProject);
  message.BodyText = html ? kv::mail::MailHtmlBody(m_strText, ids) : m_strText;
  // The typed text goes along unescaped, for readers that show no HTML.
  if (html) message.AlternativeText = m_strText;

  // The pictures live only as long as this send; they are made behind the sending window,
  // which shows from the start and tells each side as it is done.
  PrivatePictureFolder folder;
  // Captures by reference, so it may run only while OnSend is still active: folder, ids and
  // message are locals here. It adds the parts to the message that is already on its way into the
  // send, and must therefore finish before the message is transmitted.
  const auto makePictures = [&](const std::atomic<bool>& cancel, const CMailMgr::Status& status) {
    // A project with blank sides only is still sent, with the text alone.
    if (ids.empty()) return true;
    PictureSteps steps{status, 0, m_pProject->GetSheetCount()};
    status(steps.Text());
    ProgressCallbackInfo progress;
    progress.context = &steps;
    // The lambda captures nothing; it reaches the counter through progress.context. That points to
    // a local of the running call, which outlives the export.
    progress.callback = [](void* context, const std::string&) {
      auto* made = static_cast<PictureSteps*>(context);
      ++made->done;
      made->status(made->Text());
    };
    std::vector<std::string> files;
    // A differing number of files counts as a failure too, since the pictures would then be paired
    // with the wrong ids.
    if (folder.Path().empty() ||
        !m_pProject->ExportSheetImages(folder.Path(), "img", "jpg", kv::mail::PictureDpi(m_nScale), false, &files,
                                       0xFFFFFF, &progress) ||
        files.size() != ids.size()) {
      // After a cancel the user knows why nothing was sent, so no error is shown.
      if (!cancel) kv::ShowMessage(kPicturesFailed, kv::MB_OK | kv::MB_ICONERROR);
      return false;
    }
    // File i gets id i, the one the HTML body names at that place. In a text mail the neutral type
    // makes the pictures plain attachments.
    for (size_t i = 0; i < files.size(); ++i)
      message.AddPart(files[i], html ? CMIMEMessage::kJpegImage : CMIMEMessage::kOctetStream, ids[i], 4, true);
    return true;
  };

  CWnd* progress = GetDlgItem(IDC_MAIL_PROGRESS);
  if (progress) progress->SendMessage(PBM_SETPOS, 0);
  if (g_pMailMgr && g_pMailMgr->SendMailWithProgress(&message, this, &kv::mail::SendProgressCallback, progress,
                                                     GetDlgItem(IDC_MAIL_STATUS), makePictures))
    kv::ShowMessage(kStrMailSent, kv::MB_OK | kv::MB_ICONINFORMATION);
  // Empties the bar after success and failure alike, ready for another send.
  if (progress) progress->SendMessage(PBM_SETPOS, 0);
}

void CSendMailPropertyPage::OnMailSettings() {
  CMailSettingsDlg dialog(this);
  // Only OK makes the manager read its settings again.
  if (dialog.DoModal() == IDOK && g_pMailMgr) g_pMailMgr->LoadSettings();
}

void CSendMailPropertyPage::OnPreview() {
  // Page 1 is the preview because the sheet's constructor adds it second.
  if (CPropertySheet* sheet = GetSheet()) sheet->SetActivePage(1);
}

void CSendMailPropertyPage::OnHelp() { kv::mail::OpenMailHelp(g_pMailMgr ? g_pMailMgr->GetHelpFile() : std::string()); }

// ---- the sheet ----------------------------------------------------------------------------

CSendMailPropertySheet::CSendMailPropertySheet(CXmlProject* project, CWnd* parent)
    : CPropertySheet(kv::LoadString(kStrMailSheetCaption), parent) {
  // The pages keep the bare pointer, so the project must outlive the sheet.
  m_sendPage.SetProject(project);
  m_previewPage.SetProject(project);
  // The order fixes the page numbers: 0 for composing, 1 for the preview. The sheet refers to its
  // own members here.
  AddPage(&m_sendPage);
  AddPage(&m_previewPage);
}

BOOL CSendMailPropertySheet::OnInitDialog() {
  // The base class runs first, as the buttons can be found only once the sheet's window is set up.
  const BOOL result = CPropertySheet::OnInitDialog();
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->ShowWindow(SW_HIDE);
  return result;
}
