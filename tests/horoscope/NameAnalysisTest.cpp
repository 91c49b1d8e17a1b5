/*
 * Checks how a name and two dates become numbers from 0 to 22, and how these become a text. The
 * number tests use worked values for letters, sums and middle letters, then a very long name for
 * the range. The text test builds a document whose sections take their wording from files in a
 * temporary program folder.
 */
#include <gtest/gtest.h>

#include "horoscope/NameAnalysis.h"
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(NameAnalysis, LetterValuesAndDigitSums) {
  // Th, Ph and Sch count as one letter: Thomas begins with 22, and Tsch is T 9 plus Sch 18. ß,
  // digits, hyphens and spaces add nothing.
  const std::pair<const char*, int> values[] = {{"Haus", 36}, {"Schule", 41}, {"äq", 1},   {"Tsch", 27},
                                                {"", 0},      {"ß-9 ", 0},    {"Phil", 39}, {"Thomas", 22 + 16 + 13 + 1 + 21}};
  for (auto [text, value] : values) EXPECT_EQ(kv::NameValue(text), value) << text;
  EXPECT_EQ(kv::DigitSum(1970), 17);
  EXPECT_EQ(kv::DigitSum(0), 0);
}

TEST(NameAnalysis, TheNumbersOfHaus) {
  // Born 5.3.1970, analysed on 1.3.: B = 17 + 5 + 3 = 25, C = 17 + 1 + 3 = 21, J = 9 + 46 = 55.
  const kv::NameNumbers n = kv::ComputeNameNumbers("Haus", 5, 3, 1970, 1, 3);
  const int got[] = {n.nameNumber, n.lifeGoal, n.way,    n.thinking,   n.acting,    n.core,
                     n.will,       n.impression, n.wishes, n.temperament, n.wayToday, n.goalToday};
  // Same order as got, since a failure names just the index. 36 exceeds 22 and becomes 3 + 6 = 9.
  // With four letters the core is a + u = 1 + 6 = 7, between H 8 and s 21.
  const int want[] = {9, 4, 9, 21, 8, 7, 3, 7, 2, 11, 10, 6};
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(got[i], want[i]) << i;
}

TEST(NameAnalysis, MiddleLettersAndLargeNumbersStayWithinTheTable) {
  const kv::NameNumbers abcde = kv::ComputeNameNumbers("ABCDE", 1, 1, 2000, 1, 1);
  EXPECT_EQ(abcde.core, 11);     // C
  EXPECT_EQ(abcde.thinking, 4);  // D
  EXPECT_EQ(abcde.acting, 2);    // B
  // The hyphen is skipped, so s is the middle of seven letters, with ü before it and T after it.
  const kv::NameNumbers tuer = kv::ComputeNameNumbers("Haus-Tür", 1, 1, 2000, 1, 1);
  EXPECT_EQ(tuer.core, 21);  // s
  EXPECT_EQ(tuer.thinking, 9);
  EXPECT_EQ(tuer.acting, 6);
  // A very long name: every number ends up between 0 and 22.
  std::string longName;
  for (int i = 0; i < 40; ++i) longName += "Schrödinger";
  const kv::NameNumbers big = kv::ComputeNameNumbers(longName, 31, 12, 2199, 31, 12);
  for (int v : {big.nameNumber, big.lifeGoal, big.way, big.thinking, big.acting, big.core, big.will, big.impression,
                big.temperament, big.wishes, big.goalToday, big.wayToday}) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 22);
  }
}

TEST(NameAnalysis, WritesTheSummaryAndTheSections) {
  kv::test::TempDir dir;
  std::error_code ec;
  std::filesystem::remove_all(kv::UserDataFolder(), ec);
  kv::SetProgramFolder(dir.Path());
  kv::test::WriteFile(dir / "BE.TXT", "Die Namenszahl\r\n");
  kv::test::WriteFile(dir / "be9.txt", "Neun~Zeilen\r\n");
  kv::ReadingDocument out;
  kv::WriteNameAnalysis(out, "Haus", kv::ComputeNameNumbers("Haus", 5, 3, 1970, 1, 3));
  std::vector<std::string> texts;
  for (const kv::ReadingLine& line : out.Lines()) texts.push_back(line.text);
  // Stops the test here if lines are missing, because the fixed indexes below would run past the
  // end.
  ASSERT_GE(texts.size(), 20u);
  EXPECT_EQ(texts[1], "Deutung des Namens Haus");
  EXPECT_EQ(out.Lines()[1].size, 14);
  EXPECT_EQ(texts[2], "Namenszahl 9: Weisheit, Geisteswissenschaft, Einsicht");
  EXPECT_EQ(texts[11], "Ihr Weg heute 10: Veränderung, Weiterentwicklung, Reform");
  // The 9 in be9.txt is the name number, and the ~ in the file comes out as a line break.
  EXPECT_EQ(texts[15], "Die Namenszahl\r\n9\r\nNeun\nZeilen\r\n\r\n");
  EXPECT_EQ(texts[16], "\r\n4\r\n\r\n\r\n");  // no files for the life goal: line breaks and the number
}

}  // namespace
