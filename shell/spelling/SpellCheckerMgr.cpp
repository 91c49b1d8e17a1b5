/*
 * Keeps one spelling session, made of a dictionary and the user's own words, which are added to
 * the dictionary and stored in a file. The session can be read ahead on a worker; members that use
 * the dictionary or the list wait for it first. No lock guards this, so calls have to come from
 * one thread. A change to the user's words goes into the list, then the dictionary, then the file.
 * The options are stored apart from the session, and the check itself is run by the dialog.
 */
#include "shell/spelling/SpellCheckerMgr.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "shell/spelling/SpellCheckDlg.h"

CSpellCheckerMgr* g_pSpellCheckerMgr = nullptr;

namespace {

const kv::StringEntry kSpellingStrings[] = {
    {31589, "Für die Rechtschreibprüfung ist kein deutsches Wörterbuch installiert."},
};
const kv::StringRegistrar kSpellingStringRegistrar(kSpellingStrings);

constexpr const char* kOptionsSection = "SpellChecker";

// The user's words file is read whole; a bigger one is not the user's list.
constexpr uintmax_t kMaxUserLexiconBytes = 4u << 20;

}  // namespace

CSpellCheckerMgr::CSpellCheckerMgr() { g_pSpellCheckerMgr = this; }

CSpellCheckerMgr::~CSpellCheckerMgr() {
  // The worker fills members of this object, so it has to finish before they are destroyed.
  AwaitPreparation();
  // Cleared only if it still points here, so that destroying an older instance does not remove a
  // newer one.
  if (g_pSpellCheckerMgr == this) g_pSpellCheckerMgr = nullptr;
}

bool CSpellCheckerMgr::LoadSettings() {
  m_strMainLexPath = kv::SettingsStore::Instance().GetProfileString("Settings", "MainLexPath", "");
  return true;
}

std::string CSpellCheckerMgr::GetLexiconFolder() const {
  std::string path = m_strMainLexPath;
  std::replace(path.begin(), path.end(), '\\', '/');
  // Joined as plain text with no separator put in between; an empty setting gives the program
  // folder itself.
  return kv::ProgramFolder().string() + path;
}

std::string CSpellCheckerMgr::GetUserLexiconPath() const { return (kv::UserDataFolder() / kUserLexicon).string(); }

std::vector<std::string> CSpellCheckerMgr::DictionaryFolders() const {
  std::vector<std::string> folders = {GetLexiconFolder()};
  for (const std::string& folder : kv::SystemDictionaryFolders()) folders.push_back(folder);
  return folders;
}

bool CSpellCheckerMgr::OpenSession() {
  // Takes over the result of a running worker instead of reading everything a second time. Without
  // one, the reading happens here and the caller waits for it.
  if (m_preparing.valid()) return m_preparing.get();
  return ReadSession(DictionaryFolders(), GetUserLexiconPath());
}

void CSpellCheckerMgr::PrepareSession() {
  // The order of the two tests matters: while a worker is pending, the dictionary belongs to it
  // and must not be queried from here.
  if (m_preparing.valid() || m_dictionary.IsOpen()) return;
  // Where to look is taken here: the settings may change while the worker reads.
  m_preparing = std::async(std::launch::async, [this, folders = DictionaryFolders(), path = GetUserLexiconPath()] {
    return ReadSession(folders, path);
  });
}

void CSpellCheckerMgr::AwaitPreparation() const {
  // Taking the result also empties the future, so later calls return at once and a new preparation
  // can be started after a failed one.
  if (m_preparing.valid()) m_preparing.get();
}

bool CSpellCheckerMgr::IsSessionOpen() const {
  AwaitPreparation();
  return m_dictionary.IsOpen();
}

bool CSpellCheckerMgr::IsCorrect(const std::string& word) const {
  AwaitPreparation();
  return m_dictionary.Check(word);
}

std::vector<std::string> CSpellCheckerMgr::Suggest(const std::string& word) const {
  AwaitPreparation();
  return m_dictionary.Suggest(word);
}

const std::vector<std::string>& CSpellCheckerMgr::GetUserWords() const {
  AwaitPreparation();
  return m_userWords;
}

// May run on the worker, so it must not call members that wait for the preparation: it would be
// waiting for itself. That is why folders and path come in as arguments. Without a dictionary it
// returns before touching the user's words or their file.
bool CSpellCheckerMgr::ReadSession(const std::vector<std::string>& folders, const std::string& path) {
  if (!m_dictionary.Open(kv::FindDictionary(kDictionaryName, folders))) return false;
  std::error_code ec;
  m_userWords.clear();
  if (std::filesystem::exists(path, ec)) {
    std::string content;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size <= kMaxUserLexiconBytes && kv::ReadWholeFile(path, content))
      m_userWords = kv::ParseWordList(content);
  } else {
    kv::CreateFolders(kv::UserDataFolder());
    kv::WriteFileAtomically(path, std::string_view());
  }
  for (const std::string& word : m_userWords) m_dictionary.Add(word);
  return true;
}

bool CSpellCheckerMgr::WriteUserWords() const {
  std::string content;
  for (const std::string& word : m_userWords) content += word + "\n";
  kv::CreateFolders(kv::UserDataFolder());
  // Reset so that an error left over from some earlier call is not reported as the reason for this
  // one.
  errno = 0;
  if (kv::WriteFileAtomically(GetUserLexiconPath(), content)) return true;
  // The word stays known for this run; the user hears once that it is not kept.
  kv::ReportUnsavedUserFile(GetUserLexiconPath(), errno);
  return false;
}

bool CSpellCheckerMgr::AddUserWord(const std::string& word) {
  // The user's words are read first: they are written back with the new one.
  if (!IsSessionOpen()) OpenSession();
  // Only what the file can give back as one word goes into it.
  const std::vector<std::string> checked = kv::ParseWordList(word);
  // Text that parses to no word, to several, or to a different one is refused before the list
  // changes. A word already in the list is not added twice, but the file is still written. False
  // can also mean that only the writing failed.
  if (checked.size() != 1 || checked.front() != word) return false;
  if (std::find(m_userWords.begin(), m_userWords.end(), word) == m_userWords.end()) m_userWords.push_back(word);
  m_dictionary.Add(word);
  return WriteUserWords();
}

// Needs an exact match and returns false without writing if there is none. The argument must not
// refer to an entry of the list itself, because it is used again after the erase.
bool CSpellCheckerMgr::RemoveUserWord(const std::string& word) {
  if (!IsSessionOpen()) OpenSession();
  const auto found = std::find(m_userWords.begin(), m_userWords.end(), word);
  if (found == m_userWords.end()) return false;
  m_userWords.erase(found);
  m_dictionary.Remove(word);
  return WriteUserWords();
}

CSpellCheckerMgr::Options CSpellCheckerMgr::LoadOptions() const {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  Options options;
  const auto read = [&](const char* entry, bool& value) {
    // The default set in Options doubles as the fallback, so a missing entry leaves it unchanged.
    // Any number other than zero counts as on. The entry names must be the same as in SaveOptions.
    value = store.GetProfileInt(kOptionsSection, entry, value ? 1 : 0) != 0;
  };
  read("IgnoreCapitalised", options.ignoreCapitalised);
  read("IgnoreAllCaps", options.ignoreAllCaps);
  read("IgnoreWithDigits", options.ignoreWithDigits);
  read("IgnoreMixedCase", options.ignoreMixedCase);
  read("IgnoreDomainNames", options.ignoreDomainNames);
  read("ReportDoubled", options.reportDoubled);
  read("CaseSensitive", options.caseSensitive);
  read("Typographic", options.typographic);
  read("SplitWords", options.splitWords);
  read("AutoCorrect", options.autoCorrect);
  return options;
}

void CSpellCheckerMgr::SaveOptions(const Options& options) const {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  const auto write = [&](const char* entry, bool value) {
    store.WriteProfileInt(kOptionsSection, entry, value ? 1 : 0);
  };
  write("IgnoreCapitalised", options.ignoreCapitalised);
  write("IgnoreAllCaps", options.ignoreAllCaps);
  write("IgnoreWithDigits", options.ignoreWithDigits);
  write("IgnoreMixedCase", options.ignoreMixedCase);
  write("IgnoreDomainNames", options.ignoreDomainNames);
  write("ReportDoubled", options.reportDoubled);
  write("CaseSensitive", options.caseSensitive);
  write("Typographic", options.typographic);
  write("SplitWords", options.splitWords);
  write("AutoCorrect", options.autoCorrect);
}

bool CSpellCheckerMgr::IsIgnored(const std::string& word, const Options& options) {
  if (word.empty()) return true;
  const bool digits = std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (options.ignoreWithDigits && digits) return true;
  // The letters as characters, so that Ä, Ö, Ü (and the other Latin-1 capitals) count
  // as capitals and ä, ö, ü, ß as small letters.
  const auto upper = [](char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); };
  const auto lower = [](char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7); };
  std::vector<char32_t> letters;
  for (size_t pos = 0; pos < word.size();) letters.push_back(kv::DecodeUtf8(word, pos));
  const bool anyLower = std::any_of(letters.begin(), letters.end(), lower);
  const bool anyUpper = std::any_of(letters.begin(), letters.end(), upper);
  // A single capital does not count as all caps, so "A" is still checked while "EU" passes.
  if (options.ignoreAllCaps && anyUpper && !anyLower && letters.size() > 1) return true;
  // German nouns begin with a capital, so this option lets all of them through, and sentence
  // beginnings too.
  if (options.ignoreCapitalised && upper(letters.front())) return true;
  // The first letter is left out: "SuperBase" passes because of its inner B, while "Kanada" has no
  // later capital and is checked. The word is not empty here, so there is a first letter to step
  // over.
  if (options.ignoreMixedCase && anyLower && std::any_of(letters.begin() + 1, letters.end(), upper)) return true;
  return false;
}

int CSpellCheckerMgr::CheckEdit(CWnd* parent, CEdit* edit) {
  if (!edit) return -1;
  if (!IsSessionOpen()) {
    kv::ShowMessage(31589, kv::MB_OK | kv::MB_ICONINFORMATION);
    return -2;
  }
  CSpellCheckDlg dialog(this, edit, parent);
  // Searching before the window opens lets a text without problems return 0 with no dialog shown.
  // After a cancel the result is -1, but replacements already made stay in the edit control.
  if (!dialog.FindNext()) return 0;
  return dialog.DoModal() == IDOK ? 0 : -1;
}
