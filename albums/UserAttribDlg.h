#pragma once
// "Benutzereinstellungen": the list of users with their private and business data, and
// the choice of the user whose data new projects and the open project receive. The
// drop-down list is sorted by the control; the user manager's list is kept in the same
// order, entry for entry.
#include <string>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"

class CArchive;
class CUser;
class CUserMgr;
class CXmlProject;

constexpr UINT IDD_USER_ATTRIB = 132;
constexpr UINT IDC_USER_LIST = 1034;
constexpr UINT IDC_USER_NEW = 1052;
constexpr UINT IDC_USER_SAVE = 1033;
constexpr UINT IDC_USER_DELETE = 1035;
constexpr UINT IDC_USER_OCCASION = 1296;
constexpr UINT IDC_USER_BUSINESS = 1030;

class CUserAttribDlg : public CDialog {
 public:
  static constexpr int kFieldCount = 28;
  // The edit of each field position 0 to 27.
  static const UINT kFieldEdits[kFieldCount];

  // `project` is the open project (or null): its user is shown first and receives a copy
  // of the chosen user on closing.
  CUserAttribDlg(CUserMgr* users, CXmlProject* project, CWnd* parent = nullptr);

  // The list entry of a user's values: first name, last name/street/postcode town.
  static std::string EntryText(const std::string (&values)[kFieldCount]);
  int LoadFromUser(const CUser* user);
  void StoreToUser(CUser* user) const;
  // The dialog's form of the users file: the list texts and the current position too.
  void Serialize(CArchive& ar) override;
  bool WriteUsersFile();

  void OnSelChangeUser();
  void OnSave();
  void OnNew();
  // The button "Neu": edits of the shown entry are asked for first, as on a change of entry.
  void OnNewClicked();
  void OnDelete();
  void OnBusinessAddress();
  void OnOccasion();
  void OnFieldUpdate(UINT id);
  void OnOK() override;
  void OnCancel() override;

  int GetCurrentIndex() const { return m_nCurrentIndex; }
  bool IsNewEntry() const { return m_bNewEntry; }
  bool IsModified() const { return m_bModified; }
  const CUser* GetShownUser() const { return m_pShownUser; }
  std::string m_fields[kFieldCount];

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  void EnableSave(bool enable);
  bool SaveEnabled() const;
  void ApplyBusinessBox(bool checked);
  // Asks 31213 while "Sichern" is on; yes saves. Answers whether it saved.
  bool AskToSave();
  // Typing on a new entry that cannot be stored yet (it has no last name) is dropped only
  // when the user agrees to `instead`, asked with the question why it is not stored; false
  // keeps it and puts the focus on the last name.
  bool MayDropUnsavedTyping(const char* instead);
  CComboBox& List() { return m_list; }

  CUserMgr* m_pUsers;
  CXmlProject* m_pProject;
  CComboBox m_list;
  int m_nCurrentIndex = 0;
  CUser* m_pShownUser = nullptr;
  bool m_bNewEntry = false;
  bool m_bModified = false;
  bool m_bFilling = false;
  // Something was typed into a new entry that "Sichern" cannot store yet (no last name).
  bool m_bUnsavedTyping = false;
};
