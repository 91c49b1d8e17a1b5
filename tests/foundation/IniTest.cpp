/*
 * Checks CIni against a real file in a temporary directory. The tests work from two sides: some
 * lay down raw text with Write and query it through the getters, others call the writers and
 * compare the stored text or the exact file bytes. gtest builds a new fixture for each test, so
 * the file is absent until the test creates it. Table-driven tests reuse one key or rewrite the
 * whole file for each row, which keeps the rows independent.
 */
#include "foundation/Ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::test::ReadFile;
using kv::test::TempDir;
using kv::test::WriteFile;

class IniTest : public ::testing::Test {
 protected:
  std::string Path() const { return (dir_ / "settings.ini").string(); }
  // Bypasses CIni, so a test can set up line endings, stray lines and duplicates exactly as it
  // needs them.
  void Write(const std::string& text) { WriteFile(Path(), text); }
  std::string Read() const { return ReadFile(Path()); }

  // Must stay declared ahead of ini_: members are initialised in declaration order, and the
  // initialiser of ini_ calls Path(), which reads dir_.
  TempDir dir_;
  CIni ini_{Path().c_str()};
};

TEST_F(IniTest, MissingFileReadsAsEmptyAndRemovalsLeaveItMissing) {
  EXPECT_EQ(ini_.GetString("Settings", "Name", "vorgabe"), "vorgabe");
  EXPECT_EQ(ini_.GetString("Settings", "Name"), "");
  EXPECT_EQ(ini_.GetInt("Settings", "Count", 7), 7);
  EXPECT_FALSE(ini_.HasSection("Settings"));
  // The stale entry proves that the call clears the vector even when there is nothing to list.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(ini_.ListSections(names), 0u);
  EXPECT_TRUE(names.empty());
  // Removing what is not there counts as success, and it must not create the file as a side
  // effect.
  EXPECT_TRUE(ini_.RemoveKey("Settings", "Name"));
  EXPECT_TRUE(ini_.RemoveSection("Settings"));
  EXPECT_FALSE(fs::exists(Path()));
}

TEST_F(IniTest, WritesCreateFileSectionAndKey) {
  ASSERT_TRUE(ini_.WriteString("Settings", "Name", "Fotobuch"));
  // A newly created file gets CRLF line ends, with no blank line between sections.
  EXPECT_EQ(Read(), "[Settings]\r\nName=Fotobuch\r\n");
  ASSERT_TRUE(ini_.WriteString("settings", "Size", "A4"));
  // A null value is stored as an empty one. It does not delete the key, as it would with
  // WritePrivateProfileString.
  ASSERT_TRUE(ini_.WriteString("Print", "Copies", nullptr));
  // The match ignores case, so this replaces the value in place: the section and key keep their
  // first spelling and position, and Size stays behind Name.
  ASSERT_TRUE(ini_.WriteString("SETTINGS", "NAME", "Kalender"));
  EXPECT_EQ(Read(), "[Settings]\r\nName=Kalender\r\nSize=A4\r\n[Print]\r\nCopies=\r\n");
  EXPECT_TRUE(ini_.HasKey("print", "copies"));
  EXPECT_FALSE(ini_.WriteString(nullptr, "Name", "x"));
  EXPECT_FALSE(ini_.WriteString("Settings", nullptr, "x"));
}

TEST_F(IniTest, NamesIgnoreCaseFirstMatchWinsValuesAreTrimmed) {
  // The orphan line belongs to no section. The second pfad is shadowed by the first, and "[ FOTOS
  // ]" trims and folds to the same name as "[Fotos]", so its keys cannot be reached.
  Write("; Kommentar\n"
        "orphan=not in a section\n"
        "[Fotos]\n"
        "  Pfad =  /home/anna/Bilder  \n"
        "pfad=second\n"
        ";Pfad=comment\n"
        "\n"
        "[ FOTOS ]\n"
        "extra=hidden by the first section\n"
        "[Grüße]\n"
        "Text=Schöne Grüße\n");
  EXPECT_EQ(ini_.GetString("fotos", "PFAD"), "/home/anna/Bilder");
  // Names passed in by the caller are trimmed too, not just those in the file.
  EXPECT_EQ(ini_.GetString(" Fotos ", " pfad "), "/home/anna/Bilder");
  EXPECT_FALSE(ini_.HasKey("Fotos", "extra"));
  EXPECT_FALSE(ini_.HasKey("Fotos", ";Pfad"));
  // Case folding reaches beyond ASCII: Ü in the query matches ü in the file.
  EXPECT_EQ(ini_.GetString("GRÜßE", "TEXT"), "Schöne Grüße");
  std::vector<std::string> names;
  // The repeated section is listed once, under its first spelling.
  EXPECT_EQ(ini_.ListSections(names), 2u);
  EXPECT_EQ(names, (std::vector<std::string>{"Fotos", "Grüße"}));
}

TEST_F(IniTest, WritesKeepTheRestOfTheFileByteForByte) {
  // Begins with a UTF-8 byte order mark and uses bare LF, uneven spacing and a line without an
  // equals sign, all of which an edit elsewhere has to preserve.
  const std::string original =
      "\xEF\xBB\xBF; Einstellungen\n[A]\nk1 = eins \n\n[B]\nweird line\nk2=zwei\n";
  Write(original);
  ASSERT_TRUE(ini_.WriteString("A", "neu", "x"));
  // The new key goes behind the last non-blank line of its section, ahead of the separating blank
  // line, and takes over the LF ending of this file instead of CRLF.
  EXPECT_EQ(Read(), "\xEF\xBB\xBF; Einstellungen\n[A]\nk1 = eins \nneu=x\n\n[B]\nweird line\nk2=zwei\n");
  ASSERT_TRUE(ini_.RemoveKey("a", "NEU"));
  EXPECT_EQ(Read(), original);
  // Bytes that are not UTF-8 survive as they are and keep names apart.
  ASSERT_TRUE(ini_.WriteString("B", "k2", "M\xFC" "nchen"));
  EXPECT_EQ(ini_.GetString("B", "k2"), "M\xFC" "nchen");
  // The literal is split because "e" is a hex digit and would otherwise extend the \xDF escape. If
  // undecodable bytes were all mapped to one substitute, the two names would collide and the
  // second write would overwrite the first.
  ASSERT_TRUE(ini_.WriteString("B", "Gr\xFC\xDF" "e", "1"));
  ASSERT_TRUE(ini_.WriteString("B", "GR\xE4\xDF" "E", "2"));
  EXPECT_EQ(ini_.GetString("b", "gr\xFC\xDF" "e"), "1");
  EXPECT_EQ(ini_.GetString("b", "gr\xE4\xDF" "e"), "2");
}

TEST_F(IniTest, RefusesWhatWouldNotReadBack) {
  Write("[A]\nk=v\n");
  // Each row would parse differently when read again. The line break would start a new line, "k=x"
  // would come back as key k with value "x=v", "A]" would close the header early, and the blank
  // key trims to nothing. "[k" would look like a header and ";k" like a comment.
  const char* bad[][3] = {
      {"A", "k", "two\nlines"}, {"A", "k=x", "v"}, {"A]", "k", "v"},
      {"A", " ", "v"},          {"A", "[k", "v"},  {"A", ";k", "v"},
  };
  for (const auto& b : bad) EXPECT_FALSE(ini_.WriteString(b[0], b[1], b[2])) << b[1] << b[2];
  EXPECT_EQ(Read(), "[A]\nk=v\n");
}

TEST_F(IniTest, UnreadableFileIsNeverReplaced) {
  fs::create_directories(Path());  // a folder where the file should be
  EXPECT_EQ(ini_.GetString("A", "k", "d"), "d");
  // A write has to keep the existing content, so failing to read it must stop the write; treating
  // it as empty would lose the rest.
  EXPECT_FALSE(ini_.WriteString("A", "k", "v"));
  // Unlike a missing file, where removal succeeds, an unreadable one makes removal fail.
  EXPECT_FALSE(ini_.RemoveSection("A"));
  EXPECT_TRUE(fs::is_directory(Path()));
  CIni noPath;
  EXPECT_FALSE(noPath.WriteString("A", "k", "v"));
}

TEST_F(IniTest, FilePath) {
  EXPECT_EQ(ini_.GetFilePath(), Path());
  // A null buffer asks for the length, without the terminator.
  EXPECT_EQ(ini_.GetFilePath(nullptr, 0), Path().size());
  char small[5];
  // Five bytes hold four characters and the terminator; the result counts only the characters
  // copied.
  EXPECT_EQ(ini_.GetFilePath(small, sizeof small), 4u);
  EXPECT_EQ(std::string(small), Path().substr(0, 4));
  ini_.SetFilePath(nullptr);
  EXPECT_EQ(ini_.GetFilePath(), "");
}

TEST_F(IniTest, IntegersInEveryBase) {
  struct Case {
    int value;
    int base;
    const char* written;
  };
  // Outside base 10 a negative number is written as its 32-bit two's complement, so -5 in base 16
  // is 2^32 - 5 = FFFFFFFB. Base 7 falls back to decimal in both directions: real base 7 would
  // write 42 as 60.
  const Case cases[] = {
      {-5, 10, "-5"}, {-5, 16, "FFFFFFFB"}, {255, 16, "FF"}, {5, 2, "101"},
      {0, 2, "0"},    {8, 8, "10"},        {42, 7, "42"},   {-1, 2, "11111111111111111111111111111111"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ini_.WriteInt("N", "v", c.value, c.base));
    EXPECT_EQ(ini_.GetString("N", "v"), c.written) << c.value << " base " << c.base;
    // The default 99 is not among the case values, so a failed read cannot pass as a match.
    EXPECT_EQ(ini_.GetInt("N", "v", 99, c.base), c.value) << c.written;
  }
  struct Read {
    const char* text;
    int base;
    unsigned expected;
  };
  // Parsing stops at the first character that is no digit of the base: "12abc" gives 12, and "102"
  // in base 2 reads just "10", which is 2. Text without a leading digit gives 0, not the default.
  // Negative input wraps around, while too large a number is capped at 0xFFFFFFFF.
  const Read reads[] = {
      {"-5", 10, 0xFFFFFFFBu},     {"0x1f", 16, 31},   {"12abc", 10, 12}, {"abc", 10, 0},
      {"99999999999", 10, 0xFFFFFFFFu}, {"777", 8, 511}, {"102", 2, 2},     {"+7", 10, 7},
  };
  for (const Read& r : reads) {
    ASSERT_TRUE(ini_.WriteString("N", "r", r.text));
    EXPECT_EQ(ini_.GetUInt("N", "r", 1234, r.base), r.expected) << r.text;
  }
  ASSERT_TRUE(ini_.WriteString("N", "empty", ""));
  // An empty value yields the default, unlike "abc" above, which yields 0.
  EXPECT_EQ(ini_.GetInt("N", "empty", 17), 17);

  ASSERT_TRUE(ini_.WriteUInt("N", "u", 4000000000u, 10));
  EXPECT_EQ(ini_.GetString("N", "u"), "4000000000");
  // A missing key counts as 0. The base applies to reading and writing alike: 0 + 3 is stored as
  // "3", then 3 + 10 = 13 as "D".
  ASSERT_TRUE(ini_.AddToInt("N", "counter", 3, 16));
  ASSERT_TRUE(ini_.AddToInt("N", "counter", 10, 16));
  EXPECT_EQ(ini_.GetString("N", "counter"), "D");
  ASSERT_TRUE(ini_.AddToUInt("N", "u", 1));
  EXPECT_EQ(ini_.GetUInt("N", "u", 0), 4000000001u);
}

TEST_F(IniTest, BooleansDoublesAndCharacters) {
  // Words match in any case, and non-zero numbers such as 2 and -1 count as true.
  const std::pair<const char*, bool> bools[] = {
      {"YES", true}, {"True", true}, {"0", false}, {"2", true}, {"no", false}, {"-1", true},
  };
  for (const auto& [text, expected] : bools) {
    ASSERT_TRUE(ini_.WriteString("B", "v", text));
    // The default is the opposite of the expected result, so text that is not recognised fails the
    // check.
    EXPECT_EQ(ini_.GetBool("B", "v", !expected), expected) << text;
  }
  EXPECT_TRUE(ini_.GetBool("B", "missing", true));
  // A missing flag counts as false, so the first toggle stores "1".
  ASSERT_TRUE(ini_.ToggleBool("B", "flag"));
  EXPECT_EQ(ini_.GetString("B", "flag"), "1");
  ASSERT_TRUE(ini_.ToggleBool("B", "flag"));
  EXPECT_EQ(ini_.GetString("B", "flag"), "0");

  ASSERT_TRUE(ini_.WriteDouble("D", "v", 2.5));
  EXPECT_EQ(ini_.GetString("D", "v"), "2.500000");
  ASSERT_TRUE(ini_.WriteDouble("D", "v", -1.0 / 3, 2));
  EXPECT_EQ(ini_.GetString("D", "v"), "-0.33");
  // The value read back is the rounded text, not the -1/3 that was passed in.
  EXPECT_DOUBLE_EQ(ini_.GetDouble("D", "v", 9), -0.33);
  ASSERT_TRUE(ini_.AddToDouble("D", "sum", 1.25));
  // The first call stored 1.250000; adding 1.25 gives 2.5, written with the one decimal asked for
  // here.
  ASSERT_TRUE(ini_.AddToDouble("D", "sum", 1.25, 1));
  EXPECT_EQ(ini_.GetString("D", "sum"), "2.5");
  EXPECT_DOUBLE_EQ(ini_.GetDouble("D", "missing", 4.5), 4.5);

  ASSERT_TRUE(ini_.WriteChar("C", "v", 'x'));
  EXPECT_EQ(ini_.GetChar("C", "v", '?'), 'x');
  EXPECT_EQ(ini_.GetChar("C", "missing", '?'), '?');
}

TEST_F(IniTest, BinaryPointsAndRectangles) {
  const uint8_t data[] = {0x00, 0x0A, 0xFF, 0x1B};
  ASSERT_TRUE(ini_.WriteBinary("Bin", "data", data, sizeof data));
  EXPECT_EQ(ini_.GetString("Bin", "data"), "000AFF1B");
  ASSERT_TRUE(ini_.AppendBinary("Bin", "data", data, 1));
  EXPECT_EQ(ini_.GetString("Bin", "data"), "000AFF1B00");
  EXPECT_EQ(ini_.GetBinary("Bin", "data", nullptr, 0), 5u);

  uint8_t out[8] = {};
  // One bad digit voids the whole value: even the valid leading 0A is not delivered.
  ASSERT_TRUE(ini_.WriteString("Bin", "v", "0A1G"));
  EXPECT_EQ(ini_.GetBinary("Bin", "v", out, sizeof out), 0u);
  ASSERT_TRUE(ini_.WriteString("Bin", "v", "0A1B"));
  // The last argument is an offset in bytes, not digits. Offset 1 skips 0A and yields 1B; offset 2
  // is the end of the data and yields nothing.
  EXPECT_EQ(ini_.GetBinary("Bin", "v", out, sizeof out, 1), 1u);
  EXPECT_EQ(out[0], 0x1B);
  EXPECT_EQ(ini_.GetBinary("Bin", "v", out, sizeof out, 2), 0u);
  // A buffer that is too small receives the bytes that fit.
  EXPECT_EQ(ini_.GetBinary("Bin", "v", out, 1), 1u);
  EXPECT_EQ(out[0], 0x0A);

  // Stored as two 32-bit integers, low byte first: -3 is FFFFFFFD and becomes FDFFFFFF, 70000 is
  // 0x00011170 and becomes 70110100.
  ASSERT_TRUE(ini_.WritePoint("Geo", "pt", {-3, 70000}));
  EXPECT_EQ(ini_.GetString("Geo", "pt"), "FDFFFFFF70110100");
  const CIni::Point pt = ini_.GetPoint("Geo", "pt", {});
  EXPECT_EQ(pt.x, -3);
  EXPECT_EQ(pt.y, 70000);
  ASSERT_TRUE(ini_.WriteRect("Geo", "rc", {1, 2, 3, 4}));
  const CIni::Rect rc = ini_.GetRect("Geo", "rc", {});
  // Gives each side its own decimal digit, so swapped fields would change the sum.
  EXPECT_EQ(rc.left + rc.top * 10 + rc.right * 100 + rc.bottom * 1000, 4321);
  // Too short for a rectangle: the default comes back.
  EXPECT_EQ(ini_.GetRect("Geo", "pt", {9, 9, 9, 9}).left, 9);
  EXPECT_EQ(ini_.GetPoint("Geo", "missing", {5, 6}).y, 6);
}

TEST_F(IniTest, ListsSplitTrimAndJoin) {
  ASSERT_TRUE(ini_.WriteString("L", "v", "rot, grün ,,blau , "));
  struct Case {
    const char* delimiter;
    bool trim;
    std::vector<std::string> expected;
  };
  // Empty items are dropped. A delimiter of several characters matches only as a whole, so ", "
  // splits once, and an empty or null delimiter returns the value as a single item.
  const Case cases[] = {
      {",", true, {"rot", "grün", "blau"}},
      {",", false, {"rot", " grün ", "blau "}},  // the stored value was trimmed
      {"", true, {"rot, grün ,,blau ,"}},
      {nullptr, true, {"rot, grün ,,blau ,"}},
      {", ", true, {"rot", "grün ,,blau ,"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> items;
    EXPECT_EQ(ini_.GetList("L", "v", items, c.delimiter, c.trim), c.expected.size());
    EXPECT_EQ(items, c.expected) << (c.delimiter ? c.delimiter : "null") << c.trim;
  }
  std::vector<std::string> none{"stale"};
  EXPECT_EQ(ini_.GetList("L", "missing", none), 0u);
  EXPECT_TRUE(none.empty());

  // The size counts a terminator per item but not the closing one: 3 + 5 + 4 bytes plus 3 is 15,
  // with ü taking two bytes in UTF-8. The buffer therefore needs one byte more.
  const size_t needed = ini_.GetList("L", "v", nullptr, 0);
  EXPECT_EQ(needed, std::strlen("rot") + std::strlen("grün") + std::strlen("blau") + 3);
  std::vector<char> buffer(needed + 1, 'x');
  EXPECT_EQ(ini_.GetList("L", "v", buffer.data(), buffer.size()), needed);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string("rot\0grün\0blau\0\0", needed + 1));
  // "rot" with its terminator takes 4 bytes; "grün" would need 6 more plus the closing null, 11 in
  // all. Items are never cut, and the list still ends in a double null.
  char small[8];
  EXPECT_EQ(ini_.GetList("L", "v", small, sizeof small), 4u);  // only "rot" fits whole
  EXPECT_EQ(std::string(small, 5), std::string("rot\0\0", 5));

  const std::vector<std::string> items{"a", "b", "c"};
  ASSERT_TRUE(ini_.WriteList("L", "w", items));
  EXPECT_EQ(ini_.GetString("L", "w"), "a,b,c");
  ASSERT_TRUE(ini_.WriteList("L", "w", items, 2, ";"));
  EXPECT_EQ(ini_.GetString("L", "w"), "a;b");
  // A count beyond the end is limited to the three items. An empty delimiter writes commas here,
  // whereas GetList takes it as no splitting.
  ASSERT_TRUE(ini_.WriteList("L", "w", items, 10, ""));
  EXPECT_EQ(ini_.GetString("L", "w"), "a,b,c");
  ASSERT_TRUE(ini_.AppendToString("L", "w", ",d"));
  EXPECT_EQ(ini_.GetString("L", "w"), "a,b,c,d");
}

TEST_F(IniTest, KeysAndLinesOfASection) {
  Write("[S]\nalpha=1\n=no key\nno equals sign\n ; note\n beta = 2 \n\n[T]\ngamma=3\n");
  std::vector<std::string> keys;
  EXPECT_EQ(ini_.ListKeys("s", keys), 2u);
  EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "beta"}));
  std::vector<std::string> lines;
  // Lines without a usable key are kept here, though ListKeys skips them. Comments and blank lines
  // are left out, and only the outer spaces are trimmed.
  EXPECT_EQ(ini_.ListSectionLines("S", lines), 4u);
  EXPECT_EQ(lines, (std::vector<std::string>{"alpha=1", "=no key", "no equals sign", "beta = 2"}));
  char buffer[64];
  EXPECT_EQ(ini_.ListKeys("S", buffer, sizeof buffer), 11u);
  EXPECT_EQ(std::string(buffer, 12), std::string("alpha\0beta\0\0", 12));
  EXPECT_EQ(ini_.ListSections(nullptr, 0), 4u);
  EXPECT_EQ(ini_.ListKeys("missing", keys), 0u);
  EXPECT_TRUE(ini_.HasSection("t"));
  EXPECT_FALSE(ini_.HasKey("S", "no equals sign"));
}

TEST_F(IniTest, RemovingSectionsAndKeys) {
  Write("[A]\nk=1\nK=2\nother=3\n[B]\nx=1\n[a]\nk=4\n");
  // Both k and K go, since they are the same name, but only from the first matching section; the
  // later [a] keeps its k.
  ASSERT_TRUE(ini_.RemoveKey("a", "k"));
  EXPECT_EQ(Read(), "[A]\nother=3\n[B]\nx=1\n[a]\nk=4\n");
  // Removes every section of that name. Were the later [a] left, it would now become the first
  // match and its hidden keys would appear.
  ASSERT_TRUE(ini_.RemoveSection("A"));
  EXPECT_EQ(Read(), "[B]\nx=1\n");
  EXPECT_FALSE(ini_.HasSection("a"));
}

TEST_F(IniTest, DuplicatingAndRenamingSections) {
  struct Case {
    const char* source;
    const char* target;
    bool failIfExists;
    bool rename;
    bool ok;
    const char* after;
  };
  const std::string start = "[Src]\na=1\n;c\nb=2\n[Dst]\nold=x\n";
  // Only keys are copied, not the comment line. An existing target is emptied and refilled in
  // place under its own spelling, so old=x disappears. A target equal to the source apart from
  // case is refused, and renaming also removes the source.
  const Case cases[] = {
      {"Src", "New", false, false, true, "[Src]\na=1\n;c\nb=2\n[Dst]\nold=x\n[New]\na=1\nb=2\n"},
      {"Src", "dst", false, false, true, "[Src]\na=1\n;c\nb=2\n[Dst]\na=1\nb=2\n"},
      {"Src", "Dst", true, false, false, nullptr},
      {"Src", "SRC", false, false, false, nullptr},
      {"Missing", "New", false, false, false, nullptr},
      {"Src", "New", true, true, true, "[Dst]\nold=x\n[New]\na=1\nb=2\n"},
      {"src", "Dst", false, true, true, "[Dst]\na=1\nb=2\n"},
  };
  for (const Case& c : cases) {
    Write(start);
    const bool ok = c.rename ? ini_.RenameSection(c.source, c.target, c.failIfExists)
                             : ini_.DuplicateSection(c.source, c.target, c.failIfExists);
    EXPECT_EQ(ok, c.ok) << c.source << " -> " << c.target;
    // A null after means the call was refused and must have left the file unchanged.
    EXPECT_EQ(Read(), c.after ? c.after : start) << c.source << " -> " << c.target;
  }
}

TEST_F(IniTest, DuplicatingAndRenamingKeys) {
  struct Case {
    const char* fromSection;
    const char* fromKey;
    const char* toSection;
    const char* toKey;
    bool failIfExists;
    bool rename;
    bool ok;
    const char* after;
  };
  const std::string start = "[A]\nk=1\nj=2\n[B]\nm=3\n";
  // A new key is added at the end of the target section, an existing one takes the value in place,
  // and a missing section is created at the end of the file. A key cannot be copied onto itself,
  // even in another case.
  const Case cases[] = {
      {"A", "k", "B", "n", false, false, true, "[A]\nk=1\nj=2\n[B]\nm=3\nn=1\n"},
      {"A", "k", "A", "j", false, false, true, "[A]\nk=1\nj=1\n[B]\nm=3\n"},
      {"A", "k", "A", "j", true, false, false, nullptr},
      {"A", "k", "a", "K", false, false, false, nullptr},
      {"A", "missing", "B", "n", false, false, false, nullptr},
      {"A", "k", "C", "k", true, true, true, "[A]\nj=2\n[B]\nm=3\n[C]\nk=1\n"},
  };
  for (const Case& c : cases) {
    Write(start);
    const bool ok = c.rename ? ini_.RenameKey(c.fromSection, c.fromKey, c.toSection, c.toKey, c.failIfExists)
                             : ini_.DuplicateKey(c.fromSection, c.fromKey, c.toSection, c.toKey, c.failIfExists);
    EXPECT_EQ(ok, c.ok) << c.fromKey << " -> " << c.toKey;
    EXPECT_EQ(Read(), c.after ? c.after : start) << c.fromKey << " -> " << c.toKey;
  }
}

}  // namespace
