#include "platform/Text.h"

#include <gtest/gtest.h>
#include <locale.h>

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

}  // namespace kv
