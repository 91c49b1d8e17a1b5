/*
 * Edits the list of users in a modal dialog, one user at a time. A user's values travel between
 * the CUser, m_fields and the edits, all three matched by field position. The combo box and the
 * users list are parallel: a position in one is used as the position in the other, so adding and
 * removing must touch both. m_pShownUser is null while a new entry is typed, and the enabled state
 * of the save button serves as the mark for changes worth saving. Code that fills the edits sets
 * m_bFilling first, so that its own change notifications are not taken for typing.
 */
#include "albums/UserAttribDlg.h"

#include <memory>

#include "albums/EventsPartDlg.h"
#include "albums/UserMgr.h"
#include "document/User.h"
#include "document/XmlProject.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/Edit.h"
#include "platform/Text.h"

namespace {

enum : unsigned {
  kStrAskSave = 31213,
  kStrEnterData = 31303,
  kStrEnterFirst = 31317,
  kStrUserExists = 61205,
  kStrUserNotFound = 61207,
};
const kv::StringEntry kUserAttribStrings[] = {
    {kStrAskSave, "Wollen sie speichern!"},
    {kStrEnterData, "Erfassen Sie bitte zunächst Ihre persönlichen Daten wie: Privatanschrift und Firmenanschrift."},
    {kStrEnterFirst, "Bitte geben Sie zuerst Ihre Daten ein"},
    {kStrUserExists, "Dieser Anwender existiert bereits!"},
    {kStrUserNotFound, "Benutzer kann nicht gefunden werden"},
};
const kv::StringRegistrar kUserAttribStringRegistrar(kUserAttribStrings);

constexpr DWORD kUserEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// Business edits start read-only and their labels disabled, which matches the unchecked box;
// ApplyBusinessBox switches both.
constexpr DWORD kUserBusinessEdit = kUserEdit | ES_READONLY;
constexpr DWORD kUserLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kUserBusinessLabel = kUserLabel | WS_DISABLED;
constexpr DWORD kUserButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// The eleven business edits and their labels.
constexpr UINT kBusinessEdits[] = {1058, 1039, 1040, 1041, 1292, 1057, 1045, 1046, 1047, 1050, 1051};
// Each label stands at the same position as its edit above.
constexpr UINT kBusinessLabels[] = {1059, 1036, 1037, 1038, 1295, 1056, 1042, 1043, 1044, 1048, 1049};
// The business values that check the box: B_Straße, B_Ort, B_PLZ, B_Land, B_E_Mail, B_Fax,
// B_HomePage, B_Mobil, B_Telefon.
constexpr int kBusinessCheckPositions[] = {17, 19, 18, 25, 24, 21, 23, 22, 20};

// Rows of the two columns: label id, label, edit id.
struct UserRow {
  UINT label;
  const char* text;
  UINT edit;
};
constexpr UserRow kPrivateRows[] = {
    {1004, "Vorname:", 1007},  {1005, "Nachname:", 1008}, {0xFFFF, "Titel:", 1234},     {1006, "Initialen:", 1009},
    {1010, "Beruf:", 1011},    {1012, "Straße:", 1015},   {1013, "PLZ:", 1016},         {1014, "Ort:", 1017},
    {1294, "Bundesland:", 1291}, {1054, "Land:", 1055},   {1018, "Telefon:", 1021},     {1019, "Fax: ", 1022},
    {1020, "Mobil:", 1023},    {1024, "Homepage:", 1026}, {1025, "E-Mail:", 1537},      {1028, "Firma:", 1031},
    {1029, "Slogan:", 1032}};
constexpr UserRow kBusinessRows[] = {
    {1059, "Postfach:", 1058}, {1036, "Straße:", 1039},   {1037, "PLZ:", 1040},     {1038, "Ort:", 1041},
    {1295, "Bundesland:", 1292}, {1056, "Land:", 1057},   {1042, "Telefon:", 1045}, {1043, "Fax:", 1046},
    {1044, "Mobil:", 1047},    {1048, "Homepage:", 1050}, {1049, "E-Mail:", 1051}};

DialogTemplate MakeUserAttribTemplate() {
  DialogTemplate t{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 377, 282, "Benutzereinstellungen",
                   "MS Sans Serif", 8, {}};
  t.items.push_back({1053, "STATIC", "", 7, 7, 20, 20, SS_ICON | WS_VISIBLE});
  // CBS_SORT lets the box choose where an added text goes, so OnSave takes the position from the
  // box and not from a count.
  t.items.push_back({IDC_USER_LIST, "COMBOBOX", "", 34, 10, 336, 150, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE});
  t.items.push_back({1002, "BUTTON", "Privat", 7, 30, 180, 226, BS_GROUPBOX | WS_VISIBLE});
  t.items.push_back({1003, "BUTTON", "Geschäftlich", 192, 30, 178, 226, BS_GROUPBOX | WS_VISIBLE});
  short y = 42;
  for (const UserRow& row : kPrivateRows) {
    // 0xFFFF is the 16-bit form of the usual -1 id for static controls that are never looked up;
    // here it also picks right alignment.
    const bool right = row.label == 0xFFFF;
    t.items.push_back({row.label, "STATIC", row.text, 12, short(y + 2), 50, 8, right ? DWORD(SS_RIGHT | WS_VISIBLE) : kUserLabel});
    t.items.push_back({row.edit, "EDIT", "", 64, y, 118, 11, kUserEdit});
    // Rows are 12 dialog units apart. The 17 private rows run from 42 to 234, and the last edit
    // ends at 245, inside the group box that ends at 256.
    y = short(y + 12);
  }
  t.items.push_back({IDC_USER_BUSINESS, "BUTTON", "Eigenständige geschäftliche Adresse:", 197, 42, 168, 10,
                     BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE});
  y = 56;
  for (const UserRow& row : kBusinessRows) {
    t.items.push_back({row.label, "STATIC", row.text, 197, short(y + 2), 50, 8, kUserBusinessLabel});
    t.items.push_back({row.edit, "EDIT", "", 249, y, 116, 11, kUserBusinessEdit});
    y = short(y + 12);
  }
  t.items.push_back({IDC_USER_NEW, "BUTTON", "Neu", 7, 262, 52, 14, kUserButton});
  t.items.push_back({IDC_USER_SAVE, "BUTTON", "Sichern", 63, 262, 52, 14, kUserButton});
  t.items.push_back({IDC_USER_DELETE, "BUTTON", "Löschen", 119, 262, 52, 14, kUserButton});
  t.items.push_back({IDC_USER_OCCASION, "BUTTON", "Anlass", 175, 262, 52, 14, BS_PUSHBUTTON | WS_TABSTOP});
  t.items.push_back({IDOK, "BUTTON", "Schließen", 318, 262, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE});
  return t;
}
// Must stay above the registration: objects in one source file are constructed in the order of
// their definitions, and the registration uses the template.
const DialogTemplate kUserAttribTemplate = MakeUserAttribTemplate();
const kv::DialogTemplateRegistration kUserAttribRegistration(IDD_USER_ATTRIB, kUserAttribTemplate);

}  // namespace

// The position in this array is the field position in m_fields and in CUser. Position 0 is the
// last name (1008) and 1 the first name (1007), so reordering the array would put values into the
// wrong fields.
const UINT CUserAttribDlg::kFieldEdits[kFieldCount] = {1008, 1007, 1009, 1011, 1015, 1016, 1017, 1021, 1022, 1023,
                                                      1026, 1537, 1055, 1291, 1031, 1032, 1234, 1039, 1040, 1041,
                                                      1045, 1046, 1047, 1050, 1051, 1057, 1058, 1292};

CUserAttribDlg::CUserAttribDlg(CUserMgr* users, CXmlProject* project, CWnd* parent)
    : CDialog(IDD_USER_ATTRIB, parent), m_pUsers(users), m_pProject(project) {}

// Builds the text that identifies a user in the box, for example "First Last/Street 1/12345 Town".
// Empty fields keep their separators, so an entirely empty user gives " // ".
std::string CUserAttribDlg::EntryText(const std::string (&values)[kFieldCount]) {
  return values[1] + " " + values[0] + "/" + values[4] + "/" + values[5] + " " + values[6];
}

// Fills m_fields only; the edits follow with UpdateData(FALSE). Without a user the fields stay as
// they are and the result is -1.
int CUserAttribDlg::LoadFromUser(const CUser* user) {
  if (!user) return -1;
  for (int i = 0; i < kFieldCount; ++i) m_fields[i] = user->GetFieldValueAt(i);
  return user->GetFieldList()->GetCount();
}

// Copies m_fields as they stand, so UpdateData(TRUE) has to fetch the typed text first.
void CUserAttribDlg::StoreToUser(CUser* user) const {
  if (!user) return;
  for (int i = 0; i < kFieldCount; ++i) user->SetFieldValueAt(i, m_fields[i]);
}

void CUserAttribDlg::DoDataExchange(CDataExchange* dx) {
  for (int i = 0; i < kFieldCount; ++i) DDX_Text(dx, int(kFieldEdits[i]), m_fields[i]);
}

void CUserAttribDlg::EnableSave(bool enable) {
  if (CWnd* save = GetDlgItem(int(IDC_USER_SAVE))) save->EnableWindow(enable ? TRUE : FALSE);
}

bool CUserAttribDlg::SaveEnabled() const {
  CWnd* save = GetDlgItem(int(IDC_USER_SAVE));
  return save && save->IsWindowEnabled();
}

BOOL CUserAttribDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_USER_LIST, this);
  EnableSave(false);
  // The initials take 2 characters and both postal codes 10. The limit holds for typing, not for
  // text set by the program.
  SendDlgItemMessage(1009, EM_LIMITTEXT, 2);
  SendDlgItemMessage(1016, EM_LIMITTEXT, 10);
  SendDlgItemMessage(1040, EM_LIMITTEXT, 10);
  // The template creates this button without WS_VISIBLE.
  if (CWnd* occasion = GetDlgItem(int(IDC_USER_OCCASION))) occasion->ShowWindow(SW_SHOW);
  CUserList* users = m_pUsers ? m_pUsers->GetUsers() : nullptr;
  // Later lookups use the box position as the index into the users list, so the list must already
  // be in the order the box sorts to.
  if (users)
    for (const CUser* user : *users) {
      std::string values[kFieldCount];
      for (int i = 0; i < kFieldCount; ++i) values[i] = user->GetFieldValueAt(i);
      m_list.AddString(EntryText(values));
    }
  const CUser* projectUser = m_pProject ? m_pProject->GetUser() : nullptr;
  if (projectUser) {
    std::string values[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) values[i] = projectUser->GetFieldValueAt(i);
    const int found = m_list.FindStringExact(-1, EntryText(values));
    if (found < 0) {
      // The project's user is not in the list, so its data is shown as a new entry. OnNew clears
      // m_pShownUser, which makes a later save add the user instead of replacing one. OnNew also
      // empties the fields, so loading has to come after it.
      m_nCurrentIndex = -1;
      OnNew();
      LoadFromUser(projectUser);
      m_bFilling = true;
      UpdateData(FALSE);
      m_bFilling = false;
    } else {
      m_list.SetCurSel(found);
      // SetCurSel sends no CBN_SELCHANGE, so the handler is called directly.
      OnSelChangeUser();
      m_nCurrentIndex = found;
    }
  } else if (m_list.GetCount() == 0) {
    m_nCurrentIndex = -1;
    kv::ShowMessage(kStrEnterData, kv::MB_OK);
  } else {
    // A remembered position that is out of range makes SetCurSel fail, and the first entry is
    // taken.
    if (m_list.SetCurSel(m_nCurrentIndex) < 0) m_list.SetCurSel(0);
    OnSelChangeUser();
  }
  // OnSelChangeUser above has set the flag, but the first display is not a change by the user.
  m_bModified = false;
  return TRUE;
}

// True means that the question was answered with yes and OnSave has run. OnSave can still refuse a
// duplicate.
bool CUserAttribDlg::AskToSave() {
  if (!SaveEnabled()) return false;
  if (kv::ShowMessage(kStrAskSave, kv::MB_YESNO | kv::MB_ICONQUESTION | kv::MB_YESKEEPSWORK) != IDYES) return false;
  OnSave();
  return true;
}

void CUserAttribDlg::OnSelChangeUser() {
  m_bModified = true;
  // The save must come before m_nCurrentIndex is reset below: OnSave uses it to find the entry
  // being replaced, which is still the previous one. Saving also selects the saved entry, so the
  // chosen one is looked up by its text and selected again.
  int chosen = m_list.GetCurSel();
  if (chosen >= 0 && SaveEnabled()) {
    const std::string chosenText = m_list.GetLBText(chosen);
    if (AskToSave()) {
      // The save may have moved the chosen entry.
      chosen = m_list.FindStringExact(-1, chosenText);
      m_list.SetCurSel(chosen);
    }
  }
  const int selected = m_list.GetCurSel();
  m_nCurrentIndex = -1;
  m_bNewEntry = false;
  m_bUnsavedTyping = false;
  if (selected < 0) return;
  CUser* user = m_pUsers ? m_pUsers->GetUserAt(selected) : nullptr;
  if (user) {
    LoadFromUser(user);
    // From here on OnSave replaces this user instead of adding one.
    m_pShownUser = user;
    m_bFilling = true;
    UpdateData(FALSE);
    m_bFilling = false;
    EnableSave(false);
  } else {
    kv::ShowMessage(kStrUserNotFound, kv::MB_OK);
  }
  m_nCurrentIndex = selected;
  // The state of the box is not stored but derived from the loaded values: one filled field among
  // the listed positions checks it.
  bool business = false;
  for (int position : kBusinessCheckPositions) business = business || !m_fields[position].empty();
  CheckDlgButton(int(IDC_USER_BUSINESS), business ? BST_CHECKED : BST_UNCHECKED);
  ApplyBusinessBox(business);
}

// Replaces the shown user, or adds one when none is shown, by building a new CUser from the edits.
// The steps keep box and users list parallel: add the new text, remove the old entry from both,
// ask for the final position, insert the user there.
void CUserAttribDlg::OnSave() {
  if (!m_pUsers) return;
  UpdateData(TRUE);
  const bool isNew = m_pShownUser == nullptr;
  const std::string text = EntryText(m_fields);
  // The shown user's own entry may carry the same text.
  const int ownEntry = isNew ? -1 : m_nCurrentIndex;
  for (int entry = 0; entry < m_list.GetCount(); ++entry) {
    // The comparison ignores case, so entries differing only in case count as duplicates. The
    // return leaves both lists unchanged and the save button enabled.
    if (entry == ownEntry || !kv::EqualsNoCase(m_list.GetLBText(entry), text)) continue;
    kv::ShowMessage(kStrUserExists, kv::MB_OK);
    m_list.SetCurSel(-1);
    return;
  }
  auto user = std::make_unique<CUser>();
  StoreToUser(user.get());
  // The new entry goes in first; only then the old one leaves, so that a refused entry
  // loses nothing.
  const int oldPosition = isNew ? -1 : m_nCurrentIndex;
  const std::string oldText = oldPosition >= 0 ? m_list.GetLBText(oldPosition) : std::string();
  const int position = m_list.AddString(text);
  if (position < 0) {
    kv::ShowMessage(kStrUserExists, kv::MB_OK);
    return;
  }
  CUserList* users = m_pUsers->GetUsers();
  // With the old entry at 3 and the new one sorted to 1, the old text is now at 4 in the box, but
  // its user is still at 3, because the users list has not received the new one yet.
  if (oldPosition >= 0) {
    // The old entry is now one further down when the new one sorted before it.
    const int oldEntry = position <= oldPosition ? oldPosition + 1 : oldPosition;
    if (m_list.GetLBText(oldEntry) == oldText) m_list.DeleteString(UINT(oldEntry));
    delete users->RemoveAt(oldPosition);
    // The deleted user was the shown one, so the pointer must not outlive it.
    m_pShownUser = nullptr;
  }
  // Asked again because the deletion may have shifted the entry: added at 5 with the old one at 3,
  // it ends at 4.
  const int at = m_list.FindStringExact(-1, text);
  m_list.SetCurSel(at);
  m_nCurrentIndex = at;
  EnableSave(false);
  m_bNewEntry = false;
  m_bUnsavedTyping = false;
  // The pointer is taken before release() hands the ownership to the users list.
  m_pShownUser = user.get();
  users->InsertAt(at, user.release());
  // "Sichern" stores the list at once, so that a file that cannot be written is told
  // while the user is still at it; closing writes it again with the chosen user.
  m_pUsers->SaveUsers();
}

// Asks only about a new entry with typed data whose save button is still disabled. Once it is
// enabled, AskToSave covers the case. A refusal puts the focus on the missing last name.
bool CUserAttribDlg::MayDropUnsavedTyping(const char* instead) {
  if (!m_bUnsavedTyping || m_pShownUser || SaveEnabled()) return true;
  const std::string question =
      std::string("Die eingegebenen Daten sind noch nicht gesichert. Zum Sichern fehlt der Nachname.\n") + instead +
      " Die Eingaben gehen dann verloren.";
  if (kv::ShowMessage(question, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES) return true;
  if (CWnd* lastName = GetDlgItem(1008)) GotoDlgCtrl(lastName);
  return false;
}

void CUserAttribDlg::OnNewClicked() {
  if (!MayDropUnsavedTyping("Wollen Sie trotzdem einen neuen Eintrag beginnen?")) return;
  // Must run before OnNew, which clears the fields that would be saved.
  AskToSave();
  OnNew();
  // The new entry is empty: there is nothing to store until something is typed.
  EnableSave(false);
}

// Leaves m_nCurrentIndex at the previous entry, which is why OnSave tells a new entry by the null
// m_pShownUser and not by the index.
void CUserAttribDlg::OnNew() {
  m_bUnsavedTyping = false;
  for (std::string& field : m_fields) field.clear();
  m_bFilling = true;
  UpdateData(FALSE);
  m_bFilling = false;
  m_list.SetCurSel(-1);
  m_bNewEntry = true;
  m_pShownUser = nullptr;
  if (CWnd* first = GetDlgItem(1007)) GotoDlgCtrl(first);
}

void CUserAttribDlg::OnDelete() {
  const int selected = m_list.GetCurSel();
  if (selected < 0 || !m_pUsers) return;
  CUser* removed = m_pUsers->GetUsers()->RemoveAt(selected);
  m_list.DeleteString(UINT(selected));
  // Cleared before the delete, so that the reload below finds no pointer to a destroyed user.
  if (removed == m_pShownUser) m_pShownUser = nullptr;
  delete removed;
  const int count = m_list.GetCount();
  if (count == 0) {
    OnNew();
    m_nCurrentIndex = -1;
    return;
  }
  // The entry that moved up is selected, or the new last one: deleting position 2 of three selects
  // 1, deleting position 0 selects 0.
  m_list.SetCurSel(selected >= count ? count - 1 : selected);
  OnSelChangeUser();
}

// Switches access only. Unchecking keeps the business values in their edits, and a save still
// stores them.
void CUserAttribDlg::ApplyBusinessBox(bool checked) {
  for (UINT id : kBusinessEdits) SendDlgItemMessage(int(id), EM_SETREADONLY, checked ? FALSE : TRUE);
  for (UINT id : kBusinessLabels)
    if (CWnd* label = GetDlgItem(int(id))) label->EnableWindow(checked ? TRUE : FALSE);
}

void CUserAttribDlg::OnBusinessAddress() {
  m_bModified = true;
  ApplyBusinessBox(IsDlgButtonChecked(int(IDC_USER_BUSINESS)) == BST_CHECKED);
}

void CUserAttribDlg::OnOccasion() {
  CEventsPartDlg occasions(this);
  // The current occasion is loaded again only when the inner dialog was closed with OK.
  if (occasions.DoModal() == IDOK && m_pUsers) m_pUsers->LoadCurrentOccasion();
}

void CUserAttribDlg::OnFieldUpdate(UINT id) {
  if (m_bFilling) return;
  // A new entry can be saved only once its last name (1008) is edited; other fields just note
  // unsaved typing. For a shown user a change in any field enables saving.
  if (id == 1008 || m_pShownUser) {
    EnableSave(true);
    m_bModified = true;
  } else {
    m_bUnsavedTyping = true;
  }
}

void CUserAttribDlg::OnOK() {
  if (!MayDropUnsavedTyping("Wollen Sie den Dialog trotzdem schließen?")) return;
  // Choosing another entry also sets m_bModified, so a mere change of selection makes that user
  // the current one here.
  if (m_bModified && m_pUsers) {
    AskToSave();
    // Read after AskToSave, because the save may have moved the entry to another position.
    if (m_nCurrentIndex >= 0) {
      CUser* user = m_pUsers->GetUserAt(m_nCurrentIndex);
      if (m_pUsers->SetCurrentUser(user)) {
        if (m_pProject && user) m_pProject->CopyUser(user);
        m_pUsers->SetInitUserData(true);
        m_pUsers->SaveSettings();
      }
    }
    m_pUsers->SetCurrentIndex(m_nCurrentIndex);
    m_pUsers->SaveUsers();
  }
  EndDialog(IDOK);
}

void CUserAttribDlg::OnCancel() {
  // Without a current entry the dialog stays open.
  if (m_nCurrentIndex < 0) {
    kv::ShowMessage(kStrEnterFirst, kv::MB_OK);
    return;
  }
  // The users file as the dialog shows it, then the dialog closes.
  WriteUsersFile();
  EndDialog(IDCANCEL);
}

// Only writes. The order is the version text, the current position, the number of entries, their
// texts and then the users themselves.
void CUserAttribDlg::Serialize(CArchive& ar) {
  if (!ar.IsStoring() || !m_pUsers) return;
  ar.WriteString8("2.0");
  const int count = ::IsWindow(m_list.GetSafeHwnd()) ? m_list.GetCount() : 0;
  // Without a current entry the first one is written as current, or -1 when the list is empty.
  ar << int32_t(m_nCurrentIndex >= 0 ? m_nCurrentIndex : (count > 0 ? 0 : -1));
  ar << int32_t(count);
  for (int i = 0; i < count; ++i) ar.WriteString8(m_list.GetLBText(i));
  m_pUsers->GetUsers()->Serialize(ar);
}

bool CUserAttribDlg::WriteUsersFile() {
  return CArchive::StoreUserFile(CUserMgr::UsersFileForWriting(), [&](CArchive& ar) { Serialize(ar); });
}

BOOL CUserAttribDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Notification codes are numbered separately for each control class, so the code is tested
  // together with the control's id.
  if (code == EN_CHANGE) {
    for (UINT edit : kFieldEdits)
      if (edit == id) {
        OnFieldUpdate(id);
        return TRUE;
      }
  }
  if (id == IDC_USER_LIST && code == CBN_SELCHANGE) {
    OnSelChangeUser();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_USER_SAVE: OnSave(); return TRUE;
      case IDC_USER_NEW: OnNewClicked(); return TRUE;
      case IDC_USER_DELETE: OnDelete(); return TRUE;
      case IDC_USER_BUSINESS: OnBusinessAddress(); return TRUE;
      case IDC_USER_OCCASION: OnOccasion(); return TRUE;
      default: break;
    }
  }
  // The closing button is not handled above; its IDOK goes to the base class, which calls OnOK.
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CUserAttribDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The default handling of WM_CLOSE in a dialog leads to OnCancel. Here closing from the title
  // bar takes the same path as the closing button, with its questions and saving.
  if (message == WM_CLOSE) {
    OnOK();
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
