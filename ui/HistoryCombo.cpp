/*
 * Keeps a combo box's entries in the settings store as values named by a prefix and an index,
 * counted from 0. LoadHistory has to come first, as it sets the section and names the other
 * methods use; without a section, adding just adds a row and saving does nothing. New text goes to
 * the front and pushes the oldest rows out at the limit. Changes stay in the list until
 * SaveHistory writes them.
 */
#include "ui/HistoryCombo.h"

#include "platform/Settings.h"
#include "platform/Text.h"

namespace {
constexpr int kMaxStoredEntries = 1000;

std::string TrimmedHistoryText(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}
}  // namespace

CHistoryCombo::CHistoryCombo(BOOL allowSortStyle) : m_bAllowSortStyle(allowSortStyle) {}

// AddString would sort rows into a box with CBS_SORT, and the stored order, newest first, would be
// lost on loading.
BOOL CHistoryCombo::PreCreateWindow(CREATESTRUCT& cs) {
  if (!m_bAllowSortStyle) cs.style &= ~DWORD(CBS_SORT);
  return CComboBox::PreCreateWindow(cs);
}

std::string CHistoryCombo::EntryName(int index) const { return m_sKeyPrefix + std::to_string(index); }

// With the prefix "Find" the entries are "Find0", "Find1" and so on, and the current text is
// stored under "Find" itself unless a key was given.
std::string CHistoryCombo::CurrentTextValueName() const {
  if (!m_sKeyCurItem.empty()) return m_sKeyCurItem;
  return m_sKeyPrefix.empty() ? std::string("Last") : m_sKeyPrefix;
}

std::string CHistoryCombo::LoadHistory(const char* section, const char* keyPrefix, BOOL saveCurrentText,
                                       const char* currentTextKey) {
  if (!section || !keyPrefix || !*section) return {};
  m_sSection = section;
  m_sKeyPrefix = keyPrefix;
  m_sKeyCurItem = currentTextKey ? currentTextKey : "";
  m_bSaveRestoreLastCurrent = saveCurrentText;
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  std::string last;
  for (int i = 0; i < m_nMaxHistoryItems; ++i) {
    last = settings.GetProfileString(m_sSection, EntryName(i));
    // The first empty value ends the history: with 0, 1 and 3 stored, only two rows are loaded.
    if (last.empty()) break;
    AddString(last);
  }
  if (m_bSaveRestoreLastCurrent) {
    last = settings.GetProfileString(m_sSection, CurrentTextValueName());
    if (!last.empty()) {
      int found = CB_ERR;
      for (int i = 0; i < GetCount() && found == CB_ERR; ++i)
        if (kv::EqualsNoCase(GetLBText(i), last)) found = i;
      if (found != CB_ERR)
        SetCurSel(found);
      else if (GetStyle() & CBS_DROPDOWN)
        SetWindowText(last);
    }
  }
  return last;
}

// Sets no section or prefix, so a box filled only this way is not saved.
std::string CHistoryCombo::LoadHistoryFromList(const std::vector<std::string>* list, BOOL selectFirst) {
  if (!list) return {};
  for (const std::string& text : *list) AddString(text);
  if (selectFirst && GetCount() > 0) SetCurSel(0);
  return GetWindowText();
}

// Inserts first and then looks for an older copy from row 1 on, so the new spelling wins: adding "
// B " to a, b, c gives B, a, c. Blanks are trimmed only when a section and prefix are set.
int CHistoryCombo::AddToHistory(const std::string& text) {
  if (m_sSection.empty() || m_sKeyPrefix.empty()) return AddString(text);
  const std::string trimmed = TrimmedHistoryText(text);
  InsertString(0, trimmed);
  for (int i = 1; i < GetCount(); ++i)
    if (kv::EqualsNoCase(GetLBText(i), trimmed)) {
      DeleteString(UINT(i));
      break;
    }
  while (GetCount() > m_nMaxHistoryItems) DeleteString(UINT(GetCount() - 1));
  SetCurSel(0);
  return 0;
}

void CHistoryCombo::AddCurrentText(BOOL onlyIfNotEmpty) {
  const std::string text = GetWindowText();
  if (onlyIfNotEmpty && text.empty()) return;
  AddToHistory(text);
}

// Relies on stored indices having no gaps: it stops at the first empty value.
void CHistoryCombo::DeleteStoredEntries(int first) {
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  const kv::KeyPath key = settings.ProfileKey(m_sSection);
  for (int i = first; i < kMaxStoredEntries; ++i) {
    if (settings.GetProfileString(m_sSection, EntryName(i)).empty()) break;
    settings.DeleteValue(key, EntryName(i));
  }
}

void CHistoryCombo::SaveHistory(BOOL addCurrentTextFirst) {
  if (m_sSection.empty()) return;
  if (addCurrentTextFirst) {
    const std::string current = TrimmedHistoryText(GetWindowText());
    if (!current.empty()) AddToHistory(current);
  }
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  const int n = std::min(GetCount(), m_nMaxHistoryItems + 1);
  for (int i = 0; i < n; ++i) settings.WriteProfileString(m_sSection, EntryName(i), GetLBText(i));
  // Removes what a longer earlier history left behind: with 8 values stored and 5 rows now, 5 to 7
  // go. Otherwise the next load would bring them back.
  DeleteStoredEntries(n);
  if (m_bSaveRestoreLastCurrent) settings.WriteProfileString(m_sSection, CurrentTextValueName(), GetWindowText());
}

// The section and names are kept, so the box can go on collecting and saving.
void CHistoryCombo::ClearHistory(BOOL deleteFromRegistry) {
  ResetContent();
  if (m_sSection.empty() || !deleteFromRegistry) return;
  DeleteStoredEntries(0);
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  settings.DeleteValue(settings.ProfileKey(m_sSection), CurrentTextValueName());
}

// Surplus rows go at once from the end; stored values stay until the next save. Raising a negative
// count to 0 lets the loop end, since GetCount never falls below 0.
void CHistoryCombo::SetMaxHistoryItems(int count) {
  m_nMaxHistoryItems = count;
  while (GetCount() > std::max(0, count)) DeleteString(UINT(GetCount() - 1));
}
