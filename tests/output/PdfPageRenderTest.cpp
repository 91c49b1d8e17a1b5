// Pages as the print target and the project export make them: a side drawn by the device
// context at printer resolution, encoded as JPEG by the plug-in host and placed over the
// whole page, renders back like the side itself.
#include <gtest/gtest.h>

#define KV_PDF_SIDES_IMPLEMENTATION
#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFImage.h"
#include "tests/output/PdfSides.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace kv::test;

double Psnr(const fs::path& a, const fs::path& b) {
  int status = -1;
  // compare prints the metric on standard error and exits 1 when the pictures differ.
  const std::string out = RunCommand("compare -metric PSNR " + Quote(a) + " " + Quote(b) + " null: 2>&1", &status);
  EXPECT_TRUE(status == 0 || status == 1) << out;
  if (out.rfind("inf", 0) == 0) return 1000;
  return std::stod(out);
}

TEST(PdfPageRender, SidesRenderBackLikeTheirBitmaps) {
  if (!fs::exists(kv::test::BinDir() / "plugins" / "pixlane.phl")) GTEST_SKIP() << "pixlane.phl is not built";
  TempDir dir;
  PDF::CPDFDocument doc;
  doc.SetTitle("Seiten");
  for (int index = 0; index < 2; ++index) {
    auto picture = RenderPdfSide(index);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->SaveBmpFile(dir / ("side-" + std::to_string(index + 1) + ".bmp")));
    unsigned long size = 0;
    kv::GlobalMemory jpeg = EncodePdfSideJpeg(BuildHost(), *picture, size);
    ASSERT_FALSE(jpeg.IsNull());
    auto page = std::make_unique<PDF::CPDFPage>();
    page->SetMediaBox(CRect(0, 0, 595, 842));
    auto* image = new PDF::CPDFImageObject;
    ASSERT_TRUE(image->SetImage(&doc, std::move(jpeg), int(size), picture->GetWidth(), picture->GetHeight()));
    image->SetRect(CRect(0, 0, 595, 842));
    ASSERT_EQ(page->AddElement(image, -1), 0);
    doc.AddPage(std::move(page));
  }
  const fs::path file = dir / "sides.pdf";
  ASSERT_TRUE(doc.Save(file.string()));
  ExpectQpdfCheckPasses(file);
  EXPECT_EQ(PdfInfoField(Tool("pdfinfo " + Quote(file)), "Pages"), "2");
  const std::string list = Tool("pdfimages -list " + Quote(file));
  EXPECT_NE(list.find(" 2100  2970  rgb     3   8  jpeg"), std::string::npos) << list;

  Tool("pdftoppm -png -scale-to-x 2100 -scale-to-y 2970 " + Quote(file) + " " + Quote(dir / "page"));
  for (int index = 0; index < 2; ++index) {
    const fs::path source = dir / ("side-" + std::to_string(index + 1) + ".bmp");
    const fs::path rendered = dir / ("page-" + std::to_string(index + 1) + ".png");
    ASSERT_TRUE(fs::exists(rendered));
    EXPECT_NE(Tool("identify -format '%w %h' " + Quote(rendered)).find("2100 2970"), std::string::npos);
    // The embedded JPEG holds the side up to encoder noise; the page renders it back up to
    // that and the renderer's half-pixel smoothing of edges (some 27 dB against the 17 dB
    // of a different side).
    const std::string page = std::to_string(index + 1);
    const fs::path extracted = dir / ("image-" + page);
    Tool("pdfimages -j -f " + page + " -l " + page + " " + Quote(file) + " " + Quote(extracted));
    EXPECT_GT(Psnr(source, extracted.string() + "-000.jpg"), 40.0) << index;
    EXPECT_GT(Psnr(source, rendered), 25.0) << index;
  }
  // The two sides differ, so a page mix-up would show.
  EXPECT_LT(Psnr(dir / "side-1.bmp", dir / "page-2.png"), 20.0);
}

}  // namespace
