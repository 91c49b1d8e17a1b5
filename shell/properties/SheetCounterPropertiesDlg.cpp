/*
 * Edits one CDrawSheetCounter through the shared text dialog. The text overrides carry text and
 * position between the base class and the object, while the two drop-down lists write the format
 * type and the counter type straight into the object on selection and then repaint. In both lists
 * the row, its item data and the stored value are the same number, 0 or 1.
 */
#include "shell/properties/SheetCounterPropertiesDlg.h"

#include "pageobjects/DrawSheetCounter.h"
#include "platform/StringTable.h"
#include "shell/app/Globals.h"

IMPLEMENT_DYNCREATE(CSheetCounterPropertiesDlg, CTextObjectFormatDlg)

namespace {

// Both lists sit inside the group box, which spans x 82 to 262: the second starts at 164 and ends
// at 164 + 92 = 256.
const DialogTemplate kSheetCounterTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    340,
    202,
    "Seitenzahlen-Eigenschaften",
    "MS Sans Serif",
    8,
    CTextObjectFormatDlg::LayoutWith({
        {IDC_TEXTFMT_NUMBER_GROUP, "BUTTON", "Effekte", 82, 146, 180, 46, BS_GROUPBOX | WS_VISIBLE},
        {0xFFFF, "STATIC", "Format", 88, 156, 70, 8, SS_LEFT | WS_VISIBLE},
        {IDC_TEXTFMT_FORMAT, "COMBOBOX", "", 88, 166, 70, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Gesamtseitenzahl", 164, 156, 92, 8, SS_LEFT | WS_VISIBLE},
        {IDC_SHEETCOUNTER_TYPE, "COMBOBOX", "", 164, 166, 92, 60,
         CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
    })};
// Objects at namespace scope in one file are built in order, so the template has to stay above the
// registration that takes it.
const kv::DialogTemplateRegistration kSheetCounterRegistration(IDD_SHEETCOUNTER_PROPERTIES, kSheetCounterTemplate);

}  // namespace

CSheetCounterPropertiesDlg::CSheetCounterPropertiesDlg(CDrawSheetCounter* object, kv::DrawObjView* view,
                                                       CWnd* parent)
    : CTextObjectFormatDlg(&kSheetCounterTemplate, object, view, parent, std::string(kv::kSheetCounterDisplayName)) {
  m_nIDTemplate = IDD_SHEETCOUNTER_PROPERTIES;
}

CSheetCounterPropertiesDlg::CSheetCounterPropertiesDlg(CWnd* parent)
    : CSheetCounterPropertiesDlg(nullptr, nullptr, parent) {}

// The cast is unchecked; it relies on the constructor taking no other kind of object.
CDrawSheetCounter* CSheetCounterPropertiesDlg::SheetCounter() const {
  return static_cast<CDrawSheetCounter*>(m_pObject);
}

std::string CSheetCounterPropertiesDlg::GetObjectText() const { return SheetCounter()->GetCounterText(); }

int CSheetCounterPropertiesDlg::GetObjectTextPos() const { return SheetCounter()->GetCounterPos(); }

void CSheetCounterPropertiesDlg::SetObjectText(const std::string& text, int pos) {
  SheetCounter()->SetCounterPos(pos);
  SheetCounter()->SetCounterText(text);
}

void CSheetCounterPropertiesDlg::InitNumberControls() {
  if (!m_typeList.m_hWnd) m_typeList.SubclassDlgItem(IDC_SHEETCOUNTER_TYPE, this);
  CComboBox& formats = FormatList();
  if (!formats.m_hWnd) formats.SubclassDlgItem(IDC_TEXTFMT_FORMAT, this);
  // Row i gets item data i: the second row shows strings 65532 and 704 and carries 1.
  for (int i = 0; i < 2; ++i) {
    formats.SetItemData(formats.AddString(kv::LoadString(65531 + unsigned(i))), uintptr_t(i));
    m_typeList.SetItemData(m_typeList.AddString(kv::LoadString(703 + unsigned(i))), uintptr_t(i));
  }
  // The stored type serves as the row index, which works because neither list has CBS_SORT and
  // rows keep the order they were added in.
  formats.SetCurSel(SheetCounter()->GetFormatType());
  m_typeList.SetCurSel(SheetCounter()->GetCounterType());
}

bool CSheetCounterPropertiesDlg::OnNumberCommand(UINT id, UINT code) {
  if (code != CBN_SELCHANGE || (id != IDC_TEXTFMT_FORMAT && id != IDC_SHEETCOUNTER_TYPE)) return false;
  CComboBox& list = id == IDC_TEXTFMT_FORMAT ? FormatList() : m_typeList;
  const int sel = list.GetCurSel();
  // With nothing selected there is no value to pass on, but the notification still counts as
  // handled.
  if (sel < 0) return true;
  const int value = int(list.GetItemData(sel));
  if (id == IDC_TEXTFMT_FORMAT)
    SheetCounter()->SetFormatType(value);
  else
    SheetCounter()->SetCounterType(value);
  Repaint();
  return true;
}
