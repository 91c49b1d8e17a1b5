/*
 * Edits text and format of either a text object or a bare content with its format, applying
 * changes at once. With m_pObject set, changes go through the object; without it they go straight
 * to m_pContent and m_pFormat. The starting values are read from format and content in both cases.
 * The dialog also checks the spelling of the edit field and starts a separate program from the
 * data folder.
 */
#include "shell/properties/FontPropertiesDlg.h"

#include <algorithm>
#include <filesystem>

#include "albums/KVObjMgr.h"
#include "editor/TextContent.h"
#include "editor/TextInfo.h"
#include "pageobjects/DrawObjView.h"
#include "pageobjects/DrawText.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ShellRun.h"
#include "platform/StringTable.h"
#include "shell/app/PavrinoApp.h"
#include "shell/properties/TextFormatDialog.h"
#include "shell/spelling/SpellCheckerMgr.h"
#include "ui/ColorPopup.h"

IMPLEMENT_DYNAMIC(CFontPropertiesDlg, CTextFormatDialog)

namespace {

const kv::StringEntry kFontPropertiesStrings[] = {{370, "Rechtschreibprüfung fertig gestellt"}};
const kv::StringRegistrar kFontPropertiesStringRegistrar(kFontPropertiesStrings);

// The text box on top, the shared format controls below it, then the buttons.
std::vector<DialogItem> FontPropertiesItems() {
  std::vector<DialogItem> items = {
      {IDC_TEXTFMT_TEXT, "EDIT", "", 7, 7, 326, 96,
       ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP}};
  const std::vector<DialogItem> format = CTextFormatDialog::FormatItems(70);
  items.insert(items.end(), format.begin(), format.end());
  items.insert(items.end(),
               {{IDC_FONTPROP_SPELLING, "BUTTON", "Rechtschreibung", 72, 263, 70, 14, BS_PUSHBUTTON | WS_TABSTOP},
                {IDC_FONTPROP_HOROSCOPE, "BUTTON", "Rorevuvee", 147, 263, 60, 14, BS_PUSHBUTTON | WS_TABSTOP}});
  CTextFormatDialog::AddOkCancel(items, 333, 263, 58);
  return items;
}

const DialogTemplate kFontPropertiesTemplate =
    CTextFormatDialog::ModalTemplate("Text-Eigenschaften", 340, 284, FontPropertiesItems());
const kv::DialogTemplateRegistration kFontPropertiesRegistration(IDD_FONT_PROPERTIES, kFontPropertiesTemplate);

// The cast holds because the function is registered for the runtime class of CFontPropertiesDlg
// alone. While open is true, OnOK does nothing.
void SetFontDialogOpen(CWnd* owner, bool open) { static_cast<CFontPropertiesDlg*>(owner)->SetIgnoreOk(open); }

}  // namespace

CFontPropertiesDlg::CFontPropertiesDlg(CDrawText* object, CTextContent* content, CTextInfo* format, CWnd* view)
    : CTextFormatDialog(&kFontPropertiesTemplate, view),
      m_pObject(object),
      m_pContent(content),
      m_pFormat(format),
      m_pView(dynamic_cast<kv::DrawObjView*>(view)) {
  m_nIDTemplate = IDD_FONT_PROPERTIES;
  CColorPopup::RegisterColorDialogOwner(RUNTIME_CLASS(CFontPropertiesDlg), &SetFontDialogOpen);
}

CFontPropertiesDlg::~CFontPropertiesDlg() = default;

void CFontPropertiesDlg::ExchangeOwn(CDataExchange* dx) {
  // Attaches the edit control itself as well as its text, because CheckSpelling hands the control
  // to the spell checker.
  DDX_Control(dx, IDC_TEXTFMT_TEXT, m_textEdit);
  DDX_Text(dx, IDC_TEXTFMT_TEXT, m_strText);
}

BOOL CFontPropertiesDlg::OnInitDialog() {
  CTextFormatDialog::OnInitDialog();
  if (m_pFormat) {
    // Fitting is a property of the object and not of the format, so without an object it counts as
    // off.
    TakeFormat(*m_pFormat->GetLogFont(), m_pFormat->GetFillColor(), m_pFormat->GetTextEffect(), m_pFormat->GetHAlign(),
               m_pFormat->GetVAlign(), m_pObject && m_pObject->IsJustified());
    if (m_pContent) {
      int pos = 0;
      m_strText = kv::textformat::TextForEdit(m_pContent->GetText(), pos);
    }
    // The format has no angle: without an object SetAngle changes nothing, so the field and its
    // spin control are disabled.
    if (!m_pObject) {
      GetDlgItem(IDC_TEXTFMT_ROTATION)->EnableWindow(FALSE);
      RotationSpin().EnableWindow(FALSE);
    }
  }
  // The template creates this button and the one below without WS_VISIBLE, so they appear only
  // through these calls.
  GetDlgItem(IDC_FONTPROP_SPELLING)->ShowWindow(SW_SHOW);
  // The dictionary is read while the user looks at the text, ready for the check button.
  if (g_pSpellCheckerMgr) g_pSpellCheckerMgr->PrepareSession();
  GetDlgItem(IDC_FONTPROP_HOROSCOPE)->ShowWindow(SW_SHOW);
  ShowValues();
  return TRUE;
}

void CFontPropertiesDlg::OnOK() {
  // Drops an OK, for instance from the Enter key, while the flag set by SetFontDialogOpen is on;
  // the dialog stays open.
  if (m_bIgnoreOk) return;
  CDialog::OnOK();
}

// ---- changes

void CFontPropertiesDlg::Repaint() {
  // Without an object there is nothing on the page to invalidate.
  if (m_pView && m_pObject) m_pView->InvalidateDrawObj(m_pObject);
}

void CFontPropertiesDlg::ApplyTextEdit() {
  if (!m_pContent) return;
  // Has to come first: the conversion below works on m_strText, which this call refreshes from the
  // control.
  UpdateData(TRUE);
  int pos = 0;
  const std::string text = kv::textformat::TextFromEdit(m_strText, pos);
  // Content and object are alternatives here: with an object the text goes in through its SetText,
  // and m_pContent is not written directly.
  if (m_pObject)
    m_pObject->SetText(text);
  else
    m_pContent->SetText(text);
  RepaintIfPreview(*this);
}

// Pattern of the setters below: the object takes the change if there is one, otherwise the format
// does.
void CFontPropertiesDlg::SetFaceName(const std::string& face) {
  m_pObject ? m_pObject->SetFaceName(face) : m_pFormat->SetFaceName(face);
}

void CFontPropertiesDlg::SetFontHeight(int height) {
  // Starts from a copy of the current font so that face and style survive the change of height.
  LOGFONT font = *m_pFormat->GetLogFont();
  font.lfHeight = height;
  // Width 0 lets Windows choose the width that suits the new height; a width kept from the old
  // size would stretch or squeeze the letters.
  font.lfWidth = 0;
  m_pObject ? m_pObject->SetLogFont(&font) : m_pFormat->SetLogFont(font);
}

void CFontPropertiesDlg::SetStyle(bool bold, bool italic, bool underline) {
  LOGFONT font = *m_pFormat->GetLogFont();
  // 400 and 700 are the normal and bold weights of Windows. Any other weight is lost here: a 600
  // becomes 700 or 400.
  font.lfWeight = bold ? 700 : 400;
  font.lfItalic = italic ? 1 : 0;
  font.lfUnderline = underline ? 1 : 0;
  m_pObject ? m_pObject->SetLogFont(&font) : m_pFormat->SetLogFont(font);
}

int CFontPropertiesDlg::GetTextEffect() const { return m_pFormat->GetTextEffect(); }

void CFontPropertiesDlg::SetTextEffect(int effect) {
  m_pObject ? m_pObject->SetTextEffect(effect) : m_pFormat->SetTextEffect(effect);
}

void CFontPropertiesDlg::SetTextColor(COLORREF color) {
  // The format keeps the text colour as its fill colour, which is also where OnInitDialog reads
  // it.
  m_pObject ? m_pObject->SetTextColor(color) : m_pFormat->SetFillColor(color);
}

void CFontPropertiesDlg::SetHAlign(int align) { m_pObject ? m_pObject->SetHAlign(align) : m_pFormat->SetHAlign(align); }
void CFontPropertiesDlg::SetVAlign(int align) { m_pObject ? m_pObject->SetVAlign(align) : m_pFormat->SetVAlign(align); }

// Angle, like fitting below, exists on the object only; without one the call is ignored.
void CFontPropertiesDlg::SetAngle(int angle) {
  if (m_pObject) m_pObject->SetAngle(angle);
}

void CFontPropertiesDlg::SetFitted(bool fitted) {
  if (m_pObject) m_pObject->SetJustified(fitted);
}

void CFontPropertiesDlg::CheckSpelling() {
  if (!g_pSpellCheckerMgr) return;
  // The dictionary the dialog began to read is awaited; when none could be read, it is
  // tried once more.
  if (!g_pSpellCheckerMgr->IsSessionOpen()) g_pSpellCheckerMgr->OpenSession();
  // A negative result suppresses the closing message; zero or more reports the check as finished.
  if (g_pSpellCheckerMgr->CheckEdit(this, &m_textEdit) >= 0) kv::ShowMessage(370, kv::MB_OK | kv::MB_ICONINFORMATION);
}

void CFontPropertiesDlg::StartHoroscopeProgram() {
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  CPavrinoApp* app = CPavrinoApp::Instance();
  if (!manager || !app) return;
  // Both parts are written the old way ("\\rorevuve"); relative ones lie in the data folder.
  std::filesystem::path program = kv::FromDataPath(manager->GetDataPath() + app->GetHoroscopeExeFile());
  // A path that ends in a separator names a folder and has an empty filename, so there is nothing
  // to start.
  if (program.empty() || program.filename().empty()) return;
  if (program.is_relative()) program = kv::InstalledDataFolder() / program;
  // The program's own folder is passed along with its full path, whichever way the path was put
  // together.
  kv::ShellStartProgramIn(program.string(), program.parent_path().string());
}

bool CFontPropertiesDlg::OnOwnCommand(UINT id, UINT code) {
  // The comma runs the action and then yields true, which marks the command as handled. Other
  // commands fall through to false.
  if (id == IDC_FONTPROP_HOROSCOPE && code == BN_CLICKED) return StartHoroscopeProgram(), true;
  if (id == IDC_FONTPROP_SPELLING && code == BN_CLICKED) return CheckSpelling(), true;
  if (id == IDC_TEXTFMT_TEXT && code == EN_CHANGE) return ApplyTextEdit(), true;
  return false;
}
