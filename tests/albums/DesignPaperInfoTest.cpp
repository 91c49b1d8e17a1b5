// The product lines of the design papers: which line belongs to a paper, and how far a
// short or damaged line fills the fields.
#include "albums/DesignPaperInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/document/ProductTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using kv::albums::DesignPaperInfo;
using kv::albums::ReadDesignPaperLines;

const std::string kFull = "Hersteller;2026;KV 1;Kat1;Kat2;A-1;Name;Blatt;A4;Beschreibung;ja;nein;1;frei;\\bilder;karo;bmp";

TEST(DesignPaperInfo, TheLineOfThePaperFillsAllFields) {
  struct Case {
    const char* name;
    std::string text;
    std::string url;
    bool found;
    std::string maker;        // field 1
    std::string sides;        // field 13
    std::string description;  // field 10
  } cases[] = {
      {"exact", kFull, "\\bilder\\karo.bmp", true, "Hersteller", "1", "Beschreibung"},
      {"letter case", kFull, "\\BILDER\\Karo.BMP", true, "Hersteller", "1", "Beschreibung"},
      {"other paper", kFull, "\\bilder\\linien.bmp", false, "", "", ""},
      {"two separators only", "\\bilder;karo;bmp", "\\bilder\\karo.bmp", false, "", "", ""},
      {"CR LF and a line before", "x;y\r\n" + kFull + "\r\n", "\\bilder\\karo.bmp", true, "Hersteller", "1",
       "Beschreibung"},
      // Fields never reach into the next line.
      {"short line", "Hersteller;2026;\\bilder;karo;bmp\nA;B;C;D;E;F;G;H;I;J;K;L;M;N", "\\bilder\\karo.bmp", true,
       "Hersteller", "", ""},
      // A later matching line fills the fields again; a complete line ends the search.
      {"short then full then other", "Alt;\\bilder;karo;bmp\n" + kFull + "\nNeu;2;3;4;5;6;7;8;9;10;11;12;13;;\\bilder;karo;bmp",
       "\\bilder\\karo.bmp", true, "Hersteller", "1", "Beschreibung"},
  };
  for (const Case& c : cases) {
    DesignPaperInfo info;
    ReadDesignPaperLines(c.text, c.url, info);
    EXPECT_EQ(info.found, c.found) << c.name;
    EXPECT_EQ(info.fields[0], c.maker) << c.name;
    EXPECT_EQ(info.fields[12], c.sides) << c.name;
    EXPECT_EQ(info.fields[9], c.description) << c.name;
    if (c.found) {
      EXPECT_EQ(info.folder, "\\bilder") << c.name;
      EXPECT_EQ(info.name, "karo") << c.name;
      EXPECT_EQ(info.extension, "bmp") << c.name;
    }
  }
}

TEST(DesignPaperInfo, TheFileIsReadBelowTheDataFolder) {
  kv::test::DataFolders folders;
  DesignPaperInfo info;
  EXPECT_FALSE(kv::albums::ReadDesignPaperFile("", "\\bilder\\karo.bmp", info));
  std::filesystem::create_directories(folders.Installed() / "DPBackgrounds");
  kv::test::WriteFile(folders.Installed() / "DPBackgrounds" / "DPB_Info.txt", kFull + "\n");
  EXPECT_TRUE(kv::albums::ReadDesignPaperFile("", "\\bilder\\karo.bmp", info));
  EXPECT_TRUE(info.found);
  EXPECT_EQ(info.fields[6], "Name");
}

}  // namespace
