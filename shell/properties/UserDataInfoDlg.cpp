/*
 * Shows and edits the format of a user field and, for composite data, the character that separates
 * its parts. The dialog template is put together once from the rows the text dialogs share, with
 * the name line and the separator list added. On start the object's format is taken over and the
 * separator controls are shown or hidden; afterwards a chosen separator goes straight to the
 * object. The field's name is read in the constructor and only displayed.
 */
#include "shell/properties/UserDataInfoDlg.h"

#include "albums/UserData.h"
#include "pageobjects/DrawObjView.h"
#include "pageobjects/DrawUserData.h"
#include "platform/StringTable.h"
#include "shell/properties/TextFormatDialog.h"
#include "ui/ColorPopup.h"

IMPLEMENT_SERIAL(CUserDataInfoDlg, CTextFormatDialog, 0)

namespace {

// No WS_GROUP or WS_TABSTOP here: only the first radio button of the effects adds them, so Tab
// stops once at the group and the arrow keys move within it.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;

// The field's name on top, the font row, the alignments and rotation, then the shade
// effects, the style and the separator of composite data.
std::vector<DialogItem> UserDataInfoItems() {
  std::vector<DialogItem> items = {
      {0xFFFF, "STATIC", "Name:", 7, 9, 30, 8, kLabel},
      {IDC_USERDATA_NAME, "STATIC", "", 40, 9, 293, 8, SS_CENTER | WS_VISIBLE},
  };
  for (const auto& part :
       {CTextFormatDialog::FaceRowItems(24), CTextFormatDialog::AlignItems(24), CTextFormatDialog::RotationItems(50)})
    items.insert(items.end(), part.begin(), part.end());
  items.insert(items.end(),
               {
                   {IDC_TEXTFMT_FITTED, "BUTTON", "Angepasst", 122, 61, 70, 10, kCheck},
                   {1133, "BUTTON", "Effekte", 7, 80, 70, 60, BS_GROUPBOX | WS_VISIBLE},
                   {IDC_TEXTFMT_NO_EFFECT, "BUTTON", "kein Effekt", 11, 90, 62, 10, kRadio | WS_GROUP | WS_TABSTOP},
                   {IDC_TEXTFMT_SHADOW, "BUTTON", "Schatten", 11, 102, 62, 10, kRadio},
                   {IDC_TEXTFMT_RELIEF, "BUTTON", "Relief", 11, 114, 62, 10, kRadio},
                   {IDC_TEXTFMT_ENGRAVED, "BUTTON", "Graviert", 11, 126, 62, 10, kRadio},
               });
  const std::vector<DialogItem> style = CTextFormatDialog::StyleItems(82, 80, 75);
  items.insert(items.end(), style.begin(), style.end());
  items.insert(items.end(), {
                                {IDC_USERDATA_SEPARATOR_LABEL, "STATIC", "Trennzeichen", 164, 82, 60, 8, kLabel},
                                {IDC_USERDATA_SEPARATOR, "COMBOBOX", "", 164, 92, 60, 120, kDropList},
                                CTextFormatDialog::PreviewItem(150),
                            });
  CTextFormatDialog::AddOkCancel(items, 333, 149, 58);
  return items;
}

const DialogTemplate kUserDataInfoTemplate =
    CTextFormatDialog::ModalTemplate("Attribut Info", 340, 170, UserDataInfoItems());
// Must stay below the template, since objects of one source file are built in the order of their
// definitions.
const kv::DialogTemplateRegistration kUserDataInfoRegistration(IDD_USERDATA_INFO, kUserDataInfoTemplate);

// A row of the separator list: the text to show and the character to store. They differ for the
// blank, which would be an empty-looking row.
struct Separator {
  const char* shown;
  char character;
};
constexpr Separator kSeparators[] = {{"<Space>", ' '}, {",", ','}, {";", ';'},   {"-", '-'}, {"_", '_'},
                                     {"+", '+'},       {"=", '='}, {"\\", '\\'}, {"/", '/'}};

// The cast is unchecked, so the owner must be a CUserDataInfoDlg; the callback is registered
// together with that runtime class.
void SetUserDataDialogOpen(CWnd* owner, bool open) { static_cast<CUserDataInfoDlg*>(owner)->BlockOk(open); }

}  // namespace

// A view that is no kv::DrawObjView leaves the target with a null view, while it still serves as
// the parent window.
CUserDataInfoDlg::CUserDataInfoDlg(CDrawUserData* object, CWnd* view)
    : CTextFormatDialog(&kUserDataInfoTemplate, view, {IDC_TEXTFMT_COLOR, true, true, true, true}),
      m_pObject(object),
      m_target(object, dynamic_cast<kv::DrawObjView*>(view)) {
  m_nIDTemplate = IDD_USERDATA_INFO;
  if (m_pObject) m_strName = m_pObject->GetFieldName();
  CColorPopup::RegisterColorDialogOwner(RUNTIME_CLASS(CUserDataInfoDlg), &SetUserDataDialogOpen);
}

// DECLARE_SERIAL creates objects through a constructor without arguments. Such a dialog has no
// object, so it offers no format target and ignores separator commands.
CUserDataInfoDlg::CUserDataInfoDlg() : CUserDataInfoDlg(nullptr, nullptr) {}

CUserDataInfoDlg::~CUserDataInfoDlg() = default;

void CUserDataInfoDlg::ExchangeOwn(CDataExchange* dx) {
  DDX_Control(dx, IDC_USERDATA_SEPARATOR, m_separatorList);
  DDX_Text(dx, IDC_USERDATA_NAME, m_strName);
}

void CUserDataInfoDlg::FillSeparatorList() {
  m_separatorList.ResetContent();
  // Only the first character of the stored separator counts, and an empty one is shown as the
  // blank: "; " selects ";".
  const char wanted = m_pObject && !m_pObject->GetSeparator().empty() ? m_pObject->GetSeparator()[0] : ' ';
  for (const Separator& separator : kSeparators) {
    const int index = m_separatorList.AddString(separator.shown);
    // The detour over unsigned char keeps a character above 127 from being sign-extended into a
    // huge item value.
    m_separatorList.SetItemData(index, uintptr_t(static_cast<unsigned char>(separator.character)));
    // A stored character that is not in the table leaves the list without a selection, and the
    // object keeps its separator until the user picks one.
    if (separator.character == wanted) m_separatorList.SetCurSel(index);
  }
}

BOOL CUserDataInfoDlg::OnInitDialog() {
  CTextFormatDialog::OnInitDialog();
  if (m_pObject) {
    TakeFormat(*m_pObject->GetLogFont(), m_pObject->GetFillColor(), m_pObject->GetTextEffect(), m_pObject->GetHAlign(),
               m_pObject->GetVAlign(), m_pObject->IsJustified());
    const CUserData* item = m_pObject->GetUserDataItem();
    const bool composite = item && item->IsComposite();
    // For simple data both controls are hidden and the list is not even filled.
    GetDlgItem(IDC_USERDATA_SEPARATOR_LABEL)->ShowWindow(composite ? SW_SHOW : SW_HIDE);
    m_separatorList.ShowWindow(composite ? SW_SHOW : SW_HIDE);
    if (composite) FillSeparatorList();
  }
  ShowValues();
  return TRUE;
}

void CUserDataInfoDlg::OnOK() {
  // The Enter key arrives here as well as a click on OK, so the block covers both ways of closing.
  if (m_bOkBlocked) return;
  CDialog::OnOK();
}

bool CUserDataInfoDlg::OnOwnCommand(UINT id, UINT code) {
  if (!m_pObject || id != IDC_USERDATA_SEPARATOR || (code != CBN_SELCHANGE && code != CBN_EDITCHANGE)) return false;
  const int sel = m_separatorList.GetCurSel();
  // Without a selection there is no character to store; the command still counts as handled.
  if (sel < 0) return true;
  // The item data turns back into a text of one character: 44 gives ",".
  m_pObject->SetSeparator(std::string(1, char(m_separatorList.GetItemData(sel))));
  RepaintIfPreview(m_target);
  return true;
}
