#include "platform/Text.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/ParseNumber.h"

namespace kv {
namespace {

TEST(Text, Cp1252RoundTripOfGermanTextAndEuro) {
  const std::string utf8 = "Grüße aus Köln – 5 € „Äpfel“ ß";
  const std::string cp = Utf8ToCp1252(utf8);
  EXPECT_EQ(cp, "Gr\xFC\xDF" "e aus K\xF6ln \x96 5 \x80 \x84\xC4pfel\x93 \xDF");
  EXPECT_EQ(Cp1252ToUtf8(cp), utf8);
}

TEST(Text, CharactersOutsideTheCodePageBecomeReplacement) {
  EXPECT_EQ(Utf8ToCp1252("a\xE2\x88\x9A" "b"), "a?b");  // square root sign
  EXPECT_EQ(Utf8ToCp1252("\xC5\x81", '#'), "#");         // Polish L with stroke
}

TEST(Text, Latin2Decoding) { EXPECT_EQ(Latin2ToUtf8("\xA3\xF3\x64\xBC"), "Łódź"); }

TEST(Text, Utf8Validation) {
  EXPECT_TRUE(IsValidUtf8("Straße"));
  EXPECT_FALSE(IsValidUtf8("Stra\xDF" "e"));
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));  // overlong NUL
  EXPECT_TRUE(IsValidUtf8(""));
}

TEST(Text, CaseInsensitiveComparisonKnowsGermanLetters) {
  EXPECT_TRUE(EqualsNoCase("ÄRGER.dat", "ärger.DAT"));
  EXPECT_TRUE(EqualsNoCase("Übung", "üBUNG"));
  EXPECT_FALSE(EqualsNoCase("Maße", "Masse"));
  EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(CompareNoCase("abcd", "ABC"), 0);
  EXPECT_EQ(ToUpper("öffnen"), "ÖFFNEN");
  EXPECT_EQ(ToLower("GRÜN"), "grün");
  // 8-bit bytes that are no UTF-8 keep their identity.
  EXPECT_FALSE(EqualsNoCase("M\xFC", "M\xE4"));
  EXPECT_TRUE(EqualsNoCase("M\xFC", "m\xFC"));
}

TEST(Text, FormatUsesTheCLocaleForNumbers) {
  locale_t de = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  if (!de) de = ::newlocale(LC_NUMERIC_MASK, "de_DE", static_cast<locale_t>(0));
  locale_t old = de ? ::uselocale(de) : static_cast<locale_t>(0);
  EXPECT_EQ(Format("%.2f", 3.5), "3.50");
  if (de) {
    ::uselocale(old);
    ::freelocale(de);
  }
}

TEST(Text, FormatGrowsBeyondSmallBuffer) {
  EXPECT_EQ(Format("%d-%s", 42, "x"), "42-x");
  std::string big(3000, 'a');
  EXPECT_EQ(Format("%s!", big.c_str()).size(), 3001u);
}

}  // namespace
TEST(Text, ReplaceAllGoesLeftToRightAndCounts) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
    int count;
  } cases[] = {
      {"|||", "||", "|", "||", 1},     {"\"a\" \"b\" ", "\" ", "|", "\"a|\"b|", 2},
      {"aaa", "a", "aa", "aaaaaa", 3}, {"abc", "x", "y", "abc", 0},
      {"abc", "", "y", "abc", 0},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(kv::ReplaceAll(text, c.from, c.to), c.count) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
  }
}

// Numbers of stored data: the int range exactly, anything past it, no digits at all or
// nothing is no number (and leaves the value alone); what follows the digits is not looked at.
TEST(Text, ParseIntTakesTheIntRangeAndRefusesOverflowJunkAndEmpty) {
  struct Case {
    const char* text;
    bool read;
    int value;
  } cases[] = {
      {"42", true, 42},
      {"  -17px", true, -17},
      {"+2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"007", true, 7},
      {"2147483648", false, 5},
      {"-2147483649", false, 5},
      {"99999999999999999999999", false, 5},
      {"4294967298", false, 5},
      {"", false, 5},
      {"   ", false, 5},
      {"-", false, 5},
      {"x12", false, 5},
      {"+-1", false, 5},
  };
  for (const Case& c : cases) {
    int value = 5;
    EXPECT_EQ(ParseInt(c.text, value), c.read) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace kv

namespace kv {
namespace {

TEST(TextFileRule, ValidUtf8StaysAndAnythingElseIsWindows1252) {
  EXPECT_EQ(TextFileToUtf8("Gru\xDF" "karte A5"), "Grußkarte A5");
  EXPECT_EQ(TextFileToUtf8("Grußkarte A5"), "Grußkarte A5");
  EXPECT_EQ(TextFileToUtf8("\xEF\xBB\xBF" "Grußkarte"), "Grußkarte");  // the byte-order mark goes
  EXPECT_EQ(TextFileToUtf8("\x80 und \x84" "fertig\x93"), "€ und „fertig“");
  // One stray byte makes the whole text Windows-1252, so nothing is half converted.
  EXPECT_EQ(TextFileToUtf8("schön und sch\xF6n"), "schÃ¶n und schön");
  EXPECT_EQ(TextFileToUtf8(""), "");
}

// Every text file the program ships in its data folders reads without a replacement
// character, and the paper formats of the greeting cards keep their "ß".
TEST(TextFileRule, EveryShippedDataTextFileReadsWithoutReplacementCharacters) {
  namespace fs = std::filesystem;
  const fs::path data = kv::test::SourceDir() / "data";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = ToLower(entry.path().extension().string());
    if (extension != ".txt" && extension != ".dat" && extension != ".ini" && extension != ".csv" &&
        extension != ".xml" && extension != ".html" && extension != ".frm")
      continue;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(entry.path(), bytes)) << entry.path();
    const std::string text = TextFileToUtf8(bytes);
    EXPECT_TRUE(IsValidUtf8(text)) << entry.path();
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 100);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(data / "Drucksachen" / "Druckformate" / "Grusskarte.txt", bytes));
  EXPECT_NE(TextFileToUtf8(bytes).find("Grußkarte A5 gefaltet auf A4 quer"), std::string::npos);
}

}  // namespace
}  // namespace kv
