/*
 * Edits a round text live: a change in a control is written to the object at once, and "Vorschau"
 * decides only whether the view repaints. Text, colour and orientation commands are handled here,
 * while the shared format controls reach the object through the TextFormatTarget setters, which
 * the dialog implements itself. OnInitDialog loads the object's values into members first and then
 * shows them.
 */
#include "shell/properties/FFTextPropertiesDlg.h"

#include "pageobjects/DrawObjView.h"
#include "pageobjects/DrawRoundText.h"
#include "shell/properties/TextFormatDialog.h"

IMPLEMENT_DYNCREATE(CFFTextPropertiesDlg, CTextFormatDialog)

namespace {

constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;

// The text on top, the font row, rotation and orientation, then the style.
std::vector<DialogItem> RoundTextItems() {
  std::vector<DialogItem> items = {
      {IDC_TEXTFMT_TEXT, "EDIT", "", 7, 7, 236, 40,
       ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
  };
  // The order in which items are appended is also the tab order, so it follows the layout from top
  // to bottom.
  for (const auto& part :
       {CTextFormatDialog::FaceRowItems(54, IDC_ROUNDTEXT_COLOR), CTextFormatDialog::RotationItems(84)})
    items.insert(items.end(), part.begin(), part.end());
  items.push_back({IDC_ROUNDTEXT_ORIENTATION, "BUTTON", "Orientation", 72, 95, 70, 10, kCheck});
  const std::vector<DialogItem> style = CTextFormatDialog::StyleItems(160, 84, 83);
  items.insert(items.end(), style.begin(), style.end());
  items.push_back(CTextFormatDialog::PreviewItem(118));
  CTextFormatDialog::AddOkCancel(items, 243, 139, 55);
  return items;
}

const DialogTemplate kRoundTextTemplate =
    CTextFormatDialog::ModalTemplate("Rund Text-Eigenschaften", 250, 160, RoundTextItems());
const kv::DialogTemplateRegistration kRoundTextRegistration(IDD_ROUNDTEXT_PROPERTIES, kRoundTextTemplate);

}  // namespace

// A view of another class leaves m_pView null; edits still reach the object, but Repaint does
// nothing.
CFFTextPropertiesDlg::CFFTextPropertiesDlg(CDrawText* object, CWnd* view)
    : CTextFormatDialog(&kRoundTextTemplate, view, {IDC_ROUNDTEXT_COLOR, false, false, false, false}),
      m_pObject(object),
      m_pView(dynamic_cast<kv::DrawObjView*>(view)) {
  m_nIDTemplate = IDD_ROUNDTEXT_PROPERTIES;
}

// DYNCREATE needs a constructor callable without arguments. With no object, FormatTarget returns
// null and OnOwnCommand declines every command.
CFFTextPropertiesDlg::CFFTextPropertiesDlg(CWnd* parent) : CFFTextPropertiesDlg(nullptr, parent) {}

CFFTextPropertiesDlg::~CFFTextPropertiesDlg() = default;

void CFFTextPropertiesDlg::ExchangeOwn(CDataExchange* dx) {
  DDX_Text(dx, IDC_TEXTFMT_TEXT, m_strText);
  DDX_Check(dx, IDC_ROUNDTEXT_ORIENTATION, m_bOrientation);
}

BOOL CFFTextPropertiesDlg::OnInitDialog() {
  CTextFormatDialog::OnInitDialog();
  if (m_pObject) {
    // The zeros and false stand for effect, horizontal and vertical alignment and fitting, none of
    // which a round text has.
    TakeFormat(*m_pObject->GetLogFont(), m_pObject->GetTextColor(), 0, 0, 0, false);
    int pos = 0;
    std::string text;
    m_pObject->GetPlainText(text);
    m_strText = kv::textformat::TextForEdit(text, pos);
    // Orientation exists only on CDrawRoundText; for another kind of text the box stays unchecked.
    if (auto* round = dynamic_cast<CDrawRoundText*>(m_pObject)) m_bOrientation = round->GetOrientation() ? 1 : 0;
  }
  ShowValues();
  return TRUE;
}

void CFFTextPropertiesDlg::Repaint() {
  if (m_pView && m_pObject) m_pView->InvalidateDrawObj(m_pObject);
}

// The setters use m_pObject unchecked because FormatTarget offers this dialog as a target only
// while the object is set.
void CFFTextPropertiesDlg::SetFaceName(const std::string& face) { m_pObject->SetFaceName(face); }
void CFFTextPropertiesDlg::SetFontHeight(int height) { m_pObject->SetFontHeight(height); }
void CFFTextPropertiesDlg::SetStyle(bool bold, bool italic, bool underline) {
  m_pObject->SetBold(bold);
  m_pObject->SetItalic(italic);
  m_pObject->SetUnderline(underline);
}
void CFFTextPropertiesDlg::SetTextColor(COLORREF color) { m_pObject->SetTextColor(color); }
void CFFTextPropertiesDlg::SetAngle(int angle) { m_pObject->SetAngle(angle); }

bool CFFTextPropertiesDlg::OnOwnCommand(UINT id, UINT code) {
  // False means the command was not handled here.
  if (!m_pObject) return false;
  if (id == IDC_TEXTFMT_TEXT && code == EN_CHANGE) {
    // Fetches the typed text into m_strText before it is converted for the object.
    UpdateData(TRUE);
    int pos = 0;
    // A round text is drawn on one line.
    m_pObject->SetText(kv::textformat::TextFromEdit(m_strText, pos, true));
    RepaintIfPreview(*this);
    return true;
  }
  if (code != BN_CLICKED) return false;
  if (id == IDC_ROUNDTEXT_COLOR) {
    // The colour reaches the object whether or not "Vorschau" is on; it decides the repaint.
    UpdateData(TRUE);
    RepaintIfPreview(*this);
    m_pObject->SetTextColor(ShownColor());
    RepaintIfPreview(*this);
    return true;
  }
  if (id == IDC_ROUNDTEXT_ORIENTATION) {
    UpdateData(TRUE);
    if (auto* round = dynamic_cast<CDrawRoundText*>(m_pObject)) round->SetOrientation(m_bOrientation != 0);
    RepaintIfPreview(*this);
    return true;
  }
  return false;
}
