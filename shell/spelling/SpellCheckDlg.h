#pragma once
// "Rechtschreibprüfung": walks the words of an edit control and stops at each one the
// dictionary does not know, with suggestions, "Ändern", "Überspringen", "Hinzufügen" to
// the user's words, the options ("Optionen Rechtschreibprüfung") and the user's word
// list. Changes go into the edit control, whose owner follows them.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "shell/spelling/SpellCheckerMgr.h"

class CEdit;

constexpr UINT IDC_SPELL_SKIP = 1001;
constexpr UINT IDC_SPELL_SKIP_ALL = 1002;
constexpr UINT IDC_SPELL_CHANGE = 1003;
constexpr UINT IDC_SPELL_CHANGE_ALL = 1004;
constexpr UINT IDC_SPELL_ADD = 1005;
constexpr UINT IDC_SPELL_SUGGEST = 1006;
constexpr UINT IDC_SPELL_UNDO = 1007;
constexpr UINT IDC_SPELL_PROBLEM = 1008;
constexpr UINT IDC_SPELL_SUGGESTIONS = 1009;
constexpr UINT IDC_SPELL_PROBLEM_LABEL = 1010;
constexpr UINT IDC_SPELL_CHANGE_TO = 1012;
constexpr UINT IDC_SPELL_ADD_TO = 1013;
constexpr UINT IDC_SPELL_LEXICONS = 1014;
constexpr UINT IDC_SPELL_OPTIONS = 1031;

class CSpellCheckDlg : public CDialog {
 public:
  CSpellCheckDlg(CSpellCheckerMgr* manager, CEdit* edit, CWnd* parent);
  ~CSpellCheckDlg() override;

  BOOL OnInitDialog() override;
  // Moves to the next unknown (or doubled) word from the current place; false at the end.
  bool FindNext();
  const std::string& GetProblemWord() const { return m_problem; }
  bool IsDoubledWord() const { return m_bDoubled; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  struct Change {
    size_t start;
    std::string before;
    std::string after;
  };
  void ShowProblem();
  // Replaces the problem word in the edit control and the text.
  void Replace(const std::string& with);
  void Continue();
  void ShowSuggestions(const std::string& word);
  void EditUserWords();
  void EditOptions();

  CSpellCheckerMgr* m_pManager;
  CEdit* m_pEdit;
  CSpellCheckerMgr::Options m_options;
  std::string m_text;
  size_t m_pos = 0;
  size_t m_start = 0;
  size_t m_end = 0;
  std::string m_problem;
  std::string m_previousWord;
  size_t m_previousEnd = 0;
  size_t m_doubledFrom = 0;
  bool m_bDoubled = false;
  std::set<std::string> m_skipped;
  std::map<std::string, std::string> m_changeAll;
  std::vector<Change> m_changes;
};
