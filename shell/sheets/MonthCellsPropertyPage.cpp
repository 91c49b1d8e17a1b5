/*
 * Lets one month have day-cell formats that differ from the general ones of the day types. On
 * activation the page builds its own working list in m_formats, with the type's format overlaid by
 * the month's where there is one, and the list rows point into it. Controls change these working
 * formats, so neither the month nor the types are touched before OnApply or SaveAsGeneral. OnApply
 * gives the month just the formats that differ from their type, while SaveAsGeneral writes the
 * differences into the types themselves and saves the types file.
 */
#include "shell/sheets/MonthCellsPropertyPage.h"

#include <cstdlib>
#include <string>

#include "calendar/DrawMonth.h"
#include "calendar/HolidayManager.h"
#include "calendar/HolidayType.h"
#include "editor/TextFormat.h"
#include "foundation/TextHelpers.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "shell/properties/TextFormatShared.h"
#include "shell/sheets/DayFormatControls.h"
#include "shell/sheets/DrawMonthPropertySheet.h"
#include "shell/sheets/HolidayTypesPropertySheet.h"
#include "tables/TableLayoutInfo.h"

IMPLEMENT_DYNAMIC(CMonthCellsPropertyPage, CMonthFormatPage)

namespace {

constexpr unsigned kIdsSaveAsGeneral = 665;
const kv::StringEntry kCellsPageStrings[] = {
    {kIdsSaveAsGeneral,
     "Monats-Matrix Format als globale Einstellungen speichern?\n(Ja = Ihre individuellen Einstellungen werden "
     "gespeichert und Sie können diese über die Option \"persönliche Einstellungen verwenden\" einfach für beliebige "
     "andere Kalendarien übernehmen.\nNein = Ihre Einstellungen werden nicht gespeichert. Es gelten also weiterhin "
     "die Standardeinstellungen."},
    {61527, "Keine Füllung"},
};
const kv::StringRegistrar kCellsPageStringRegistrar(kCellsPageStrings);

constexpr DWORD kCellLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kCellDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCellCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCellRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kCellGroup = BS_GROUPBOX | WS_VISIBLE;

const DialogTemplate kCellsTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    300,
    214,
    "Layout Tagesmatrix",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "BUTTON", "zu formatierendes Objekt", 7, 4, 110, 150, kCellGroup},
        {IDC_CELLS_TYPES, "LISTBOX", "", 13, 15, 98, 134, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Schriftname", 123, 4, 100, 8, kCellLabel},
        {IDC_CELLS_FACE, "COMBOBOX", "", 123, 14, 110, 120, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Schriftgröße", 239, 4, 54, 8, kCellLabel},
        {IDC_CELLS_SIZE, "COMBOBOX", "", 239, 14, 54, 120, CBS_DROPDOWN | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {IDC_CELLS_BOLD, "BUTTON", "Fett", 123, 32, 50, 10, kCellCheck},
        {IDC_CELLS_ITALIC, "BUTTON", "Kursiv", 175, 32, 50, 10, kCellCheck},
        {IDC_CELLS_UNDERLINE, "BUTTON", "Unterstrichen", 227, 32, 66, 10, kCellCheck},
        {0xFFFF, "STATIC", "Farbe", 123, 48, 40, 8, kCellLabel},
        {IDC_CELLS_COLOR, "BUTTON", "", 165, 46, 60, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Horizontal ausrichten", 123, 64, 84, 8, kCellLabel},
        {IDC_CELLS_HALIGN, "COMBOBOX", "", 123, 74, 84, 60, kCellDropList},
        {0xFFFF, "STATIC", "Vertikal ausrichten", 211, 64, 82, 8, kCellLabel},
        {IDC_CELLS_VALIGN, "COMBOBOX", "", 211, 74, 82, 60, kCellDropList},
        {0xFFFF, "BUTTON", "Effekte", 123, 92, 170, 66, kCellGroup},
        {1025, "BUTTON", "kein Effekt", 129, 101, 54, 9, kCellRadio | WS_GROUP},
        {1026, "BUTTON", "Schatten", 129, 110, 54, 9, kCellRadio},
        {1135, "BUTTON", "Relief", 129, 119, 54, 9, kCellRadio},
        {1136, "BUTTON", "Graviert", 129, 128, 54, 9, kCellRadio},
        {1139, "BUTTON", "Outline", 129, 137, 54, 9, kCellRadio},
        {1027, "BUTTON", "kein Effekt", 185, 101, 104, 9, kCellRadio | WS_GROUP},
        {1028, "BUTTON", "Hochgestellt", 185, 110, 104, 9, kCellRadio},
        {1140, "BUTTON", "Tiefgestellt ", 185, 119, 104, 9, kCellRadio},
        {1029, "BUTTON", "kein Effekt", 185, 128, 104, 9, kCellRadio | WS_GROUP},
        {1030, "BUTTON", "Durchgestrichen", 185, 137, 104, 9, kCellRadio},
        {1141, "BUTTON", "Doppelt durchgestrichen", 129, 146, 160, 9, kCellRadio},
        {0xFFFF, "BUTTON", "Hintergrund der Textzellen", 7, 158, 110, 30, kCellGroup},
        {IDC_CELLS_BACKGROUND, "BUTTON", "", 13, 169, 98, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {IDC_CELLS_GENERAL, "BUTTON", "persönliche Einstellungen verwenden", 123, 162, 170, 10, kCellCheck},
        {IDC_CELLS_SAVE_GENERAL, "BUTTON", "als generelle Einstellungen speichern", 123, 176, 170, 14,
         BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
const kv::DialogTemplateRegistration kCellsRegistration(IDD_MONTH_CELLS_PAGE, kCellsTemplate);

constexpr const char* kHAligns[] = {"Linksbündig", "Zentriert", "Rechtsbündig"};
constexpr const char* kVAligns[] = {"Oben", "Zentriert", "Unten"};
// Indexed by the combo row of kVAligns; LoadControls searches it backwards, from the stored value
// to the row.
constexpr int kVAlignValues[] = {0, 4, 8};

CComboBox* Combo(const CWnd* page, UINT id) { return static_cast<CComboBox*>(page->GetDlgItem(int(id))); }
CListBox* Types(const CWnd* page) { return static_cast<CListBox*>(page->GetDlgItem(int(IDC_CELLS_TYPES))); }

// Decides for both OnApply and SaveAsGeneral whether a format counts as different. A property
// added to the format has to be compared here as well, or a change to it alone would be passed
// over when saving.
bool SameFormat(const CTextFormat& a, const CTextFormat& b) {
  return a.TypeId == b.TypeId && IsSameLogFont(*a.GetLogFont(), *b.GetLogFont()) &&
         a.GetTextEffect() == b.GetTextEffect() && a.GetHAlign() == b.GetHAlign() && a.GetVAlign() == b.GetVAlign() &&
         a.GetFillColor() == b.GetFillColor() && a.GetOutlineColor() == b.GetOutlineColor() &&
         a.GetBackgroundColor() == b.GetBackgroundColor();
}

}  // namespace

CMonthCellsPropertyPage::CMonthCellsPropertyPage() : CMonthFormatPage(IDD_MONTH_CELLS_PAGE, 2) {}

CMonthCellsPropertyPage::~CMonthCellsPropertyPage() = default;

// Without a month there is nothing to edit, so the dialog ends before any control is filled; the
// other handlers test m_pMonth for the same reason.
BOOL CMonthCellsPropertyPage::OnInitDialog() {
  CMonthFormatPage::OnInitDialog();
  if (!m_pMonth) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_bFilling = true;
  kv::dayformat::FillFontLists(*this);
  for (const char* text : kHAligns) Combo(this, IDC_CELLS_HALIGN)->AddString(text);
  for (const char* text : kVAligns) Combo(this, IDC_CELLS_VALIGN)->AddString(text);
  m_textColor.SubclassDlgItem(IDC_CELLS_COLOR, this);
  // This text is in the day types sheet's string table; the table above holds only 61527.
  m_textColor.SetDefaultText(kv::LoadString(61526).c_str());
  m_backColor.SubclassDlgItem(IDC_CELLS_BACKGROUND, this);
  m_backColor.SetDefaultText(kv::LoadString(61527).c_str());
  // The box is the reverse of the month's flag: checked means that the month does not use formats
  // of its own. OnApply turns it round again.
  CheckDlgButton(IDC_CELLS_GENERAL, m_pMonth->GetOwnTextFormats() ? BST_UNCHECKED : BST_CHECKED);
  m_bFilling = false;
  return TRUE;
}

// Empties the list box before m_formats, because the rows hold pointers to the formats deleted
// there. Then it reads the manager's main list, not the edit copy of the day types sheet, and
// builds one working format per type.
BOOL CMonthCellsPropertyPage::OnSetActive() {
  CListBox* list = Types(this);
  if (list) list->ResetContent();
  m_formats.DeleteAll();
  if (!m_pMonth || !list) return FALSE;
  const CDrawTableObjectInfo* info = m_pMonth->GetObjectInfo();
  const CTextFormatList* own = info ? info->GetTextFormats() : nullptr;
  int noted = -1;
  if (CHolidayManager* holidays = CHolidayManager::Instance()) {
    for (const auto& type : holidays->GetTypes(false).items) {
      auto format = std::make_unique<CTextFormat>();
      format->CopyFrom(type->GetTextFormat());
      // The type's format is the base, and the month's own format, matched by type id, replaces
      // it. A type the month has no entry for therefore appears with its general format.
      if (const CTextFormat* mine = own ? own->FindByTypeId(type->GetId()) : nullptr) format->CopyFrom(*mine);
      // Taken before the move, after which format is empty. The object itself stays where it is,
      // owned by m_formats, so the row can point to it.
      CTextFormat* raw = format.get();
      m_formats.AddTail(std::move(format));
      // A placeholder type gets no row but keeps its working format, so an own format the month
      // has for it is still there when OnApply builds the new list.
      if (type->GetClass() == kTypeClassPlaceholder) continue;
      const int row = list->AddString(type->GetName());
      list->SetItemDataPtr(row, raw);
      // Finds the type selected before by its id, as the old format pointers are gone. If no row
      // matches, noted stays -1.
      if (raw->TypeId == m_nSelectedType) noted = row;
    }
  }
  SelectTypeRow(noted);
  return CMonthFormatPage::OnSetActive();
}

// The cast holds because OnSetActive stores nothing but CTextFormat pointers in the rows.
CTextFormat* CMonthCellsPropertyPage::SelectedFormat() const { return static_cast<CTextFormat*>(SelectedItem()); }

// Loads the controls under m_bFilling, so that OnCommand does not take the loading for an edit,
// and notes the type id for the next activation.
void CMonthCellsPropertyPage::LoadControls(const CTextFormat& format) {
  m_bFilling = true;
  m_nSelectedType = format.TypeId;
  m_backColor.SetColor(format.GetBackgroundColor());
  kv::dayformat::ShowFont(*this, *format.GetLogFont(), format.GetTextEffect());
  m_textColor.SetColor(format.GetFillColor());
  if (format.GetHAlign() >= 0 && format.GetHAlign() <= 2) Combo(this, IDC_CELLS_HALIGN)->SetCurSel(format.GetHAlign());
  for (int i = 0; i < 3; ++i)
    if (format.GetVAlign() == kVAlignValues[i]) Combo(this, IDC_CELLS_VALIGN)->SetCurSel(i);
  m_bFilling = false;
}

void CMonthCellsPropertyPage::LoadSelected() {
  if (CTextFormat* format = SelectedFormat()) LoadControls(*format);
}

// Commands that OnSharedCommand takes are finished before the selection is looked at, so they work
// without a selected format. For the rest, the change and the handling are reported separately:
// Changed runs only for a real change, while a handled command ends here either way.
BOOL CMonthCellsPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling || !m_pMonth) return CPropertyPage::OnCommand(wParam, lParam);
  if (OnSharedCommand(id, code)) return TRUE;
  CTextFormat* format = SelectedFormat();
  if (!format) return CPropertyPage::OnCommand(wParam, lParam);
  bool handled = false;
  if (kv::dayformat::ApplyFormatCommand(*this, id, code, *format, handled)) Changed();
  if (handled) return TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Reacts to this page's two pickers and passes other ids on. The message counts as handled, with
// result 1, even if no format is selected to take the colour.
BOOL CMonthCellsPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_PICKER_SELENDOK && !m_bFilling && (UINT(lParam) == IDC_CELLS_COLOR || UINT(lParam) == IDC_CELLS_BACKGROUND)) {
    if (CTextFormat* format = SelectedFormat()) {
      if (UINT(lParam) == IDC_CELLS_COLOR)
        format->SetFillColor(m_textColor.GetColor());
      else
        format->SetBackgroundColor(m_backColor.GetColor());
      Changed();
    }
    if (result) *result = 1;
    return TRUE;
  }
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// Works from m_formats, so edits not yet applied to the month are included. They go straight into
// the main list of types, without the edit copy the day types sheet uses.
void CMonthCellsPropertyPage::SaveAsGeneral() {
  if (!ConfirmSaveAsGeneral()) return;
  CHolidayManager* holidays = CHolidayManager::Instance();
  if (!holidays) return;
  bool copied = false;
  for (const auto& format : m_formats) {
    CHolidayType* type = holidays->FindType(format->TypeId, false);
    // Skips types that no longer exist and formats that are equal; if nothing remains, copied
    // stays false and no file is written.
    if (!type || SameFormat(*format, type->GetTextFormat())) continue;
    type->GetTextFormat().CopyFrom(*format);
    copied = true;
  }
  if (copied) kv::shell::SaveHolidayTypesTold();
}

// Stores the month's formats as differences: if two of twelve types look different here, the month
// gets a list of two. The other ten keep following their type when its general format changes
// later.
BOOL CMonthCellsPropertyPage::OnApply() {
  if (!m_pMonth) return FALSE;
  if (m_bChanged) {
    std::unique_ptr<CTextFormatList> differing;
    if (CHolidayManager* holidays = CHolidayManager::Instance())
      for (const auto& format : m_formats) {
        const CHolidayType* type = holidays->FindType(format->TypeId, false);
        if (!type || SameFormat(*format, type->GetTextFormat())) continue;
        // Created with the first difference, so a month without any is given a null list, which
        // OnSetActive reads as having no own formats.
        if (!differing) differing = std::make_unique<CTextFormatList>();
        // The month gets copies because m_formats must keep its objects: the rows point to them,
        // and editing can go on after applying.
        auto copy = std::make_unique<CTextFormat>();
        copy->CopyFrom(*format);
        differing->AddTail(std::move(copy));
      }
    if (CDrawTableObjectInfo* info = m_pMonth->GetObjectInfo()) info->SetTextFormats(std::move(differing));
    // The list is handed over whether or not the box is checked; the box sets just the flag, so
    // the month's differing formats are not lost by switching to the general settings.
    m_pMonth->SetOwnTextFormats(IsDlgButtonChecked(IDC_CELLS_GENERAL) != BST_CHECKED);
  }
  return FinishApply();
}
