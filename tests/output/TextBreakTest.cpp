// Where texts break into lines on each device: the screen, a printer and the PDF target
// break one text at the same places, and the shipped templates come out of a queue of
// the print scheduler without a word of their texts cut across two lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPrintDialog.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/gfx/PaintTarget.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/output/TemplateWords.h"

namespace {

namespace fs = std::filesystem;

// The ink of a drawn text: per line (band of rows with ink) its left and right edge.
struct LineInk {
  int top, bottom, left, right;
};

std::vector<LineInk> InkLines(CDC& dc, CBitmap& bitmap) {
  dc.Flush();
  std::vector<LineInk> lines;
  int lastRow = -2;
  for (int y = 0; y < bitmap.Height(); ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (bitmap.GetPixel(x, y) == 0xFFFFFF) continue;
      if (left < 0) left = x;
      right = x + 1;
    }
    if (left < 0) continue;
    if (y == lastRow + 1) {
      LineInk& line = lines.back();
      line.bottom = y + 1;
      line.left = std::min(line.left, left);
      line.right = std::max(line.right, right);
    } else {
      lines.push_back({y, y + 1, left, right});
    }
    lastRow = y;
  }
  return lines;
}

// A drawing surface of its own resolution: `dpi` pixels per inch.
struct Surface {
  Surface(int dpi, int width, int height) {
    dc.AttachTarget(std::make_unique<kv::MemoryTarget>(dpi, dpi));
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, 0xFFFFFF);
  }
  CDC dc;
  CBitmap bitmap;
};

// Lines in page units (tenths of a millimetre) from lines in pixels at `scale` pixels per unit.
std::vector<LineInk> InPageUnits(std::vector<LineInk> lines, double scale) {
  for (LineInk& line : lines) {
    line.top = int(line.top / scale + 0.5);
    line.bottom = int(line.bottom / scale + 0.5);
    line.left = int(line.left / scale + 0.5);
    line.right = int(line.right / scale + 0.5);
  }
  return lines;
}

TEST(TextBreakDevices, ScreenPrinterAndPdfTargetBreakATextAtTheSamePlaces) {
  kv::MessageRecorder messages;
  // Words of different lengths, umlauts and a hyphen: any other break shows as another
  // line width.
  const std::string words =
      "Alles Gute zum Geburtstag! Wir wünschen dir ein schönes neues Lebensjahr voller Glück, "
      "Gesundheit und Baden-Badener Sonnenschein.";
  const CRect frame(0, 0, 700, 900);
  for (int align : {0, 1}) {
    CDrawText text(frame, words);
    text.SetHAlign(align);
    text.SetVAlign(0);
    text.SetTextColor(0x000000);

    // The screen as the editor draws at 50 %: two page units a pixel.
    Surface screen(96, 400, 500);
    screen.dc.SetMapMode(MM_ISOTROPIC);
    screen.dc.SetWindowExt(100, 100);
    screen.dc.SetViewportExt(50, 50);
    text.DrawContent(&screen.dc, false, frame, CRect(0, 0, 2000, 2000), false);
    screen.dc.SetMapMode(MM_TEXT);
    const std::vector<LineInk> shown = InPageUnits(InkLines(screen.dc, screen.bitmap), 0.5);

    // A printer at 600 pixels per inch.
    Surface printer(600, 1700, 2200);
    const CRect device(0, 0, 1654, 2126);
    text.PrintText(&printer.dc, &device, 0, 0, 1.0, 1.0, CRect(), 0);
    const std::vector<LineInk> printed = InPageUnits(InkLines(printer.dc, printer.bitmap), 600 / 254.0);

    // The PDF target's own page: one pixel per page unit.
    CPrinterPDF pdf;
    ASSERT_TRUE(pdf.Initialize("PDF"));
    uint32_t result = 0;
    ASSERT_TRUE(pdf.SetPaperFormat(DMPAPER_A4, 254, 254, 0, result, DMORIENT_PORTRAIT, 1));
    CDC* page = pdf.GetDC();
    ASSERT_NE(page, nullptr);
    page->FillSolidRect(0, 0, 2100, 2970, 0xFFFFFF);
    text.PrintText(page, &frame, 0, 0, 1.0, 1.0, CRect(), 0);
    CBitmap* pageBitmap = page->GetCurrentBitmap();
    ASSERT_NE(pageBitmap, nullptr);
    std::vector<LineInk> paper = InkLines(*page, *pageBitmap);
    pdf.Close();

    ASSERT_GE(shown.size(), 5u);
    ASSERT_EQ(printed.size(), shown.size()) << "align " << align;
    ASSERT_EQ(paper.size(), shown.size()) << "align " << align;
    // The same words on each line: the same width to a few units (a word is 50 or more).
    for (size_t i = 0; i < shown.size(); ++i) {
      const int width = shown[i].right - shown[i].left;
      EXPECT_NEAR(printed[i].right - printed[i].left, width, 12) << "line " << i << ", align " << align;
      EXPECT_NEAR(paper[i].right - paper[i].left, width, 12) << "line " << i << ", align " << align;
      EXPECT_NEAR(printed[i].left, shown[i].left, 12) << "line " << i << ", align " << align;
      EXPECT_NEAR(paper[i].left, shown[i].left, 12) << "line " << i << ", align " << align;
      EXPECT_LE(shown[i].right, frame.right + 2) << "line " << i << ", align " << align;
    }
  }
  EXPECT_TRUE(messages.Messages().empty());
}

// The shipped birthday card, book, calendar and newspaper: the side of each with the most
// text goes through the print dialog to a queue of the print scheduler, and the job's text
// holds no word of the template's texts cut in two.
TEST(TemplateTextBreaks, TheShippedTemplatesPrintNoWordCutAcrossLines) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  kv::test::ShippedTypes shipped;
  CExtMgr host;
  host.LoadPlugins(KV_BIN_DIR);
  kv::MessageRecorder messages;
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 150);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 150);
  CPrintManager manager;
  manager.SetJobParts(std::make_unique<CCardPrinting>(manager));
  ASSERT_EQ(manager.LoadPrinters(true), 0);

  for (const fs::path& relative : kv::test::kWordTemplates) {
    SCOPED_TRACE(relative.string());
    const fs::path file = fs::path(KV_BIN_DIR) / relative;
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    ASSERT_TRUE(CXmlProject::ReadFileHeader(file.string(), type, category) && category) << file;
    std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
    ASSERT_TRUE(project->Load(file.string(), false, true));
    const kv::test::TemplateWords words(*project);
    ASSERT_GE(words.sheet, 0) << "no side with texts";
    ASSERT_FALSE(words.words.empty());

    std::error_code ec;
    fs::remove(queue.Job(), ec);
    kv::uitest::WhenModal([&] {
      auto* dialog = dynamic_cast<CKVPrintDialog*>(CWnd::GetActiveWindow());
      ASSERT_NE(dialog, nullptr);
      // Only the side with the texts: one job.
      if (project->GetPage(words.sheet)->GetSheet(1)) {
        auto* sides = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_PRINT_SIDES));
        sides->SetCurSel(words.side == 0 ? 1 : 2);
        dialog->OnSelchangeComboSides();
      }
      dialog->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    ASSERT_EQ(PrintSheetWithDialog(manager, category->GetPrjType(), project->GetPage(words.sheet), false), IDOK);
    const std::string waited = queue.WaitForJob();
    ASSERT_TRUE(waited.empty()) << waited;
    const std::string printed = kv::test::Tool("pdftotext -layout " + kv::test::Quote(queue.Job()) + " -");
    const std::vector<std::string> cut = words.CutWords(printed);
    EXPECT_TRUE(cut.empty()) << "cut: " << ::testing::PrintToString(cut) << "\n" << printed;
    EXPECT_GE(words.FoundWords(printed), words.words.size() / 2) << printed;
  }
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
  EXPECT_TRUE(messages.Messages().empty()) << messages.Texts()[0];
}

}  // namespace
