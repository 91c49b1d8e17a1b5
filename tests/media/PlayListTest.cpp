/*
 * Checks the track list of a CD cover from its data to its ink, and the reader that gets titles,
 * artists and playing times out of MP3 files. A list is built in memory, sent through XML, archive
 * and clone, and compared field by field; then it is put into the page object, whose table is
 * rebuilt from the list's tracks and the style. The MP3 tests write their files into temporary
 * folders and also measure how many bytes the reading costs. Tests that need sox and lame or the
 * picture plug-ins are skipped without them, after the checks that do without.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "media/DrawPlayList.h"
#include "media/MP3Info.h"
#include "media/PlayListCommands.h"
#include "media/PlayListObject.h"
#include "tests/media/Id3Fixtures.h"
#include "tests/media/Mp3Fixtures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "tests/tables/TableTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A new document with a root element, for turning one element into text. Text() hangs the element
// under the root and leaves it there, so a second call on the same Doc would write both.
struct Doc {
  XmlDocument doc;
  Doc() {
    CreateXmlDocument(doc);
    InitXmlDocument(doc, "root", "");
  }
  std::string Text(const XmlElement& element) {
    AddChild(GetRootElement(doc), element, 0);
    size_t size = 0;
    kv::GlobalMemory text = SaveXmlDocumentToMemory(doc, size);
    // The memory block may be larger than the text in it, so only the `size` bytes reported by the
    // saving are taken.
    return std::string(text.View().substr(0, size));
  }
};

// Loading replaces what `doc` held before, and the element returned belongs to the new content. An
// element from an earlier call with the same `doc` must not be used any more.
XmlElement Parse(XmlDocument& doc, const std::string& xml) {
  const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(xml);
  doc = LoadXmlDocumentFromMemory(block, block.Size());
  return GetRootElement(doc);
}

// Track i is "Lied i" with a length ending in the last digit of i: track 1 has "3:41" and track 12
// has "3:42". Tests that look for a row's text count on this.
std::unique_ptr<CPlayListObject> ListOf(int tracks, int type = CPlayListObject::kOneArtist) {
  auto list = std::make_unique<CPlayListObject>();
  list->SetType(&type);
  for (int i = 1; i <= tracks; ++i)
    list->AddTail(std::make_unique<CCDTrackItem>("Lied " + std::to_string(i), "Sänger", "3:4" + std::to_string(i % 10)));
  return list;
}

// Every field set to something that is not its default.
std::unique_ptr<CPlayListObject> FullList() {
  auto list = ListOf(3, CPlayListObject::kSeveralArtists);
  // The ampersand has to be escaped in XML and restored on reading, so the round trip covers that
  // as well.
  const std::string title = "Sommer & Sonne", subtitle = "Verschiedene", disc = "a1b2", category = "rock";
  list->SetTitle(&title);
  list->SetSubtitle(&subtitle);
  list->SetDiscId(&disc);
  list->SetCategory(&category);
  LOGFONT font = list->GetFont();
  font.lfHeight = -46;
  font.lfWeight = 700;
  font.lfItalic = 1;
  font.lfUnderline = 1;
  font.lfCharSet = 200;
  kv::SetLogFontFaceName(font, "Times New Roman");
  list->SetFont(&font);
  // A COLORREF keeps red in its lowest byte: 0x123456 is red 0x56, green 0x34 and blue 0x12. Three
  // different bytes show a swap of red and blue, which a grey would hide.
  const LOGPEN pen{0, {3, 0}, 0x123456};
  list->SetBorder(&pen);
  const COLORREF color = 0x00FF8040;
  list->SetTextColor(&color);
  // A new list writes halign 1, valign 4 and effect 0, so a field lost on the way would fall back
  // to a value different from these.
  const int32_t left = 2, bottom = 8, effect = 0x91;
  list->SetHAlign(&left);
  list->SetVAlign(&bottom);
  list->SetEffect(&effect);
  list->GetBackground()->SetColor(0x00E0E0E0);
  return list;
}

// The -1 remains if the table does not fill in the count, which keeps a failed query apart from a
// table of zero rows.
int Rows(const CDrawTable& table) {
  int rows = -1;
  table.GetRowCount(rows);
  return rows;
}

int Width(const CDrawTable& table, int column) {
  int width = -1;
  table.GetColumnWidth(column, width);
  return width;
}

std::string CellText(const CDrawTable& table, int row, int column) {
  const CTableCellContent* cell = table.GetContent()->GetCell(row, column);
  return cell ? cell->GetText() : "<none>";
}

}  // namespace

// ---- the track list's stored forms ------------------------------------------------------

TEST(PlayListObject, ANewListWritesItsDefaultsAsWellFormedXml) {
  CPlayListObject list;
  Doc doc;
  const std::string xml = doc.Text(list.WriteXml(doc.doc));
  // Colours are written as signed 32-bit numbers: 0xFF000000 is 4278190080, and less 4294967296
  // that makes -16777216.
  for (const char* part : {"<cdtitleobject title=\"\" subtitle=\"\" discid=\"\" category=\"\" type=\"0\" halign=\"1\" "
                           "valign=\"4\" effect=\"0\" text_color=\"0\">",
                           "lfFaceName=\"Arial\"", "<border lopnStyle=\"5\"",
                           "<background type=\"0\" color=\"-16777216\"/>", "<tracks/>"})
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  EXPECT_EQ(list.GetFont().lfHeight, -67);
  kv::test::TempDir dir;
  kv::test::WriteFile(dir.Path() / "list.xml", xml);
  int status = -1;
  // The check of well-formedness is left out where xmllint is not installed. The comma expression
  // runs the command first, which fills `status`, and then compares that status with 0.
  if (kv::test::HaveCommand("xmllint"))
    EXPECT_EQ((kv::test::RunCommand("xmllint --noout '" + (dir.Path() / "list.xml").string() + "' 2>&1", &status), status), 0);
}

TEST(PlayListObject, XmlAndArchiveRoundTripsKeepEveryField) {
  const auto list = FullList();
  Doc doc;
  XmlElement element = list->WriteXml(doc.doc);
  CPlayListObject fromXml;
  fromXml.ReadXml(element);
  EXPECT_TRUE(fromXml.SameAs(*list));
  ASSERT_EQ(fromXml.GetCount(), 3);
  EXPECT_EQ(fromXml.GetTrack(2)->GetTitle(), "Lied 3");

  std::string bytes;
  {
    // The inner block destroys the writing archive before `bytes` is read, since an archive may
    // hold back data until it is closed.
    CArchive out(&bytes);
    list->Serialize(out);
  }
  CPlayListObject fromArchive;
  CArchive in(bytes);
  fromArchive.Serialize(in);
  // The archive form carries no background: it is the one of a new list.
  EXPECT_EQ(fromArchive.GetBackground()->GetColor(), CTableBackground::kNoColor);
  // The list's own colour 0x00E0E0E0 never reached the archive, so the original goes back to the
  // default colour before the two are compared.
  list->GetBackground()->SetColor(CTableBackground::kNoColor);
  EXPECT_TRUE(fromArchive.SameAs(*list));
  EXPECT_TRUE(list->Clone()->SameAs(*list));
}

TEST(PlayListObject, DamagedFormsReadBoundedAndFaceNamesAreCut) {
  XmlDocument doc;
  CPlayListObject list;
  list.ReadXml(Parse(doc, "<cdtitleobject type=\"x\"><font lfHeight=\"-20\"/><tracks><a title=\"T\"/></tracks>"
                          "</cdtitleobject>"));
  // The type "x" is not a number and reads as 0, the same value a new list has.
  EXPECT_EQ(list.GetType(), 0);
  EXPECT_EQ(kv::LogFontFaceName(list.GetFont()), "") << "a font without lfFaceName empties the face";
  EXPECT_EQ(list.GetFont().lfHeight, -20);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetTrack(0)->GetArtist(), "");

  CPlayListObject longFace;
  // The name has 40 letters and three umlauts, 46 bytes in UTF-8, while the array holds
  // LF_FACESIZE bytes with the closing zero. A result of exactly LF_FACESIZE - 1 shows that the
  // name was cut and is still terminated.
  longFace.ReadXml(Parse(doc, "<cdtitleobject><font lfFaceName=\"" + std::string(40, 'x') + "äöü\"/></cdtitleobject>"));
  const LOGFONT font = longFace.GetFont();
  EXPECT_EQ(strnlen(font.lfFaceName, LF_FACESIZE), size_t(LF_FACESIZE - 1));

  // A track count far past the bytes that follow is refused, not allocated.
  std::string bytes;
  {
    CArchive out(&bytes);
    CPlayListObject().Serialize(out);
  }
  // The archive of an empty list ends with its track count in four bytes. They are replaced by FF
  // FF FF 7F, which is 2147483647 with the lowest byte first, and no track follows.
  bytes.resize(bytes.size() - 4);
  bytes += std::string("\xFF\xFF\xFF\x7F", 4);
  CPlayListObject damaged;
  CArchive in(bytes);
  EXPECT_THROW(damaged.Serialize(in), kv::ArchiveError);
  // The exception must leave a usable, empty list behind, without tracks read halfway.
  EXPECT_EQ(damaged.GetCount(), 0);
}

TEST(PlayListObject, KeywordsAreFoundInTitlesAndArtistsButNeverInLengths) {
  auto list = ListOf(1);
  const std::string title = "ABC";
  list->SetTitle(&title);
  // The last argument set to true ignores case: "abc" finds the title "ABC" only then.
  EXPECT_FALSE(list->ContainsAnyKeyword({"abc"}, false));
  EXPECT_TRUE(list->ContainsAnyKeyword({"abc"}, true));
  EXPECT_TRUE(list->ContainsAnyKeyword({"sänger"}, true));
  // "3:41" is the length of the only track, so this would be found if lengths were searched too.
  EXPECT_FALSE(list->ContainsAnyKeyword({"3:41"}, true));
  CDrawPlayList object(CRect(0, 0, 100, 100), 1, 1);
  // The list moves into the object, and `list` is null from here on.
  object.SetPlayList(std::move(list));
  EXPECT_TRUE(object.ContainsAnyKeyword({"Lied"}, true, false, false));
  EXPECT_FALSE(object.ContainsAnyKeyword({"Lied"}, false, true, false));
}

// ---- the page object --------------------------------------------------------------------

TEST(DrawPlayList, TheToolsObjectHasTitleAndSubtitleRowsOverTheWholeWidth) {
  // The frame is 1000 wide and 101 high. Two heading rows get 101 / 2 = 50 each and the odd unit
  // is dropped, so the height becomes 100. Without tracks the outer columns need no room, and the
  // middle one takes the full 1000.
  CDrawPlayList object(CRect(100, 100, 1100, 201), 1, 1);
  EXPECT_FALSE(object.CanRotate());
  ASSERT_TRUE(object.PrepareContent());
  ASSERT_NE(object.GetPlayList(), nullptr);
  EXPECT_EQ(object.GetStyle(), 15u);
  EXPECT_EQ(Rows(object), 2);
  int columns = 0;
  object.GetColumnCount(columns);
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(Width(object, 0), 0);
  EXPECT_EQ(Width(object, 1), 1000);
  EXPECT_EQ(Width(object, 2), 0);
  EXPECT_EQ(object.GetRect().Height(), 100);
}

TEST(DrawPlayList, RowsColumnsAndTextsFollowTheStyleAndTheTracks) {
  CDrawPlayList object(CRect(0, 0, 2000, 1400), 1, 1);
  object.SetPlayList(ListOf(12));
  object.RebuildTable();
  // Two heading rows and 12 tracks make 14. Track n therefore stands in row n + 1, and row 13
  // holds track 12 with its length "3:42".
  EXPECT_EQ(Rows(object), 14);
  EXPECT_EQ(CellText(object, 2, 0), "1.");
  EXPECT_EQ(CellText(object, 13, 0), "12.");
  EXPECT_EQ(CellText(object, 13, 2), "3:42");
  EXPECT_GT(Width(object, 0), 10);
  // The outer columns are as wide as their texts need, and the middle one gets the rest, so that
  // the three fill the frame exactly.
  EXPECT_EQ(Width(object, 0) + Width(object, 1) + Width(object, 2), 2000);

  // Several artists: "A - T", or the title alone.
  auto several = ListOf(2, CPlayListObject::kSeveralArtists);
  several->GetTrack(1)->SetArtist("");
  object.SetPlayList(std::move(several));
  object.SetStyle(0);
  object.RebuildTable();
  EXPECT_EQ(Rows(object), 2);
  // Style 0 has no heading rows, so the first track is in row 0, and the text stands in column 0,
  // where style 15 showed the number.
  EXPECT_EQ(CellText(object, 0, 0), "Sänger - Lied 1");
  EXPECT_EQ(CellText(object, 1, 0), "Lied 2");

  // No parts and no tracks: no rows, the frame stays.
  const CRect frame = object.GetRect();
  object.SetPlayList(std::make_unique<CPlayListObject>());
  object.RebuildTable();
  // With no rows there is nothing to divide the height by, so the rebuild has to stop before it
  // works out a row height and must leave the rectangle alone.
  EXPECT_EQ(Rows(object), 0);
  EXPECT_EQ(object.GetRect(), frame);
}

TEST(DrawPlayList, HeightsRoundDownAndTheTextColumnKeepsTen) {
  CDrawPlayList object(CRect(0, 0, 30, 100), 1, 1);
  object.SetPlayList(ListOf(1));
  object.RebuildTable();
  EXPECT_EQ(Rows(object), 3);
  int height = 0;
  object.GetRowHeight(0, height);
  // Two headings and one track share a height of 100: 100 / 3 = 33 each, and the frame shrinks to
  // 3 * 33 = 99.
  EXPECT_EQ(height, 33);
  EXPECT_EQ(object.GetRect().Height(), 99);
  EXPECT_EQ(Width(object, 1), 10);
  // The outer columns leave less than 10 of the 30 units, so the text column gets its minimum and
  // the frame's width follows the sum of the columns.
  EXPECT_EQ(object.GetRect().Width(), Width(object, 0) + 10 + Width(object, 2));
}

TEST(DrawPlayList, ClonesAndStoredFormsKeepTheListAndStyle) {
  CDrawPlayList empty;
  // An object that was never given a list gives null instead of a clone, so a caller has to check
  // the result.
  EXPECT_EQ(empty.Clone(), nullptr);

  CDrawPlayList object(CRect(0, 0, 1000, 1000), 1, 1);
  object.SetPlayList(FullList());
  object.SetStyle(5);
  object.RebuildTable();
  auto clone = object.Clone();
  // This pointer only borrows: `clone` stays the owner and must live as long as `copy` is used.
  auto* copy = dynamic_cast<CDrawPlayList*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetStyle(), 5u);
  EXPECT_TRUE(copy->GetPlayList()->SameAs(*object.GetPlayList()));
  // The clone has a list of its own. With a shared one, a change to either object would show in
  // both.
  EXPECT_NE(copy->GetPlayList(), object.GetPlayList());

  Doc doc;
  XmlElement element = object.WriteXml(doc.doc);
  CDrawPlayList read;
  read.ReadXml(element);
  EXPECT_EQ(read.GetStyle(), 5u);
  ASSERT_NE(read.GetPlayList(), nullptr);
  EXPECT_TRUE(read.GetPlayList()->SameAs(*object.GetPlayList()));
  // Style 5 shows one heading row, which with three tracks makes 4. Nobody called RebuildTable on
  // `read`, so ReadXml has laid out the table itself.
  EXPECT_EQ(Rows(read), 4);

  std::string bytes;
  {
    CArchive out(&bytes);
    object.Serialize(out);
  }
  CDrawPlayList loaded;
  CArchive in(bytes);
  loaded.Serialize(in);
  ASSERT_NE(loaded.GetPlayList(), nullptr);
  EXPECT_EQ(loaded.GetPlayList()->GetCount(), 3);
  EXPECT_EQ(loaded.GetStyle(), 5u);

  // An object element without its track list gets an empty one when it is prepared.
  XmlDocument bare;
  CDrawPlayList plain;
  plain.ReadXml(Parse(bare, "<object type=\"playlist\"><position left=\"0\" top=\"0\" right=\"500\" bottom=\"300\"/></object>"));
  EXPECT_EQ(plain.GetPlayList(), nullptr);
  ASSERT_TRUE(plain.PrepareContent());
  ASSERT_NE(plain.GetPlayList(), nullptr);
  EXPECT_EQ(plain.GetPlayList()->GetCount(), 0);
  // The element names no style either, and the object ends up with 15, as one made by the tool
  // does.
  EXPECT_EQ(plain.GetStyle(), 15u);
}

TEST(DrawPlayList, AClonedPictureBackgroundIsLoadedAgainAndOutlivesTheOriginal) {
  // The plug-ins that load pictures come from here. Declared first, the manager is destroyed last,
  // after the objects that hold such pictures.
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  const std::string photo = (kv::test::Fixtures() / "eigenes_foto.png").string();
  auto original = std::make_unique<CDrawPlayList>(CRect(0, 0, 1000, 1000), 1, 1);
  {
    auto list = ListOf(2);
    list->GetBackground()->SetType(1);
    list->GetBackground()->SetFilePath(photo);
    if (!list->GetBackground()->LoadPicture()) GTEST_SKIP() << "the picture plug-ins are not built";
    original->SetPlayList(std::move(list));
  }
  original->RebuildTable();
  const CPictureInfo* originalPicture = original->GetPlayList()->GetBackground()->GetPicture();
  // The width is noted now because the original is destroyed further down. Its picture's address
  // is compared only while the original still exists.
  const int width = originalPicture->GetWidth();

  // The list alone and the whole object: each copy holds a picture of its own.
  const std::unique_ptr<CPlayListObject> listCopy = original->GetPlayList()->Clone();
  auto clone = original->Clone();
  auto* copy = dynamic_cast<CDrawPlayList*>(clone.get());
  ASSERT_NE(copy, nullptr);
  for (const CPlayListObject* list : {listCopy.get(), copy->GetPlayList()}) {
    const CTableBackground* background = list->GetBackground();
    EXPECT_EQ(background->GetType(), 1);
    EXPECT_EQ(background->GetFilePath(), photo);
    ASSERT_NE(background->GetPicture(), nullptr);
    EXPECT_NE(background->GetPicture(), originalPicture) << "no picture is shared";
    EXPECT_NE(background, original->GetPlayList()->GetBackground());
    EXPECT_EQ(background->GetPicture()->GetWidth(), width);
  }
  // The copy's cells paint its own background, also once the original is gone.
  original.reset();
  copy->RebuildTable();
  const CTableBackground* own = copy->GetPlayList()->GetBackground();
  // Cells without a background are passed over in the loops, so without this flag a table that
  // painted none would go through unnoticed.
  bool painted = false;
  for (int r = 0; r < Rows(*copy); ++r)
    for (int c = 0; c < 3; ++c)
      if (const CTableCellContent* cell = copy->GetContent()->GetCell(r, c))
        if (const CTableBackground* background = cell->GetBackground()) {
          // The cell must point at the background of the copy's list. A pointer carried over from
          // the original would lead to freed memory by now.
          EXPECT_EQ(background, own) << r << "," << c;
          EXPECT_EQ(background->GetPicture()->GetWidth(), width);
          painted = true;
        }
  EXPECT_TRUE(painted) << "the cells show the list's background";
  EXPECT_EQ(listCopy->GetBackground()->GetPicture()->GetWidth(), width);
}

TEST(DrawPlayList, CommandsSwapTheListAndTheStyleAndUndoThem) {
  CDrawPlayList object(CRect(0, 0, 1000, 1000), 1, 1);
  ASSERT_TRUE(object.PrepareContent());
  // The command takes over the new list and exchanges it with the object's on Do and Undo, so the
  // second Do below brings back the same four tracks. Rows: 4 + 2 headings = 6, and 2 with the
  // empty list.
  UndoRedo::CPlayListCommand replace(&object, ListOf(4));
  ASSERT_TRUE(replace.Do());
  EXPECT_EQ(Rows(object), 6);
  ASSERT_TRUE(replace.Undo());
  EXPECT_EQ(object.GetPlayList()->GetCount(), 0);
  EXPECT_EQ(Rows(object), 2);
  ASSERT_TRUE(replace.Do());

  UndoRedo::CPlayListStyleCommand style(&object, 1);
  ASSERT_TRUE(style.Do());
  // Style 1 keeps one of the two heading rows: 4 + 1 = 5.
  EXPECT_EQ(Rows(object), 5);
  ASSERT_TRUE(style.Undo());
  EXPECT_EQ(Rows(object), 6);
  // The same style again does not lay the table out anew.
  object.GetContent()->GetCell(2, 1)->SetText("unverändert");
  UndoRedo::CPlayListStyleCommand same(&object, 15);
  ASSERT_TRUE(same.Do());
  // Row 2 is the first track, below the two headings. A rebuild would write the track's title over
  // the text set by hand, so finding that text still there shows that none took place.
  EXPECT_EQ(CellText(object, 2, 1), "unverändert");
}

namespace {

// The ink box of a track list drawn at one pixel per 0.1 mm on a screen (dpi 0) or printed
// at `dpi`, on a bitmap that holds the page from its corner to 40 units beyond the frame;
// `frame` gets the frame in the bitmap's pixels. Empty: no ink.
CRect TrackListInk(CDrawPlayList& object, int dpi, CRect& frame) {
  // Page units are tenths of a millimetre, 254 to the inch. At 300 dpi the factor is 300 / 254 =
  // 1.181, so a frame from 40 to 120 runs from pixel 47 to 142, rounded to the nearest.
  const double scale = dpi ? dpi / 254.0 : 1.0;
  const auto px = [scale](int units) { return int(units * scale + 0.5); };
  const CRect rect = object.GetRect();
  frame = CRect(px(rect.left), px(rect.top), px(rect.right), px(rect.bottom));
  // The margin beyond the frame matters: ink that runs out at the right or the bottom still lands
  // on the bitmap and enlarges the box, instead of vanishing unnoticed.
  const int width = px(rect.right + 40), height = px(rect.bottom + 40);
  kv::test::TableCanvas canvas(width, height, dpi ? dpi : 96);
  if (dpi)
    object.PrintContent(&canvas.dc, &frame, 0, 0, 1, 1, CRect(), 0);
  else
    object.DrawContent(&canvas.dc, false, rect, CRect(0, 0, width, height), false);
  CRect box;
  kv::test::InkBox(canvas.dc, canvas.bitmap, width, height, box);
  return box;
}

}  // namespace

// A track list dragged as a small frame on a CD cover (5.7 x 0.8 cm, the cover's font of
// 3.8 mm) with the album and the artist read from three files: each heading line lies in
// a row of its own, one under the other, whole, on the screen and on paper.
TEST(DrawPlayList, HeadingLinesOfASmallFrameLieOneUnderTheOther) {
  const auto listWith = [](const std::string& title, const std::string& subtitle) {
    auto list = std::make_unique<CPlayListObject>();
    list->SetTitle(&title);
    list->SetSubtitle(&subtitle);
    LOGFONT font = list->GetFont();
    font.lfHeight = -38;
    list->SetFont(&font);
    // The tracks take their rows but draw nothing, so that the ink is the headings'.
    for (int i = 0; i < 3; ++i) list->AddTail(std::make_unique<CCDTrackItem>("", "", ""));
    return list;
  };
  for (const int dpi : {0, 300}) {
    SCOPED_TRACE(dpi ? "printed" : "on the screen");
    CRect boxes[2], frame;
    // Each pass fills only one heading, so that its ink can be measured by itself. The empty
    // heading keeps its row, because the rows follow the style and not the text: 2 + 3 tracks = 5
    // both times.
    for (int line = 0; line < 2; ++line) {
      CDrawPlayList object(CRect(40, 40, 610, 120), 1, 1);
      object.SetStyle(CDrawPlayList::kShowTitle | CDrawPlayList::kShowSubtitle);
      object.SetPlayList(line == 0 ? listWith("Sommer in Köln", "") : listWith("", "Die Prüfband"));
      object.RebuildTable();
      ASSERT_EQ(Rows(object), 5);
      boxes[line] = TrackListInk(object, dpi, frame);
      ASSERT_FALSE(boxes[line].IsRectEmpty()) << line;
    }
    SCOPED_TRACE(testing::Message() << "title " << boxes[0].top << "-" << boxes[0].bottom << ", subtitle "
                                    << boxes[1].top << "-" << boxes[1].bottom << ", frame " << frame.top << "-"
                                    << frame.bottom);
    CRect common;
    EXPECT_FALSE(common.IntersectRect(boxes[0], boxes[1])) << "the heading lines overlap";
    EXPECT_LE(boxes[0].bottom, boxes[1].top);
    // Each inside its own row of a fifth of the frame, nothing cut at the frame's top.
    const int row = frame.Height() / 5;
    // A row is 80 / 5 = 16 pixels on the screen and 95 / 5 = 19 in print. On the screen the
    // title's ink must lie below 40 and end by 57, and the subtitle's must lie between 55 and 73;
    // the one pixel either way allows for rounding.
    EXPECT_GT(boxes[0].top, frame.top) << "the title's top is cut";
    EXPECT_LE(boxes[0].bottom, frame.top + row + 1);
    EXPECT_GE(boxes[1].top, frame.top + row - 1);
    EXPECT_LE(boxes[1].bottom, frame.top + 2 * row + 1);
  }
}

// ---- MP3 files --------------------------------------------------------------------------

// Bytes this process has read from files so far.
uint64_t BytesReadByThisProcess() {
  // Linux lists the counters here as pairs of name and number. "rchar" counts bytes handed over by
  // read calls, also those from the page cache, for the whole process, so only the difference
  // around a single call says something. The result is 0 if the counter cannot be found.
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

TEST(MP3Info, AHugeFileOfZerosIsReadOnlyAsFarAsTheBound) {
  // 300 MB of zeros (sparse on the disk): no tag, no frame; the search for one stops early.
  kv::test::TempDir dir;
  const fs::path zeros = dir.Path() / "leer.mp3";
  std::ofstream(zeros).close();
  // Resizing gives the file its length of 314572800 bytes without writing them, so the test needs
  // neither the time nor the disk space.
  fs::resize_file(zeros, uint64_t(300) << 20);
  const uint64_t before = BytesReadByThisProcess();
  CMP3Info info;
  // Read reports whether the file could be read, not whether it found a tag: here it returns true
  // with empty texts and duration 0.
  EXPECT_TRUE(info.Read(zeros.string()));
  EXPECT_LT(BytesReadByThisProcess() - before, uint64_t(8) << 20);
  EXPECT_EQ(info.GetTitle(), "");
  EXPECT_EQ(info.GetDuration(), 0);

  // A tagged file with the zeros in front of its frames still gives its tag.
  if (!kv::test::HaveMp3Tools()) GTEST_SKIP() << "sox and lame are needed to make MP3 files";
  // The helper puts its tone and its cover picture into the parent of the folder it is given, so
  // "cd" keeps them within the temporary folder.
  ASSERT_TRUE(kv::test::MakeMp3Folder(dir.Path() / "cd"));
  std::string tagged = kv::test::ReadFile(dir.Path() / "cd" / "03 Bild.mp3");
  // The 40 MB of zeros follow the whole of the tagged file, five times as much as the 8 MB the
  // reading may take.
  const std::string bytes = tagged + std::string(size_t(40) << 20, '\0');
  kv::test::WriteFile(zeros, bytes);
  CMP3Info padded;
  // Taken only here, because ReadFile above also adds to the process's counter.
  const uint64_t again = BytesReadByThisProcess();
  EXPECT_TRUE(padded.Read(zeros.string()));
  EXPECT_LT(BytesReadByThisProcess() - again, uint64_t(8) << 20);
  EXPECT_EQ(padded.GetTitle(), "Bild");
  EXPECT_EQ(padded.GetArtist(), "Künstlerin");
}

// A tag of 60 MB of small frames (anyone can make one): artist and album at its start are
// read, the title behind the frames lies beyond what is read of a tag and counts as absent;
// the duration comes from the stream behind the tag. The reading takes a few megabytes.
TEST(MP3Info, OfAHugeTagOnlyTheStartIsRead) {
  kv::test::TempDir dir;
  const fs::path file = dir.Path() / "notizen.mp3";
  // A frame has 25 bytes: 10 of header, 1 for the encoding, 6 for "Notiz" with its zero and 8
  // digits. That makes 67500000 bytes, above the 62914560 required next.
  const std::string junk = kv::test::SmallFrames(2'700'000);
  ASSERT_GT(junk.size(), size_t(60) << 20);
  kv::test::WriteFile(file, kv::test::Id3Tag({kv::test::Id3TextFrame("TPE1", "Künstlerin"),
                                              kv::test::Id3TextFrame("TALB", "Äpfel"), junk,
                                              kv::test::Id3TextFrame("TIT2", "Ganz hinten")}) +
                                kv::test::SilentStream(300));
  const uint64_t before = BytesReadByThisProcess();
  CMP3Info info;
  ASSERT_TRUE(info.Read(file.string()));
  EXPECT_LT(BytesReadByThisProcess() - before, uint64_t(8) << 20);
  EXPECT_EQ(info.GetArtist(), "Künstlerin");
  EXPECT_EQ(info.GetAlbum(), "Äpfel");
  EXPECT_EQ(info.GetTitle(), "");
  // 300 * 417 * 8 = 1000800 bits at 128000 per second are 7.8 seconds, cut to 7. The stream starts
  // behind the tag, so the reader has to skip by the tag's stated size to get there.
  EXPECT_EQ(info.GetDuration(), 7);  // 300 frames of 417 bytes at 128 kbit/s

  // Cancelled, the reading stops before the tag.
  const std::atomic<bool> cancel{true};
  const uint64_t again = BytesReadByThisProcess();
  CMP3Info cancelled;
  // The flag is set before the call, so the reading has to look at it before it takes in the tag.
  // What Read returns when cancelled is left open here.
  cancelled.Read(file.string(), &cancel);
  EXPECT_LT(BytesReadByThisProcess() - again, uint64_t(1) << 20);
  EXPECT_EQ(cancelled.GetArtist(), "");

  // A named pipe in the folder is no file to read, and it does not make the reading wait.
  ASSERT_EQ(::mkfifo((dir.Path() / "pipe.mp3").c_str(), 0600), 0);
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. A reader
  // that opened it like a plain file would hang the test instead of returning false.
  EXPECT_FALSE(CMP3Info().Read((dir.Path() / "pipe.mp3").string()));
}

TEST(MP3Info, TagsAndTimesOfFilesMadeByLame) {
  // 225 = 3 * 60 + 45. Seconds have two digits, minutes are not padded.
  EXPECT_EQ(CMP3Info::FormatDuration(225), "3:45");
  EXPECT_EQ(CMP3Info::FormatDuration(3), "0:03");
  CMP3Info missing;
  EXPECT_FALSE(missing.Read("/nonexistent/kein.mp3"));
  EXPECT_EQ(missing.GetDuration(), 0);

  kv::test::TempDir dir;
  const std::string three = (dir.Path() / "three.mp3").string();
  // Three bytes announce a tag but are shorter than its header of ten, so the reader must not look
  // for a size behind them.
  kv::test::WriteFile(three, "ID3");
  std::string noise(20000, '\0');
  // The fixed seed gives the same noise on every run. Random bytes can look like a frame header,
  // so only title and artist are checked for it, not the duration.
  std::mt19937 random(7);
  for (char& c : noise) c = char(random());
  const std::string noisy = (dir.Path() / "noise.mp3").string();
  kv::test::WriteFile(noisy, noise);
  for (const std::string& path : {three, noisy}) {
    CMP3Info info;
    EXPECT_TRUE(info.Read(path)) << path;
    EXPECT_EQ(info.GetTitle(), "") << path;
    EXPECT_EQ(info.GetArtist(), "") << path;
  }

  if (!kv::test::HaveMp3Tools()) GTEST_SKIP() << "sox and lame are needed to make MP3 files";
  const fs::path folder = dir.Path() / "cd";
  ASSERT_TRUE(kv::test::MakeMp3Folder(folder));
  struct Case {
    const char* file;
    const char* title;
    const char* artist;
  };
  // The cases cover a tag at the start, an ID3v1 tag in the last 128 bytes, a large picture inside
  // the tag, no tag, and a variable bit rate.
  for (const Case& c : {Case{"01 Grüße.mp3", "Grüße", "Künstlerin"}, Case{"02 Abend.mp3", "Abend", "Künstlerin"},
                        Case{"03 Bild.mp3", "Bild", "Künstlerin"}, Case{"04 ohne Tag.mp3", "", ""},
                        Case{"05 Variabel.mp3", "Variabel", "Künstlerin"}}) {
    CMP3Info info;
    ASSERT_TRUE(info.Read((folder / c.file).string())) << c.file;
    EXPECT_EQ(info.GetTitle(), c.title) << c.file;
    EXPECT_EQ(info.GetArtist(), c.artist) << c.file;
    // The tone lasts 3.7 seconds and the fraction is dropped. With the variable bit rate, the file
    // size and one frame's rate would not give this time.
    EXPECT_EQ(CMP3Info::FormatDuration(info.GetDuration()), "0:03") << c.file;
    // The untagged file has an empty artist in its case and is left out here.
    if (*c.artist) EXPECT_EQ(info.GetAlbum(), "Äpfel") << c.file;
  }
}
