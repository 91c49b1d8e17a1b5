/*
 * Checks the helpers for text, lists, numbers and angles, largely through tables of cases whose
 * input is printed when one fails. Several helpers work on their arguments in place: SplitString
 * appends to a list, ReplaceListItem rewrites one, and EncodeHtmlEntities changes a memory block
 * together with its length. The parser keeps its position between calls, so its tokens depend on
 * the order of reading. The screen check reports through message boxes, which a recorder collects;
 * it has to exist before the check runs.
 */
#include "foundation/Helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/StringHelpers.h"
#include "platform/GlobalMemory.h"
#include "platform/MessageBox.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A ".." removes the text back to the previous separator of its own kind. In "x/../c" there is
// none before the x, so the result starts with the slash: "/c". In "a\\b/../c" the backslash does
// not count for a forward slash, so "a\\b" goes as one piece.
TEST(StringHelpers, NormalizePath) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a/./b", "a/b"},
      {"a/b/../c", "a/c"},
      {"x/../c", "/c"},
      {"a\\b\\..\\c", "a\\c"},
      {"a\\b/../c", "/c"},  // the separators are not related to each other
      {"/a/b/c/../../d", "/a/d"},
      {"a/././b/./c", "a/b/c"},
      {"album/Bilder/Urlaub.jpg", "album/Bilder/Urlaub.jpg"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
}

TEST(StringHelpers, ExtensionsAndSlashes) {
  // The extension is whatever follows the last dot, even when that dot belongs to a folder.
  EXPECT_EQ(ExtractFileExtension("c:\\a.b\\file"), "b\\file");
  EXPECT_EQ(ExtractFileExtension("file"), "");
  EXPECT_EQ(ExtractFileExtension("archiv.tar.gz"), "gz");
  EXPECT_EQ(ExtractFileExtension("ende."), "");
  EXPECT_EQ(ToForwardSlashes("HP LaserJet\\Fach 2\\"), "HP LaserJet/Fach 2/");
}

// Zero and negative numbers give an empty string. There is no upper limit at 3999: 4000 simply
// repeats the M.
TEST(StringHelpers, RomanNumerals) {
  struct Case {
    int number;
    const char* roman;
  } cases[] = {{1994, "MCMXCIV"}, {0, ""},    {-5, ""},   {4000, "MMMM"}, {3999, "MMMCMXCIX"},
               {4, "IV"},         {9, "IX"},  {14, "XIV"}, {40, "XL"},    {2008, "MMVIII"}};
  for (const Case& c : cases) EXPECT_EQ(ToRomanNumeral(c.number), c.roman) << c.number;
}

// Each character of the separator string separates by itself, and pieces are trimmed. With
// keepEmpty the gap in ";;" becomes a piece, but nothing is added after a final separator, while
// an empty text gives one empty piece.
TEST(StringHelpers, SplitString) {
  struct Case {
    const char* text;
    const char* separators;
    bool keepEmpty;
    StringList pieces;
  } cases[] = {
      {" a ;; b ;", ";", false, {"a", "b"}},
      {" a ;; b ;", ";", true, {"a", "", "b"}},
      {"", ";", true, {""}},
      {"", ";", false, {}},
      {"eins,zwei;drei", ",;", false, {"eins", "zwei", "drei"}},
      {"\tallein\r\n", ";", false, {"allein"}},
  };
  for (const Case& c : cases) {
    // The list starts with an entry because SplitString appends and must not clear what is there.
    StringList list{"vorher"};
    SplitString(c.text, list, c.separators, c.keepEmpty);
    StringList expected{"vorher"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(list, expected) << "'" << c.text << "' keep " << c.keepEmpty;
  }
}

// Items are compared without regard to case and trimmed, and an empty new value removes the item
// with its separator. With firstOnly the new value remains once: in "a;b;a" the first a becomes x
// and the second is dropped, giving "x;b". An empty old value matches the empty list, which is how
// a first item gets in. The return value tells whether anything matched.
TEST(StringHelpers, ReplaceListItem) {
  struct Case {
    const char* list;
    const char* oldValue;
    const char* newValue;
    bool firstOnly;
    const char* result;
    bool met;
  } cases[] = {
      {"a;b;c", "B", "x", false, "a;x;c", true},
      {"a;b;c", "b", "", false, "a;c", true},
      {"a;b;c", "c", "", false, "a;b", true},
      {"a;b;c", "a", "", false, "b;c", true},
      {"a;b;a", "a", "x", false, "x;b;x", true},
      {"a;b;a", "a", "x", true, "x;b", true},
      {"x;a", "a", "x", true, "x", true},  // the new value already there counts as the one
      {"a;x;x", "a", "x", true, "x", true},
      {"a,b;c", "b", "x", false, "a,x;c", true},
      {"a;b", "z", "x", false, "a;b", false},
      {"", "", "neu", false, "neu", true},
      {"", "a", "neu", false, "", false},
      {" a ; b ", "b", "c", false, "a;c", true},
  };
  for (const Case& c : cases) {
    std::string list = c.list;
    EXPECT_EQ(ReplaceListItem(list, c.oldValue, c.newValue, ";,", c.firstOnly), c.met) << c.list;
    EXPECT_EQ(list, c.result) << c.list << " " << c.oldValue << " -> " << c.newValue;
  }
}

TEST(StringHelpers, ContainsSortMonths) {
  EXPECT_TRUE(ContainsAnyOf({"Hoch"}, "Hochzeit", false));
  EXPECT_FALSE(ContainsAnyOf({"hoch"}, "Hochzeit", false));
  EXPECT_TRUE(ContainsAnyOf({"hoch"}, "Hochzeit", true));
  EXPECT_TRUE(ContainsAnyOf({"über"}, "ÜBERRASCHUNG", true));
  // The empty string is contained in any text, so one empty entry makes the result true, whereas
  // an empty list gives false.
  EXPECT_TRUE(ContainsAnyOf({"nichts", ""}, "Geburtstag", false));
  EXPECT_FALSE(ContainsAnyOf({}, "Geburtstag", false));

  StringList list{"b", "B", "ä", "a", "A", "Ab"};
  SortStringList(list);
  // The order is by bytes: capitals before small letters, and "ä" last because its UTF-8 bytes lie
  // above ASCII.
  EXPECT_EQ(list, (StringList{"A", "Ab", "B", "a", "b", "ä"}));

  EXPECT_EQ(MonthFromName("Jan"), 1);
  EXPECT_EQ(MonthFromName("Dec"), 12);
  // Names must match exactly, including case and the length of three letters; 0 stands for no
  // month.
  EXPECT_EQ(MonthFromName("jan"), 0);
  EXPECT_EQ(MonthFromName("Sept"), 0);
  EXPECT_EQ(MonthFromName(""), 0);
}

// Two-byte characters from U+00A0 to U+00FF become decimal references. For C3 A4 the code is 3 *
// 64 + 36 = 228. Two bytes grow to six here, so the block may have to be enlarged, and the length
// is passed by reference to report the new size.
TEST(StringHelpers, HtmlCharacterReferences) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"\xC3\xA4", "&#228;"},
      {"Gr\xC3\xBC\xC3\x9F" "e", "Gr&#252;&#223;e"},
      {"\xC2\xA0|\xC3\xBF", "&#160;|&#255;"},
      {"\xC2\x41", "\xC2\x41"},          // not a pair of the table
      {"\xC2\xC3\xA4", "\xC2&#228;"},    // the second byte of a bad pair starts the next one
      {"Ende\xC3", "Ende\xC3"},          // a lone byte at the end stays
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // the euro sign is not in the table
      {"plain ASCII", "plain ASCII"},
  };
  for (const Case& c : cases) {
    auto block = kv::GlobalMemory::CopyOf(c.in);
    size_t length = c.in.size();
    ASSERT_TRUE(EncodeHtmlEntities(block, length));
    EXPECT_EQ(length, c.out.size());
    // The view is cut to the reported length because the block itself may be larger than its text.
    EXPECT_EQ(std::string(block.View().substr(0, length)), c.out);
  }
  // Only the first `length` bytes count.
  auto block = kv::GlobalMemory::CopyOf(std::string("\xC3\xA4\xC3\xB6"));
  // The length covers the first letter only, so the second pair must not show up in the result.
  size_t length = 2;
  ASSERT_TRUE(EncodeHtmlEntities(block, length));
  EXPECT_EQ(std::string(block.View().substr(0, length)), "&#228;");
  kv::GlobalMemory null;
  length = 3;
  EXPECT_FALSE(EncodeHtmlEntities(null, length));
}

// The text has 7 characters in 11 bytes, with "ü" in bytes 3 and 4 and the euro sign in bytes 9 to
// 11. A cut inside a character moves back to its start, so a limit of 10 keeps 8 bytes.
TEST(StringHelpers, Utf8CutsKeepWholeCharacters) {
  const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";  // "Grüße €"
  EXPECT_EQ(CountUtf8Chars(text), 7u);
  EXPECT_EQ(CutUtf8Bytes(text, 3), "Gr");  // the "ü" would be split
  EXPECT_EQ(CutUtf8Bytes(text, 4), "Gr\xC3\xBC");
  EXPECT_EQ(CutUtf8Bytes(text, 10), "Gr\xC3\xBC\xC3\x9F" "e ");  // the euro sign needs three
  EXPECT_EQ(CutUtf8Bytes(text, 100), text);
  EXPECT_EQ(CutUtf8Bytes(text, 0), "");
  EXPECT_EQ(FirstUtf8Chars(text, 3), "Gr\xC3\xBC");
  EXPECT_EQ(FirstUtf8Chars(text, 7), text);
  EXPECT_EQ(FirstUtf8Chars(text, 0), "");
  // Values fill %s and %d in order and are inserted as text, "%%" becomes one percent sign, and
  // "%x" is left as it stands.
  EXPECT_EQ(FillTextValues("%s/%d %% %x", {"a", "1"}), "a/1 % %x");
}

TEST(StringHelpers, StringParser) {
  CStringParser parser("a,bb,,ccc");
  std::string token;
  std::vector<std::string> tokens;
  while (!parser.AtEnd()) {
    // A maximum of -1 means no limit. Two separators in a row give an empty token, so empty fields
    // keep their place.
    parser.GetNext(token, -1, ',');
    tokens.push_back(token);
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "bb", "", "ccc"}));

  CStringParser cut("abcdef|gh");
  // The limit shortens the token that is stored, not the reading: the parser still moves past the
  // separator, and the next call starts at "gh" instead of "cdef".
  cut.GetNext(token, 2, '|');
  EXPECT_EQ(token, "ab");
  cut.GetNext(token, 2, '|');
  EXPECT_EQ(token, "gh");
  EXPECT_TRUE(cut.AtEnd());
}

TEST(Helpers, ValuesAndAngles) {
  int32_t a = 3, b = 8;
  // Returns the old first value, which is also the new second one.
  EXPECT_EQ(SwapValues(a, b), 3);
  EXPECT_EQ(a, 8);
  EXPECT_EQ(b, 3);
  int32_t q1[4] = {1, 2, 3, 4}, q2[4] = {1, 2, 3, 4}, q3[4] = {1, 2, 3, 5};
  EXPECT_TRUE(IsSameValueQuad(q1, q2));
  EXPECT_FALSE(IsSameValueQuad(q1, q3));

  // The angle starts at the axis of the second argument and grows towards the first, from 0 up to
  // a full turn. So (1, 0) gives a quarter turn, (-1, 1) gives 315 degrees instead of -45, and the
  // zero vector gives 0.
  struct Case {
    int32_t a, b;
    double angle;
  } cases[] = {{1, 0, kPi / 2},  {-1, 0, 3 * kPi / 2}, {0, 0, 0},         {-1, 1, 2 * kPi - kPi / 4},
               {1, 1, kPi / 4}, {1, -1, 3 * kPi / 4},  {-1, -1, 5 * kPi / 4}, {0, -3, kPi}, {0, 7, 0}};
  for (const Case& c : cases) EXPECT_NEAR(VectorAngle(c.a, c.b), c.angle, 1e-12) << c.a << "," << c.b;

  EXPECT_EQ(FlipCurve0(42), 0);
  EXPECT_DOUBLE_EQ(FlipCurve1(100), 100 * (-0.15) + 44.5);
  EXPECT_DOUBLE_EQ(FlipCurve2(10), 10 * (-0.033) + 9.211);
  EXPECT_DOUBLE_EQ(FlipCurve3(1), -0.0067 + 1.7823);
}

TEST(Helpers, ScreenRequirements) {
  kv::MessageRecorder recorder;
  EXPECT_TRUE(CheckScreenRequirements(16, 1024, 768));
  EXPECT_TRUE(CheckScreenRequirements(32, 1920, 1080));
  EXPECT_TRUE(recorder.Messages().empty());
  // Width, height and colour depth must each be sufficient: 1280 does not make up for 720 lines,
  // nor 800 lines for a width of 800. Each failed check adds one message.
  EXPECT_FALSE(CheckScreenRequirements(32, 1280, 720));
  EXPECT_FALSE(CheckScreenRequirements(15, 1024, 768));
  EXPECT_FALSE(CheckScreenRequirements(32, 800, 800));
  ASSERT_EQ(recorder.Messages().size(), 3u);
  const kv::MessageRequest& m = recorder.Messages()[0];
  EXPECT_EQ(m.text, "Bitte ändern Sie Ihre Bildschirmeinstellungen in 1024x768 und 16 Bit-Farbe! ");
  EXPECT_EQ(m.caption, "Kolvane Lunavel 2008");
  EXPECT_EQ(m.type, kv::MB_OK | kv::MB_ICONERROR);
}

}  // namespace
