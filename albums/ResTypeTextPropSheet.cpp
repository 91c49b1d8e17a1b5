/*
 * Builds a two-page sheet for picking a text from a CResType's albums, by search or by browsing.
 * Both pages fill their list through AppendRow, where each row owns a clone of an album item.
 * Selecting a row raises LVN_ITEMCHANGED, and OnTextRowChanged then shows the full text and hands
 * a second clone to the sheet, which enables its OK button. AppendRow runs waiting events, so the
 * page's window may be gone when it returns; the loops that call it test IsWindow before touching
 * a control again.
 */
#include "albums/ResTypeTextPropSheet.h"

#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "albums/TextAlbum.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/Wnd.h"

IMPLEMENT_DYNAMIC(CResTypeTextPageBase, CPropertyPage)
IMPLEMENT_DYNAMIC(CResTypeTextSearchPage, CResTypeTextPageBase)
IMPLEMENT_DYNAMIC(CResTypeTextViewPage, CResTypeTextPageBase)
IMPLEMENT_DYNAMIC(CResTypeTextPropSheet, CPropertySheet)

namespace {

enum : unsigned {
  kStrNoTexts = 635,
  kStrTake = 638,
  kStrAlbum = 639,
  kStrTexts = 968,
  kStrAllAlbums = 969,
  kStrTakeTip = 970,
};
// Pairs each id above with its German text; the code below passes only the ids to kv::LoadString
// and kv::ShowMessage.
const kv::StringEntry kTextSheetStrings[] = {
    {kStrNoTexts, "Keine Texte gefunden"},
    {kStrTake, "Übernehmen"},
    {kStrAlbum, "Rubrik"},
    {kStrTexts, "Texte / Textbausteine"},
    {kStrAllAlbums, "alle Rubriken"},
    {kStrTakeTip, "Text in das aktive Projekt einfügen"},
};
const kv::StringRegistrar kTextSheetStringRegistrar(kTextSheetStrings);

// DS_CONTROL makes the page behave as part of the surrounding sheet, so the Tab key moves between
// the page's controls and the sheet's buttons.
constexpr DWORD kTextPageStyle = WS_CHILD | DS_CONTROL;
constexpr DWORD kTextLabel = SS_LEFT | WS_CHILD | WS_VISIBLE;
// Single selection matches the sheet's one chosen text, and LVS_SHOWSELALWAYS keeps the chosen row
// marked when the focus goes to a button.
constexpr DWORD kTextReport = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kTextFullText = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_VISIBLE;

// IDC_TEXT_ROWS, IDC_TEXT_FULL and IDC_TEXT_PROGRESS must be in both templates, since the shared
// base class looks its controls up by these ids. The progress bar has no WS_VISIBLE because
// ShowProgress reveals it only for a long walk.
const DialogTemplate kSearchTemplate{
    kTextPageStyle, 0, 0, 0, 412, 319, "Textsuche", "MS Shell Dlg", 8,
    {{0xFFFF, "STATIC", "Suchen nach:", 7, 7, 200, 8, kTextLabel},
     {IDC_TEXT_SEARCH_FOR, "EDIT", "", 7, 17, 304, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_TEXT_SEARCH_START, "BUTTON", "Suche starten", 318, 16, 87, 15, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {0xFFFF, "STATIC", "in Rubrik:", 7, 36, 200, 8, kTextLabel},
     {IDC_TEXT_SEARCH_ALBUM, "COMBOBOX", "", 7, 46, 200, 120,
      CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
     {IDC_TEXT_SEARCH_CASE, "BUTTON", "Groß-/Kleinschreibung beachten", 220, 48, 185, 10,
      BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
     {0xFFFF, "STATIC", "Suchergebnisse:", 7, 66, 200, 8, kTextLabel},
     {IDC_TEXT_ROWS, "SysListView32", "", 7, 76, 398, 150, kTextReport},
     {0xFFFF, "STATIC", "vollständiger Inhalt des gewählten Textes/Textbausteines", 7, 232, 398, 8, kTextLabel},
     {IDC_TEXT_FULL, "EDIT", "", 7, 242, 398, 58, kTextFullText},
     {IDC_TEXT_PROGRESS, "msctls_progress32", "", 7, 305, 398, 8, WS_BORDER}}};
// The id must be the one the page's constructor passes to its base class.
const kv::DialogTemplateRegistration kSearchRegistration(IDD_TEXT_SEARCH_PAGE, kSearchTemplate);

const DialogTemplate kViewTemplate{
    kTextPageStyle, 0, 0, 0, 412, 319, "Textrubriken", "MS Shell Dlg", 8,
    {{0xFFFF, "STATIC", "Rubriken", 7, 7, 120, 8, kTextLabel},
     {IDC_TEXT_ALBUMS, "SysListView32", "", 7, 17, 120, 218, kTextReport},
     {0xFFFF, "STATIC", "Texte in der gewählten Rubrik", 133, 7, 272, 8, kTextLabel},
     {IDC_TEXT_ROWS, "SysListView32", "", 133, 17, 272, 218, kTextReport},
     {IDC_TEXT_FULL, "EDIT", "", 7, 242, 398, 58, kTextFullText},
     {IDC_TEXT_PROGRESS, "msctls_progress32", "", 7, 305, 398, 8, WS_BORDER}}};
const kv::DialogTemplateRegistration kViewRegistration(IDD_TEXT_VIEW_PAGE, kViewTemplate);

// Loads an album's objects on first use. False means that there is no album, no object manager, or
// that loading failed; SearchAlbum then skips the album.
bool LoadTextAlbumIfNeeded(CKVAlbum* album) {
  if (!album) return false;
  if (album->IsLoaded()) return true;
  CKVObjMgr* manager = CKVObjMgr::Instance();
  return manager && manager->LoadAlbumObjects(album, nullptr, nullptr);
}

// Items that are not CTextKVObj give an empty text. The empty string is static so that the
// returned reference outlives the call.
const std::string& ItemText(const CKVObj& item) {
  static const std::string none;
  const auto* text = dynamic_cast<const CTextKVObj*>(&item);
  return text ? text->GetText() : none;
}

}  // namespace

// ---- what both pages share ------------------------------------------------------------------

CResTypeTextPropSheet* CResTypeTextPageBase::TextSheet() const {
  // Null when the page sits in no sheet or in one of another class, so callers test the result.
  return dynamic_cast<CResTypeTextPropSheet*>(GetSheet());
}

BOOL CResTypeTextPageBase::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_textList.SubclassDlgItem(IDC_TEXT_ROWS, this);
  m_textList.SetExtendedStyle(m_textList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(int(IDC_TEXT_PROGRESS)))) {
    // With a step of 1, the range given to ShowProgress is simply the number of StepProgress calls
    // that fill the bar.
    progress->SetStep(1);
    progress->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

// Out-of-range rows and a list without a window give null, so callers need no checks of their own.
// The row keeps ownership of the returned item, and the pointer dies with the next ClearRows.
CKVObj* CResTypeTextPageBase::GetRowItem(int row) const {
  if (!::IsWindow(m_textList.GetSafeHwnd()) || row < 0 || row >= m_textList.GetItemCount()) return nullptr;
  // The item data must be read back as the CObject pointer that AppendRow stored; casting the
  // number straight to CKVObj could give a wrong address if the base lies at an offset.
  return dynamic_cast<CKVObj*>(reinterpret_cast<CObject*>(m_textList.GetItemData(row)));
}

void CResTypeTextPageBase::ClearRows() {
  if (!::IsWindow(m_textList.GetSafeHwnd())) return;
  const int count = m_textList.GetItemCount();
  for (int row = 0; row < count; ++row) {
    delete GetRowItem(row);
    // Clearing the data at once keeps GetRowItem from returning a deleted item if a notification
    // arrives while the rows are being removed.
    m_textList.SetItemData(row, 0);
  }
  m_textList.DeleteAllItems();
}

void CResTypeTextPageBase::AppendRow(const CKVObj& item, const std::string& albumTitle) {
  // Inserting at the current count appends: with 3 rows the new one gets index 3. A failed
  // insertion returns before the clone is made, so nothing leaks.
  const int row = m_textList.InsertItem(m_textList.GetItemCount(), CTextKVObj::ListText(ItemText(item)));
  if (row < 0) return;
  if (!albumTitle.empty()) m_textList.SetItemText(row, 1, albumTitle);
  // The clone makes the row independent of the album's own item; ClearRows deletes it later.
  m_textList.SetItemData(row, uintptr_t(static_cast<CObject*>(item.Clone())));
  // Must stay last: handlers run here may destroy the page, so no member is used afterwards.
  kv::PumpUiEventsDroppingClose();
}

// Setting both state bits raises the same notification as a user's click, so OnTextRowChanged also
// fills the full text and the sheet's chosen text.
void CResTypeTextPageBase::SelectFirstRow() {
  if (m_textList.GetItemCount() > 0) m_textList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CResTypeTextPageBase::ShowProgress(int range) {
  if (auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(int(IDC_TEXT_PROGRESS)))) {
    progress->SetRange32(0, range);
    progress->SetPos(0);
    progress->ShowWindow(SW_SHOW);
  }
}

void CResTypeTextPageBase::StepProgress() {
  if (auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(int(IDC_TEXT_PROGRESS)))) progress->StepIt();
}

void CResTypeTextPageBase::HideProgress() {
  if (CWnd* progress = GetDlgItem(int(IDC_TEXT_PROGRESS))) progress->ShowWindow(SW_HIDE);
}

void CResTypeTextPageBase::OnTextRowChanged(const NMLISTVIEW& change) {
  if (!(change.uChanged & LVIF_STATE)) return;
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  // Acts only on the change to selected and focused together, whichever bit came first. With
  // LVIS_FOCUSED 1 and LVIS_SELECTED 2, a change from 2 to 3 passes, while 3 to 3 does not, so one
  // choice isn't handled twice.
  if ((change.uNewState & both) == both && (change.uOldState & both) != both) {
    CKVObj* item = GetRowItem(change.iItem);
    if (!item) return;
    SetDlgItemText(int(IDC_TEXT_FULL), ItemText(*item));
    // The sheet needs a clone of its own because ClearRows deletes the row's. It is made only when
    // there is a sheet to own it.
    if (CResTypeTextPropSheet* sheet = TextSheet()) sheet->SetSelectedText(item->Clone());
  } else if ((change.uOldState & LVIS_SELECTED) && !(change.uNewState & LVIS_SELECTED)) {
    SetDlgItemText(int(IDC_TEXT_FULL), "");
  }
}

BOOL CResTypeTextPageBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_TEXT_ROWS && hdr->code == LVN_ITEMCHANGED) {
    OnTextRowChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
    if (result) *result = 0;
    return TRUE;
  }
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

void CResTypeTextPageBase::OnDestroy() {
  // The rows must be freed while the list window still exists, as ClearRows does nothing without
  // it; a parent gets WM_DESTROY before its children are destroyed.
  ClearRows();
  CPropertyPage::OnDestroy();
}

// ---- "Textsuche" ------------------------------------------------------------------------------

BOOL CResTypeTextSearchPage::OnInitDialog() {
  CResTypeTextPageBase::OnInitDialog();
  m_textList.InsertColumn(0, kv::LoadString(kStrTexts), LVCFMT_LEFT, 460);
  m_textList.InsertColumn(1, kv::LoadString(kStrAlbum), LVCFMT_LEFT, 110);
  m_albumChoice.SubclassDlgItem(IDC_TEXT_SEARCH_ALBUM, this);
  m_albumChoice.ResetContent();
  CResTypeTextPropSheet* sheet = TextSheet();
  if (CResType* type = sheet ? sheet->GetResType() : nullptr) {
    // The entry for all albums carries 0 instead of an album pointer, which OnSearch reads as null
    // and takes as the order to walk every album.
    m_albumChoice.SetItemData(m_albumChoice.AddString(kv::LoadString(kStrAllAlbums)), 0);
    m_albumChoice.SetCurSel(0);
    for (CKVAlbum* album : type->GetAlbumList()) {
      // Index -1 appends, so the albums keep the order of the type's list below the first entry.
      const int index = m_albumChoice.InsertString(-1, album->GetTitle());
      if (index >= 0) m_albumChoice.SetItemDataPtr(index, album);
    }
  }
  return TRUE;
}

void CResTypeTextSearchPage::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, int(IDC_TEXT_SEARCH_FOR), m_strSearch);
  DDX_Check(dx, int(IDC_TEXT_SEARCH_CASE), m_nMatchCase);
}

BOOL CResTypeTextSearchPage::OnSetActive() {
  // Coming to this page drops the text chosen so far, which disables the OK button until a row is
  // chosen again.
  if (CResTypeTextPropSheet* sheet = TextSheet()) sheet->SetSelectedText(nullptr);
  return CResTypeTextPageBase::OnSetActive();
}

BOOL CResTypeTextSearchPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_TEXT_SEARCH_START && HIWORD(wParam) == BN_CLICKED) {
    OnSearch();
    return TRUE;
  }
  return CResTypeTextPageBase::OnCommand(wParam, lParam);
}

void CResTypeTextSearchPage::OnSearch() {
  // Runs DoDataExchange to copy the search text and the check box into the members used below.
  UpdateData(TRUE);
  const int choice = m_albumChoice.GetCurSel();
  // Without a sheet or resource type the combo box stays empty and has no selection, so the search
  // ends here.
  if (choice < 0) return;
  auto* album = static_cast<CKVAlbum*>(m_albumChoice.GetItemDataPtr(choice));
  // Lower-cased once here, and SearchAlbum lower-cases each text to match: "Hallo" becomes "hallo"
  // and is found in "HALLO Welt". With case matching on, both sides stay as they are.
  const std::string needle = m_nMatchCase ? m_strSearch : kv::ToLower(m_strSearch);
  ClearRows();
  if (CResTypeTextPropSheet* sheet = TextSheet()) sheet->SetSelectedText(nullptr);
  SetDlgItemText(int(IDC_TEXT_FULL), "");
  // Paints the emptied controls now, so that old results don't stay on screen while albums load.
  m_textList.UpdateWindow();
  if (CWnd* full = GetDlgItem(int(IDC_TEXT_FULL))) full->UpdateWindow();
  if (album) {
    SearchAlbum(album, needle);
  } else {
    CResTypeTextPropSheet* sheet = TextSheet();
    CResType* type = sheet ? sheet->GetResType() : nullptr;
    if (type) {
      // The list may change while events run between hits: walk a copy.
      const std::list<CKVAlbum*> albums = type->GetAlbumList();
      // One step per album, not per hit: 5 albums give the range 0 to 5 and five steps.
      ShowProgress(int(albums.size()));
      for (CKVAlbum* each : albums) {
        SearchAlbum(each, needle);
        if (!::IsWindow(GetSafeHwnd())) return;
        StepProgress();
      }
      HideProgress();
    }
  }
  // Also covers the single-album search, where the events run after a hit may have closed the
  // page.
  if (!::IsWindow(GetSafeHwnd())) return;
  if (m_textList.GetItemCount() == 0)
    kv::ShowMessage(kStrNoTexts, kv::MB_OK);
  else
    SelectFirstRow();
}

void CResTypeTextSearchPage::SearchAlbum(CKVAlbum* album, const std::string& needle) {
  if (!LoadTextAlbumIfNeeded(album)) return;
  const std::string title = album->GetTitle();
  // A copy of the list, as events run after each hit.
  const auto items = album->GetObjList();
  for (const CKVObj* item : items) {
    if (!item) continue;
    const std::string& text = ItemText(*item);
    // An empty search text is found at position 0 of any text, so it lists every item of the
    // album.
    const bool found = m_nMatchCase ? text.find(needle) != std::string::npos
                                    : kv::ToLower(text).find(needle) != std::string::npos;
    if (!found) continue;
    AppendRow(*item, title);
    if (!::IsWindow(GetSafeHwnd())) return;
  }
}

// ---- "Textrubriken" ---------------------------------------------------------------------------

BOOL CResTypeTextViewPage::OnInitDialog() {
  CResTypeTextPageBase::OnInitDialog();
  m_albumList.SubclassDlgItem(IDC_TEXT_ALBUMS, this);
  m_albumList.SetExtendedStyle(m_albumList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_albumList.InsertColumn(0, kv::LoadString(kStrAlbum), LVCFMT_LEFT, 180);
  // The text column has to exist before the first album is selected below, since that selection
  // already fills the text list.
  m_textList.InsertColumn(0, kv::LoadString(kStrTexts), LVCFMT_LEFT, 445);
  m_albumList.DeleteAllItems();
  CResTypeTextPropSheet* sheet = TextSheet();
  if (CResType* type = sheet ? sheet->GetResType() : nullptr) {
    for (CKVAlbum* album : type->GetAlbumList()) {
      const int row = m_albumList.InsertItem(m_albumList.GetItemCount(), album->GetTitle());
      // Only a pointer to the type's album is stored; unlike the text rows, these rows own
      // nothing.
      if (row >= 0) m_albumList.SetItemData(row, uintptr_t(album));
    }
  }
  if (m_albumList.GetItemCount() > 0)
    m_albumList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return TRUE;
}

// Replaces the rows with the album's texts; a null album just leaves the list and the chosen text
// empty.
void CResTypeTextViewPage::ListAlbum(CKVAlbum* album) {
  ClearRows();
  if (CResTypeTextPropSheet* sheet = TextSheet()) sheet->SetSelectedText(nullptr);
  if (!album) return;
  LoadTextAlbumIfNeeded(album);
  const auto items = album->GetObjList();
  ShowProgress(int(items.size()));
  for (const CKVObj* item : items) {
    if (!item) continue;
    // The empty title leaves column 1 unset, as this page's text list has only one column.
    AppendRow(*item, {});
    if (!::IsWindow(GetSafeHwnd())) return;
    StepProgress();
  }
  HideProgress();
  SelectFirstRow();
}

BOOL CResTypeTextViewPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_TEXT_ALBUMS && hdr->code == LVN_ITEMCHANGED) {
    const auto& change = *reinterpret_cast<const NMLISTVIEW*>(lParam);
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    // Uses the same transition test as the text rows, so an album is listed once per choice. When
    // an album row loses its selection, its texts are removed.
    if ((change.uChanged & LVIF_STATE) && (change.uNewState & both) == both && (change.uOldState & both) != both)
      ListAlbum(reinterpret_cast<CKVAlbum*>(m_albumList.GetItemData(change.iItem)));
    else if ((change.uChanged & LVIF_STATE) && (change.uOldState & LVIS_SELECTED) &&
             !(change.uNewState & LVIS_SELECTED))
      ClearRows();
    if (result) *result = 0;
    return TRUE;
  }
  return CResTypeTextPageBase::OnNotify(wParam, lParam, result);
}

// ---- the sheet ---------------------------------------------------------------------------------

CResTypeTextPropSheet::CResTypeTextPropSheet(const std::string& caption, CResType* type, CWnd* parent,
                                             UINT startPage)
    : CPropertySheet(caption, parent, startPage), m_pResType(type) {
  // The order fixes the page numbers for startPage: 0 is the search page, 1 the album page.
  AddPage(&m_searchPage);
  AddPage(&m_viewPage);
}

// Defined here because deleting the unique_ptr's CKVObj needs the complete class, which the header
// only forward-declares.
CResTypeTextPropSheet::~CResTypeTextPropSheet() = default;

BOOL CResTypeTextPropSheet::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  if (m_toolTip.Create(this)) m_toolTip.Activate(TRUE);
  if (CWnd* ok = GetDlgItem(IDOK)) {
    ok->SetWindowText(kv::LoadString(kStrTake));
    if (::IsWindow(m_toolTip.GetSafeHwnd())) m_toolTip.AddTool(ok, kv::LoadString(kStrTakeTip));
    // Follows m_pSelectedText rather than simply disabling the button, so a text chosen before
    // this point keeps it enabled.
    ok->EnableWindow(m_pSelectedText ? TRUE : FALSE);
  }
  if (CWnd* apply = GetDlgItem(int(ID_APPLY_NOW))) apply->ShowWindow(SW_HIDE);
  return result;
}

// Takes ownership and deletes the previous text. Pass a fresh clone or null, never the pointer
// from GetSelectedText, which reset would delete while still holding it.
void CResTypeTextPropSheet::SetSelectedText(CKVObj* text) {
  m_pSelectedText.reset(text);
  // The text may be set while the sheet has no window; OnInitDialog then sets the button's state.
  if (CWnd* ok = ::IsWindow(GetSafeHwnd()) ? GetDlgItem(IDOK) : nullptr)
    ok->EnableWindow(m_pSelectedText ? TRUE : FALSE);
}

BOOL CResTypeTextPropSheet::PreTranslateMessage(MSG* msg) {
  // The tooltip control must see the mouse messages before the base class handles them, or it
  // can't tell when the pointer rests on the button.
  if (::IsWindow(m_toolTip.GetSafeHwnd())) m_toolTip.RelayEvent(msg);
  return CPropertySheet::PreTranslateMessage(msg);
}
