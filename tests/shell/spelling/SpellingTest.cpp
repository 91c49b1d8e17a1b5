// German spelling over the system's Hunspell dictionary: known and unknown words with
// suggestions, the user's own words kept in "userdic_deu.tlx", a damaged word list, the
// check dialog over an edit control, and the words of a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Spelling.h"
#include "platform/ui/Edit.h"
#include "platform/ui/UiTest.h"
#include "shell/spelling/SpellCheckDlg.h"
#include "shell/spelling/SpellCheckerMgr.h"
#include "tests/ui/UiTestSupport.h"

namespace {

using namespace kv::uitest;

// Compares whole strings byte for byte, so "haus" in the list would not count as "Haus".
bool Contains(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Each test starts without a user word list: the list lives in a file that outlasts a manager, so
// words added by one test would otherwise be known in the next.
class SpellingTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    // This override hides the base's SetUp from the test framework, so the base's preparation runs
    // only through this call.
    UiFixture::SetUp();
    // Removing a path that does not exist is no error here, and an empty folder in the file's
    // place goes as well; other failures throw and fail the test.
    std::filesystem::remove(kv::UserDataFolder() / CSpellCheckerMgr::kUserLexicon);
  }
};

TEST_F(SpellingTest, KnownWordsPassAndUnknownOnesGetSuggestions) {
  CSpellCheckerMgr manager;
  ASSERT_TRUE(manager.OpenSession()) << "the German dictionary (hunspell-de-de) is installed";
  EXPECT_TRUE(manager.IsCorrect("Haus"));
  EXPECT_TRUE(manager.IsCorrect("Straße"));
  EXPECT_FALSE(manager.IsCorrect("Hauss"));
  EXPECT_TRUE(Contains(manager.Suggest("Hauss"), "Haus"));
  // SetUp removed the file, so its presence now shows that opening the session made it.
  EXPECT_TRUE(std::filesystem::exists(manager.GetUserLexiconPath())) << "the user's word list is made when missing";
}

TEST_F(SpellingTest, AnAddedWordIsWrittenAndKnownAtTheNextStart) {
  {
    CSpellCheckerMgr manager;
    ASSERT_TRUE(manager.OpenSession());
    // Checked before the word is added: a dictionary that knew it already would make the checks
    // below pass without the user's list.
    EXPECT_FALSE(manager.IsCorrect("Kolvanewort"));
    EXPECT_TRUE(manager.AddUserWord("Kolvanewort"));
    EXPECT_TRUE(manager.IsCorrect("Kolvanewort"));
    EXPECT_FALSE(manager.AddUserWord("zwei Wörter")) << "the list holds single words";
  }
  std::string content;
  ASSERT_TRUE(kv::ReadWholeFile(kv::UserDataFolder() / CSpellCheckerMgr::kUserLexicon, content));
  // The whole content is compared, so the refused "zwei Wörter" must have left no trace, and the
  // accepted word ends with a line feed.
  EXPECT_EQ(content, "Kolvanewort\n");
  // A second manager shares no memory with the first, so it can know the word only from the file.
  CSpellCheckerMgr next;
  ASSERT_TRUE(next.OpenSession());
  EXPECT_TRUE(next.IsCorrect("Kolvanewort"));
}

// A word list that cannot be written (a folder stands in its place): the word is known for
// the run, and the user is told once that it is not kept.
TEST_F(SpellingTest, AWordListThatCannotBeWrittenIsToldOnce) {
  const std::filesystem::path path = kv::UserDataFolder() / CSpellCheckerMgr::kUserLexicon;
  std::filesystem::create_directories(path);
  kv::MessageRecorder messages;
  CSpellCheckerMgr manager;
  ASSERT_TRUE(manager.OpenSession());
  EXPECT_FALSE(manager.AddUserWord("Kolvanewort"));
  EXPECT_TRUE(manager.IsCorrect("Kolvanewort"));
  EXPECT_FALSE(manager.AddUserWord("Pavrinowort"));
  // Cleared away ahead of the checks, because a failing ASSERT leaves the test at once.
  std::filesystem::remove(path);
  // Two additions failed above, yet one message is expected. ASSERT is needed because the next
  // line reads element 0.
  ASSERT_EQ(messages.Texts().size(), 1u);
  // rfind with position 0 tries only the start of the text, so this asks whether the message
  // begins with the sentence; more text may follow it.
  EXPECT_EQ(messages.Texts()[0].rfind("Die Datei \"" + path.string() + "\" konnte nicht gespeichert werden.", 0), 0u)
      << messages.Texts()[0];
}

// The dictionary is read after the program's start: a word added before keeps the words
// the user had.
TEST_F(SpellingTest, AWordAddedBeforeTheDictionaryWasReadKeepsTheUsersWords) {
  std::filesystem::create_directories(kv::UserDataFolder());
  ASSERT_TRUE(kv::WriteFileAtomically(kv::UserDataFolder() / CSpellCheckerMgr::kUserLexicon, "Erstwort\n"));
  CSpellCheckerMgr manager;
  EXPECT_FALSE(manager.IsSessionOpen());
  // No OpenSession came before: adding a word opens the session itself, which brings in "Erstwort"
  // before the file is written anew.
  EXPECT_TRUE(manager.AddUserWord("Kolvanewort"));
  EXPECT_TRUE(manager.IsSessionOpen());
  EXPECT_TRUE(manager.IsCorrect("Erstwort"));
  std::string content;
  ASSERT_TRUE(kv::ReadWholeFile(kv::UserDataFolder() / CSpellCheckerMgr::kUserLexicon, content));
  EXPECT_EQ(content, "Erstwort\nKolvanewort\n");
}

// The text dialog starts reading the dictionary on a worker when it opens: what comes
// next waits for it, and a word added meanwhile keeps the words the user had.
TEST_F(SpellingTest, ASessionReadOnAWorkerIsWaitedForByWhatComesNext) {
  std::filesystem::create_directories(kv::UserDataFolder());
  ASSERT_TRUE(kv::WriteFileAtomically(kv::UserDataFolder() / CSpellCheckerMgr::kUserLexicon, "Erstwort\n"));
  {
    CSpellCheckerMgr manager;
    manager.PrepareSession();
    manager.PrepareSession();  // one reading only
    // Called while the worker may still be reading. Writing the list without waiting would lose
    // "Erstwort", which the file comparison below would show.
    EXPECT_TRUE(manager.AddUserWord("Kolvanewort"));
    EXPECT_TRUE(manager.IsSessionOpen());
    EXPECT_TRUE(manager.IsCorrect("Haus"));
    EXPECT_TRUE(manager.IsCorrect("Erstwort"));
    // The exact list also rules out a word taken in twice, and fixes the order: words from the
    // file first, added ones after.
    EXPECT_EQ(manager.GetUserWords(), (std::vector<std::string>{"Erstwort", "Kolvanewort"}));
    manager.PrepareSession();  // open already: nothing to do
    EXPECT_TRUE(manager.OpenSession());
  }
  std::string content;
  ASSERT_TRUE(kv::ReadWholeFile(kv::UserDataFolder() / CSpellCheckerMgr::kUserLexicon, content));
  EXPECT_EQ(content, "Erstwort\nKolvanewort\n");
  // A manager that goes while its worker still reads waits for it.
  CSpellCheckerMgr leaving;
  // Nothing is called after this, so it is the destructor at the end of the test that meets the
  // worker.
  leaving.PrepareSession();
}

// Good words stand before, between and after the damaged lines, so reading has to go on past each
// bad line instead of stopping at the first.
TEST_F(SpellingTest, ADamagedWordListLosesOnlyItsBadLines) {
  std::string content = "Erstwort\n";
  // The length is given because the text starts with a NUL, where a plain C string would end. The
  // 12 bytes are the 11 written ones, ä taking two, and the closing NUL.
  content += std::string("\x00\x01\xff\xfe binär", 12) + "\n";
  // One line of 1,048,576 letters: each byte is valid, only the length makes it unfit as a word.
  content += std::string(1 << 20, 'a') + "\n";
  content += "Zweitwort\r\n\xc3\x28\nDrittwört\n";
  std::filesystem::create_directories(kv::UserDataFolder());
  ASSERT_TRUE(kv::WriteFileAtomically(kv::UserDataFolder() / CSpellCheckerMgr::kUserLexicon, content));
  CSpellCheckerMgr manager;
  ASSERT_TRUE(manager.OpenSession());
  EXPECT_EQ(manager.GetUserWords(), (std::vector<std::string>{"Erstwort", "Zweitwort", "Drittwört"}));
  EXPECT_TRUE(manager.IsCorrect("Zweitwort"));
}

TEST_F(SpellingTest, WithoutADictionaryTheCheckSaysSo) {
  CSpellCheckerMgr manager;  // no session
  CEdit edit;
  kv::MessageRecorder messages;
  // The check does not open a session by itself: it returns -2 and leaves one message.
  EXPECT_EQ(manager.CheckEdit(nullptr, &edit), -2);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts().front().find("kein deutsches Wörterbuch"), std::string::npos);
}

TEST_F(SpellingTest, TheCheckDialogChangesTheTextInTheEdit) {
  CSpellCheckerMgr manager;
  ASSERT_TRUE(manager.OpenSession());
  kv::test::RecordingParent parent;
  MakeParent(parent);
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 300, 60), &parent, 77));
  edit.SetWindowText("Das Hauss ist ist groß.");
  CSpellCheckDlg dialog(&manager, &edit, nullptr);
  // The first problem is looked up before the dialog is shown, so that its fields have "Hauss" to
  // show when it opens.
  ASSERT_TRUE(dialog.FindNext());
  EXPECT_EQ(dialog.GetProblemWord(), "Hauss");
  std::vector<std::string> seen;
  // Handed over before DoModal, which blocks until the dialog ends; the steps run while it is
  // open.
  WhenModal([&] {
    EXPECT_EQ(dialog.GetWindowText(), "Rechtschreibprüfung");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_SPELL_PROBLEM), "Hauss");
    dialog.SetDlgItemText(IDC_SPELL_CHANGE_TO, "Haus");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_SPELL_CHANGE), "Ändern");
    Click(dialog.GetDlgItem(IDC_SPELL_CHANGE), CPoint(4, 4));
    // One click both replaces the word and moves on to the next problem: the text is now "Das Haus
    // ist ist groß.", and the second "ist" is reported though it is spelled correctly.
    EXPECT_EQ(dialog.GetProblemWord(), "ist") << edit.GetWindowText();
    seen.push_back(dialog.GetDlgItemText(IDC_SPELL_PROBLEM_LABEL));
    EXPECT_TRUE(dialog.IsDoubledWord());
    EXPECT_EQ(dialog.GetDlgItemText(IDC_SPELL_CHANGE), "Entfernen");
    // The same button now removes the repeated word. No problem is left after it, so the dialog
    // closes with IDOK.
    Click(dialog.GetDlgItem(IDC_SPELL_CHANGE), CPoint(4, 4));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK) << "the check ran to the end of the text";
  EXPECT_EQ(edit.GetWindowText(), "Das Haus ist groß.");
  EXPECT_EQ(seen, (std::vector<std::string>{"Doppelte Wörter:"}));
  // The child window goes before its parent, and both before their objects leave the scope.
  edit.DestroyWindow();
  parent.DestroyWindow();
}

TEST(SpellingWords, TheWordsOfATextAndWhatTheOptionsIgnore) {
  const std::string text = "Grüße, Meier-Schulz's  Win95 - ok";
  std::vector<std::string> words;
  size_t from = 0, start = 0, end = 0;
  // start and end are byte offsets, end being one past the word: "Grüße" gives 0 and 7, as ü and ß
  // take two bytes each. Going on from end finds "Meier-Schulz's" at 9 to 23; the lone hyphen
  // later is no word.
  while (kv::FindNextWord(text, from, start, end)) {
    words.push_back(text.substr(start, end - start));
    from = end;
  }
  EXPECT_EQ(words, (std::vector<std::string>{"Grüße", "Meier-Schulz's", "Win95", "ok"}));
  CSpellCheckerMgr::Options options;
  EXPECT_TRUE(CSpellCheckerMgr::IsIgnored("Win95", options));
  EXPECT_TRUE(CSpellCheckerMgr::IsIgnored("NASA", options));
  EXPECT_TRUE(CSpellCheckerMgr::IsIgnored("SuperBase", options));
  // With the default options a single leading capital is not enough to skip a word, while digits,
  // all capitals and mixed case are.
  EXPECT_FALSE(CSpellCheckerMgr::IsIgnored("Kanada", options));
  options.ignoreCapitalised = true;
  EXPECT_TRUE(CSpellCheckerMgr::IsIgnored("Kanada", options));
}

// The German capitals count as capitals, the small umlauts and ß as small letters.
TEST(SpellingWords, UmlautsAreCapitalsAndSmallLettersForTheOptions) {
  // Every option starts switched off, so that each check below can switch on a single one and see
  // its rule alone.
  CSpellCheckerMgr::Options options;
  options.ignoreCapitalised = false;
  options.ignoreAllCaps = false;
  options.ignoreMixedCase = false;
  options.ignoreWithDigits = false;
  // A word in capitals also counts as capitalised, so "ÜBEL" is true for both but not mixed. Mixed
  // means a capital after a small letter, as in "superÄrger" or "straßE".
  const struct {
    const char* word;
    bool capitalised, allCaps, mixed;
  } kCases[] = {
      {"Äpfel", true, false, false},  {"Öl", true, false, false},       {"Übel", true, false, false},
      {"übel", false, false, false},  {"ärger", false, false, false},   {"ÄÖÜ", true, true, false},
      {"ÜBEL", true, true, false},    {"superÄrger", false, false, true}, {"Grüße", true, false, false},
      {"straßE", false, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.word);
    CSpellCheckerMgr::Options only = options;
    only.ignoreCapitalised = true;
    EXPECT_EQ(CSpellCheckerMgr::IsIgnored(c.word, only), c.capitalised);
    // Back to all options off; otherwise the rule tried before would still apply, and "Äpfel"
    // would be ignored here for its capital.
    only = options;
    only.ignoreAllCaps = true;
    EXPECT_EQ(CSpellCheckerMgr::IsIgnored(c.word, only), c.allCaps);
    only = options;
    only.ignoreMixedCase = true;
    EXPECT_EQ(CSpellCheckerMgr::IsIgnored(c.word, only), c.mixed);
  }
}

}  // namespace
