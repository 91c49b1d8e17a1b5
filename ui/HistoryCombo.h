#pragma once
// A combo box that remembers the texts entered into it, most recent first, in the
// program's profile (values "<prefix>0", "<prefix>1", ... of a section), and the text
// that was current when it was last saved.
#include <string>
#include <vector>

#include "platform/ui/ComboBox.h"

class CHistoryCombo : public CComboBox {
 public:
  explicit CHistoryCombo(BOOL allowSortStyle = FALSE);

  std::string LoadHistory(const char* section, const char* keyPrefix, BOOL saveCurrentText = TRUE,
                          const char* currentTextKey = nullptr);
  std::string LoadHistoryFromList(const std::vector<std::string>* list, BOOL selectFirst = TRUE);
  int AddToHistory(const std::string& text);
  void AddCurrentText(BOOL onlyIfNotEmpty = TRUE);
  void SaveHistory(BOOL addCurrentTextFirst = TRUE);
  void ClearHistory(BOOL deleteFromRegistry = TRUE);
  void SetMaxHistoryItems(int count);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 private:
  std::string CurrentTextValueName() const;
  std::string EntryName(int index) const;
  // Deletes the stored entries from `first` on, up to the first missing or empty one.
  void DeleteStoredEntries(int first);

  std::string m_sSection;
  std::string m_sKeyPrefix;
  std::string m_sKeyCurItem;
  BOOL m_bSaveRestoreLastCurrent = TRUE;
  int m_nMaxHistoryItems = 10;
  BOOL m_bAllowSortStyle;
};
