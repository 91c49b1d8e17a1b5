// The batch job: which files a folder scan adds, the size and page texts of a row, the
// conversion with its names and overwrite policies, and a picture lost before the run.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QImage>

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "poster/PosterStrings.h"
#include "poster/program/BatchJob.h"
#include "poster/program/PosterPicture.h"
#include "tests/poster/TessalyTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::poster;

// Drives BatchJob against real picture files in a test folder: pictures are written with a known
// size and resolution, added to the job one by one or by a scan, and then converted into the "out"
// subfolder. Results are checked on four sides: the return value, the files on disk, the lines
// collected by the logger and the message boxes held by the recorder. Several tests damage or
// change a picture between AddPicture and ConvertAll, so the order of those calls matters.
void SaveBatchPicture(const fs::path& path, int w, int h, int dpi, const char* format = "PNG") {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(200, 100, 50));
  // Qt stores dots per metre as whole numbers, so the value is rounded: 72 / 0.0254 = 2834.6
  // becomes 2835.
  image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
  image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
  // A failed ASSERT leaves only this helper; the calling test runs on and is still marked as
  // failed.
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), format));
}

// Gives "width height" without a line break. Error output is dropped, so a missing file shows up
// as a text that does not match.
std::string IdentifyBatch(const fs::path& path) {
  return kv::test::RunCommand("identify -format '%w %h' '" + path.string() + "' 2>/dev/null");
}

// Every test gets its own job, log and recorder. The page layout set here belongs to job_ alone;
// jobs a test creates itself keep their defaults.
class BatchJobTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kv::poster::test::StartTessalyTestProgram(); }
  void SetUp() override {
    folder_ = kv::poster::test::FreshTessalyTestFolder();
    fs::create_directories(folder_ / "out");
    job_.m_pageLayout.printableWidth = 21.0;
    job_.m_pageLayout.printableHeight = 29.7;
    job_.m_pageLayout.paperName = "A4";
  }
  std::vector<std::string> Log() const { return log_; }
  BatchJob::LogLine Logger() {
    // The callback captures the fixture, so it appends to the same log_ across several runs; a
    // test that looks at one run only must clear log_ first.
    return [this](const std::string& line) { log_.push_back(line); };
  }

  kv::MessageRecorder messages_;
  fs::path folder_;
  BatchJob job_;
  std::vector<std::string> log_;
};

TEST_F(BatchJobTest, FolderScanTakesSubfoldersFirstAndSkipsNonPictures) {
  fs::create_directories(folder_ / "in" / "unter");
  SaveBatchPicture(folder_ / "in" / "b.jpg", 40, 30, 72, "JPEG");
  SaveBatchPicture(folder_ / "in" / "a.jpg", 40, 30, 72, "JPEG");
  SaveBatchPicture(folder_ / "in" / "unter" / "c.png", 40, 30, 72);
  kv::test::WriteFile(folder_ / "in" / "liesmich.txt", "Text");
  job_.ScanFolder((folder_ / "in").string());
  std::vector<std::string> names;
  for (const BatchItem& item : job_.Items()) names.push_back(fs::path(item.path).filename().string());
  // b.jpg was written before a.jpg, so the expected order comes from sorting by name within a
  // folder, not from the time of creation.
  EXPECT_EQ(names, (std::vector<std::string>{"c.png", "a.jpg", "b.jpg"}));

  BatchJob flat;
  flat.m_includeSubfolders = false;
  flat.ScanFolder((folder_ / "in").string());
  EXPECT_EQ(flat.Items().size(), 2u);
}

TEST_F(BatchJobTest, RowTextsAndPageCounts) {
  // 576 / 72 * 2.54 = 20.32 and 432 / 72 * 2.54 = 15.24.
  SaveBatchPicture(folder_ / "foto.png", 576, 432, 72);  // 20.32 x 15.24 cm
  ASSERT_TRUE(job_.AddPicture((folder_ / "foto.png").string()));
  const BatchItem& item = job_.Items()[0];
  EXPECT_EQ(job_.FormatInputSize(item.pixelWidth, item.pixelHeight, item.dpi), "20,32x15,24 cm");
  EXPECT_EQ(job_.FormatOutputSize(item.width, item.height, item.dpi, item.pixelWidth, item.pixelHeight),
            "64,00x48,00 cm");
  // 64 x 48 cm on 21 x 29.7 cm sheets: 4 x 2 sheets.
  EXPECT_EQ(job_.PageText(0), "8 of 8 of A4");
  // Setting the width directly leaves the height at 48 cm, so there are still 2 rows: 7 x 2 = 14
  // sheets, of which the two skipped below are taken off, leaving 12.
  job_.Item(0).width = 130;  // with 1 cm margins: 130 / 19 = 6.84, 7 columns
  job_.m_pageLayout.marginLeft = job_.m_pageLayout.marginRight = 1.0;
  job_.Item(0).skippedSheets = {{0, 0}, {1, 0}};
  EXPECT_EQ(job_.GetSheetGrid(0).columns, 7);
  EXPECT_EQ(job_.PageText(0), "12 of 14 of A4");

  ASSERT_TRUE(job_.AddPicture((folder_ / "foto.png").string()));
  // The margins belong to the job and so apply to the new row too: 64 / 19 = 3.37 gives 4 columns,
  // times 2 rows is 8. The skipped sheets stay with the first row.
  EXPECT_EQ(job_.GetTotalPageCount(), 12 + 8);
  EXPECT_FALSE(job_.AddPicture((folder_ / "fehlt.png").string()));
}

TEST_F(BatchJobTest, RemovingRowsKeepsTheOthersInOrder) {
  SaveBatchPicture(folder_ / "p.png", 10, 10, 72);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(job_.AddPicture((folder_ / "p.png").string()));
    // The same file may be added repeatedly; the turns serve only to tell the five rows apart.
    job_.Item(size_t(i)).quarterTurns = i;
  }
  // Both indices refer to the list as it was before the call. Removing 1 first and then index 3 of
  // the shortened list would take out row 4 instead of row 3.
  job_.RemoveItems({3, 1});
  std::vector<int> left;
  for (const BatchItem& item : job_.Items()) left.push_back(item.quarterTurns);
  EXPECT_EQ(left, (std::vector<int>{0, 2, 4}));
}

TEST_F(BatchJobTest, ConvertsAtTheOutputSizeUnderTheRightName) {
  // The output size follows from the resolution and the size in cm alone: a 3000 x 2000
  // picture at 300 dpi becomes 7559 x 5039 pixels; the file written here is one at 72 dpi.
  const PosterPixels at300 = PosterTargetSize(300, 300, 64.0, 64.0 * 2000 / 3000);
  // 64 / 2.54 * 300 = 7559.06 and 42.667 / 2.54 * 300 = 5039.4; the fractions are dropped.
  EXPECT_EQ(std::pair(at300.width, at300.height), std::pair(int64_t(7559), int64_t(5039)));
  SaveBatchPicture(folder_ / "gross.png", 300, 200, 72);
  ASSERT_TRUE(job_.AddPicture((folder_ / "gross.png").string()));
  job_.Item(0).interpolation = 5;
  const fs::path out = folder_ / "out";
  // Format 0 writes BMP. The folder is passed with a closing slash here, and the path logged at
  // the end must still hold a single one.
  EXPECT_EQ(job_.ConvertAll(out.string() + "/", 0, kPolicyOverwrite, Logger()), 1);
  // At 72 dpi the same 64 x 42.67 cm give 64 / 2.54 * 72 = 1814.2 and 1209.4 pixels, whatever the
  // 300 x 200 pixels of the source.
  EXPECT_EQ(IdentifyBatch(out / "gross.bmp"), "1814 1209");
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "Dateiinformation:");
  EXPECT_EQ(log[4], "     Ausgabegröße  : 64,00x42,67 cm");
  EXPECT_EQ(log[5], "     Ausgabedatei  : " + (out / "gross.bmp").string());

  // Names: no extension, and the next free name under policy 1.
  kv::test::WriteFile(out / "a.jpeg", "alt");
  // With a.jpeg and a(1).jpeg both taken, the search has to go on to a(2).jpeg.
  kv::test::WriteFile(out / "a(1).jpeg", "alt");
  EXPECT_EQ(BatchTargetPath(out.string(), "/bilder/a.jpg", "jpeg", kPolicyOtherName), (out / "a(2).jpeg").string());
  EXPECT_EQ(BatchTargetPath(out.string(), "/bilder/holiday", "jpeg", kPolicyAsk), (out / "holiday.jpeg").string());
}

TEST_F(BatchJobTest, LostPictureWritesNothingAndEmptyFolderIsReported) {
  SaveBatchPicture(folder_ / "weg.png", 40, 30, 72);
  ASSERT_TRUE(job_.AddPicture((folder_ / "weg.png").string()));
  // The row was added while the picture was still readable; only the conversion meets the broken
  // content.
  kv::test::WriteFile(folder_ / "weg.png", "kaputt");
  kv::test::WriteFile(folder_ / "out" / "weg.bmp", "gute Datei");
  int steps = 0;
  EXPECT_EQ(job_.ConvertAll((folder_ / "out").string(), 0, kPolicyOverwrite, Logger(), [&] { ++steps; }), 0);
  // Even under the overwrite policy an existing target must survive when its source cannot be
  // read.
  EXPECT_EQ(kv::test::ReadFile(folder_ / "out" / "weg.bmp"), "gute Datei");
  // The step callback counts pictures dealt with, not pictures written, so a failed one advances
  // it too.
  EXPECT_EQ(steps, 1);
  EXPECT_NE(Log().back().find("kann nicht gelesen"), std::string::npos);

  // -1 means the run could not start, while 0 means it ran and wrote nothing.
  EXPECT_EQ(job_.ConvertAll("", 0, kPolicyOverwrite, Logger()), -1);
  // Comparing the whole list also shows that the lost picture above raised no box; it was reported
  // in the log alone.
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Bitte wählen Sie einen Ausgabe-Ordner."});
  BatchJob empty;
  EXPECT_EQ(empty.ConvertAll((folder_ / "out").string(), 0, kPolicyOverwrite, Logger()), -1);
  EXPECT_EQ(messages_.Texts().back(), "Es wurden keine Bilder für die Stapelverarbeitung ausgewählt");
}

TEST_F(BatchJobTest, DamagedPictureIsNamedAndTheOthersAreConverted) {
  // A file that breaks off is not added and is named to the caller.
  SaveBatchPicture(folder_ / "ganz.png", 400, 300, 72);
  const std::string whole = kv::test::ReadFile(folder_ / "ganz.png");
  kv::test::WriteFile(folder_ / "halb.png", whole.substr(0, whole.size() / 2));
  EXPECT_FALSE(job_.AddPicture((folder_ / "halb.png").string()));
  // Taking the list also empties it, so a second call returns nothing.
  EXPECT_EQ(job_.TakeDamagedFiles(), std::vector<std::string>{(folder_ / "halb.png").string()});
  EXPECT_TRUE(job_.TakeDamagedFiles().empty());
  // Of four pictures one is damaged before the run: three are written, the log names the fourth.
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) {
    SaveBatchPicture(folder_ / name, 40, 30, 72);
    ASSERT_TRUE(job_.AddPicture((folder_ / name).string()));
  }
  const std::string c = kv::test::ReadFile(folder_ / "c.png");
  // A PNG ends with a 12-byte IEND chunk, so cutting 20 bytes also damages the chunk before it.
  kv::test::WriteFile(folder_ / "c.png", c.substr(0, c.size() - 20));
  EXPECT_EQ(job_.ConvertAll((folder_ / "out").string(), 2, kPolicyOverwrite, Logger()), 3);
  EXPECT_FALSE(fs::exists(folder_ / "out" / "c.png"));
  const std::vector<std::string> log = Log();
  const auto damaged = std::find(log.begin(), log.end(), "     Die Bilddatei ist beschädigt oder unvollständig.");
  ASSERT_NE(damaged, log.end());
  // The search stops at the damage line, so the name of c.png must have been logged before it.
  EXPECT_NE(std::find(log.begin(), damaged, "     Eingabedatei  : " + (folder_ / "c.png").string()), damaged);
}

TEST_F(BatchJobTest, AskPolicyCancelSkipsAndTooLargeIsNotCounted) {
  SaveBatchPicture(folder_ / "bild.png", 40, 30, 72);
  ASSERT_TRUE(job_.AddPicture((folder_ / "bild.png").string()));
  kv::test::WriteFile(folder_ / "out" / "bild.png", "alt");
  // Answers the overwrite question of the next run; it has to be queued before ConvertAll asks.
  messages_.QueueAnswer(kv::IDCANCEL);
  int steps = 0;
  EXPECT_EQ(job_.ConvertAll((folder_ / "out").string(), 2, kPolicyAsk, Logger(), [&] { ++steps; }), 0);
  EXPECT_EQ(Log().back(), "     Dateien werden übersprungen...");
  // The question names the file it is about.
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{(folder_ / "out" / "bild.png").string() +
                                                        "\n\nDiese Datei ist bereits vorhanden. Soll sie "
                                                        "überschrieben werden?"});
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(kv::test::ReadFile(folder_ / "out" / "bild.png"), "alt");

  log_.clear();
  // A width of 401 is refused before the picture's log lines, its step and the overwrite question,
  // so the log stays empty and the step count remains 1.
  job_.Item(0).width = 401;
  EXPECT_EQ(job_.ConvertAll((folder_ / "out").string(), 2, kPolicyAsk, Logger(), [&] { ++steps; }), 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(messages_.Texts().back(), "Bild zu groß...");
}

// An output folder that cannot be made because a file lies where one of its folders should
// be: the warning names that file as the reason.
TEST_F(BatchJobTest, AFileWhereTheOutputFolderShouldGoIsNamedAsTheReason) {
  SaveBatchPicture(folder_ / "bild.png", 40, 30, 72);
  ASSERT_TRUE(job_.AddPicture((folder_ / "bild.png").string()));
  kv::test::WriteFile(folder_ / "ablage", "keine Ablage");
  // The blocking file is once the direct parent of the wanted folder and once a level further up;
  // both must lead to the same reason.
  for (const fs::path& out : {folder_ / "ablage" / "neu", folder_ / "ablage" / "neu" / "tiefer"}) {
    // Without this the second pass would also see the first pass's warning and the count of 1
    // would fail.
    messages_.Clear();
    EXPECT_EQ(job_.ConvertAll(out.string(), 2, kPolicyOverwrite, Logger()), -1);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    const std::string warning = messages_.Texts()[0];
    EXPECT_NE(warning.find("Die Datei " + (folder_ / "ablage").string() + " steht im Weg"), std::string::npos)
        << warning;
    EXPECT_EQ(warning.find("nicht gefunden"), std::string::npos) << warning;
  }
  EXPECT_EQ(kv::test::ReadFile(folder_ / "ablage"), "keine Ablage");
}

}  // namespace
