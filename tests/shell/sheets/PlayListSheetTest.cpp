// The sheet "Titel-Liste" of a CD track list, driven in the editing view: the track page's
// grid, the kind of CD, the rows that are kept, the MP3 folder reader and its messages; the
// format page's sizes, effects, shown parts and background. What OK commits is one undo step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/DrawPlayList.h"
#include "media/PlayListObject.h"
#include "platform/MessageBox.h"
#include "platform/ui/ComboBox.h"
#include "shell/sheets/DayFormatControls.h"
#include "shell/sheets/DrawPlayListPropertySheet.h"
#include "tests/media/Mp3Fixtures.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "tests/support/TestPaths.h"
#include "ui/ColorPicker.h"

namespace playlist_sheet_test {

namespace fs = std::filesystem;
using namespace kv::uitest;
using Page = CPlayListObjectPropertyPage;

// Sends the click straight to the page's handler and returns when that is done. The control must
// exist on the page; its tick is not changed here.
void Press(CDialog& page, UINT id) {
  page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(page.GetDlgItem(int(id))->m_hWnd));
}

// Checks a radio button or check box as a click does, and tells the page.
void Tick(CDialog& page, UINT id, bool on = true) {
  // Unlike a real click on a radio button, this leaves the others of the group as they are. A test
  // that switches between them has to untick the old one itself.
  page.CheckDlgButton(int(id), on ? BST_CHECKED : BST_UNCHECKED);
  Press(page, id);
}

// Types a text into a cell the way the in-place editor ends.
void TypeInto(CGridCtrl& grid, int row, int column, const std::string& text) {
  // Row 0 is the grid's heading, so the first track is row 1. Opening the editor comes first
  // because the text is set in its window.
  ASSERT_TRUE(grid.EditCell(row, column));
  ASSERT_NE(grid.GetEditor(), nullptr);
  grid.GetEditor()->SetWindowText(text);
  // `true` takes the text over into the cell.
  grid.EndEditing(true);
}

// Tracks count from 0 here, while their rows in the grid count from 1.
std::vector<std::string> Titles(const CPlayListObject& list) {
  std::vector<std::string> titles;
  for (int i = 0; i < list.GetCount(); ++i) titles.push_back(list.GetTrack(i)->GetTitle());
  return titles;
}

// Returns the sizes in the order of the box, which lets Neighbours check where a typed size was
// put.
std::vector<std::string> SizeEntries(CDialog& page) {
  auto* sizes = static_cast<CComboBox*>(page.GetDlgItem(IDC_DAYFMT_SIZE));
  std::vector<std::string> entries;
  for (int i = 0; i < sizes->GetCount(); ++i) entries.push_back(sizes->GetLBText(i));
  return entries;
}

// The entries just before and after `size`, or "-" where there is none.
std::string Neighbours(const std::vector<std::string>& entries, const std::string& size) {
  // With 12, 13, 14 in the list, "13" gives "12<13<14". A size at either end gets "-" on its open
  // side, and one that is not in the list gives "missing".
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == size)
      return (i > 0 ? entries[i - 1] : "-") + "<" + size + "<" + (i + 1 < entries.size() ? entries[i + 1] : "-");
  return "missing";
}

// Starts at -1, so a count that was never filled in cannot pass for an empty table.
int Rows(const CDrawTable& table) {
  int rows = -1;
  table.GetRowCount(rows);
  return rows;
}

// The same as Rows for the columns, with -1 again standing for a count never filled in.
int Columns(const CDrawTable& table) {
  int columns = -1;
  table.GetColumnCount(columns);
  return columns;
}

// A test puts a track list on the side with AddList, opens its sheet with RunSheet and then checks
// the object and the undo history. RunSheet goes through the view's properties command, so it
// depends on the selection AddList makes. Tests that need several lists remove each with Drop
// before adding the next.
class PlayListSheetTest : public kv::test::EditingViewFixture {
 protected:
  // A track list on the side with `tracks` tracks "Lied n" by "Sänger n", selected.
  CDrawPlayList* AddList(int tracks, int type = CPlayListObject::kOneArtist) {
    auto object = std::make_unique<CDrawPlayList>(CRect(100, 100, 700, 600), 1, 1);
    auto list = std::make_unique<CPlayListObject>();
    list->SetType(&type);
    // The remainder keeps the seconds to one digit after the zero: track 1 lasts "3:01", track 10
    // "3:00".
    for (int i = 1; i <= tracks; ++i)
      list->AddTail(std::make_unique<CCDTrackItem>("Lied " + std::to_string(i), "Sänger " + std::to_string(i),
                                                   "3:0" + std::to_string(i % 10)));
    object->SetPlayList(std::move(list));
    // Run after the tracks are handed over, because the table on the side is built from them.
    object->RebuildTable();
    // Taken before the move; the side owns the object from then on, and the pointer stays usable
    // until Drop.
    CDrawPlayList* raw = object.get();
    Sheet()->AddObject(std::move(object), true);
    // Whatever was selected before is let go first, so the properties command meets this list
    // alone.
    view_->ClearSelection();
    view_->SelectDrawObj(raw, false);
    return raw;
  }
  void Drop(CDrawObj* object) {
    // The selection goes first, so the view does not keep hold of an object that has left the
    // side. The pointer must not be used afterwards.
    view_->ClearSelection();
    Sheet()->RemoveObject(object);
  }
  // Opens the sheet on the selected track list, runs `body` on it and ends it with `button`.
  template <class Body>
  void RunSheet(Body body, UINT button = PSBTN_OK) {
    // Set once the right sheet is found, so that a body that never ran is reported instead of
    // passing unnoticed.
    bool shown = false;
    WhenModal([&] {
      // Another modal window gives null here; the body is then skipped and `shown` stays false.
      auto* sheet = dynamic_cast<CDrawPlayListPropertySheet*>(kv::test::ShownModalDialog());
      if (!sheet) return;
      shown = true;
      body(*sheet);
      sheet->PressButton(button);
    });
    // Returns after the sheet is closed, which is why the function driving it is registered first.
    view_->OnProperties();
    Pump();
    ASSERT_TRUE(shown) << "the sheet did not open";
  }
};

// The grid offers empty rows for typing, so its size and the number of tracks differ. The test
// checks both, the first empty row, the running numbers, and that empty rows do not become tracks
// on OK.
TEST_F(PlayListSheetTest, TheGridHasARowPerTrackAndAtLeastAHundred) {
  struct Case {
    int tracks;
    int rows;
  };
  // The heading counts as a row. 100 tracks need 101 rows, while 3 or 0 tracks get the minimum of
  // 100, which leaves 99 for tracks.
  for (const Case& c : {Case{100, 101}, Case{3, 100}, Case{0, 100}}) {
    CDrawPlayList* object = AddList(c.tracks);
    int rows = 0, filled = 0;
    std::string first, last, numbers;
    RunSheet([&](CDrawPlayListPropertySheet& sheet) {
      CGridCtrl& grid = sheet.GetTrackPage().GetGrid();
      rows = grid.GetRowCount();
      // Starts below the heading.
      for (int r = 1; r < rows; ++r)
        if (!sheet.GetTrackPage().IsRowEmpty(r)) ++filled;
      first = grid.GetItemText(1, Page::kColTitle);
      last = grid.GetItemText(rows - 1, Page::kColTitle);
      numbers = grid.GetItemText(1, Page::kColNumber) + "," + grid.GetItemText(rows - 1, Page::kColNumber);
      // With 3 tracks the first empty row is 4. With 100 tracks no row is free, and the answer is
      // the row count, 101, one past the last row.
      EXPECT_EQ(sheet.GetTrackPage().FirstEmptyRow(), c.tracks < rows - 1 ? c.tracks + 1 : rows) << c.tracks;
    });
    EXPECT_EQ(rows, c.rows) << c.tracks;
    EXPECT_EQ(filled, c.tracks) << c.tracks;
    EXPECT_EQ(first, c.tracks ? "Lied 1" : "") << c.tracks;
    EXPECT_EQ(last, c.tracks == 100 ? "Lied 100" : "") << c.tracks;
    // The numbers run through the empty rows too: up to 99 for a short list and 100 for the full
    // one.
    EXPECT_EQ(numbers, "1," + std::to_string(c.rows - 1)) << c.tracks;
    EXPECT_EQ(object->GetPlayList()->GetCount(), c.tracks);
    Drop(object);
  }
}

// Tracks stand without gaps from row 1. A title typed in row 10 under three tracks moves to row 4,
// the selection goes with it, and OK adds it as the fourth track in one undo step.
TEST_F(PlayListSheetTest, ATitleTypedFarBelowMovesUpToTheFirstEmptyRowAndIsOneStep) {
  CDrawPlayList* object = AddList(3);
  const unsigned steps = undo_.GetUndoCount();
  std::string row4, row10;
  // Each starts at the opposite of what is expected, so the checks fail if the body does not run.
  bool row4Selected = false, row10Selected = true;
  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    Page& page = sheet.GetTrackPage();
    TypeInto(page.GetGrid(), 10, Page::kColTitle, "Zugabe");
    row4 = page.GetGrid().GetItemText(4, Page::kColTitle);
    row10 = page.GetGrid().GetItemText(10, Page::kColTitle);
    row4Selected = page.IsRowSelected(4);
    row10Selected = page.IsRowSelected(10);
  });
  EXPECT_EQ(row4, "Zugabe");
  EXPECT_EQ(row10, "");
  EXPECT_TRUE(row4Selected);
  EXPECT_FALSE(row10Selected);
  EXPECT_EQ(Titles(*object->GetPlayList()), (std::vector<std::string>{"Lied 1", "Lied 2", "Lied 3", "Zugabe"}));
  // Two rows for title and subtitle, then one for each track.
  EXPECT_EQ(Rows(*object), 2 + 4) << "the table on the page shows the new track";
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
  view_->OnEditUndo();
  EXPECT_EQ(object->GetPlayList()->GetCount(), 3);
  EXPECT_EQ(Rows(*object), 2 + 3);
}

// First turns a list of several artists into one of a single artist and looks at the column, the
// labels and the stored names. Then it types an artist without a title under both kinds and counts
// the tracks that OK keeps.
TEST_F(PlayListSheetTest, TheKindOfCdHidesTheArtistsKeepsThemAndDecidesWhichRowsAreKept) {
  // Several artists to one: the artist column hides, the labels change, the artists stay.
  CDrawPlayList* object = AddList(2, CPlayListObject::kSeveralArtists);
  // Starts at -1, since 0 is a real result: the width of the hidden column.
  int widthBefore = -1, widthAfter = -1;
  std::string labels;
  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    Page& page = sheet.GetTrackPage();
    widthBefore = page.GetGrid().GetColumnWidth(Page::kColArtist);
    Tick(page, IDC_PLAYLIST_ONE_ARTIST);
    // Tick sets one radio button and leaves its partner, so the old choice is cleared by hand.
    page.CheckDlgButton(IDC_PLAYLIST_SEVERAL_ARTISTS, BST_UNCHECKED);
    widthAfter = page.GetGrid().GetColumnWidth(Page::kColArtist);
    labels = page.GetDlgItemText(IDC_PLAYLIST_TITLE_LABEL) + "|" + page.GetDlgItemText(IDC_PLAYLIST_SUBTITLE_LABEL);
  });
  EXPECT_GT(widthBefore, 0);
  EXPECT_EQ(widthAfter, 0);
  EXPECT_EQ(labels, "Titel der CD|Interpret");
  EXPECT_EQ(object->GetPlayList()->GetType(), CPlayListObject::kOneArtist);
  // Hiding sets the column's width to 0 and leaves the texts in the cells, from where OK takes
  // them.
  EXPECT_EQ(object->GetPlayList()->GetTrack(1)->GetArtist(), "Sänger 2") << "hidden artists are kept";
  Drop(object);

  // A row with an artist alone is no track for one artist, but is for several.
  struct Case {
    int type;
    int tracks;
    const char* subtitleLabel;
  };
  for (const Case& c : {Case{CPlayListObject::kOneArtist, 2, "Interpret"},
                        Case{CPlayListObject::kSeveralArtists, 3, "Untertitel der CD"}}) {
    CDrawPlayList* list = AddList(2, c.type);
    std::string label;
    RunSheet([&](CDrawPlayListPropertySheet& sheet) {
      Page& page = sheet.GetTrackPage();
      label = page.GetDlgItemText(IDC_PLAYLIST_SUBTITLE_LABEL);
      // Row 3 is the first empty one after two tracks. Text can be put into the artist cell even
      // while the column is hidden.
      TypeInto(page.GetGrid(), 3, Page::kColArtist, "Nur Interpret");
    });
    EXPECT_EQ(label, c.subtitleLabel) << c.type;
    EXPECT_EQ(list->GetPlayList()->GetCount(), c.tracks) << c.type;
    // Under the single artist there is no third track to look at.
    if (c.tracks == 3) EXPECT_EQ(list->GetPlayList()->GetTrack(2)->GetArtist(), "Nur Interpret");
    Drop(list);
  }
}

// Moves and deletes whole rows in two openings of the sheet. Each OK is its own undo step, so the
// undo at the end returns to the order after the moves and not to the first one.
TEST_F(PlayListSheetTest, MovedRowsAreCommittedAndDeletedRowsCloseUp) {
  CDrawPlayList* object = AddList(4);
  const unsigned steps = undo_.GetUndoCount();
  std::vector<std::string> shown;
  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    Page& page = sheet.GetTrackPage();
    CGridCtrl& grid = page.GetGrid();
    // A click on the running number takes the whole row.
    const CRect number = grid.GetCellRect(3, Page::kColNumber);
    kv::uitest::Click(&grid, number.CenterPoint());
    ASSERT_TRUE(page.IsRowSelected(3));
    // Swaps "Lied 3" with "Lied 2" above it, giving 1, 3, 2, 4.
    Press(page, IDC_PLAYLIST_UP);
    EXPECT_TRUE(page.IsRowSelected(2)) << "the selection moves with the row";
    // The first row does not go up, the last one above the empty rows not down.
    page.SelectRow(1);
    // Row 1 has nothing but the heading above it, and below row 4 the empty rows begin. Both
    // presses must leave the order as it is.
    Press(page, IDC_PLAYLIST_UP);
    page.SelectRow(4);
    Press(page, IDC_PLAYLIST_DOWN);
    for (int r = 1; r <= 4; ++r) shown.push_back(grid.GetItemText(r, Page::kColTitle));
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"Lied 1", "Lied 3", "Lied 2", "Lied 4"}));
  EXPECT_EQ(Titles(*object->GetPlayList()), shown) << "moving rows alone is a change";
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);

  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    Page& page = sheet.GetTrackPage();
    // From column 0 to the length column, so rows 1 and 2 count as wholly selected. They hold
    // "Lied 1" and "Lied 3" after the move.
    page.GetGrid().SetSelectedRange(1, 0, 2, Page::kColLength);
    Press(page, IDC_PLAYLIST_DELETE);
    EXPECT_EQ(page.GetGrid().GetItemText(1, Page::kColTitle), "Lied 2") << "the rest closes up";
  });
  EXPECT_EQ(Titles(*object->GetPlayList()), (std::vector<std::string>{"Lied 2", "Lied 4"}));
  view_->OnEditUndo();
  EXPECT_EQ(Titles(*object->GetPlayList()), shown);
}

// Deleting and moving ask for a complete row. With part of a row, or nothing, selected, each press
// must give one message and leave the tracks and the undo history alone.
TEST_F(PlayListSheetTest, WithoutAWholeRowTheButtonsExplainAndChangeNothing) {
  CDrawPlayList* object = AddList(3);
  const unsigned steps = undo_.GetUndoCount();
  kv::MessageRecorder messages;
  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    Page& page = sheet.GetTrackPage();
    page.GetGrid().SetSelectedRange(2, Page::kColTitle, 2, Page::kColArtist);  // not the whole row
    Press(page, IDC_PLAYLIST_DELETE);
    // Four times -1 stands for no selection.
    page.GetGrid().SetSelectedRange(-1, -1, -1, -1);
    Press(page, IDC_PLAYLIST_UP);
    Press(page, IDC_PLAYLIST_DOWN);
    EXPECT_EQ(page.GetGrid().GetItemText(2, Page::kColTitle), "Lied 2");
  });
  // The two spaces after the exclamation mark belong to the message; the texts are compared
  // exactly.
  const std::string noRow =
      "Sie haben noch keine Zeile ausgewählt!  Um den gewünschten Vorgang korrekt ausführen zu können, müssen Sie "
      "zunächst eine vollständige Zeile auswählen.";
  // In the order of the presses: deleting has a message of its own, moving up and down share the
  // other.
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{"Sie haben keine vollständige Zeile ausgewählt! Zum Löschen muß eine komplette "
                                      "Zeile ausgewählt werden.",
                                      noRow, noRow}));
  EXPECT_EQ(Titles(*object->GetPlayList()), (std::vector<std::string>{"Lied 1", "Lied 2", "Lied 3"}));
  EXPECT_EQ(undo_.GetUndoCount(), steps) << "nothing was changed";
}

// The sheet compares what it would commit with what is there. Opening both pages, even with OK,
// must not count as a change, and a typed title must vanish with Cancel.
TEST_F(PlayListSheetTest, ConfirmingWithoutAChangeOnEitherPageMakesNoUndoStep) {
  CDrawPlayList* object = AddList(3, CPlayListObject::kSeveralArtists);
  // Some parts are switched off, so a page that wrote back its own starting ticks would show up as
  // an undo step.
  object->SetStyle(CDrawPlayList::kShowTitle | CDrawPlayList::kShowNumber);
  object->RebuildTable();
  const unsigned steps = undo_.GetUndoCount();
  // The format page is opened as well, so it has filled its controls when the sheet ends.
  for (UINT button : {UINT(PSBTN_OK), UINT(PSBTN_CANCEL)})
    RunSheet([&](CDrawPlayListPropertySheet& sheet) { ASSERT_TRUE(sheet.SetActivePage(1)); }, button);
  EXPECT_EQ(undo_.GetUndoCount(), steps);
  // A change that is cancelled leaves the object as it was.
  RunSheet([&](CDrawPlayListPropertySheet& sheet) { TypeInto(sheet.GetTrackPage().GetGrid(), 1, 1, "Anders"); },
           PSBTN_CANCEL);
  EXPECT_EQ(object->GetPlayList()->GetTrack(0)->GetTitle(), "Lied 1");
  EXPECT_EQ(undo_.GetUndoCount(), steps);
}

// MP3 files of a one-second tone with the given titles, artists and albums.
struct Mp3 {
  // The name without its extension also becomes the title tag.
  const char* file;
  const char* artist;
  const char* album;
};
// Makes one short tone with sox and encodes it with lame once for each file, with its own tags.
// Returns false at the first command that fails or file that is missing. The names go to the shell
// in single quotes, so they must not contain one.
bool MakeMp3s(const fs::path& folder, const std::vector<Mp3>& files) {
  fs::create_directories(folder);
  // Lies beside the folders, not in them, so several folders share one tone and a reading does not
  // find it.
  const fs::path tone = folder.parent_path() / "ton.wav";
  int status = 0;
  // Skipped when the tone is already there; `status` is then still 0. It lasts 1.5 seconds.
  if (!fs::exists(tone)) kv::test::RunCommand("sox -n -r 22050 -c 1 '" + tone.string() + "' synth 1.5 sine 440 2>&1", &status);
  if (status != 0) return false;
  for (const Mp3& mp3 : files) {
    const fs::path file = folder / mp3.file;
    kv::test::RunCommand("lame --quiet --tt '" + fs::path(mp3.file).stem().string() + "' --ta '" + mp3.artist +
                             "' --tl '" + mp3.album + "' '" + tone.string() + "' '" + file.string() + "' 2>&1",
                         &status);
    if (status != 0 || !fs::is_regular_file(file)) return false;
  }
  return true;
}

// Files without usable sound must still become tracks, named after the file and with length 0:00.
// A second reading of the same folder is stopped in its first file and must leave the grid as the
// first reading left it.
TEST_F(PlayListSheetTest, AHugeFileOfZerosIsReadAndTheReadingCanBeCancelled) {
  // 300 MB of zeros named .mp3 (sparse on the disk) beside two small files.
  kv::test::TempDir dir;
  const fs::path folder = dir.Path() / "cd";
  fs::create_directories(folder);
  std::ofstream(folder / "a Leer.mp3").close();
  // 300 * 2^20 bytes. The file is stretched, not written, so making it takes no time.
  fs::resize_file(folder / "a Leer.mp3", uint64_t(300) << 20);
  // Three bytes that look like the start of a tag, with nothing behind them.
  kv::test::WriteFile(folder / "b Kurz.mp3", "ID3");
  kv::test::WriteFile(folder / "c Kurz.mp3", "ID3");
  AddList(1);
  std::vector<std::string> read, cancelled;
  std::string progressText;
  int filesStarted = 0;
  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    Page& page = sheet.GetTrackPage();
    page.ReadFolder(folder.string(), false);
    // The tracks read are placed below the existing "Lied 1", in rows 2 to 4.
    for (int r = 1; r <= 4; ++r)
      read.push_back(page.GetGrid().GetItemText(r, Page::kColTitle) + "|" +
                     page.GetGrid().GetItemText(r, Page::kColLength));
    // A second reading is held in its first file until "Abbrechen" is pressed.
    std::atomic<bool> held{false};
    // The probe is called on the reading's thread and gets the cancel mark. It counts the file
    // before setting `held`, so the count is in place when the other thread sees `held`.
    Page::SetReadProbeForTesting([&](const std::atomic<bool>& cancel) {
      ++filesStarted;
      held = true;
      while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Registered before ReadFolder, which keeps the progress window open until the reading ends.
    WhenModal([&] {
      ASSERT_TRUE(WaitFor([&] { return held.load(); }));
      CWnd* progress = CWnd::GetActiveWindow();
      ASSERT_NE(progress, nullptr);
      for (CWnd* child = progress->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        progressText += child->GetWindowText() + "|";
      // Does what a click on "Abbrechen" does; this releases the probe, which waits for nothing
      // else.
      progress->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(progress->GetDlgItem(IDCANCEL)->m_hWnd));
    });
    page.ReadFolder(folder.string(), false);
    // The probe uses `held`, a local of this body, and must be out before the body ends.
    Page::SetReadProbeForTesting({});
    // Row 5 is where a title from the second reading would have landed.
    for (int r = 1; r <= 5; ++r) cancelled.push_back(page.GetGrid().GetItemText(r, Page::kColTitle));
  }, PSBTN_CANCEL);
  // Covers a body left early by an assertion.
  Page::SetReadProbeForTesting({});
  EXPECT_EQ(read, (std::vector<std::string>{"Lied 1|3:01", "a Leer|0:00", "b Kurz|0:00", "c Kurz|0:00"}));
  EXPECT_EQ(progressText, "Die MP3 Dateien werden gelesen ...||Abbrechen|");
  // After the cancel no further file of the three was begun.
  EXPECT_EQ(filesStarted, 1);
  // The cancelled reading added nothing.
  EXPECT_EQ(cancelled, (std::vector<std::string>{"Lied 1", "a Leer", "b Kurz", "c Kurz", ""}));
}

// Reading a folder may fill the CD's title from the album and its subtitle from the artist. The
// cases show when: all files must agree, a title already typed stays, and a CD of several artists
// gets no subtitle. The test also follows the folder the picker starts in from one reading to the
// next.
TEST_F(PlayListSheetTest, ReadingAFolderFillsAnEmptyTitleFromOneAlbumOnly) {
  if (!kv::test::HaveMp3Tools()) GTEST_SKIP() << "sox and lame are needed to make MP3 files";
  kv::test::TempDir dir;
  const fs::path same = dir.Path() / "gleich", albums = dir.Path() / "alben", artists = dir.Path() / "interpreten";
  // Given out of order and once with a capital ending, so the check of the rows shows that files
  // are sorted by name and that the ending's case does not matter.
  ASSERT_TRUE(MakeMp3s(same, {{"c Drei.mp3", "Künstlerin", "Äpfel"},
                              {"a Eins.MP3", "Künstlerin", "Äpfel"},
                              {"b Zwei.mp3", "Künstlerin", "Äpfel"}}));
  // Two albums by one artist leave the title empty but still give the subtitle; the next folder is
  // the reverse, one album by two artists.
  ASSERT_TRUE(MakeMp3s(albums, {{"a Eins.mp3", "Künstlerin", "Äpfel"}, {"b Zwei.mp3", "Künstlerin", "Birnen"}}));
  ASSERT_TRUE(MakeMp3s(artists, {{"a Eins.mp3", "Künstlerin", "Äpfel"}, {"b Zwei.mp3", "Sänger", "Äpfel"}}));
  struct Case {
    fs::path folder;
    int type;
    const char* typedTitle;
    const char* title;
    const char* subtitle;
  };
  const Case cases[] = {
      {same, CPlayListObject::kOneArtist, "", "Äpfel", "Künstlerin"},
      {same, CPlayListObject::kSeveralArtists, "", "Äpfel", ""},
      {same, CPlayListObject::kOneArtist, "Eigener Titel", "Eigener Titel", "Künstlerin"},
      {albums, CPlayListObject::kOneArtist, "", "", "Künstlerin"},
      {artists, CPlayListObject::kOneArtist, "", "Äpfel", ""},
  };
  // Kept outside the sheet, so it is emptied to start without a folder from another test.
  CDrawPlayListPropertySheet::LastMp3Folder().clear();
  std::string previous;
  for (const Case& c : cases) {
    const std::string name = c.folder.filename().string() + "/" + std::to_string(c.type) + "/" + c.typedTitle;
    CDrawPlayList* object = AddList(1, c.type);
    // A mark that no folder has, so a dialog that was never read is told apart from one without a
    // start folder.
    std::string startFolder = "?";
    std::vector<std::string> rows;
    RunSheet([&](CDrawPlayListPropertySheet& sheet) {
      Page& page = sheet.GetTrackPage();
      page.SetDlgItemText(IDC_PLAYLIST_TITLE, c.typedTitle);
      page.CheckDlgButton(IDC_PLAYLIST_SUBFOLDERS, BST_UNCHECKED);
      // Registered before the press, since the button's handler waits for the dialog's answer.
      WhenFileDialogShown([&] {
        ShownFileDialog shown;
        // The start folder is read before the answer closes the dialog.
        if (ReadFileDialog(shown)) startFolder = shown.folder;
        AnswerFileDialog(true, c.folder.string());
      });
      Press(page, IDC_PLAYLIST_READ_MP3);
      for (int r = 1; r <= 4; ++r) rows.push_back(page.GetGrid().GetItemText(r, Page::kColTitle));
    });
    // The first case has no earlier folder to compare with.
    if (!previous.empty()) EXPECT_EQ(fs::path(startFolder), fs::path(previous)) << name << ": the last folder chosen";
    previous = c.folder.string();
    if (c.folder == same)
      EXPECT_EQ(rows, (std::vector<std::string>{"Lied 1", "a Eins", "b Zwei", "c Drei"})) << name;
    CPlayListObject* list = object->GetPlayList();
    EXPECT_EQ(list->GetTitle(), c.title) << name;
    EXPECT_EQ(list->GetSubtitle(), c.subtitle) << name;
    // The 1.5 seconds of the tone are shown as whole seconds without rounding up.
    EXPECT_EQ(list->GetTrack(1)->GetLength(), "0:01") << name;
    Drop(object);
  }
}

// Several openings of the sheet, each a separate undo step: two typed sizes, a size confirmed at
// once, a new effect with no parts shown, and the tracks deleted. The expected step counts build
// on each other, so a section added in between shifts the later ones.
TEST_F(PlayListSheetTest, TheFormatPageShowsAndTakesSizesEffectsAndTheShownParts) {
  CDrawPlayList* object = AddList(3);
  {
    // The list is changed on a clone and then handed back, before the undo steps are counted.
    // Height -67 is 19 points, as 67 * 72 / 254 is 18.99.
    auto list = object->GetPlayList()->Clone();
    LOGFONT font = list->GetFont();
    font.lfHeight = -67;
    list->SetFont(&font);
    const int32_t effect = 0x11;
    list->SetEffect(&effect);
    object->SetPlayList(std::move(list));
  }
  const unsigned steps = undo_.GetUndoCount();
  std::string shownSize, shownNeighbours;
  std::vector<std::string> afterSizes;
  struct Typed {
    const char* text;
    int height;
    const char* neighbours;
  };
  // 13 points are 45.9 tenths of a millimetre, rounded to 46, and the size is sorted in between 12
  // and 14. 100 points give 352.8, rounded to 353, but the box does not take the size in.
  const Typed typed[] = {{"13", -46, "12<13<14"}, {"100", -353, "missing"}};
  for (const Typed& t : typed) {
    RunSheet([&](CDrawPlayListPropertySheet& sheet) {
      ASSERT_TRUE(sheet.SetActivePage(1));
      CPlayListTablePropertyPage& page = sheet.GetFormatPage();
      // Taken in the first round only; in the second the sheet would already show 13.
      if (shownSize.empty()) {
        shownSize = page.GetDlgItemText(IDC_DAYFMT_SIZE);
        shownNeighbours = Neighbours(SizeEntries(page), shownSize);
      }
      page.SetDlgItemText(IDC_DAYFMT_SIZE, t.text);
      // Typing and leaving the field each send a message of their own. Setting the text from code
      // sends neither, so both are sent by hand.
      page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DAYFMT_SIZE, CBN_EDITCHANGE),
                       LPARAM(page.GetDlgItem(IDC_DAYFMT_SIZE)->m_hWnd));
      page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DAYFMT_SIZE, CBN_KILLFOCUS),
                       LPARAM(page.GetDlgItem(IDC_DAYFMT_SIZE)->m_hWnd));
      EXPECT_EQ(Neighbours(SizeEntries(page), t.text), t.neighbours) << t.text;
    });
    EXPECT_EQ(object->GetPlayList()->GetFont().lfHeight, t.height) << t.text;
  }
  EXPECT_EQ(shownSize, "19");
  EXPECT_EQ(shownNeighbours, "18<19<20");
  EXPECT_EQ(undo_.GetUndoCount(), steps + 2);

  // A size typed and confirmed at once (Enter, the field is never left) is a change.
  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(1));
    CPlayListTablePropertyPage& page = sheet.GetFormatPage();
    page.SetDlgItemText(IDC_DAYFMT_SIZE, "13");
    // Sent without the message for leaving the field, as happens with Enter. The height goes from
    // -353 back to -46, so OK must have read the typed text.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DAYFMT_SIZE, CBN_EDITCHANGE),
                     LPARAM(page.GetDlgItem(IDC_DAYFMT_SIZE)->m_hWnd));
  });
  EXPECT_EQ(object->GetPlayList()->GetFont().lfHeight, -46);
  EXPECT_EQ(undo_.GetUndoCount(), steps + 3);

  // The double strike-through and no parts shown.
  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(1));
    CPlayListTablePropertyPage& page = sheet.GetFormatPage();
    // Cleared by hand, because Tick sets one button and does not clear the others.
    page.CheckDlgButton(1029, BST_UNCHECKED);
    page.CheckDlgButton(1030, BST_UNCHECKED);
    Tick(page, 1141);
    for (UINT box : {IDC_PLAYLIST_SHOW_TITLE, IDC_PLAYLIST_SHOW_SUBTITLE, IDC_PLAYLIST_SHOW_NUMBER,
                     IDC_PLAYLIST_SHOW_LENGTH})
      Tick(page, box, false);
  });
  // 0x11 with 0x80 added: the new effect joins the bits that were there and does not replace them.
  EXPECT_EQ(object->GetPlayList()->GetEffect(), 0x91);
  EXPECT_EQ(object->GetStyle(), 0u);
  // The rows for title and subtitle are gone, leaving the three tracks.
  EXPECT_EQ(Rows(*object), 3) << "one row per track";
  EXPECT_EQ(Columns(*object), 1) << "the track text alone";
  EXPECT_EQ(undo_.GetUndoCount(), steps + 4);

  // Without tracks nothing is left to show.
  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    Page& page = sheet.GetTrackPage();
    // Whole rows 1 to 3, which are all the tracks.
    page.GetGrid().SetSelectedRange(1, 0, 3, Page::kColLength);
    Press(page, IDC_PLAYLIST_DELETE);
  });
  EXPECT_EQ(object->GetPlayList()->GetCount(), 0);
  EXPECT_EQ(Rows(*object), 0);
  // The first undo brings the tracks back, the second the parts and the old effect. The table then
  // has its two heading rows and three tracks again.
  view_->OnEditUndo();
  view_->OnEditUndo();
  EXPECT_EQ(object->GetStyle(), unsigned(CDrawPlayList::kAllParts));
  EXPECT_EQ(object->GetPlayList()->GetEffect(), 0x11);
  EXPECT_EQ(Rows(*object), 2 + 3);
}

// The same rule as for the folder list: the format page leaves a picture alone when something else
// changes and replaces it when a colour is picked.
TEST_F(PlayListSheetTest, APictureBackgroundStaysUntilAColourIsPicked) {
  CDrawPlayList* object = AddList(2);
  {
    // Set on a clone and handed back, so the object starts with the picture before the sheet is
    // opened.
    auto list = object->GetPlayList()->Clone();
    list->GetBackground()->SetType(1);
    list->GetBackground()->SetFilePath((kv::test::Fixtures() / "eigenes_foto.png").string());
    object->SetPlayList(std::move(list));
  }
  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(1));
    // Changes the weight alone; the colour field is not touched.
    Tick(sheet.GetFormatPage(), IDC_DAYFMT_BOLD);
  });
  EXPECT_EQ(object->GetPlayList()->GetFont().lfWeight, 700);
  EXPECT_EQ(object->GetPlayList()->GetBackground()->GetType(), 1);
  EXPECT_EQ(object->GetPlayList()->GetBackground()->GetFilePath(), (kv::test::Fixtures() / "eigenes_foto.png").string());

  RunSheet([&](CDrawPlayListPropertySheet& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(1));
    CPlayListTablePropertyPage& page = sheet.GetFormatPage();
    auto* picker = static_cast<CColorPickerCtrl*>(page.GetDlgItem(IDC_PLAYLIST_BACKGROUND));
    picker->SetColor(0x00FFFF);
    // The message, not the colour set before it, is what counts as picking: it tells the page
    // which control it was and which colour.
    page.SendMessage(WM_PICKER_SELENDOK, 0x00FFFF, IDC_PLAYLIST_BACKGROUND);
  });
  // Type 0 is a plain colour, 1 a picture.
  EXPECT_EQ(object->GetPlayList()->GetBackground()->GetType(), 0);
  EXPECT_EQ(object->GetPlayList()->GetBackground()->GetColor(), COLORREF(0x00FFFF));
}

}  // namespace playlist_sheet_test
