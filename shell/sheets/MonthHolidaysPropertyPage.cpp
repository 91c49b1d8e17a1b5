/*
 * Edits the holiday-name format of each listed day type on working copies held in m_formats.
 * OnSetActive builds the copies and the list rows pointing at them, LoadControls shows the
 * selected one, and OnCommand and OnWndMsg write the user's input straight into it. OnApply hands
 * the calendar the records that differ from the types' own, while SaveAsGeneral writes them into
 * the types instead. m_bFilling keeps control updates made by the code from being taken for edits.
 */
#include "shell/sheets/MonthHolidaysPropertyPage.h"

#include "calendar/DrawMonth.h"
#include "calendar/HolidayManager.h"
#include "foundation/TextHelpers.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "shell/sheets/DayFormatControls.h"
#include "shell/sheets/DrawMonthPropertySheet.h"
#include "shell/sheets/HolidayTypesPropertySheet.h"

IMPLEMENT_DYNAMIC(CMonthHolidaysPropertyPage, CMonthFormatPage)

namespace {

constexpr int kPageNumber = 3;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;

DialogTemplate HolidaysPageTemplate() {
  std::vector<DialogItem> items = {
      {0xFFFF, "BUTTON", "zu formatierendes Objekt", 7, 4, 110, 150, BS_GROUPBOX | WS_VISIBLE},
      {IDC_DAYFMT_TYPES, "LISTBOX", "", 13, 15, 98, 114, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
      {IDC_DAYFMT_SHOWNAMES, "BUTTON", "Namen der Sonder-Tage anzeigen", 13, 133, 98, 18, kCheck | BS_MULTILINE},
      {0xFFFF, "STATIC", "Farbe", 123, 48, 40, 8, kLabel},
      {IDC_DAYFMT_COLOR, "BUTTON", "", 165, 46, 60, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
      {0xFFFF, "STATIC", "Vertikal ausrichten", 211, 64, 82, 8, kLabel},
      {IDC_DAYFMT_VALIGN, "COMBOBOX", "", 211, 74, 82, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
      {IDC_DAYFMT_GENERAL, "BUTTON", "persönliche Einstellungen verwenden", 123, 162, 170, 10, kCheck},
      {IDC_DAYFMT_SAVE_GENERAL, "BUTTON", "als generelle Einstellungen speichern", 123, 176, 170, 14,
       BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
  };
  std::vector<DialogItem> font = kv::dayformat::FontItems(123, 4);
  items.insert(items.end(), font.begin(), font.end());
  return DialogTemplate{WS_CHILD | WS_CAPTION, 0, 0, 0, 300, 214, "Sondertage-Name", "MS Sans Serif", 8,
                        std::move(items)};
}
// Must stay above the registration, which uses it: objects at namespace scope in one file are
// initialized in order of definition.
const DialogTemplate kHolidaysPageTemplate = HolidaysPageTemplate();
const kv::DialogTemplateRegistration kHolidaysPageRegistration(IDD_MONTH_HOLIDAYS_PAGE, kHolidaysPageTemplate);

constexpr const char* kPlaces[] = {"Oben", "Unten"};
// Paired by index with kPlaces: choosing row 1, "Unten", stores vAlign 8, and a stored 8 selects
// row 1 again. The count of two is repeated in the loop of LoadControls and in the row check of
// OnCommand, so a new place needs changes there too.
constexpr int kPlaceValues[] = {0, 8};

CListBox* Types(const CWnd* page) { return static_cast<CListBox*>(page->GetDlgItem(int(IDC_DAYFMT_TYPES))); }

}  // namespace

// Decides what OnApply keeps and what SaveAsGeneral copies. A field added to the record has to be
// compared here as well, or an edit to that field alone would count as no difference and be
// dropped.
bool SameHolidayNameFormat(const tHOLIDAYNAME_TEXT_FORMAT& a, const tHOLIDAYNAME_TEXT_FORMAT& b) {
  return a.TypeId == b.TypeId && IsSameLogFont(a.font, b.font) && a.TextColor == b.TextColor &&
         a.vAlign == b.vAlign && a.Effect == b.Effect && a.ShowHolidayName == b.ShowHolidayName;
}

CMonthHolidaysPropertyPage::CMonthHolidaysPropertyPage() : CMonthFormatPage(IDD_MONTH_HOLIDAYS_PAGE, kPageNumber) {}

BOOL CMonthHolidaysPropertyPage::OnInitDialog() {
  CMonthFormatPage::OnInitDialog();
  if (!m_pMonth) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Setting up the controls can send notifications; while this is set, OnCommand passes them to
  // the base class. No format is loaded yet, that happens in OnSetActive.
  m_bFilling = true;
  kv::dayformat::FillFontLists(*this);
  auto* places = static_cast<CComboBox*>(GetDlgItem(int(IDC_DAYFMT_VALIGN)));
  for (const char* text : kPlaces) places->AddString(text);
  m_textColor.SubclassDlgItem(IDC_DAYFMT_COLOR, this);
  m_textColor.SetDefaultText(kv::LoadString(61526).c_str());
  // The box shows the negated flag, and OnApply negates it again when storing; the two lines have
  // to change together.
  CheckDlgButton(IDC_DAYFMT_GENERAL, m_pMonth->GetOwnHolidayNameTextFormats() ? BST_UNCHECKED : BST_CHECKED);
  m_bFilling = false;
  return TRUE;
}

BOOL CMonthHolidaysPropertyPage::OnSetActive() {
  CListBox* list = Types(this);
  // The rows hold raw pointers into m_formats, so they go before the records are freed.
  if (list) list->ResetContent();
  m_formats.items.clear();
  if (!m_pMonth || !list) return FALSE;
  const CHolidayTextFormatList* own = m_pMonth->GetGlobalHolidayTextFormat();
  int noted = -1;
  if (CHolidayManager* holidays = CHolidayManager::Instance())
    for (const auto& type : holidays->GetTypes(false).items) {
      if (type->GetClass() == kTypeClassPlaceholder || type->GetClass() == kTypeClassCell) continue;
      // Starts from a copy of the type's own format, so editing it leaves the type untouched. A
      // record of the calendar with the same TypeId then replaces the whole copy, not single
      // fields.
      auto record = std::make_unique<tHOLIDAYNAME_TEXT_FORMAT>(type->GetHolidayTextFormat());
      if (own)
        for (const auto& mine : own->items)
          if (mine && mine->TypeId == type->GetId()) {
            *record = *mine;
            break;
          }
      const int row = list->AddString(type->GetName());
      // The pointer stays valid after the push_back below, since moving the unique_ptr, or growing
      // the vector, does not move the record itself.
      list->SetItemDataPtr(row, record.get());
      // The list box has no LBS_SORT style, so later rows are appended behind this one and the
      // noted index still fits after the loop.
      if (record->TypeId == m_nSelectedType) noted = row;
      m_formats.items.push_back(std::move(record));
    }
  // Brings back the type selected before the rebuild; with noted still -1 the first row is taken.
  SelectTypeRow(noted);
  return CMonthFormatPage::OnSetActive();
}

// The cast holds because OnSetActive stores exactly this pointer type as item data.
tHOLIDAYNAME_TEXT_FORMAT* CMonthHolidaysPropertyPage::SelectedFormat() const { return static_cast<tHOLIDAYNAME_TEXT_FORMAT*>(SelectedItem()); }

void CMonthHolidaysPropertyPage::LoadControls(const tHOLIDAYNAME_TEXT_FORMAT& format) {
  m_bFilling = true;
  // Remembered by type id and not by row, as the rows are rebuilt on every activation.
  m_nSelectedType = format.TypeId;
  kv::dayformat::ShowFont(*this, format.font, format.Effect);
  m_textColor.SetColor(format.TextColor);
  auto* places = static_cast<CComboBox*>(GetDlgItem(int(IDC_DAYFMT_VALIGN)));
  for (int i = 0; i < 2; ++i)
    if (format.vAlign == kPlaceValues[i]) places->SetCurSel(i);
  CheckDlgButton(IDC_DAYFMT_SHOWNAMES, format.ShowHolidayName ? BST_CHECKED : BST_UNCHECKED);
  m_bFilling = false;
}

void CMonthHolidaysPropertyPage::LoadSelected() {
  if (tHOLIDAYNAME_TEXT_FORMAT* format = SelectedFormat()) LoadControls(*format);
}

BOOL CMonthHolidaysPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling || !m_pMonth) return CPropertyPage::OnCommand(wParam, lParam);
  if (OnSharedCommand(id, code)) return TRUE;
  tHOLIDAYNAME_TEXT_FORMAT* format = SelectedFormat();
  if (!format) return CPropertyPage::OnCommand(wParam, lParam);
  int effect = format->Effect;
  bool handled = false;
  // Two results come back: the return value says that the format changed, `handled` that the
  // command belonged to a font control. Effect is edited in a local and written back only on a
  // change.
  if (kv::dayformat::ApplyFontCommand(*this, id, code, format->font, effect, handled)) {
    format->Effect = effect;
    Changed();
  }
  if (handled) return TRUE;
  if (id == IDC_DAYFMT_VALIGN && code == CBN_SELCHANGE) {
    const int row = static_cast<CComboBox*>(GetDlgItem(int(id)))->GetCurSel();
    if (row < 0 || row > 1) return TRUE;
    format->vAlign = kPlaceValues[row];
    Changed();
    return TRUE;
  }
  if (id == IDC_DAYFMT_SHOWNAMES && code == BN_CLICKED) {
    format->ShowHolidayName = IsDlgButtonChecked(IDC_DAYFMT_SHOWNAMES) == BST_CHECKED ? 1 : 0;
    Changed();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CMonthHolidaysPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The picker reports its control id in lParam. The message is consumed even when no type is
  // selected; then nothing is stored.
  if (message == WM_PICKER_SELENDOK && !m_bFilling && UINT(lParam) == IDC_DAYFMT_COLOR) {
    if (tHOLIDAYNAME_TEXT_FORMAT* format = SelectedFormat()) {
      format->TextColor = m_textColor.GetColor();
      Changed();
    }
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

void CMonthHolidaysPropertyPage::SaveAsGeneral() {
  if (!ConfirmSaveAsGeneral()) return;
  CHolidayManager* holidays = CHolidayManager::Instance();
  if (!holidays) return;
  bool copied = false;
  // Covers all listed types, not just the selected one, and includes edits not yet applied.
  // Records written here equal their type's format afterwards, so a later OnApply that rebuilds
  // the list leaves them out.
  for (const auto& format : m_formats.items) {
    CHolidayType* type = holidays->FindType(format->TypeId, false);
    if (!type || SameHolidayNameFormat(*format, type->GetHolidayTextFormat())) continue;
    type->SetHolidayTextFormat(*format);
    copied = true;
  }
  // Saves once after the loop, and not at all if every record already matched.
  if (copied) kv::shell::SaveHolidayTypesTold();
}

BOOL CMonthHolidaysPropertyPage::OnApply() {
  if (!m_pMonth) return FALSE;
  if (m_bChanged) {
    // Created only at the first difference: with one of five records differing the calendar gets a
    // list of one, with none differing a null pointer. OnSetActive treats a null list as all types
    // using their own format.
    std::unique_ptr<CHolidayTextFormatList> differing;
    if (CHolidayManager* holidays = CHolidayManager::Instance())
      for (const auto& format : m_formats.items) {
        const CHolidayType* type = holidays->FindType(format->TypeId, false);
        if (!type || SameHolidayNameFormat(*format, type->GetHolidayTextFormat())) continue;
        if (!differing) differing = std::make_unique<CHolidayTextFormatList>();
        differing->items.push_back(std::make_unique<tHOLIDAYNAME_TEXT_FORMAT>(*format));
      }
    m_pMonth->SetGlobalHolidayTextFormat(std::move(differing));
    // Reached for a click on the switch alone, because OnSharedCommand calls Changed() for it,
    // which sets m_bChanged.
    m_pMonth->SetOwnHolidayNameTextFormats(IsDlgButtonChecked(IDC_DAYFMT_GENERAL) != BST_CHECKED);
  }
  return FinishApply();
}
