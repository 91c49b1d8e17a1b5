// Paper formats of print files and the page mapping from paper-format names to the
// papers of a print target.
#include <gtest/gtest.h>


#include "output/PrinterFile.h"
#include "output/PrinterMapping.h"
#include "output/PrinterPageType.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

// Twenty fields, each closed by a semicolon: the fifth is the orientation, the sixth and seventh
// the columns and rows, the nineteenth the paper format and the twentieth the description. The two
// literals join into one string, so the last field reads "Visitenkarten 10 St.".
constexpr char kCardLine[] =
    "Visitenkarten;Zweckform;C32010;Karte;Hoch;2;5;1.35;1.5;1;0;8.5;5.4;0;0;Rechteck;keine;x;A4;Visitenkarten 10 "
    "St.;";

TEST(PrinterPageType, ParsesTheLineFormat) {
  CPrinterPageType type;
  type.Parse(kCardLine);
  EXPECT_EQ(type.m_strKind, "Visitenkarten");
  EXPECT_EQ(type.m_strProducer, "Zweckform");
  EXPECT_EQ(type.m_strOrderNumber, "C32010");
  EXPECT_EQ(type.m_nColumns, 2);
  EXPECT_EQ(type.m_nRows, 5);
  EXPECT_FLOAT_EQ(type.m_fTopMargin, 1.35f);
  EXPECT_FLOAT_EQ(type.m_fWidth, 8.5f);
  EXPECT_FLOAT_EQ(type.m_fHeight, 5.4f);
  EXPECT_EQ(type.m_strPaperFormat, "A4");
  EXPECT_EQ(type.m_strDescription, "Visitenkarten 10 St.");
  EXPECT_TRUE(type.IsPortrait());

  // 19 fields: the description is missing; a last field without ";" is lost.
  std::string line(kCardLine);
  // The search starts one character before the closing semicolon, so it finds the one after "A4".
  // Keeping that one and erasing the rest leaves a line ending in "A4;", with nineteen closed
  // fields.
  line.erase(line.rfind(';', line.size() - 2) + 1);
  CPrinterPageType short19;
  short19.Parse(line);
  EXPECT_EQ(short19.m_strPaperFormat, "A4");
  EXPECT_EQ(short19.m_strDescription, "");
  short19.Parse(line + "Ohne Abschluss");
  EXPECT_EQ(short19.m_strDescription, "");

  // Comma decimals give the integer parts, whatever the process locale; "hoch" is portrait.
  CPrinterPageType comma;
  {
    // The braces end this object's life before the checks, so only the parsing runs while it is
    // active.
    kv::test::GermanNumbers german;
    EXPECT_EQ(german.Active(), kv::test::GermanNumbers::Available());
    // Numbers are read as far as they make sense: "3x" gives 3, "1,35" stops at the comma and
    // gives 1, "2.5e1" gives 25, and the empty field and "abc" give 0.
    comma.Parse("a;b;c;d;hoch;3x;4;1,35;2.5e1;;-0.5;abc;7;0;0;s;k;e;A4;D;");
  }
  EXPECT_FLOAT_EQ(comma.m_fTopMargin, 1.0f);
  EXPECT_FLOAT_EQ(comma.m_fLeftMargin, 25.0f);
  EXPECT_FLOAT_EQ(comma.m_fColumnGap, 0.0f);
  EXPECT_FLOAT_EQ(comma.m_fRowGap, -0.5f);
  EXPECT_FLOAT_EQ(comma.m_fWidth, 0.0f);
  EXPECT_EQ(comma.m_nColumns, 3);
  EXPECT_TRUE(comma.IsPortrait());
  CPrinterPageType landscape;
  // A line may stop early; the five fields present are enough to decide the orientation.
  landscape.Parse("a;b;c;d;Quer;");
  EXPECT_FALSE(landscape.IsPortrait());
}

TEST(PrinterPageType, EqualityAndStableSort) {
  CPrinterPageType type;
  type.Parse(kCardLine);
  auto clone = type.Clone();
  EXPECT_TRUE(type.IsEqual(*clone));
  // Text is compared without regard to case, so this change keeps the two equal.
  clone->m_strProducer = "ZWECKFORM";
  EXPECT_TRUE(type.IsEqual(*clone));
  // Sizes have no tolerance of this order: a thousandth more in width makes the types differ.
  clone->m_fWidth += 0.001f;
  EXPECT_FALSE(type.IsEqual(*clone));

  CPrinterPageTypeList list;
  for (const char* description : {"beta", "Alpha", "gamma", "ALPHA", "alpha"}) {
    auto t = std::make_unique<CPrinterPageType>();
    t->m_strDescription = description;
    list.Add(std::move(t));
  }
  // Cloned before the first sort, so the descending sort below also starts from the insertion
  // order.
  auto copy = list.Clone();
  list.SortByDescription(true);
  std::vector<std::string> order;
  for (int i = 0; i < list.GetCount(); ++i) order.push_back(list.GetAt(i)->m_strDescription);
  // Case is ignored, so the three spellings of alpha tie and keep the order in which they were
  // added.
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "ALPHA", "alpha", "beta", "gamma"}));
  copy->SortByDescription(false);
  EXPECT_EQ(copy->GetAt(0)->m_strDescription, "gamma");
  // Ties are not reversed in a descending sort: after gamma and beta comes "Alpha", the first one
  // added, where a reversed ascending list would have "alpha".
  EXPECT_EQ(copy->GetAt(2)->m_strDescription, "Alpha");
}

TEST(PrinterMapping, SynonymLines) {
  using V = std::vector<std::string>;
  // Blanks around a name are trimmed, blanks inside it stay.
  EXPECT_EQ(CPrinterMappingList::ParseSynonymLine("Letter; US Letter ;"), (V{"Letter", "US Letter"}));
  // As in the page type lines, a last field without its semicolon is dropped.
  EXPECT_EQ(CPrinterMappingList::ParseSynonymLine("A4;Din A4"), (V{"A4"}));
  EXPECT_EQ(CPrinterMappingList::ParseSynonymLine("ohne"), V{});
  // Closed but empty fields count as names, one for each semicolon.
  EXPECT_EQ(CPrinterMappingList::ParseSynonymLine(";;"), (V{"", ""}));
}

TEST(PrinterMapping, SynonymsFindTheTargetsPaperWithoutADialog) {
  kv::test::TempDir dir;
  kv::test::WriteFile(dir / "Synonymous.dat", "Letter;US Letter;\r\nDin A4;A4;\r\n");
  CPrinterMappingList list;
  list.LoadSynonyms(dir / "Synonymous.dat");
  EXPECT_EQ(list.GetSynonymGroupCount(), 2);
  int dialogs = 0;
  // Counts the calls and returns an empty optional, which stands for a cancelled choice.
  list.SetPaperChooser([&](const std::string&, CPrinterObject&, const CPrinterPageType*) {
    ++dialogs;
    return std::optional<uint16_t>();
  });
  CPrinterPDF pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  // The file target calls it "Letter"; a print file says "US Letter".
  _tPRINTER_MAPPING* record = list.GetMapping(pdf, "us letter ", nullptr);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->paperId, 1);
  // The record keeps the caller's spelling apart from the trimmed blank; it does not take over the
  // target's name.
  EXPECT_EQ(record->formatName, "us letter");
  EXPECT_EQ(record->driverName, "Printer PDF Driver");
  EXPECT_EQ(list.GetMapping(pdf, "a4 ", nullptr)->paperId, 9);
  EXPECT_EQ(dialogs, 0);
  // One record each for "us letter" and "a4"; both were added by the lookup itself.
  EXPECT_EQ(list.GetCount(), 2);
  // A known record is returned as it is.
  EXPECT_EQ(list.GetMapping(pdf, "US LETTER", nullptr), record);
  // Nothing matches: the chooser is asked; a cancel gives null and remembers nothing.
  EXPECT_EQ(list.GetMapping(pdf, "Bierdeckel", nullptr), nullptr);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(list.GetCount(), 2);
  list.SetPaperChooser([](const std::string&, CPrinterObject&, const CPrinterPageType*) {
    return std::optional<uint16_t>(70);
  });
  ASSERT_NE(list.GetMapping(pdf, "Bierdeckel", nullptr), nullptr);
  // The chosen paper was stored under the target's driver name, and the lookup ignores case in
  // both names.
  EXPECT_EQ(list.FindMapping("printer pdf driver", "bierdeckel")->paperId, 70);
}

TEST(PrinterMapping, SavedRecordsComeBackAndRemovedOnesStayAway) {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  // The store is shared and persistent, so records left from earlier runs would spoil the counts
  // below.
  store.DeleteKeyTree(store.ProfileKey("PageMapping"));
  CPrinterMappingList list;
  list.Add({9, "Printer PDF Driver", "A4"});
  list.Add({300, "Fake Model", "Foto 10x15"});
  // The id lies above 32767, so it needs the full unsigned 16-bit range. The returned pointer is
  // what RemoveMapping takes later.
  _tPRINTER_MAPPING* gone = list.Add({65000, "Fake Model", "Riesig"});
  ASSERT_TRUE(list.SaveToRegistry());
  list.RemoveMapping(gone);
  // The first save has already stored "Riesig". This one must also clear the stale entry, as
  // writing just the two remaining records would let it come back on loading.
  ASSERT_TRUE(list.SaveToRegistry());

  CPrinterMappingList loaded;
  ASSERT_TRUE(loaded.LoadFromRegistry());
  ASSERT_EQ(loaded.GetCount(), 2);
  ASSERT_NE(loaded.FindMapping("Fake Model", "Foto 10x15"), nullptr);
  EXPECT_EQ(loaded.FindMapping("Fake Model", "Foto 10x15")->paperId, 300);
  EXPECT_EQ(loaded.FindMapping("Printer PDF Driver", "A4")->paperId, 9);
  EXPECT_EQ(loaded.FindMapping("Fake Model", "Riesig"), nullptr);

  // Loading appends; the first record of a pair wins.
  ASSERT_TRUE(loaded.LoadFromRegistry());
  // Two records from the first load and the same two again; nothing is merged.
  EXPECT_EQ(loaded.GetCount(), 4);
}

}  // namespace
