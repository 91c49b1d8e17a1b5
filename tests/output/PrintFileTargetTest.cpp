// The PDF and image-file print targets: their paper table, page contexts, and the files
// they write, checked with the PDF tools and ImageMagick.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <thread>

#include "foundation/ExtMgr.h"
#include "output/PrinterFile.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ShellRun.h"
#include "platform/gfx/GdiObjects.h"
#include "tests/output/PdfSides.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

using kv::test::ShellRecorder;
using kv::test::TempDir;
namespace fs = std::filesystem;

// A PDF target whose file dialog answers from the test.
class ScriptedPdfTarget : public CPrinterPDF {
 public:
  // Left empty, this stands for a cancelled dialog, so a test that wants a file has to set it
  // before printing.
  std::optional<std::string> answer;
  // Each request is recorded before the answer is returned, so cancelled dialogs are counted as
  // well.
  std::vector<std::string> askedDefaults;

 protected:
  std::optional<std::string> AskFileName(const std::string& defaultName, const std::string&) override {
    askedDefaults.push_back(defaultName);
    return answer;
  }
};


class FileTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.LoadPlugins(kv::test::BinDir());
    // The store is shared through Instance(), and one test below sets this value to 0, so it goes
    // back to 1 before each test.
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 1);
  }
  CExtMgr host_;
  kv::MessageRecorder messages_;
  // The poster files' folder below the temporary folder is not shared with other tests.
  kv::test::PrivateTempFolder temp_;
};

// Sends one side through the steps of a printed side: context, document, page, drawing.
int PrintSide(CPrinterObject& target, uint32_t jobFlags = 0) {
  // Each step that fails has its own code from -10 to -14, so a test can tell where a side
  // stopped; a cancelled file dialog shows up as -12. When all steps pass, the result is that of
  // EndDoc, which the tests expect to be 1.
  uint32_t result = 0;
  // The format comes first because it creates the drawing context that the size queries, the
  // document and the drawing depend on.
  if (!target.SetPaperFormat(DMPAPER_A4, 600, 600, jobFlags, result, DMORIENT_PORTRAIT, 1)) return -10;
  CSize printable, physical;
  if (!target.GetPrintableSize(printable) || !target.GetPhysicalSize(physical)) return -11;
  DOCINFO info;
  info.lpszDocName = "Doc";
  // The file name is asked for in this step, with a default built from the document name: "Doc"
  // becomes "Doc.pdf".
  if (target.StartDoc(info) < 1) return -12;
  if (target.StartPage() < 1) return -13;
  kv::test::DrawPdfSide(*target.GetDC(), 0, printable);
  // A document whose page failed is aborted and not ended, so EndDoc runs only after a complete
  // page.
  if (target.EndPage() < 0) {
    target.AbortDoc();
    return -14;
  }
  return target.EndDoc();
}

TEST_F(FileTargetTest, PaperTableHoldsTheOldPaperNumbers) {
  CPrinterPDF pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  std::vector<uint16_t> ids;
  std::vector<std::string> names;
  ASSERT_TRUE(pdf.GetPaperIds(ids));
  ASSERT_TRUE(pdf.GetPaperNames(names));
  // The ids run from 1 to 118 without 48 and 49, which leaves 118 - 2 = 116 entries. An id is
  // therefore not an index into the table.
  ASSERT_EQ(ids.size(), 116u);
  ASSERT_EQ(names.size(), 116u);
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids.back(), 118);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 48) + std::count(ids.begin(), ids.end(), 49), 0);

  // Sizes are in tenths of a millimetre, so A4 with 210 x 297 mm is 2100 x 2970. Ledger is wider
  // than it is high even before any orientation is applied. Entry 71 has a zero size and the
  // lookup still succeeds, so success alone does not promise a usable size.
  struct Case {
    uint16_t id;
    const char* name;
    CSize size;
  } cases[] = {{9, "A4", CSize(2100, 2970)},
               {4, "Ledger", CSize(4318, 2794)},
               {71, "Japanese Envelope Kaku #2", CSize(0, 0)},
               {118, "PRC Envelope #10 Rotated", CSize(4580, 3240)}};
  for (const auto& c : cases) {
    CSize size;
    std::string name;
    EXPECT_TRUE(pdf.GetPaperSizeById(c.id, size)) << c.id;
    EXPECT_EQ(size, c.size) << c.id;
    EXPECT_TRUE(pdf.GetPaperNameById(c.id, name));
    EXPECT_EQ(name, c.name);
  }
  // Names compare without regard to case; unknown ids leave the caller's index alone.
  uint16_t id = 0;
  EXPECT_TRUE(pdf.GetPaperIdByName("a4", id));
  EXPECT_EQ(id, 9);
  EXPECT_EQ(pdf.FindPaperByName("no such paper"), -1);
  // The lookup below returns true even for an unknown id, so only an index preset to -1 shows that
  // nothing was found.
  int index = -1;
  EXPECT_TRUE(pdf.FindPaperId(48, index));
  EXPECT_EQ(index, -1);
  CSize size;
  EXPECT_FALSE(pdf.GetPaperSizeById(48, size));
  // With 116 entries the last valid index is 115, so this is the first one past the end.
  EXPECT_FALSE(pdf.GetPaperSizeAt(116, size));
}

TEST_F(FileTargetTest, PdfPageContextFollowsPaperAndOrientation) {
  CPrinterPDF pdf;
  EXPECT_FALSE(pdf.Initialize(nullptr));
  ASSERT_TRUE(pdf.Initialize("PDF"));
  EXPECT_EQ(pdf.GetPrinterName(), "PDF-Erzeugung ");
  EXPECT_EQ(pdf.GetDriverName(), "Printer PDF Driver");
  // 254 dots per inch are exactly 10 per millimetre, so one pixel equals one tenth of a millimetre
  // and paper sizes can serve directly as pixel sizes.
  EXPECT_EQ(pdf.GetDeviceCaps(LOGPIXELSX), 254);  // also before a context exists
  EXPECT_EQ(pdf.GetDeviceCaps(HORZRES), -1);
  CSize size;
  EXPECT_FALSE(pdf.GetPhysicalSize(size));

  uint32_t result = 0;
  ASSERT_TRUE(pdf.SetPaperFormat(DMPAPER_A4, 600, 600, 0, result, DMORIENT_LANDSCAPE, 1));
  ASSERT_TRUE(pdf.GetPhysicalSize(size));
  // Landscape swaps the sides of the table's 2100 x 2970. The 600 passed as resolution has no
  // effect on the result.
  EXPECT_EQ(size, CSize(2970, 2100));
  ASSERT_TRUE(pdf.GetPrintableSize(size));
  // The printable area equals the whole sheet, as a file has no unprintable margins.
  EXPECT_EQ(size, CSize(2970, 2100));
  EXPECT_EQ(pdf.GetDeviceCaps(HORZRES), 2970);
  EXPECT_EQ(pdf.GetDeviceCaps(VERTRES), 2100);
  // An unknown paper fails, and the old context is gone.
  EXPECT_FALSE(pdf.SetPaperFormat(48, 600, 600, 0, result, DMORIENT_PORTRAIT, 1));
  EXPECT_EQ(pdf.GetDC(), nullptr);
  // Pages need a document first.
  ASSERT_TRUE(pdf.SetPaperFormat(DMPAPER_A4, 600, 600, 0, result, DMORIENT_PORTRAIT, 1));
  EXPECT_EQ(pdf.StartPage(), -1);
  EXPECT_EQ(pdf.EndDoc(), -1);

  // Clone and Copy keep to their own class.
  auto clone = pdf.Clone();
  EXPECT_NE(dynamic_cast<CPrinterPDF*>(clone.get()), nullptr);
  EXPECT_EQ(clone->GetDC(), nullptr);
  CPrinterImageFile image;
  ASSERT_TRUE(image.Initialize(""));
  // The two targets must differ in this flag, otherwise the check after Copy could not show that
  // the value of another class is ignored.
  image.SetOpenAfterPrint(false);
  pdf.Copy(image);
  EXPECT_TRUE(pdf.GetOpenAfterPrint());
}

TEST_F(FileTargetTest, PdfFileHoldsTheSideAsOneJpegPage) {
  TempDir dir;
  ShellRecorder shell;
  ScriptedPdfTarget pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  // The blanks in the name check that the path stays in one piece on its way to the file and to
  // the opened document.
  const fs::path file = dir / "Seite mit Leerzeichen.pdf";
  pdf.answer = file.string();
  ASSERT_EQ(PrintSide(pdf), 1);
  ASSERT_EQ(pdf.askedDefaults, std::vector<std::string>{"Doc.pdf"});
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(shell.opened, std::vector<std::string>{file.string()});
  EXPECT_TRUE(messages_.Messages().empty());

  const std::string info = kv::test::Tool("pdfinfo " + kv::test::Quote(file));
  // Adding 6 skips the label "Pages:", and atoi then passes over the blanks to the number.
  EXPECT_EQ(std::atoi(info.c_str() + info.find("Pages:") + 6), 1) << info;
  // A PDF point is 1/72 inch: 210 / 25.4 * 72 is about 595 and 297 / 25.4 * 72 about 842.
  EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;
  const std::string images = kv::test::Tool("pdfimages -list " + kv::test::Quote(file));
  // The picture has the same pixel size as the page context, so the side is stored without
  // scaling.
  EXPECT_NE(images.find("2100  2970"), std::string::npos) << images;
  EXPECT_NE(images.find("jpeg"), std::string::npos) << images;
  kv::test::ExpectQpdfCheckPasses(file);

  // The page looks like the side drawn into a memory bitmap, up to JPEG noise.
  auto reference = kv::test::RenderPdfSide(0);
  ASSERT_TRUE(reference);
  const double difference = kv::test::MeanDifferenceToSide(file, *reference, dir.Path());
  // A negative result would also pass the upper limit, so the lower bound is checked separately.
  EXPECT_GE(difference, 0);
  EXPECT_LT(difference, 12.0);
}

TEST_F(FileTargetTest, PdfCancelAndOpenChoice) {
  TempDir dir;
  ShellRecorder shell;
  ScriptedPdfTarget pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  // A cancelled dialog writes nothing and says nothing; the next side asks again.
  EXPECT_EQ(PrintSide(pdf), -12);
  EXPECT_EQ(PrintSide(pdf), -12);
  EXPECT_EQ(pdf.askedDefaults.size(), 2u);
  EXPECT_TRUE(messages_.Messages().empty());
  EXPECT_TRUE(fs::is_empty(dir.Path()));

  // "PdfOpenPrintout" 0: the file is written and not opened.
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
  // A fresh target is used after the setting has changed, so the result does not depend on when an
  // existing target reads it.
  ScriptedPdfTarget quiet;
  ASSERT_TRUE(quiet.Initialize(""));
  quiet.answer = (dir / "leise.pdf").string();
  EXPECT_EQ(PrintSide(quiet), 1);
  EXPECT_TRUE(fs::exists(dir / "leise.pdf"));
  EXPECT_TRUE(shell.opened.empty());
}

TEST_F(FileTargetTest, PdfThatCannotBeWrittenFailsAndLeavesNoFile) {
  TempDir dir;
  ShellRecorder shell;
  ScriptedPdfTarget pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  // The folder "fehlt" is never created, so no file can be opened at this path.
  const fs::path missing = dir / "fehlt" / "Doc.pdf";
  pdf.answer = missing.string();
  // Only the sign is checked, which leaves open at which step the failure surfaces.
  EXPECT_LT(PrintSide(pdf), 0);
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(shell.opened.empty());
  // Unlike a cancelled dialog, a failed write has to tell the user.
  EXPECT_FALSE(messages_.Messages().empty());
}

TEST_F(FileTargetTest, ImageFileGoesToThePosterProgramAsOneArgument) {
  TempDir dir;
  CPrinterImageFile image;
  ASSERT_TRUE(image.Initialize(""));
  EXPECT_EQ(image.GetPrinterName(), "Imagefile printer");
  EXPECT_EQ(image.GetDriverName(), "Printer PDF Driver");
  EXPECT_TRUE(image.ConfigurePrinter(nullptr));
  // A stub poster program writes what it was given.
  const fs::path stub = dir / "poster stub.sh";
  const fs::path record = dir / "args.txt";
  // The stub records its argument count and first argument. It writes to a .tmp file and then
  // renames it, so the waiting loop below can't find a half-written record.
  kv::test::WriteFile(stub, "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > " + kv::test::Quote(record) + ".tmp && mv " +
                                kv::test::Quote(record) + ".tmp " + kv::test::Quote(record) + "\n");
  fs::permissions(stub, fs::perms::owner_all);
  image.SetPosterProgram(stub.string());
  ASSERT_EQ(PrintSide(image), 1);
  const std::string file = image.GetFileName();
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::path(file).extension(), ".jpg");
  const std::string identify = kv::test::Tool("identify -format '%w %h %m' " + kv::test::Quote(file));
  // This is A4 at 96 dots per inch: 210 / 25.4 * 96 is about 794 and 297 / 25.4 * 96 about 1123.
  EXPECT_EQ(identify, "794 1123 JPEG");
  // The stub runs on its own after printing returns, so its record is polled for up to 100 * 50
  // ms, or 5 seconds.
  for (int i = 0; i < 100 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // A count of 1 shows that the path arrived as a single argument.
  EXPECT_EQ(kv::test::ReadFile(record), "1\n" + file + "\n");

  // Two documents get two files; with "PdfOpenPrintout" 0 nothing is started.
  ShellRecorder shell;
  image.SetOpenAfterPrint(false);
  ASSERT_EQ(PrintSide(image), 1);
  // Both sides use the document name "Doc", so the file name can't depend on that alone.
  EXPECT_NE(image.GetFileName(), file);
  EXPECT_TRUE(shell.started.empty());
}

TEST_F(FileTargetTest, MissingPosterProgramIsReported) {
  CPrinterImageFile image;
  ASSERT_TRUE(image.Initialize(""));
  image.SetPosterProgram("/nonexistent/tessaly");
  // The file itself is written, so printing still counts as successful; the missing program is
  // reported only through the message.
  ASSERT_EQ(PrintSide(image), 1);
  // The count is asserted first, because reading the first text needs at least one message.
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Texts()[0], "Datei nicht gefunden!");
}

}  // namespace
