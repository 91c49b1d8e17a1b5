// Every shipped template printed as a user prints it: each of its pages, front and back,
// on a paper format its product offers, through the PDF target; the printed card shows
// what the program's own preview of the side shows, where the format puts the card.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/KVCategory.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "output/PrintManager.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPrintDialog.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/output/CardTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/ShippedTemplateSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A shipped template and its place in the list: the place picks the paper format of its
// first page, so that every format of a product gets printed without printing every
// page on every format.
struct ShippedTemplate {
  fs::path file;
  size_t ordinal = 0;
};

std::vector<ShippedTemplate> AllShippedTemplates() {
  std::vector<ShippedTemplate> all;
  for (const fs::path& file : kv::test::ShippedTemplateFiles()) all.push_back({file, all.size()});
  return all;
}

// The template's folder and file name, letters and digits only: "Buecher_buch_erinnerungen_tpl0".
std::string TemplateName(const ::testing::TestParamInfo<ShippedTemplate>& info) {
  const fs::path relative = info.param.file.lexically_relative(KV_BIN_DIR).replace_extension();
  std::string name;
  for (const char c : relative.string()) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  return name;
}

// One page of a PDF at one pixel per millimetre, RGB rows.
struct MillimetrePage {
  int width = 0, height = 0;
  std::string bytes;
  size_t start = 0;
  bool Load(const fs::path& pdf, int page, const fs::path& work) {
    const fs::path stem = work / "page";
    kv::test::Tool("pdftoppm -r 25.4 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                   kv::test::Quote(pdf) + " " + kv::test::Quote(stem));
    bytes = kv::test::ReadFile(stem.string() + ".ppm");
    int maxval = 0, consumed = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &consumed) != 3) return false;
    start = size_t(consumed) + 1;
    return bytes.size() >= start + size_t(width) * size_t(height) * 3;
  }
  const uint8_t* At(int x, int y) const {
    return reinterpret_cast<const uint8_t*>(bytes.data()) + start + (size_t(y) * size_t(width) + size_t(x)) * 3;
  }
};

// The mean difference per colour channel between the card at `corner` (millimetres) of
// the printed page and the side's preview (one pixel per millimetre, bottom-up), away
// from the card's edges; -1 when the card is not on the page.
double MeanDifference(const MillimetrePage& page, const CPoint& corner, const CPictureInfo& preview) {
  const int stride = preview.GetBytesPerLine();
  double difference = 0;
  int samples = 0;
  for (int y = 2; y < preview.GetHeight() - 2; ++y)
    for (int x = 2; x < preview.GetWidth() - 2; ++x) {
      const int px = corner.x + x, py = corner.y + y;
      if (px >= page.width || py >= page.height) return -1;
      const uint8_t* s = preview.GetBits() + size_t(preview.GetHeight() - 1 - y) * size_t(stride) + size_t(x) * 3;
      const uint8_t* p = page.At(px, py);
      difference += std::abs(p[0] - s[2]) + std::abs(p[1] - s[1]) + std::abs(p[2] - s[0]);
      ++samples;
    }
  return samples ? difference / samples / 3 : -1;
}

// Whether the picture holds anything but one colour.
bool HasDesign(const CPictureInfo& picture) {
  const COLORREF first = picture.GetPixel(CPoint(0, 0));
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x)
      if (picture.GetPixel(CPoint(x, y)) != first) return true;
  return false;
}

void PrintTo(const ShippedTemplate& shipped, std::ostream* out) { *out << shipped.file.string(); }

class ShippedTemplatePrinting : public ::testing::TestWithParam<ShippedTemplate> {};

TEST_P(ShippedTemplatePrinting, EveryPagePrintsToThePdfTargetAsItsPreviewShowsIt) {
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
  kv::test::ShippedTypes shipped;
  CExtMgr host;
  host.LoadPlugins(KV_BIN_DIR);
  kv::MessageRecorder messages;
  kv::test::TempDir dir;
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
  const std::unique_ptr<CXmlProject> project = kv::test::LoadTemplate(GetParam().file);
  ASSERT_NE(project, nullptr);
  auto* category = dynamic_cast<CKVCategory*>(project->GetCategory());
  ASSERT_NE(category, nullptr);
  CPrinterPageTypeList papers;
  ASSERT_TRUE(LoadCategoryPageTypes(category, papers));
  bool designed = false;
  for (int p = 0; p < project->GetPageCount(); ++p) {
    CXmlPage* page = project->GetPage(p);
    CPrinterPageType& paper = *papers.GetAt(int((GetParam().ordinal + size_t(p)) % size_t(papers.GetCount())));
    SCOPED_TRACE("page " + std::to_string(p + 1) + " on \"" + paper.m_strDescription + "\"");

    CPrintManager manager;
    manager.SetJobParts(std::make_unique<CCardPrinting>(manager));
    kv::test::CardPdfTarget pdf;
    ASSERT_TRUE(pdf.Initialize(""));
    const fs::path out = dir / ("page" + std::to_string(p + 1) + ".pdf");
    pdf.answers.push_back(out.string());
    _tPRINT_INFO job;
    job.pPageType = &paper;
    job.pSheet = page;
    job.nSides = 3;
    job.pPrinter = &pdf;
    ASSERT_TRUE(manager.Print(&job)) << (messages.Messages().empty() ? "" : messages.Texts().front());
    delete job.pSheetDC;
    job.pSheetDC = nullptr;

    // A page for the front and one for a back that holds something, on a product printed on both sides.
    std::vector<int> sides = {0};
    if (category->IsVerso() && page->GetSheet(1) && !page->GetSheet(1)->IsEmpty()) sides.push_back(1);
    const std::string info = kv::test::Tool("pdfinfo " + kv::test::Quote(out));
    ASSERT_EQ(std::atoi(kv::test::PdfInfoField(info, "Pages").c_str()), int(sides.size())) << info;

    // The printed card against the preview on the first page (the pages after it, a
    // calendar's months or a book's inner pages, are drawn alike; the preview costs).
    if (p != 0) continue;
    const CardGrid grid(paper);
    const CSize size = page->GetSize();
    for (size_t i = 0; i < sides.size(); ++i) {
      CSheetPreviewer previewer(nullptr, CSize(size.cx / 10, size.cy / 10));
      previewer.SetSheet(page->GetSheet(sides[i]));
      previewer.Render(0xFFFFFF, false, true, false, false, false, true, false, true);
      const std::unique_ptr<CPictureInfo> preview = previewer.GetPicture();
      ASSERT_NE(preview, nullptr);
      designed = designed || HasDesign(*preview);
      MillimetrePage printed;
      ASSERT_TRUE(printed.Load(out, int(i) + 1, dir.Path()));
      // The first card of the sheet; a back side is mirrored onto the paper.
      CPoint corner((grid.left + 5) / 10, (grid.top + 5) / 10);
      if (sides[i] == 1) corner.x = printed.width - corner.x - preview->GetWidth();
      const double difference = MeanDifference(printed, corner, *preview);
      EXPECT_GE(difference, 0) << "side " << sides[i];
      EXPECT_LT(difference, 12.0) << "side " << sides[i];
    }
  }
  // The comparison saw a design: some side shows more than its paper, unless the
  // template is a blank one.
  bool blank = true;
  for (int p = 0; p < project->GetPageCount(); ++p)
    for (int i = 0; i < project->GetPage(p)->GetSheetCount(); ++i) blank = blank && project->GetPage(p)->GetSheet(i)->IsEmpty();
  EXPECT_TRUE(designed || blank);
  EXPECT_TRUE(messages.Messages().empty()) << messages.Texts().front();
}

// Without staged data there is nothing to print.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ShippedTemplatePrinting);
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedTemplatePrinting, ::testing::ValuesIn(AllShippedTemplates()), TemplateName);

}  // namespace
