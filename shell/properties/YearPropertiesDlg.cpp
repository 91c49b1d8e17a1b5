/*
 * Adds the year's part to the shared text dialog: where the year stands in the text, its number
 * format and the separator of its digits. The base class calls the getters and InitNumberControls
 * while it starts and SetObjectText after each edit, and it does so only with an object present. A
 * choice in one of the two lists goes to the object at once and is followed by a repaint.
 */
#include "shell/properties/YearPropertiesDlg.h"

#include "calendar/DrawYear.h"
#include "platform/StringTable.h"

IMPLEMENT_DYNCREATE(CYearPropertiesDlg, CTextObjectFormatDlg)

namespace {

const DialogTemplate kYearTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    340,
    202,
    "Jahr-Eigenschaften",
    "MS Sans Serif",
    8,
    CTextObjectFormatDlg::LayoutWith({
        {IDC_TEXTFMT_NUMBER_GROUP, "BUTTON", "Jahr", 82, 146, 180, 46, BS_GROUPBOX | WS_VISIBLE},
        {0xFFFF, "STATIC", "Format", 88, 156, 70, 8, SS_LEFT | WS_VISIBLE},
        {IDC_TEXTFMT_FORMAT, "COMBOBOX", "", 88, 166, 70, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Trennzeichen", 164, 156, 92, 8, SS_LEFT | WS_VISIBLE},
        {IDC_YEAR_SEPARATOR, "COMBOBOX", "", 164, 166, 92, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
    })};
const kv::DialogTemplateRegistration kYearRegistration(IDD_YEAR_PROPERTIES, kYearTemplate);

// The separators between the digits, in the order of their values.
constexpr const char* kSeparators[] = {"<Keine>", "< Leerzeichen>", "_", "-", "+", "="};

}  // namespace

CYearPropertiesDlg::CYearPropertiesDlg(CDrawYear* object, kv::DrawObjView* view, CWnd* parent)
    : CTextObjectFormatDlg(&kYearTemplate, object, view, parent, "<Jahr>") {
  m_nIDTemplate = IDD_YEAR_PROPERTIES;
}

// The constructor that DECLARE_DYNCREATE needs; without an object the base class leaves the year's
// functions uncalled.
CYearPropertiesDlg::CYearPropertiesDlg(CWnd* parent) : CYearPropertiesDlg(nullptr, nullptr, parent) {}

// The cast holds because the constructor accepts nothing but a CDrawYear for the base class's
// pointer.
CDrawYear* CYearPropertiesDlg::Year() const { return static_cast<CDrawYear*>(m_pObject); }

std::string CYearPropertiesDlg::GetObjectText() const { return Year()->GetText(); }

int CYearPropertiesDlg::GetObjectTextPos() const { return Year()->GetYearPos(); }

void CYearPropertiesDlg::SetObjectText(const std::string& text, int pos) {
  Year()->SetYearPos(pos);
  Year()->SetText(text);
}

void CYearPropertiesDlg::InitNumberControls() {
  // A control can be attached to one window object only once. The format list is also attached by
  // the base class's data exchange, so both lists are checked first.
  if (!m_separatorList.m_hWnd) m_separatorList.SubclassDlgItem(IDC_YEAR_SEPARATOR, this);
  CComboBox& formats = FormatList();
  if (!formats.m_hWnd) formats.SubclassDlgItem(IDC_TEXTFMT_FORMAT, this);
  // Row and item data are both the type's value: the second pass loads 65532, "römisch", and gives
  // it 1.
  for (int i = 0; i < 2; ++i) formats.SetItemData(formats.AddString(kv::LoadString(65531 + unsigned(i))), uintptr_t(i));
  for (int i = 0; i < 6; ++i) m_separatorList.SetItemData(m_separatorList.AddString(kSeparators[i]), uintptr_t(i));
  // The types serve directly as row numbers, which works only while the lists stay unsorted;
  // CBS_SORT in the template would select wrong rows.
  formats.SetCurSel(Year()->GetFormatType());
  m_separatorList.SetCurSel(Year()->GetSeparatorType());
}

bool CYearPropertiesDlg::OnNumberCommand(UINT id, UINT code) {
  // Other notifications of the two lists are left to the caller, which goes on looking for a
  // handler.
  if (code != CBN_SELCHANGE || (id != IDC_TEXTFMT_FORMAT && id != IDC_YEAR_SEPARATOR)) return false;
  CComboBox& list = id == IDC_TEXTFMT_FORMAT ? FormatList() : m_separatorList;
  const int sel = list.GetCurSel();
  if (sel < 0) return true;
  const int value = int(list.GetItemData(sel));
  if (id == IDC_TEXTFMT_FORMAT)
    Year()->SetFormatType(value);
  else
    Year()->SetSeparatorType(value);
  Repaint();
  return true;
}
