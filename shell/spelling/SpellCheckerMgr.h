#pragma once
// German spelling for the text dialogs: the dictionary "de_DE" (the program folder
// joined with the setting "MainLexPath", then the system's Hunspell folders) and the
// user's own words in "userdic_deu.tlx" (one a line, UTF-8) in the user's data folder.
// The check runs over an edit control with the dialog "Rechtschreibprüfung".
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/Spelling.h"

class CEdit;
class CWnd;

class CSpellCheckerMgr {
 public:
  // The user's words.
  static constexpr const char* kUserLexicon = "userdic_deu.tlx";
  static constexpr const char* kDictionaryName = "de_DE";

  // Becomes the single instance (g_pSpellCheckerMgr).
  CSpellCheckerMgr();
  ~CSpellCheckerMgr();
  CSpellCheckerMgr(const CSpellCheckerMgr&) = delete;
  CSpellCheckerMgr& operator=(const CSpellCheckerMgr&) = delete;

  // "MainLexPath" of the section "Settings" (empty when missing); always true.
  bool LoadSettings();
  // Opens the dictionary and the user's words (the file is made when missing); false
  // when there is no German dictionary. It takes a good half second and some megabytes,
  // so it is done when a dialog that can check opens (PrepareSession) or when first
  // needed; the user's words are read first also when a word comes before.
  bool OpenSession();
  // Starts opening the session on a worker, so that a check asked for a moment later
  // finds the dictionary ready; nothing when it is open or being opened. Everything
  // else here waits for a session being opened.
  void PrepareSession();
  bool IsSessionOpen() const;
  const std::string& GetMainLexPath() const { return m_strMainLexPath; }
  void SetMainLexPath(const std::string& path) { m_strMainLexPath = path; }

  // The folder the dictionary is looked for first: program folder + "MainLexPath".
  std::string GetLexiconFolder() const;
  std::string GetUserLexiconPath() const;

  bool IsCorrect(const std::string& word) const;
  std::vector<std::string> Suggest(const std::string& word) const;
  // The word is correct from now on and written to the user's words.
  bool AddUserWord(const std::string& word);
  bool RemoveUserWord(const std::string& word);
  const std::vector<std::string>& GetUserWords() const;

  // The interactive check of the whole text of `edit`: 0 or more when it ran to its end,
  // -1 when the user cancelled, -2 without a dictionary (a message says so).
  int CheckEdit(CWnd* parent, CEdit* edit);

  // The check dialog's options, kept in the settings store.
  struct Options {
    bool ignoreCapitalised = false;   // "Kanada"
    bool ignoreAllCaps = true;        // "GROSSBUCHSTABEN"
    bool ignoreWithDigits = true;     // "Win95"
    bool ignoreMixedCase = true;      // "SuperBase"
    bool ignoreDomainNames = true;
    bool reportDoubled = true;
    bool caseSensitive = true;
    bool typographic = false;
    bool splitWords = false;
    bool autoCorrect = false;
  };
  Options LoadOptions() const;
  void SaveOptions(const Options& options) const;
  // Whether the options let `word` pass unchecked.
  static bool IsIgnored(const std::string& word, const Options& options);

 private:
  // Opens the dictionary found in `folders` and the user's words in the file `path`.
  bool ReadSession(const std::vector<std::string>& folders, const std::string& path);
  std::vector<std::string> DictionaryFolders() const;
  // Waits for a session being opened on a worker.
  void AwaitPreparation() const;
  bool WriteUserWords() const;

  std::string m_strMainLexPath;
  kv::SpellDictionary m_dictionary;
  std::vector<std::string> m_userWords;
  // The worker opening the session; the dictionary and the user's words are its own until
  // it is waited for. Declared last, so that it is waited for before they go.
  mutable std::future<bool> m_preparing;
};

extern CSpellCheckerMgr* g_pSpellCheckerMgr;
