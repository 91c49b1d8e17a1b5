/*
 * Checks the text side of the horoscope readings, from single phrases up to a whole character
 * reading. The first tests call helper functions with fixed inputs: sign numbers, file names, text
 * line numbers, aspect sections and line breaks. Next a document is built line by line and
 * compared as RTF. The last group writes small data files, sets up a chart that selects among
 * them, runs the reading and examines both the lines in the document and the hints left in the
 * chart state. Those tests depend on their setup having run first, because folder, chart and
 * document are shared members.
 */
#include <gtest/gtest.h>

#include "horoscope/CharacterReading.h"
#include "horoscope/DataFiles.h"
#include "horoscope/ReadingText.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tests/horoscope/ReadingFilesFixture.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using kv::ReadingDocument;

TEST(ReadingText, SignOfALongitude) {
  // Signs count from 1 in steps of 30 degrees, after the longitude is brought into one turn: 725
  // is 5 degrees, so sign 1, and -390 is 330 degrees, so sign 12. The huge value must still yield
  // a sign within 1 to 12.
  const std::pair<double, int> cases[] = {{0, 1},    {29.99, 1}, {30, 2},     {359.9, 12},
                                          {360, 1},  {-0.5, 12}, {-0.2, 12},  {359.5, 12},
                                          {725, 1},  {-390, 12}, {1e300, 1}};
  for (auto [longitude, sign] : cases) EXPECT_EQ(kv::SignOfLongitude(longitude), sign) << longitude;
}

TEST(ReadingText, PhrasesAndFileNames) {
  // Arguments are first body, second body, aspect kind. The kind also selects the article, "ein
  // Trigon" but "eine Opposition".
  EXPECT_EQ(kv::AspectHeading(2, 3, 3), "die Venus und der Mars bilden ein Trigon");
  EXPECT_EQ(kv::AspectHeading(9, 10, 1), "die Sonne und der Mond bilden eine Konjunktion");
  EXPECT_EQ(kv::AspectHeading(1, 5, 2), "der Merkur und der Saturn bilden eine Opposition");
  EXPECT_EQ(kv::PlanetInHousePhrase(10, 7), "der Mond im 7. Haus:");
  // Sonne and Mond give a1_10.txt in either order; the ascendant's code is 12.
  EXPECT_EQ(kv::AspectFileName(9, 10), "a1_10.txt");
  // File codes differ from body numbers: body 9 becomes 1, body 10 stays 10, body 8 becomes 9 and
  // 0 becomes 12. The smaller code goes first, and the underscore appears when that code has one
  // digit, hence a1012.txt without it.
  EXPECT_EQ(kv::AspectFileName(10, 9), "a1_10.txt");
  EXPECT_EQ(kv::AspectFileName(0, 8), "a9_12.txt");
  EXPECT_EQ(kv::AspectFileName(10, 0), "a1012.txt");
  // The expected numbers fit 48 lines for a body, 24 for signs and then 24 for houses, two lines
  // an entry with the text on the second. Signs count from 0 here, houses from 1: Merkur's block
  // starts at 48, so sign 2 gives 48 + 2*2 + 1 = 53 and house 7 gives 48 + 24 + 6*2 + 1 = 85. The
  // Sun's block starts at 0, the Moon's at 432.
  EXPECT_EQ(kv::PlanetSignLine(1, 2), 53);
  EXPECT_EQ(kv::PlanetHouseLine(1, 7), 85);
  EXPECT_EQ(kv::PlanetSignLine(9, 0), 1);
  EXPECT_EQ(kv::PlanetHouseLine(10, 12), 479);
}

TEST(ReadingText, AspectSectionsOpenAtTheirKindAndCloseAtTen) {
  const std::vector<std::string> file = {"1", "Konjunktion eins", "ab", "2", "Opposition", "10",
                                         "nach dem Ende", "3", "Trigon~zweite Zeile", "1", "wieder eins"};
  // Another kind's marker leaves an open section open: two kinds may share one text.
  EXPECT_EQ(kv::AspectSection(file, 1), (std::vector<std::string>{"Konjunktion eins", "Opposition", "wieder eins"}));
  // The "10" closes the section, and the later "1" does not reopen it for kind 2.
  EXPECT_EQ(kv::AspectSection(file, 2), (std::vector<std::string>{"Opposition"}));
  // The tilde passes through untouched; turning it into a line break is a separate step.
  EXPECT_EQ(kv::AspectSection(file, 3), (std::vector<std::string>{"Trigon~zweite Zeile", "wieder eins"}));
  EXPECT_TRUE(kv::AspectSection(file, 4).empty());
  // "äb" is two characters in the file, so it is a marker line and never text.
  EXPECT_TRUE(kv::AspectSection({"5", "äb"}, 5).empty());
}

TEST(ReadingText, TildesBecomeLineBreaksAndCutWhatFollows) {
  EXPECT_EQ(kv::ConvertLineBreaks("eins~zwei~drei"), "eins\nzwei\ndrei");
  const std::string longTail(3000, 'x');
  // The limit of 2048 characters applies to the part after the tilde.
  EXPECT_EQ(kv::ConvertLineBreaks("a~" + longTail), "a\n" + std::string(2048, 'x'));
  // Umlauts count as one character each and are never split.
  std::string umlauts;
  for (int i = 0; i < 3000; ++i) umlauts += "ä";
  const std::string cut = kv::ConvertLineBreaks("~" + umlauts);
  EXPECT_TRUE(kv::IsValidUtf8(cut));
  // The size is in bytes: one for the line break, then 2048 umlauts of two bytes each.
  EXPECT_EQ(cut.size(), 1 + 2048 * 2);
}

TEST(ReadingText, RichTextHoldsSizesGlyphsAndEscapes) {
  ReadingDocument document;
  // A size holds for the lines written after it. RTF counts in half points, so 24 is expected as
  // \fs48 and 14 as \fs28.
  document.SetTextSize(24);
  document.WriteParagraph("Ausdeutung für {Anna}");
  document.SetTextSize(14);
  document.WriteHeadline("Bei Ihrer Geburt stand die Sonne im Löwen ");
  // The glyph joins the headline just written instead of starting a line. Sign 5 comes out as
  // 9804, since the zodiac characters start at 9800 for sign 1.
  document.WriteSignSymbol(5, true);
  document.WriteSignSymbol(6, false);  // option off: the glyph of before stays
  document.SetTextSize(12);
  std::vector<std::string> lines = {"erste~zweite", "c:\\pfad"};
  document.WriteLines(lines);
  EXPECT_EQ(lines[0], "erste\nzweite");  // the caller's list is converted too
  const std::string rtf = kv::ReadingToRtf(document, "Arial");
  EXPECT_NE(rtf.find("\\fs48\\b Ausdeutung f\\'fcr \\{Anna\\}\\par"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\qc\\f0\\fs28\\b Bei Ihrer Geburt stand die Sonne im L\\'f6wen {\\f1 \\u9804?}\\par"),
            std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("\\qj\\f0\\fs24\\b0 erste\\line zweite\\par"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("c:\\\\pfad"), std::string::npos);
  // The checks on the RTF string have run by now; what follows needs the external converter to
  // read the same text back.
  if (!kv::test::HaveCommand("unrtf")) GTEST_SKIP() << "unrtf missing";
  kv::test::TempDir dir;
  kv::test::WriteFile(dir / "deutung.rtf", rtf);
  const std::string text = kv::Cp1252ToUtf8(kv::test::RunCommand("unrtf --text " + (dir / "deutung.rtf").string() + " 2>/dev/null"));
  EXPECT_NE(text.find("Ausdeutung"), std::string::npos) << text;
  EXPECT_NE(text.find("{Anna}"), std::string::npos) << text;
  EXPECT_NE(text.find("zweite"), std::string::npos) << text;
}

// A data folder with small text files of our own, as the character reading finds them.
class CharacterReadingFiles : public kv::test::ReadingFilesFixture {
 protected:
  void SetUp() override {
    // The base setup must come first: it sets the program folder and fills the 480 planet texts
    // that the reading looks up.
    ReadingFilesFixture::SetUp();
    Put("anfang.txt", {"Einleitung"});
    for (int n = 1; n <= 12; ++n) {
      const std::string k = std::to_string(n);
      Put("s" + k + ".txt", {"Sonnenzeichen " + k});
      Put("g" + k + ".txt", {"Blau", "Berge", "Montag", "Freitag", "3, 7", "Italien", "Rom"});
      // The first line is the number of the ruling body, here 9 for the Sun; the text follows it.
      Put("a" + k + ".txt", {"9", "Aszendent " + k});
      Put("m" + k + ".txt", {"Meridian " + k});
    }
    Put("postfix1.txt", {"Schluss"});
    // The one aspect file written. The chart's second aspect would need a3_4.txt, which stays
    // absent to exercise the case without a text.
    Put("a1_10.txt", {"1", "Sonne und Mond vereint.", "10"});
    // Merkur in Zwillinge and house 7; the Sun at 359.5 (Fische), the ascendant in Widder.
    state_.natalPositions.fill(10.0);
    // 75 / 30 is 2 whole signs, so Merkur stands in sign 3, which is index 2 when its text line is
    // looked up.
    state_.natalPositions[1] = 75.0;
    state_.natalPositions[9] = 359.5;
    state_.houseCusps.fill(5.0);
    // 275 degrees lies in sign 10, Steinbock, which makes the reading use m10.txt for the
    // meridian.
    state_.houseCusps[9] = 275.0;
    state_.bodyHouses.fill(1);
    state_.bodyHouses[1] = 7;
    state_.aspectCount = 2;
    state_.aspectKind[0] = 1;
    state_.aspectFirst[0] = 9;
    state_.aspectSecond[0] = 10;
    state_.aspectKind[1] = 3;
    state_.aspectFirst[1] = 2;
    state_.aspectSecond[1] = 3;
  }
};

TEST_F(CharacterReadingFiles, WritesEveryPartInOrderWithItsSizes) {
  const kv::CharacterReadingResult result = kv::WriteCharacterReading(state_, "Anna", document_, false);
  ASSERT_TRUE(result.complete) << result.message;
  const auto texts = Texts();
  // Gives the position of the first line equal to the text, or the line count if there is none. A
  // missing text on the left of a comparison below therefore fails it.
  const auto at = [&](const std::string& text) {
    return static_cast<size_t>(std::find(texts.begin(), texts.end(), text) - texts.begin());
  };
  ASSERT_LT(at("Schluss"), texts.size());
  EXPECT_LT(at("Anna"), at("Einleitung"));
  EXPECT_LT(at("Einleitung"), at("Sonnenzeichen 12"));
  EXPECT_LT(at("Sonnenzeichen 12"), at("Ihr Glückstag ist: Montag"));
  EXPECT_LT(at("Aszendent 1"), at("Meridian 10"));
  EXPECT_LT(at("Meridian 10"), at("die Sonne und der Mond bilden eine Konjunktion"));
  EXPECT_EQ(document_.Lines()[at("Anna")].size, 24);
  EXPECT_EQ(document_.Lines()[at("Bedeutung Ihres Sonnenzeichens")].size, 14);
  EXPECT_EQ(document_.Lines()[at("Einleitung")].size, 12);
  // The trailing blank belongs to the line, and Has compares whole lines.
  EXPECT_TRUE(Has("Bei Ihrer Geburt stand die Sonne in den Fischen "));
  EXPECT_TRUE(Has("und diese Städte können etwas für Sie bedeuten: Rom"));
  // Ruler 9: the sentence ends with the Sun, and the Sun's section carries the ruler remark.
  EXPECT_TRUE(Has("Besondere Bedeutung in Ihrem Rorevuve hat der Geburtsgebieter. Dies ist bei Ihnen die Sonne."));
  EXPECT_EQ(at("Da die Sonne Ihr Geburtsgebieter ist, sind diese Aussagen für Sie besonders bedeutsam."),
            at("die Sonne in den Fischen: ") + 1);
  // Merkur in Zwillinge in house 7: lines 53 and 85.
  EXPECT_TRUE(Has("der Merkur in den Zwillingen: "));
  EXPECT_LT(at("Zeile 53"), at("der Merkur im 7. Haus:"));
  EXPECT_LT(at("der Merkur im 7. Haus:"), at("Zeile 85"));
  // The hint's source names both text lines used, sign before house, behind a star. An aspect's
  // source is its file name instead.
  EXPECT_EQ(state_.hintSources[0], "*53,85");
  EXPECT_EQ(state_.hintTexts[0], "der Merkur in den Zwillingen\nZeile 53\nder Merkur im 7. Haus:\nZeile 85");
  // The aspect with a file and the one without.
  EXPECT_EQ(state_.hintTexts[25], "die Sonne und der Mond bilden eine Konjunktion\nSonne und Mond vereint.");
  EXPECT_EQ(state_.hintSources[25], "a1_10.txt");
  EXPECT_EQ(state_.hintTexts[26], "keine Deutung vorhanden");
  EXPECT_EQ(state_.hintSources[26], "a3_4.txt");
  // Without a file the aspect gets a hint but no heading in the document.
  EXPECT_FALSE(Has("die Venus und der Mars bilden ein Trigon"));
  EXPECT_EQ(state_.hintTexts[10], "\nBesondere Bedeutung in Ihrem Rorevuve hat der Geburtsgebieter. Dies ist bei Ihnen die Sonne.\n"
                                  "Aszendent 1\r\n");
  EXPECT_EQ(state_.characterReadingDone, 1);
  for (const kv::ReadingLine& line : document_.Lines()) EXPECT_EQ(line.glyphSign, 0);
}

TEST_F(CharacterReadingFiles, GlyphsFollowTheSignHeadingsOnlyWithTheOption) {
  ASSERT_TRUE(kv::WriteCharacterReading(state_, "Anna", document_, true).complete);
  std::vector<std::pair<std::string, int>> glyphs;
  for (const kv::ReadingLine& line : document_.Lines())
    if (line.glyphSign != 0) glyphs.emplace_back(line.text, line.glyphSign);
  ASSERT_EQ(glyphs.size(), 13u);  // sun, ascendant, meridian, ten bodies
  EXPECT_EQ(glyphs[0], std::make_pair(std::string("Bei Ihrer Geburt stand die Sonne in den Fischen "), 12));
  EXPECT_EQ(glyphs[2], std::make_pair(std::string("Ihr Meridian ist im Steinbock "), 10));
  // Merkur opens the list of bodies, so its glyph comes right after the meridian's.
  EXPECT_EQ(glyphs[3], std::make_pair(std::string("der Merkur in den Zwillingen: "), 3));
}

TEST_F(CharacterReadingFiles, MissingOrDamagedFilesStopWithAMessageNamingThem) {
  // lastWritten is the final line in the document when the reading stops, which shows how far it
  // got before the bad file.
  struct Case {
    const char* file;
    std::vector<std::string> lines;  // empty: the file is removed
    const char* lastWritten;
  } cases[] = {
      {"anfang.txt", {}, "\n\n"},
      {"s12.txt", {}, "Bei Ihrer Geburt stand die Sonne in den Fischen "},
      {"g12.txt", {"Blau", "Berge"}, "Sonnenzeichen 12"},
      {"a1.txt", {"neun", "x"}, "Ihr Aszendent ist im Widder "},
      {"a1.txt", {"13", "x"}, "Ihr Aszendent ist im Widder "},
      {"m10.txt", {}, "Ihr Meridian ist im Steinbock "},
  };
  for (const Case& c : cases) {
    // Rewrites the files that the previous case removed or damaged. The document is not reset by
    // this, so it is cleared separately below.
    SetUp();
    if (c.lines.empty()) fs::remove(dir_ / c.file);
    else Put(c.file, c.lines);
    document_.Clear();
    const kv::CharacterReadingResult result = kv::WriteCharacterReading(state_, "Anna", document_, false);
    EXPECT_FALSE(result.complete) << c.file;
    EXPECT_NE(result.message.find(std::string("\"") + c.file + "\""), std::string::npos) << result.message;
    // back() on an empty list is undefined, so the test must stop here if nothing was written.
    ASSERT_FALSE(document_.Lines().empty());
    EXPECT_EQ(document_.Lines().back().text, c.lastWritten) << c.file;
  }
  // A "planeten.txt" that is too short ends the reading as well.
  SetUp();
  // 100 lines still cover Merkur's 53 and 85, but the Moon's block from 432 on is gone.
  state_.planetTexts.resize(100);
  document_.Clear();
  const kv::CharacterReadingResult result = kv::WriteCharacterReading(state_, "Anna", document_, false);
  EXPECT_FALSE(result.complete);
  EXPECT_NE(result.message.find("\"planeten.txt\""), std::string::npos);
  // Without a closing text the reading still ends and may be saved.
  SetUp();
  fs::remove(dir_ / "postfix1.txt");
  document_.Clear();
  EXPECT_TRUE(kv::WriteCharacterReading(state_, "Anna", document_, false).complete);
  // With no closing text, the blank line written before it remains as the last one.
  EXPECT_EQ(document_.Lines().back().text, "\n\n");
}

}  // namespace
