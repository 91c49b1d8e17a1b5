/*
 * Runs an interactive spelling check over a copy of an edit control's text, with two smaller
 * dialogs for the user's words and the options. The search walks the copy word by word and keeps
 * the byte range of the problem it stops at; the display step selects that range, and most buttons
 * act on it and resume the search. Changes go into the control and the copy together, because byte
 * offsets in the copy are converted to positions in the control. One search must have succeeded
 * before the dialog opens, since its initialisation shows the problem already found.
 */
#include "shell/spelling/SpellCheckDlg.h"

#include "platform/Spelling.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"

namespace {

constexpr DWORD kButton = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The check dialog's own texts.
constexpr const char* kMisspelledText = "Nicht im Wörterbuch";
constexpr const char* kDoubledText = "Doppelte Wörter";
constexpr const char* kChangeText = "Ändern";
constexpr const char* kDeleteText = "Entfernen";
constexpr const char* kGermanText = "Deutsch";

// Skip is the default button, so Enter in a field passes over a word without changing it. The help
// button has no WS_VISIBLE and therefore stays hidden, as in the other two templates.
const DialogTemplate kSpellCheckTemplate{
    kStyle,
    0,
    0,
    0,
    293,
    181,
    "Rechtschreibprüfung",
    "MS Shell Dlg",
    8,
    {
        {IDC_SPELL_PROBLEM_LABEL, "STATIC", "Nicht im Wörterbuch:", 7, 7, 90, 8, kLabel},
        {IDC_SPELL_PROBLEM, "EDIT", "", 7, 17, 190, 12, ES_READONLY | WS_BORDER | WS_VISIBLE},
        {1011, "STATIC", "Änderung überlegen:", 7, 35, 90, 8, kLabel},
        {IDC_SPELL_CHANGE_TO, "EDIT", "", 7, 45, 190, 12, ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {1033, "STATIC", "Vorschläge:", 7, 63, 90, 8, kLabel},
        {IDC_SPELL_SUGGESTIONS, "LISTBOX", "", 7, 73, 190, 66,
         LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {1034, "STATIC", "Wörter hinzufügen zu...", 7, 145, 100, 8, kLabel},
        {IDC_SPELL_ADD_TO, "COMBOBOX", "", 7, 155, 190, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {IDC_SPELL_SKIP, "BUTTON", "Überspringen      ", 206, 7, 80, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDC_SPELL_SKIP_ALL, "BUTTON", "Alle überspringen", 206, 24, 80, 14, kButton},
        {IDC_SPELL_ADD, "BUTTON", "Hinzufügen", 206, 41, 80, 14, kButton},
        {IDC_SPELL_CHANGE, "BUTTON", "Ändern", 206, 58, 80, 14, kButton},
        {IDC_SPELL_CHANGE_ALL, "BUTTON", "Alle ändern", 206, 75, 80, 14, kButton},
        {IDC_SPELL_SUGGEST, "BUTTON", "Vorschlagen", 206, 92, 80, 14, kButton},
        {IDC_SPELL_UNDO, "BUTTON", "Rückgängig", 206, 109, 80, 14, kButton},
        {IDC_SPELL_OPTIONS, "BUTTON", "&Optionen...", 206, 126, 80, 14, kButton},
        {IDC_SPELL_LEXICONS, "BUTTON", "Wörterbücher...", 206, 143, 80, 14, kButton},
        {IDCANCEL, "BUTTON", "Abbrechen", 206, 160, 80, 14, kButton},
        {1055, "BUTTON", "Hilfe", 0, 0, 10, 10, BS_PUSHBUTTON},
    }};

// These numbers overlap with those of the check dialog (1001 is its skip button, 1014 its word
// list button). That is harmless because each dialog looks up and handles only its own controls.
constexpr UINT kLexWords = 1001;
constexpr UINT kLexAdd = 1014;
constexpr UINT kLexRemove = 1015;

const DialogTemplate kLexiconTemplate{
    kStyle,
    0,
    0,
    0,
    272,
    93,
    "Dialog",
    "MS Shell Dlg",
    8,
    {
        {1035, "STATIC", "Wörter", 7, 7, 60, 8, kLabel},
        {kLexWords, "COMBOBOX", "", 7, 17, 170, 70, CBS_SIMPLE | CBS_SORT | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {kLexAdd, "BUTTON", "Wort hinzufügen", 185, 17, 80, 14, kButton},
        {kLexRemove, "BUTTON", "Wort löschen", 185, 34, 80, 14, kButton},
        {IDCANCEL, "BUTTON", "Schließen", 185, 72, 80, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {1055, "BUTTON", "Hilfe", 0, 0, 10, 10, BS_PUSHBUTTON},
    }};

// Option boxes and where they go.
struct OptionBox {
  UINT id;
  bool CSpellCheckerMgr::Options::*flag;
};
// One table serves both directions, filling the boxes and reading them back. A new option needs a
// row here, a box with the same id in the template, and a read and a write in the manager. The
// disabled controls 1042 and 1051 to 1053 have no row, so their state is not kept.
constexpr OptionBox kOptionBoxes[] = {
    {1021, &CSpellCheckerMgr::Options::ignoreCapitalised}, {1028, &CSpellCheckerMgr::Options::ignoreAllCaps},
    {1025, &CSpellCheckerMgr::Options::ignoreWithDigits},  {1044, &CSpellCheckerMgr::Options::ignoreMixedCase},
    {1046, &CSpellCheckerMgr::Options::ignoreDomainNames}, {1022, &CSpellCheckerMgr::Options::reportDoubled},
    {1041, &CSpellCheckerMgr::Options::caseSensitive},     {1045, &CSpellCheckerMgr::Options::typographic},
    {1043, &CSpellCheckerMgr::Options::splitWords},        {1050, &CSpellCheckerMgr::Options::autoCorrect},
};

const DialogTemplate kOptionsTemplate{
    kStyle,
    0,
    0,
    0,
    220,
    218,
    "Optionen Rechtschreibprüfung",
    "MS Shell Dlg",
    8,
    {
        {1021, "BUTTON", "Wörter mit Versalien (z. B. Kanada) ignorieren", 7, 7, 206, 10, kCheck},
        {1028, "BUTTON", "Wörter in GROSSBUCHSTABEN ignorieren", 7, 19, 206, 10, kCheck},
        {1025, "BUTTON", "Wörter mit Zahlen (z. B. Win95) ignorieren", 7, 31, 206, 10, kCheck},
        {1044, "BUTTON", "Wörter mit Innenversalien (z. B. SuperBase)", 7, 43, 206, 10, kCheck},
        {1046, "BUTTON", "Domainnamen (z. B. www.beispiel.de) ignorieren", 7, 55, 206, 10, kCheck},
        {1022, "BUTTON", "Doppelte Wörter melden", 7, 67, 206, 10, kCheck},
        {1041, "BUTTON", "Groß-/Kleinschreibung beachten", 7, 79, 206, 10, kCheck},
        {1042, "BUTTON", "Phonetische Vorschläge (nur Englisch)", 7, 91, 206, 10, kCheck | WS_DISABLED},
        {1045, "BUTTON", "Typografische Vorschläge", 7, 103, 206, 10, kCheck},
        {1043, "BUTTON", "Getrenntschreibung vorschlagen", 7, 115, 206, 10, kCheck},
        {1050, "BUTTON", "Automatische Korrektur", 7, 127, 206, 10, kCheck},
        {0xFFFF, "STATIC", "Sprache des Hauptwörterbuchs", 7, 141, 120, 8, kLabel},
        {1059, "COMBOBOX", "", 130, 139, 83, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "BUTTON", "Vorschläge", 7, 154, 206, 42, BS_GROUPBOX | WS_VISIBLE},
        {1051, "BUTTON", "Sehr schnell, aber weniger genau", 13, 164, 196, 10,
         BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE | WS_DISABLED},
        {1052, "BUTTON", "Schnell und genau", 13, 174, 196, 10, BS_AUTORADIOBUTTON | WS_VISIBLE | WS_DISABLED},
        {1053, "BUTTON", "Langsam, aber sehr genau", 13, 184, 196, 10, BS_AUTORADIOBUTTON | WS_VISIBLE | WS_DISABLED},
        {IDOK, "BUTTON", "&OK", 103, 200, 53, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 160, 200, 53, 14, kButton},
        {1055, "BUTTON", "Hilfe", 0, 0, 10, 10, BS_PUSHBUTTON},
    }};

// UTF-16 units of the first `bytes` bytes of a UTF-8 text: the edit's positions.
int EditPosition(const std::string& text, size_t bytes) {
  int units = 0;
  for (size_t i = 0; i < bytes && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Continuation bytes add nothing, so each character counts once, at its lead byte. "Größe" has
    // 7 bytes but gives 5 units; a four-byte character gives 2, as UTF-16 needs a surrogate pair
    // for it.
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

bool IsDomainName(const std::string& text, size_t start, size_t end) {
  // A word glued to a dot and more letters ("www.beispiel.de").
  return (end < text.size() && text[end] == '.' && end + 1 < text.size() && std::isalnum(static_cast<unsigned char>(text[end + 1]))) ||
         (start > 0 && text[start - 1] == '.');
}

// Edits the user's words through the manager and keeps no list of its own. Each click takes effect
// at once, so closing the dialog has nothing to save or discard.
class CUserWordsDlg : public CDialog {
 public:
  CUserWordsDlg(CSpellCheckerMgr* manager, CWnd* parent) : CDialog(&kLexiconTemplate, parent), m_pManager(manager) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    Fill();
    return TRUE;
  }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    auto* words = static_cast<CComboBox*>(GetDlgItem(int(kLexWords)));
    if (HIWORD(wParam) == BN_CLICKED && words && (LOWORD(wParam) == kLexAdd || LOWORD(wParam) == kLexRemove)) {
      const std::string word = words->GetWindowText();
      if (LOWORD(wParam) == kLexAdd)
        m_pManager->AddUserWord(word);
      else
        m_pManager->RemoveUserWord(word);
      // Refilled from the manager whether or not it accepted the word, so the list shows what is
      // really kept. This also empties the entry field, which is why the word was copied out
      // first.
      Fill();
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }

 private:
  void Fill() {
    auto* words = static_cast<CComboBox*>(GetDlgItem(int(kLexWords)));
    if (!words) return;
    words->ResetContent();
    for (const std::string& word : m_pManager->GetUserWords()) words->AddString(word);
    words->SetWindowText("");
  }
  CSpellCheckerMgr* m_pManager;
};

// Works directly on the caller's options through a reference, which must outlive the dialog. They
// are written only on OK, so cancelling leaves them as they were.
class COptionsDlg : public CDialog {
 public:
  COptionsDlg(CSpellCheckerMgr::Options& options, CWnd* parent) : CDialog(&kOptionsTemplate, parent), m_options(options) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (const OptionBox& box : kOptionBoxes)
      CheckDlgButton(int(box.id), m_options.*box.flag ? BST_CHECKED : BST_UNCHECKED);
    if (auto* languages = static_cast<CComboBox*>(GetDlgItem(1059))) {
      languages->AddString(kGermanText);
      languages->SetCurSel(0);
    }
    // The three speed choices are disabled in the template, so the middle one stays selected.
    CheckRadioButton(1051, 1053, 1052);
    return TRUE;
  }
  void OnOK() override {
    for (const OptionBox& box : kOptionBoxes) m_options.*box.flag = IsDlgButtonChecked(int(box.id)) == BST_CHECKED;
    CDialog::OnOK();
  }

 private:
  CSpellCheckerMgr::Options& m_options;
};

}  // namespace

// The text is read once, here. From then on all offsets are byte positions in this copy, so
// nothing else may edit the control while the check runs. The manager must not be null; without an
// edit control the text is empty and the first search finds nothing.
CSpellCheckDlg::CSpellCheckDlg(CSpellCheckerMgr* manager, CEdit* edit, CWnd* parent)
    : CDialog(&kSpellCheckTemplate, parent), m_pManager(manager), m_pEdit(edit) {
  m_options = m_pManager->LoadOptions();
  m_text = m_pEdit ? m_pEdit->GetWindowText() : std::string();
}

CSpellCheckDlg::~CSpellCheckDlg() = default;

// Passes over words until one needs the user's decision. The order of the tests matters: doubling
// comes first, so even a skipped or ignored word is reported when repeated; then skipped words and
// the options, then the "change all" replacements, and last the dictionary.
bool CSpellCheckDlg::FindNext() {
  size_t start = 0;
  size_t end = 0;
  while (kv::FindNextWord(m_text, m_pos, start, end)) {
    const std::string word = m_text.substr(start, end - start);
    // Copied before the members move on to the current word. They are updated for every word,
    // ignored ones too, so doubling is judged against the direct neighbour.
    const std::string previous = m_previousWord;
    const size_t previousEnd = m_previousEnd;
    m_previousWord = word;
    m_previousEnd = end;
    m_pos = end;
    m_start = start;
    m_end = end;
    // Only spaces may lie between the two words. In "die die" the first ends at 3 and the first
    // non-blank from there is at 4, where the second starts, so it counts. In "die, die" the comma
    // at 3 is found instead, and a line break separates them in the same way.
    const bool onlyBlanks = start > previousEnd &&
                            m_text.find_first_not_of(' ', previousEnd) == start;
    if (m_options.reportDoubled && !previous.empty() && word == previous && onlyBlanks) {
      m_problem = word;
      m_bDoubled = true;
      m_doubledFrom = previousEnd;
      return true;
    }
    // Must be cleared before the replacement below, which would otherwise take its start from an
    // earlier doubled word.
    m_bDoubled = false;
    if (m_skipped.count(word) || CSpellCheckerMgr::IsIgnored(word, m_options)) continue;
    if (m_options.ignoreDomainNames && IsDomainName(m_text, start, end)) continue;
    // A word given to "change all" earlier is replaced without asking. The replacement is recorded
    // like any other, so undo reaches it too.
    if (const auto change = m_changeAll.find(word); change != m_changeAll.end()) {
      m_problem = word;
      Replace(change->second);
      continue;
    }
    if (m_pManager->IsCorrect(word)) continue;
    m_problem = word;
    m_bDoubled = false;
    return true;
  }
  m_problem.clear();
  return false;
}

// Shows the problem found before the window was created; it does not search itself.
BOOL CSpellCheckDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* lists = static_cast<CComboBox*>(GetDlgItem(IDC_SPELL_ADD_TO))) {
    lists->AddString(CSpellCheckerMgr::kUserLexicon);
    lists->SetCurSel(0);
  }
  ShowProblem();
  return TRUE;
}

// Brings the controls in line with the current problem. For a doubled word the change button turns
// into a delete button, and the suggestions and replacement are emptied, since the only remedy
// offered is removal.
void CSpellCheckDlg::ShowProblem() {
  SetDlgItemText(IDC_SPELL_PROBLEM_LABEL, std::string(m_bDoubled ? kDoubledText : kMisspelledText) + ":");
  SetDlgItemText(IDC_SPELL_PROBLEM, m_problem);
  SetDlgItemText(IDC_SPELL_CHANGE, m_bDoubled ? kDeleteText : kChangeText);
  if (m_bDoubled) {
    SetDlgItemText(IDC_SPELL_CHANGE_TO, "");
    if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SPELL_SUGGESTIONS))) list->ResetContent();
  } else {
    ShowSuggestions(m_problem);
  }
  GetDlgItem(IDC_SPELL_UNDO)->EnableWindow(!m_changes.empty());
  // Show the word in the text.
  if (m_pEdit) m_pEdit->SetSel(EditPosition(m_text, m_start), EditPosition(m_text, m_end));
}

// Also serves the suggest button, which passes the typed replacement instead of the problem word.
// The first suggestion then overwrites that field; with no suggestions the word itself stays there
// to be edited by hand.
void CSpellCheckDlg::ShowSuggestions(const std::string& word) {
  auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SPELL_SUGGESTIONS));
  if (!list) return;
  list->ResetContent();
  const std::vector<std::string> suggestions = m_pManager->Suggest(word);
  for (const std::string& suggestion : suggestions) list->AddString(suggestion);
  if (!suggestions.empty()) list->SetCurSel(0);
  SetDlgItemText(IDC_SPELL_CHANGE_TO, suggestions.empty() ? word : suggestions.front());
}

// Records the change, applies it to control and copy, and moves the search past it. For "die die
// Katze" the doubled range runs from 3 to 7, so " die" goes and "die Katze" is left, with the
// search continuing at 3.
void CSpellCheckDlg::Replace(const std::string& with) {
  // A doubled word goes with the blanks in front of it.
  const size_t start = m_bDoubled ? m_doubledFrom : m_start;
  m_changes.push_back({start, m_text.substr(start, m_end - start), with});
  if (m_pEdit) {
    // The positions are computed from the copy while it still matches the control, so this has to
    // come before the copy is changed.
    m_pEdit->SetSel(EditPosition(m_text, start), EditPosition(m_text, m_end));
    m_pEdit->ReplaceSel(with);
  }
  m_text.replace(start, m_end - start, with);
  // The search resumes behind the new text, so the replacement is not checked again. Otherwise a
  // "change all" whose result contains the word it replaces could go on without end.
  m_pos = start + with.size();
  m_end = m_pos;
}

// Each button that settles a problem ends here. IDOK therefore means that the text was checked to
// its end, not that the user pressed a button of that name.
void CSpellCheckDlg::Continue() {
  if (FindNext())
    ShowProblem();
  else
    EndDialog(IDOK);
}

void CSpellCheckDlg::EditUserWords() {
  CUserWordsDlg dialog(m_pManager, this);
  dialog.DoModal();
}

// The dialog edits this check's own options, so a change counts from the next search on; the
// problem on display is not judged again.
void CSpellCheckDlg::EditOptions() {
  COptionsDlg dialog(m_options, this);
  if (dialog.DoModal() == IDOK) m_pManager->SaveOptions(m_options);
}

BOOL CSpellCheckDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_SPELL_SUGGESTIONS && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_SPELL_SUGGESTIONS));
    if (list && list->GetCurSel() >= 0) SetDlgItemText(IDC_SPELL_CHANGE_TO, list->GetText(list->GetCurSel()));
    if (code == LBN_DBLCLK) {
      // A double click picks and applies in one step: the chosen suggestion was copied into the
      // field just above and is read back from there.
      Replace(GetDlgItemText(IDC_SPELL_CHANGE_TO));
      Continue();
    }
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_SPELL_SKIP: Continue(); return TRUE;
    case IDC_SPELL_SKIP_ALL:
      // Holds for this dialog object only and matches the exact spelling, so a form with other
      // capitals still stops the check.
      m_skipped.insert(m_problem);
      Continue();
      return TRUE;
    case IDC_SPELL_ADD:
      m_pManager->AddUserWord(m_problem);
      Continue();
      return TRUE;
    case IDC_SPELL_CHANGE:
      Replace(m_bDoubled ? std::string() : GetDlgItemText(IDC_SPELL_CHANGE_TO));
      Continue();
      return TRUE;
    case IDC_SPELL_CHANGE_ALL: {
      const std::string with = GetDlgItemText(IDC_SPELL_CHANGE_TO);
      // A doubled word gets no entry here, because a stored empty replacement would delete its
      // later single occurrences as well. Only the repetition at hand is removed.
      if (!m_bDoubled) m_changeAll[m_problem] = with;
      Replace(m_bDoubled ? std::string() : with);
      Continue();
      return TRUE;
    }
    case IDC_SPELL_SUGGEST: ShowSuggestions(GetDlgItemText(IDC_SPELL_CHANGE_TO)); return TRUE;
    case IDC_SPELL_UNDO: {
      if (m_changes.empty()) return TRUE;
      // Changes are undone newest first, which keeps each stored start valid: all later edits have
      // already been taken back. With {4, "Hauss", "Haus"} the bytes 4 to 8 are exchanged for
      // "Hauss" again.
      const Change last = m_changes.back();
      m_changes.pop_back();
      const size_t end = last.start + last.after.size();
      if (m_pEdit) {
        m_pEdit->SetSel(EditPosition(m_text, last.start), EditPosition(m_text, end));
        m_pEdit->ReplaceSel(last.before);
      }
      m_text.replace(last.start, last.after.size(), last.before);
      m_pos = last.start;
      // The last word seen may lie behind the restored place, so it is forgotten, and the next
      // word found has no predecessor to be compared with.
      m_previousWord.clear();
      m_previousEnd = 0;
      Continue();
      return TRUE;
    }
    case IDC_SPELL_OPTIONS: EditOptions(); return TRUE;
    case IDC_SPELL_LEXICONS: EditUserWords(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}
