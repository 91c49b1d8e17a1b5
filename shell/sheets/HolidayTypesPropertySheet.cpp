/*
 * Edits day types and their formats in two pages that work on one shared edit copy held by the
 * holiday manager. Page 1 makes that copy when it initialises, and the list rows of both pages
 * carry pointers into it, so the lists must be emptied before the copy is deleted. A control's
 * notification changes the selected type's format at once and reports the page to the sheet by
 * message. The sheet keeps the numbers of reported pages and, when the last of them has applied,
 * copies the edits back and writes the file. Cancelling drops the copy, and the main list stays as
 * it was.
 */
#include "shell/sheets/HolidayTypesPropertySheet.h"

#include <algorithm>

#include "calendar/HolidayManager.h"
#include "calendar/HolidayType.h"
#include "editor/TextFormat.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListBox.h"
#include "shell/sheets/DayFormatControls.h"
#include "shell/sheets/HolidayNameDialogs.h"

IMPLEMENT_DYNAMIC(CHolidayTypesPageBase, CPropertyPage)
IMPLEMENT_DYNAMIC(CHolidayTypesPropertyPage1, CHolidayTypesPageBase)
IMPLEMENT_DYNAMIC(CHolidayTypesPropertyPage2, CHolidayTypesPageBase)
IMPLEMENT_DYNAMIC(CHolidayTypesPropertySheet, CPropertySheet)

namespace {

constexpr unsigned kIdsNewTypeName = 401;
constexpr unsigned kIdsTypeNameExists = 402;
constexpr unsigned kIdsTypeInUse = 403;
constexpr unsigned kIdsAskRemoveTypes = 411;
constexpr unsigned kIdsBuiltInType = 413;
const kv::StringEntry kTypeSheetStrings[] = {
    {kIdsNewTypeName, "Tages-Art"},
    {kIdsTypeNameExists,
     "Dieser Name für einen Ferien-/Feiertag existiert bereits. Bitte wählen Sie einen anderen Namen."},
    {kIdsTypeInUse,
     "Dieser Ferien-/Feiertag kann nicht entfernt werden! Er wird bereits verwendet. Entefernen Sie bitte zunächst "
     "diese Zuweisung."},
    {kIdsAskRemoveTypes,
     "Sie sind dabei %d individuelle Ferien-/Feiertage zu löschen! Sollen diese tatsächlich gelöscht werden? Sind Sie "
     "absolut sicher?"},
    {kIdsBuiltInType, "Dieser Ferien-/Feiertag gehört fest zum Programm und kann nicht gelöscht werden."},
    {61526, "Automatisch"},
    {61527, "Keine Füllung"},
};
// Registers the texts during static initialisation, so LoadString can find them by id once the
// sheet runs.
const kv::StringRegistrar kTypeSheetStringRegistrar(kTypeSheetStrings);

constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;
constexpr DWORD kTypeList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP;

// Appends the shared font controls behind the page's own items. Windows takes the tab order from
// the item order, so the font controls come last on both pages.
DialogTemplate PageTemplate(const char* caption, short height, std::vector<DialogItem> items) {
  std::vector<DialogItem> font = kv::dayformat::FontItems(123, 4);
  items.insert(items.end(), font.begin(), font.end());
  return DialogTemplate{WS_CHILD | WS_CAPTION, 0, 0, 0, 300, height, caption, "MS Sans Serif", 8, std::move(items)};
}

const DialogTemplate kPage1Template = PageTemplate(
    "Layout Tagesmatrix", 230,
    {
        {0xFFFF, "BUTTON", "zu formatierendes Objekt", 7, 4, 110, 150, kGroup},
        {IDC_DAYFMT_TYPES, "LISTBOX", "", 13, 15, 98, 100, kTypeList},
        {IDC_HOLIDAY_TYPE_NEW, "BUTTON", "Neu", 13, 119, 47, 14, kPush},
        {IDC_HOLIDAY_TYPE_EDIT, "BUTTON", "Bearbeiten", 64, 119, 47, 14, kPush},
        {IDC_HOLIDAY_TYPE_REMOVE, "BUTTON", "Entfernen", 13, 136, 47, 14, kPush},
        {0xFFFF, "BUTTON", "Hintergrund der Textzellen", 7, 158, 110, 44, kGroup},
        {0xFFFF, "STATIC", "Hintergrund-Farbe:", 13, 170, 98, 8, kLabel},
        {IDC_DAYFMT_BACKGROUND, "BUTTON", "", 13, 181, 98, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Farbe", 123, 48, 40, 8, kLabel},
        {IDC_DAYFMT_COLOR, "BUTTON", "", 165, 46, 60, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Horizontal ausrichten", 123, 64, 84, 8, kLabel},
        {IDC_DAYFMT_HALIGN, "COMBOBOX", "", 123, 74, 84, 60, kDropList},
        {0xFFFF, "STATIC", "Vertikal ausrichten", 211, 64, 82, 8, kLabel},
        {IDC_DAYFMT_VALIGN, "COMBOBOX", "", 211, 74, 82, 60, kDropList},
    });
const DialogTemplate kPage2Template = PageTemplate(
    "Formatierung Sondertage-Namen", 217,
    {
        {0xFFFF, "BUTTON", "zu formatierendes Objekt", 7, 4, 110, 150, kGroup},
        {IDC_DAYFMT_TYPES, "LISTBOX", "", 13, 15, 98, 114, kTypeList},
        {IDC_DAYFMT_SHOWNAMES, "BUTTON", "Namen der Sonder-Tage anzeigen", 13, 133, 98, 18,
         BS_AUTOCHECKBOX | BS_MULTILINE | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Farbe", 123, 48, 40, 8, kLabel},
        {IDC_DAYFMT_COLOR, "BUTTON", "", 165, 46, 60, 13, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Vertikal ausrichten", 211, 64, 82, 8, kLabel},
        {IDC_DAYFMT_VALIGN, "COMBOBOX", "", 211, 74, 82, 60, kDropList},
    });
const kv::DialogTemplateRegistration kPage1Registration(IDD_HOLIDAY_TYPES_PAGE1, kPage1Template);
const kv::DialogTemplateRegistration kPage2Registration(IDD_HOLIDAY_TYPES_PAGE2, kPage2Template);

constexpr const char* kHAligns[] = {"Linksbündig", "Zentriert", "Rechtsbündig"};
constexpr const char* kVAligns[] = {"Oben", "Zentriert", "Unten"};
// Runs parallel to kVAligns: the combo row is the index and the entry is the value kept in the
// format. Row 1, "Zentriert", stores 4 and row 2, "Unten", stores 8, so both arrays must keep the
// same order and length.
constexpr int kVAlignValues[] = {0, 4, 8};
constexpr const char* kNamePlaces[] = {"Oben", "Unten"};
// A name has just two places, so row 1 means 8 here, while in kVAlignValues row 1 means 4. The two
// tables cannot be exchanged.
constexpr int kNamePlaceValues[] = {0, 8};

CComboBox* Combo(const CWnd* page, UINT id) { return static_cast<CComboBox*>(page->GetDlgItem(int(id))); }

// The filters handed to FillTypes. Page 1 leaves out placeholders; page 2 also leaves out the cell
// class, which therefore can be formatted on page 1 only.
bool NotPlaceholder(int typeClass) { return typeClass != kTypeClassPlaceholder; }
bool CarriesNames(int typeClass) { return typeClass != kTypeClassPlaceholder && typeClass != kTypeClassCell; }

CHolidayManager* Holidays() { return CHolidayManager::Instance(); }

}  // namespace

namespace kv::shell {

// Returns false without a manager as well as after a failed write. It shows no message of its own,
// and the month cells page uses it too.
bool SaveHolidayTypesTold() {
  // The file layer tells the user why a write failed.
  CHolidayManager* holidays = Holidays();
  return holidays && holidays->SaveTypes();
}

}  // namespace kv::shell

// ---- shared -------------------------------------------------------------------------

CHolidayTypesPageBase::CHolidayTypesPageBase(UINT templateId, int number)
    : CPropertyPage(templateId), m_nNumber(number) {}

CListBox* CHolidayTypesPageBase::TypeList() const {
  return static_cast<CListBox*>(GetDlgItem(int(IDC_DAYFMT_TYPES)));
}

// Null when the list control is missing or no row is selected, so callers test the result before
// use. The pointer belongs to the edit copy and must not be kept past a removal or a reset.
CHolidayType* CHolidayTypesPageBase::SelectedType() const {
  CListBox* list = TypeList();
  const int row = list ? list->GetCurSel() : -1;
  return row < 0 ? nullptr : static_cast<CHolidayType*>(list->GetItemDataPtr(row));
}

// The message carries the page number but not the flag, so a page that has just initialised with
// false is also entered as pending and has to apply before the sheet saves. SendMessage returns
// only after the sheet has noted it.
void CHolidayTypesPageBase::SetPageModified(bool modified) {
  SetModified(modified ? TRUE : FALSE);
  if (CPropertySheet* sheet = GetSheet()) sheet->SendMessage(WM_HOLIDAYTYPES_PAGEMODIFIED, WPARAM(m_nNumber), 0);
}

// Ends with m_bFilling cleared, which is why the derived pages set it again after calling this and
// before they fill their own controls.
BOOL CHolidayTypesPageBase::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_bFilling = true;
  kv::dayformat::FillFontLists(*this);
  m_bFilling = false;
  return TRUE;
}

// Stores in each row the address of the type itself, not a copy, so edits through SelectedType
// reach the edit copy directly. The data is set at the index AddString returns, which keeps text
// and pointer together wherever the row lands.
void CHolidayTypesPageBase::FillTypes(bool (*keep)(int typeClass)) {
  CListBox* list = TypeList();
  list->ResetContent();
  if (CHolidayManager* holidays = Holidays())
    for (const auto& type : holidays->GetTypes(true).items)
      if (keep(type->GetClass())) list->SetItemDataPtr(list->AddString(type->GetName()), type.get());
}

// The sheet's answer comes back as the message result: 0 means the write failed and FALSE stops
// the closing, anything else goes on to the base class.
BOOL CHolidayTypesPageBase::OnApply() {
  CPropertySheet* sheet = GetSheet();
  // A types file that could not be written keeps the sheet open on its edit copy.
  if (sheet && !sheet->SendMessage(WM_HOLIDAYTYPES_PAGEAPPLIED, WPARAM(m_nNumber), 0)) return FALSE;
  return CPropertyPage::OnApply();
}

// Clears the lists of both pages, not just its own, since the edit copy is shared. Pages that were
// never opened have no window and no list box, hence the test of m_hWnd.
void CHolidayTypesPageBase::OnReset() {
  // The lists of every page point into the edit copy: emptied before it goes.
  if (CPropertySheet* sheet = GetSheet())
    for (int i = 0; i < sheet->GetPageCount(); ++i)
      if (auto* page = dynamic_cast<CHolidayTypesPageBase*>(sheet->GetPage(i)); page && page->m_hWnd) {
        // Stays set on purpose of the guard in OnCommand: with the rows gone, late notifications
        // are passed on to the base class instead of being treated as edits.
        page->m_bFilling = true;
        page->TypeList()->ResetContent();
      }
  if (CHolidayManager* holidays = Holidays()) holidays->DeleteTypes(true);
  SetPageModified(false);
  CPropertyPage::OnReset();
}

// ---- page 1 -------------------------------------------------------------------------

CHolidayTypesPropertyPage1::CHolidayTypesPropertyPage1() : CHolidayTypesPageBase(IDD_HOLIDAY_TYPES_PAGE1, 1) {}

// Fills the fixed lists, attaches the colour pickers and then loads the types, all under
// m_bFilling so that the controls' own notifications are not taken for input. The flag is cleared
// before UpdateControls, which sets and clears it itself.
BOOL CHolidayTypesPropertyPage1::OnInitDialog() {
  CHolidayTypesPageBase::OnInitDialog();
  m_bFilling = true;
  for (const char* text : kHAligns) Combo(this, IDC_DAYFMT_HALIGN)->AddString(text);
  for (const char* text : kVAligns) Combo(this, IDC_DAYFMT_VALIGN)->AddString(text);
  m_textColor.SubclassDlgItem(IDC_DAYFMT_COLOR, this);
  m_textColor.SetDefaultText(kv::LoadString(61526).c_str());
  m_backColor.SubclassDlgItem(IDC_DAYFMT_BACKGROUND, this);
  m_backColor.SetDefaultText(kv::LoadString(61527).c_str());
  // Must run before FillTypes, because the rows point into the copy made here. False copies from
  // the main list to the edit copy; the sheet later passes true for the way back.
  if (CHolidayManager* holidays = Holidays()) holidays->CopyTypes(false);
  FillTypes(NotPlaceholder);
  if (TypeList()->GetCount() > 0) TypeList()->SetCurSel(0);
  m_bFilling = false;
  UpdateControls();
  SetPageModified(false);
  return TRUE;
}

// Shows the selected type's cell format without marking the page modified, as m_bFilling keeps
// OnCommand from acting on the changes made here. Without a selection the controls stay as they
// are.
void CHolidayTypesPropertyPage1::UpdateControls() {
  CHolidayType* type = SelectedType();
  if (!type) return;
  m_bFilling = true;
  const CTextFormat& format = type->GetTextFormat();
  m_backColor.SetColor(format.GetBackgroundColor());
  kv::dayformat::ShowFont(*this, *format.GetLogFont(), format.GetTextEffect());
  m_textColor.SetColor(format.GetFillColor());
  if (format.GetHAlign() >= 0 && format.GetHAlign() <= 2) Combo(this, IDC_DAYFMT_HALIGN)->SetCurSel(format.GetHAlign());
  // Looks up the row for the stored value: a vertical alignment of 8 matches at i = 2 and selects
  // "Unten".
  for (int i = 0; i < 3; ++i)
    if (format.GetVAlign() == kVAlignValues[i]) Combo(this, IDC_DAYFMT_VALIGN)->SetCurSel(i);
  m_bFilling = false;
}

// Offers a name that is still free and repeats the dialog until the name is unique in the edit
// copy or the user cancels. The rejected text stays in m_strName, so the user corrects it instead
// of starting again.
void CHolidayTypesPropertyPage1::OnNewType() {
  CHolidayManager* holidays = Holidays();
  if (!holidays) return;
  CHolidayTypeNameDialog dialog(nullptr);
  dialog.m_strName = holidays->MakeUniqueTypeName(kv::LoadString(kIdsNewTypeName), true);
  while (true) {
    if (dialog.DoModal() != IDOK) return;
    if (holidays->IsTypeNameUnique(dialog.m_strName, true)) break;
    kv::ShowMessage(kIdsTypeNameExists, kv::MB_OK | kv::MB_ICONWARNING);
  }
  CHolidayType* type = holidays->AddType(dialog.m_strName, true);
  if (!type) return;
  CListBox* list = TypeList();
  const int row = list->AddString(type->GetName());
  list->SetItemDataPtr(row, type);
  list->SetCurSel(row);
  // SetCurSel sends no LBN_SELCHANGE, so the controls have to be loaded for the new row by hand.
  UpdateControls();
  SetPageModified(true);
}

// Renames holiday types only; for a type of another class the button does nothing. An unchanged
// name is accepted without asking the manager whether it is unique.
void CHolidayTypesPropertyPage1::OnEditType() {
  CHolidayType* type = SelectedType();
  CHolidayManager* holidays = Holidays();
  if (!type || !holidays || type->GetClass() != kTypeClassHoliday) return;
  CHolidayTypeNameDialog dialog(nullptr);
  dialog.m_strName = type->GetName();
  while (true) {
    if (dialog.DoModal() != IDOK) return;
    if (dialog.m_strName == type->GetName() || holidays->IsTypeNameUnique(dialog.m_strName, true)) break;
    kv::ShowMessage(kIdsTypeNameExists, kv::MB_OK | kv::MB_ICONWARNING);
  }
  type->SetName(dialog.m_strName);
  CListBox* list = TypeList();
  const int row = list->GetCurSel();
  // A list box cannot change the text of a row, so the row is replaced at the same index. The type
  // pointer and the selection are lost with the old row and are set again.
  list->DeleteString(row);
  list->SetItemDataPtr(list->InsertString(row, type->GetName()), type);
  list->SetCurSel(row);
  SetPageModified(true);
}

// Checks in the order class, confirmation, use: a built-in type is refused before the question,
// while a type in use is refused by RemoveType after it. Both refusals leave the list and the
// modified state untouched.
void CHolidayTypesPropertyPage1::OnRemoveType() {
  CHolidayType* type = SelectedType();
  CHolidayManager* holidays = Holidays();
  if (!type || !holidays) return;
  if (type->GetClass() != kTypeClassHoliday) {
    kv::ShowMessage(kIdsBuiltInType, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  // One type is removed at a time, so the %d in the question is filled with 1.
  if (kv::ShowMessage(kv::Format(kv::LoadString(kIdsAskRemoveTypes).c_str(), 1), kv::MB_YESNO) != kv::IDYES) return;
  // From a successful return on, type must not be used again. The row still holds the pointer
  // until DeleteString removes it below.
  if (!holidays->RemoveType(type, true)) {
    kv::ShowMessage(kIdsTypeInUse, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  SetPageModified(true);
  CListBox* list = TypeList();
  const int row = list->GetCurSel();
  list->DeleteString(row);
  // Selects the row that moved up, or the new last one: removing row 4 of five leaves four rows,
  // and min(4, 3) gives 3. When the list becomes empty the result is -1, which clears the
  // selection.
  list->SetCurSel(std::min(row, list->GetCount() - 1));
  UpdateControls();
}

// Handles the buttons and the list first, because they need no selected type; "Neu" must work with
// an empty list. What remains changes the selected type's format and is passed on when nothing is
// selected.
BOOL CHolidayTypesPropertyPage1::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling) return CPropertyPage::OnCommand(wParam, lParam);
  if (code == BN_CLICKED && id == IDC_HOLIDAY_TYPE_NEW) return OnNewType(), TRUE;
  if (code == BN_CLICKED && id == IDC_HOLIDAY_TYPE_EDIT) return OnEditType(), TRUE;
  if (code == BN_CLICKED && id == IDC_HOLIDAY_TYPE_REMOVE) return OnRemoveType(), TRUE;
  if (id == IDC_DAYFMT_TYPES && code == LBN_SELCHANGE) return UpdateControls(), TRUE;
  CHolidayType* type = SelectedType();
  if (!type) return CPropertyPage::OnCommand(wParam, lParam);
  CTextFormat& format = type->GetTextFormat();
  // Font and effect are changed in local copies and written back through the setters only if
  // ApplyFontCommand reports a change.
  LOGFONT font = *format.GetLogFont();
  int effect = format.GetTextEffect();
  bool handled = false;
  if (kv::dayformat::ApplyFontCommand(*this, id, code, font, effect, handled)) {
    format.SetLogFont(font);
    format.SetTextEffect(effect);
    SetPageModified(true);
  }
  // Separate from the change itself: a font control's command can be dealt with and still leave
  // the format as it was.
  if (handled) return TRUE;
  if ((id == IDC_DAYFMT_HALIGN || id == IDC_DAYFMT_VALIGN) && code == CBN_SELCHANGE) {
    const int row = Combo(this, id)->GetCurSel();
    // GetCurSel gives -1 without a selection, which must not reach kVAlignValues as an index.
    if (row < 0 || row > 2) return TRUE;
    if (id == IDC_DAYFMT_HALIGN)
      format.SetHAlign(row);
    else
      format.SetVAlign(kVAlignValues[row]);
    SetPageModified(true);
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Takes the picker's closing message, where lParam is the control id that tells background from
// text colour. The colour is read from the picker control, and the result is 1 only if a type was
// there to receive it.
BOOL CHolidayTypesPropertyPage1::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_PICKER_SELENDOK || m_bFilling) return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
  CHolidayType* type = SelectedType();
  if (type && UINT(lParam) == IDC_DAYFMT_BACKGROUND) type->GetTextFormat().SetBackgroundColor(m_backColor.GetColor());
  if (type && UINT(lParam) == IDC_DAYFMT_COLOR) type->GetTextFormat().SetFillColor(m_textColor.GetColor());
  if (type) SetPageModified(true);
  if (result) *result = type ? 1 : 0;
  return TRUE;
}

// ---- page 2 -------------------------------------------------------------------------

CHolidayTypesPropertyPage2::CHolidayTypesPropertyPage2() : CHolidayTypesPageBase(IDD_HOLIDAY_TYPES_PAGE2, 2) {}

// Leaves the type list empty, since OnSetActive fills it each time the page is shown.
BOOL CHolidayTypesPropertyPage2::OnInitDialog() {
  CHolidayTypesPageBase::OnInitDialog();
  m_bFilling = true;
  for (const char* text : kNamePlaces) Combo(this, IDC_DAYFMT_VALIGN)->AddString(text);
  m_textColor.SubclassDlgItem(IDC_DAYFMT_COLOR, this);
  m_textColor.SetDefaultText(kv::LoadString(61526).c_str());
  m_bFilling = false;
  SetPageModified(false);
  return TRUE;
}

// Rebuilds the list on each activation because page 1 may have added, renamed or removed types in
// the meantime. The earlier row is found again by type id; if that type is gone, the first row is
// taken, and an empty list gives -1.
BOOL CHolidayTypesPropertyPage2::OnSetActive() {
  m_bFilling = true;
  FillTypes(CarriesNames);
  CListBox* list = TypeList();
  int row = list->GetCount() > 0 ? 0 : -1;
  for (int i = 0; i < list->GetCount(); ++i)
    if (static_cast<CHolidayType*>(list->GetItemDataPtr(i))->GetHolidayTextFormat().TypeId == m_nShownType) row = i;
  list->SetCurSel(row);
  m_bFilling = false;
  UpdateControls();
  return CPropertyPage::OnSetActive();
}

// Also records the shown type's id in m_nShownType, from which OnSetActive restores the selection.
void CHolidayTypesPropertyPage2::UpdateControls() {
  CHolidayType* type = SelectedType();
  if (!type) return;
  m_bFilling = true;
  const tHOLIDAYNAME_TEXT_FORMAT& format = type->GetHolidayTextFormat();
  kv::dayformat::ShowFont(*this, format.font, format.Effect);
  m_textColor.SetColor(format.TextColor);
  for (int i = 0; i < 2; ++i)
    if (format.vAlign == kNamePlaceValues[i]) Combo(this, IDC_DAYFMT_VALIGN)->SetCurSel(i);
  CheckDlgButton(IDC_DAYFMT_SHOWNAMES, format.ShowHolidayName ? BST_CHECKED : BST_UNCHECKED);
  m_nShownType = format.TypeId;
  m_bFilling = false;
}

// Same course as on page 1, but the font is changed in place in the format, so only the effect has
// to be written back.
BOOL CHolidayTypesPropertyPage2::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (m_bFilling) return CPropertyPage::OnCommand(wParam, lParam);
  if (id == IDC_DAYFMT_TYPES && code == LBN_SELCHANGE) return UpdateControls(), TRUE;
  CHolidayType* type = SelectedType();
  if (!type) return CPropertyPage::OnCommand(wParam, lParam);
  tHOLIDAYNAME_TEXT_FORMAT& format = type->GetHolidayTextFormat();
  int effect = format.Effect;
  bool handled = false;
  if (kv::dayformat::ApplyFontCommand(*this, id, code, format.font, effect, handled)) {
    format.Effect = effect;
    SetPageModified(true);
  }
  if (handled) return TRUE;
  if (id == IDC_DAYFMT_VALIGN && code == CBN_SELCHANGE) {
    const int row = Combo(this, id)->GetCurSel();
    if (row < 0 || row > 1) return TRUE;
    format.vAlign = kNamePlaceValues[row];
    SetPageModified(true);
    return TRUE;
  }
  if (id == IDC_DAYFMT_SHOWNAMES && code == BN_CLICKED) {
    // An automatic check box has already switched when BN_CLICKED arrives, so its state is the new
    // value.
    format.ShowHolidayName = IsDlgButtonChecked(IDC_DAYFMT_SHOWNAMES) == BST_CHECKED ? 1 : 0;
    SetPageModified(true);
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CHolidayTypesPropertyPage2::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_PICKER_SELENDOK || m_bFilling) return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
  CHolidayType* type = SelectedType();
  if (type) {
    type->GetHolidayTextFormat().TextColor = m_textColor.GetColor();
    SetPageModified(true);
  }
  if (result) *result = type ? 1 : 0;
  return TRUE;
}

// ---- sheet --------------------------------------------------------------------------

CHolidayTypesPropertySheet::CHolidayTypesPropertySheet(UINT captionId, CWnd* parent, UINT firstPage)
    : CPropertySheet(kv::LoadString(captionId), parent, firstPage) {
  AddPages();
}

CHolidayTypesPropertySheet::CHolidayTypesPropertySheet(const std::string& caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {
  AddPages();
}

// The pages are members of the sheet and live as long as it does. Their index follows the order
// here, starting at 0, whereas the numbers they send in messages are 1 and 2.
void CHolidayTypesPropertySheet::AddPages() {
  AddPage(&m_page1);
  AddPage(&m_page2);
}

// Enters a page once however often it reports, so that a single apply takes it off the list again.
void CHolidayTypesPropertySheet::OnPageModified(int page) {
  if (std::find(m_pending.begin(), m_pending.end(), page) == m_pending.end()) m_pending.push_back(page);
  m_bModified = true;
}

// Saves when the last pending page applies. With pages 1 and 2 pending, page 1's apply leaves {2}
// and returns true without writing; page 2's empties the list and starts the save. After a failed
// write the list is empty but m_bModified is still set, so the next apply from either page tries
// again.
bool CHolidayTypesPropertySheet::OnPageApplied(int page) {
  m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), page), m_pending.end());
  if (!m_pending.empty() || !m_bModified) return true;
  CHolidayManager* holidays = Holidays();
  if (!holidays) return true;
  // The edits enter the main list before the file is written, so they stay there even if the write
  // fails.
  holidays->CopyTypes(true);
  // Not written: the change stays pending, so the next OK or Übernehmen writes again.
  if (!kv::shell::SaveHolidayTypesTold()) return false;
  m_bModified = false;
  // Is not reset afterwards: IsSaved tells whether a write succeeded at any time while the sheet
  // existed.
  m_bSaved = true;
  return true;
}

// The value put into result is what the page's SendMessage returns, so a 0 for an apply reaches
// OnApply as a refusal.
BOOL CHolidayTypesPropertySheet::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_HOLIDAYTYPES_PAGEMODIFIED) {
    OnPageModified(int(wParam));
    if (result) *result = 0;
    return TRUE;
  }
  if (message == WM_HOLIDAYTYPES_PAGEAPPLIED) {
    const bool saved = OnPageApplied(int(wParam));
    if (result) *result = saved ? 1 : 0;
    return TRUE;
  }
  return CPropertySheet::OnWndMsg(message, wParam, lParam, result);
}
