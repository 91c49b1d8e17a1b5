// The PDF document writer: file layout, object numbering, cross-reference table, saving
// and its failures; every file is checked with qpdf and poppler's tools.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "foundation/ExtMgr.h"
#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFImage.h"
#include "output/pdf/PDFText.h"
#include "platform/MessageBox.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace kv::test;
using PDF::CPDFDocument;
using PDF::CPDFImageObject;
using PDF::CPDFPage;

// A4 in points at 72 to the inch: 210 mm / 25.4 * 72 = 595.28, rounded to 595.
constexpr int kA4WidthPt = 595;
// 297 mm / 25.4 * 72 = 841.89, rounded to 842.
constexpr int kA4HeightPt = 842;

// Made on the first call and kept, so repeated calls return identical bytes. The tests for shared
// images depend on that.
const std::string& RedJpeg() {
  static const std::string jpeg = MakeJpeg(40, 60, "red");
  return jpeg;
}
// Has the same pixel size as the red one, so the two can only be told apart by their data.
const std::string& BlueJpeg() {
  static const std::string jpeg = MakeJpeg(40, 60, "blue");
  return jpeg;
}

// A page that carries one full-page image, as the print target and the export make them.
CPDFPage* AddImagePage(CPDFDocument& doc, const std::string& jpeg, int width = 40, int height = 60) {
  // The page stays in a unique_ptr until it is complete and then moves into the document.
  auto page = std::make_unique<CPDFPage>();
  page->SetMediaBox(CRect(0, 0, kA4WidthPt, kA4HeightPt));
  // Handed to the page as a raw pointer and not deleted here; the page keeps it from AddElement
  // on.
  auto* image = new CPDFImageObject;
  EXPECT_TRUE(image->SetImage(&doc, kv::GlobalMemory::CopyOf(jpeg), int(jpeg.size()), width, height));
  image->SetRect(CRect(0, 0, kA4WidthPt, kA4HeightPt));
  // Position -1 appends, and the result is the element's index, 0 on a new page.
  EXPECT_EQ(page->AddElement(image, -1), 0);
  // Taken before the move, which empties the unique_ptr but leaves the page object at its address,
  // so callers can go on using it.
  CPDFPage* raw = page.get();
  doc.AddPage(std::move(page));
  return raw;
}

TEST(PdfDocument, OnePageWithOneImageHasTheFixedLayout) {
  TempDir dir;
  const fs::path file = dir / "one.pdf";
  CPDFDocument doc;
  AddImagePage(doc, RedJpeg());
  ASSERT_TRUE(doc.Save(file.string()));

  const PdfFile pdf = ReadPdf(file);
  EXPECT_EQ(pdf.bytes.substr(0, 10), "%PDF-1.2 \r");
  // The header is ten bytes long, so object 1 has to start at offset 10.
  EXPECT_EQ(pdf.bytes.substr(10, 9), "1 0 obj\r<");  // no comment line after the header
  // Twelve objects and the free head entry: 1 to 4 are document-wide, 5 to 7 the page with its
  // resources and contents, 8 the image, 9 to 12 the structure tree.
  ASSERT_EQ(pdf.xref.size(), 13u);
  // Every entry points at its object; the head entry is free.
  EXPECT_EQ(pdf.xref[0], std::make_pair(0ul, 'f'));
  for (unsigned n = 1; n < 13; ++n) {
    EXPECT_EQ(pdf.xref[n].second, 'n');
    // The compared length is the digits of the number plus the seven characters of " 0 obj" and
    // its CR; for object 12 that is nine bytes at the recorded offset.
    EXPECT_EQ(pdf.bytes.compare(pdf.xref[n].first, std::to_string(n).size() + 7, std::to_string(n) + " 0 obj\r"), 0)
        << n;
  }
  // Numbers are assigned before writing, since objects refer forward: the catalog, 3, names the
  // page tree 4, and the page, 5, names its contents 7. The image's resource name carries its
  // object number, hence Im8 for object 8.
  const std::pair<unsigned, const char*> kinds[] = {
      {1, "/CreationDate (D:"},
      {2, "/Type /StructTreeRoot\r/K [9 0 R]\r/ClassMap 10 0 R\r/ParentTree 11 0 R\r"},
      {3, "/Type /Catalog\r/StructTreeRoot 2 0 R\r/Pages 4 0 R\r"},
      {4, "/Type /Pages\r/Kids [ 5 0 R ]\r/Count 1\r"},
      {5, "/Type /Page\r/Parent 4 0 R\r/MediaBox [0 0 595 842]\r/Contents 7 0 R\r/Resources 6 0 R\r>>"},
      {6, "/ProcSet [ /PDF /ImageC ]\r/XObject\r<<\r/Im8 8 0 R\r>>\r>>"},
      {7, "q\r1 0 0 1 0 0 cm\r595 0 0 842 0 0 cm\r/Im8 Do\rQ\r"},
      {8, "/Subtype /Image\r/ColorSpace /DeviceRGB\r/Width 40\r/Height 60\r"},
      {9, "/K [12 0 R]\r/P 2 0 R\r/S /Document\r"},
      {10, "/SpdrArt\r<</O/WebCapture>>\r"},
      {11, "/Nums [0 12 0 R]\r"},
      {12, "/K 0\r/C /SpdrArt\r/P 9 0 R\r/S /Article\r"}};
  for (const auto& [n, text] : kinds) EXPECT_NE(pdf.Object(n).find(text), std::string::npos) << n << pdf.Object(n);
  EXPECT_EQ(pdf.Object(5).find("/Annots"), std::string::npos);
  EXPECT_NE(pdf.Object(2).find("/ParentTreeNextKey 1>>\rendobj"), std::string::npos);
  // Dates end in Z; empty information strings are left out.
  EXPECT_NE(pdf.Object(1).find("Z)\r/ModDate (D:"), std::string::npos);
  EXPECT_EQ(pdf.Object(1).find("/Title"), std::string::npos);

  // The cross-reference lines are 20 bytes with CR LF; the trailer as written.
  const size_t xref = pdf.bytes.find("xref\r0 13\r");
  ASSERT_NE(xref, std::string::npos);
  // The table's two heading lines take ten bytes, so the head entry starts at xref + 10.
  EXPECT_EQ(pdf.bytes.substr(xref + 10, 20), std::string("0000000000 65535 f\r\n"));
  // The entry of object 1 starts at xref + 30; a further ten bytes skip its offset digits, leaving
  // the generation, the type and the line end.
  EXPECT_EQ(pdf.bytes.substr(xref + 30 + 10, 10), std::string(" 00000 n\r\n"));
  EXPECT_EQ(pdf.trailer.substr(0, 50), "trailer\r<<\r/Size 13\r/Root 3 0 R\r/Info 1 0 R\r/ID [<");
  // The number after startxref must be the byte offset of the table found above, or a reader could
  // not locate the objects through it.
  EXPECT_NE(pdf.trailer.find(">]\r>>\rstartxref\r" + std::to_string(xref) + "\r%%EOF\r\n"), std::string::npos);
  EXPECT_EQ(pdf.bytes.substr(pdf.bytes.size() - 7), "%%EOF\r\n");

  ExpectQpdfCheckPasses(file);
  const std::string info = Tool("pdfinfo " + Quote(file));
  EXPECT_EQ(PdfInfoField(info, "PDF version"), "1.2");
  EXPECT_EQ(PdfInfoField(info, "Pages"), "1");
  EXPECT_EQ(PdfInfoField(info, "Page size"), "595 x 842 pts (A4)");
}

TEST(PdfDocument, TitleAndOtherInformationKeepEveryCharacter) {
  TempDir dir;
  const fs::path file = dir / "info.pdf";
  CPDFDocument doc;
  // Parentheses and backslashes delimit or escape text in a PDF string, so they must be escaped
  // when written. Reading the title back through pdfinfo shows that nothing is lost or doubled.
  const std::string title = "Grüße (mit Klammern) \\ und Ä€ – Ende";
  doc.SetTitle(title);
  doc.SetAuthor("Jörg");
  doc.SetSubject("Ελληνικά ☺");  // no PDFDocEncoding: UTF-16
  doc.SetKeywords("a)b(c");
  doc.SetCreator("Kolvane");
  doc.SetProducer("Kolvane PDF");
  AddImagePage(doc, RedJpeg());
  ASSERT_TRUE(doc.Save(file.string()));
  ExpectQpdfCheckPasses(file);
  const std::string info = Tool("pdfinfo -enc UTF-8 " + Quote(file));
  EXPECT_EQ(PdfInfoField(info, "Title"), title);
  EXPECT_EQ(PdfInfoField(info, "Author"), "Jörg");
  EXPECT_EQ(PdfInfoField(info, "Subject"), "Ελληνικά ☺");
  EXPECT_EQ(PdfInfoField(info, "Keywords"), "a)b(c");
  EXPECT_EQ(PdfInfoField(info, "Creator"), "Kolvane");
  EXPECT_EQ(PdfInfoField(info, "Producer"), "Kolvane PDF");
  // The dates are the written file's, in UTC.
  struct stat st {};
  // The file's modification time is the reference, not the clock at the time of the check.
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  const std::string moddate = Tool("TZ=UTC pdfinfo -isodates " + Quote(file));
  char expected[32];
  struct tm utc {};
  gmtime_r(&st.st_mtime, &utc);
  // The pattern stops at the minute, so a few seconds between the recorded date and the file's
  // time within the same minute do not matter.
  std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M", &utc);
  EXPECT_NE(PdfInfoField(moddate, "ModDate").find(expected), std::string::npos) << moddate;
}

TEST(PdfDocument, ManyPagesShareIdenticalImages) {
  TempDir dir;
  const fs::path file = dir / "pages.pdf";
  CPDFDocument doc;
  CPDFPage* first = AddImagePage(doc, RedJpeg());
  CPDFPage* second = AddImagePage(doc, RedJpeg());
  AddImagePage(doc, BlueJpeg());
  // Three pages but two distinct pictures: the second red one finds the first by its data and size
  // and only raises its reference count.
  ASSERT_EQ(doc.GetImages().size(), 2u);
  EXPECT_EQ(doc.GetImages()[0]->GetRefCount(), 2);
  EXPECT_EQ(static_cast<CPDFImageObject*>(first->GetElement(0))->GetImage(),
            static_cast<CPDFImageObject*>(second->GetElement(0))->GetImage());
  // Same bytes but another pixel size is another image.
  EXPECT_FALSE(doc.HasImageData(kv::GlobalMemory::CopyOf(RedJpeg()), int(RedJpeg().size()), 41, 60));
  EXPECT_TRUE(doc.HasImageData(kv::GlobalMemory::CopyOf(RedJpeg()), int(RedJpeg().size()), 40, 60));
  ASSERT_TRUE(doc.Save(file.string()));
  ExpectQpdfCheckPasses(file);

  const PdfFile pdf = ReadPdf(file);
  // Tree 4, pages 5, 8, 11 (each with resources and contents), images 14 and 15.
  EXPECT_NE(pdf.Object(4).find("/Kids [ 5 0 R  8 0 R  11 0 R ]\r/Count 3\r"), std::string::npos);
  // The head entry and 19 objects: 1 to 4, three pages with three objects each up to 13, the
  // images 14 and 15, and the structure tree 16 to 19.
  EXPECT_EQ(pdf.xref.size(), 20u);
  const std::string list = Tool("pdfimages -list " + Quote(file));
  // page num type width height color comp bpc enc interp object ID ...
  EXPECT_NE(list.find("   1     0 image      40    60  rgb     3   8  jpeg   no        14  0"), std::string::npos)
      << list;
  EXPECT_NE(list.find("   2     1 image      40    60  rgb     3   8  jpeg   no        14  0"), std::string::npos);
  EXPECT_NE(list.find("   3     2 image      40    60  rgb     3   8  jpeg   no        15  0"), std::string::npos);
  EXPECT_EQ(PdfInfoField(Tool("pdfinfo " + Quote(file)), "Pages"), "3");
}

TEST(PdfDocument, ImageDataOwnershipAndReplacement) {
  CPDFDocument doc;
  // A null block and a size beyond the block are refused.
  EXPECT_EQ(doc.AddImageData(kv::GlobalMemory(), 10, 1, 1), nullptr);
  // The block holds three bytes, so a stated size of four would read past its end.
  EXPECT_EQ(doc.AddImageData(kv::GlobalMemory::CopyOf("abc"), 4, 1, 1), nullptr);
  // The document takes the block also when it already holds the image.
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(RedJpeg());
  // The block is moved in and must be null afterwards, which shows that the document has taken it.
  PDF::CPDFImageResource* a = doc.AddImageData(std::move(block), int(RedJpeg().size()), 40, 60);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(block.IsNull());
  kv::GlobalMemory again = kv::GlobalMemory::CopyOf(RedJpeg());
  // The data is already held, so the same resource comes back with its count raised to two, and
  // the second block is still taken from the caller.
  EXPECT_EQ(doc.AddImageData(std::move(again), int(RedJpeg().size()), 40, 60), a);
  EXPECT_TRUE(again.IsNull());
  EXPECT_EQ(a->GetRefCount(), 2);

  // Replacing the only user's image removes the old image from the document.
  CPDFImageObject object;
  // The object is declared after the document and so destroyed before it; its resource belongs to
  // the document.
  ASSERT_TRUE(object.SetImage(&doc, kv::GlobalMemory::CopyOf(BlueJpeg()), int(BlueJpeg().size()), 40, 60));
  PDF::CPDFImageResource* blue = object.GetImage();
  EXPECT_EQ(doc.GetImages().size(), 2u);
  // The document already holds the red image, so the object switches to that resource. Blue loses
  // its last user, and the count of images falls from two to one.
  ASSERT_TRUE(object.SetImage(&doc, kv::GlobalMemory::CopyOf(RedJpeg()), int(RedJpeg().size()), 40, 60));
  EXPECT_EQ(object.GetImage(), a);
  EXPECT_EQ(doc.GetImages().size(), 1u);
  // The old pointer is only compared. The document has dropped that resource, so it must not be
  // dereferenced any more.
  EXPECT_NE(doc.GetImages()[0].get(), blue);
  // A refused image keeps the previous one.
  EXPECT_FALSE(object.SetImage(&doc, kv::GlobalMemory(), 0, 40, 60));
  EXPECT_EQ(object.GetImage(), a);
}

TEST(PdfDocument, ImageFilesAreReadAndShared) {
  TempDir dir;
  WriteFile(dir / "red.jpg", RedJpeg());
  CPDFDocument doc;
  // Collects the messages the file functions raise, so that their number and text can be checked.
  kv::MessageRecorder messages;
  // Declared after the document so that they are destroyed first, while the resources they use
  // still exist.
  CPDFImageObject first, second, missing;
  ASSERT_TRUE(first.SetImageFile(&doc, (dir / "red.jpg").string(), 40, 60));
  ASSERT_TRUE(second.SetImage(&doc, kv::GlobalMemory::CopyOf(RedJpeg()), int(RedJpeg().size()), 40, 60));
  // An image read from a file and one given as a memory block end in the same resource when data
  // and size agree.
  EXPECT_EQ(first.GetImage(), second.GetImage());
  EXPECT_FALSE(missing.SetImageFile(&doc, (dir / "none.jpg").string(), 40, 60));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].text.find("none.jpg wurde nicht gefunden"), std::string::npos);
  // A resource reads a file of its own.
  PDF::CPDFImageResource resource;
  ASSERT_TRUE(resource.LoadFile((dir / "red.jpg").string()));
  EXPECT_EQ(resource.GetData().View(), RedJpeg());
  EXPECT_EQ(resource.GetSize(), int(RedJpeg().size()));
  // A folder's path is refused with a message of its own, not the one for a missing file.
  EXPECT_FALSE(resource.LoadFile(dir.Path().string()));
  ASSERT_EQ(messages.Messages().size(), 2u);
  EXPECT_NE(messages.Messages()[1].text.find("ist ein Ordner"), std::string::npos) << messages.Messages()[1].text;
}

// Picture files keep their colours: a JPEG is written with the colour space and size of its
// header (CMYK ones from Adobe with inverted values), a PNG is decoded and compressed.
TEST(PdfDocument, ImageFilesOfEveryKindRenderInTheirColours) {
  TempDir dir;
  kv::MessageRecorder messages;
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  struct Case {
    const char* file;
    const char* make;  // ImageMagick arguments before the file name
    const char* colourSpace;
    int red, green, blue;
  };
  const Case cases[] = {
      // Magenta and yellow in full: the renderer's CMYK conversion gives a printed red.
      {"cmyk.jpg", "-size 30x20 xc:'rgb(255,0,0)' -colorspace CMYK", "/DeviceCMYK", 237, 28, 36},
      {"grau.jpg", "-size 30x20 xc:'rgb(90,90,90)' -colorspace Gray", "/DeviceGray", 90, 90, 90},
      {"blau.png", "-size 30x20 xc:'rgb(20,60,210)'", "/DeviceRGB", 20, 60, 210},
  };
  CPDFDocument doc;
  auto page = std::make_unique<CPDFPage>();
  // Room for three pictures of 30 by 20 points side by side.
  page->SetMediaBox(CRect(0, 0, 90, 20));
  int left = 0;
  for (const Case& c : cases) {
    Tool(std::string("convert ") + c.make + " " + Quote(dir / c.file));
    auto* image = new CPDFImageObject;
    // The size passed is deliberately 1 by 1. The checks below expect 30 by 20, so the picture's
    // own size wins over the arguments.
    ASSERT_TRUE(image->SetImageFile(&doc, (dir / c.file).string(), 1, 1)) << c.file;
    EXPECT_EQ(image->GetImage()->GetWidth(), 30) << c.file;
    EXPECT_EQ(image->GetImage()->GetHeight(), 20) << c.file;
    image->SetRect(CRect(left, 0, left + 30, 20));
    left += 30;
    page->AddElement(image);
  }
  doc.AddPage(std::move(page));
  const fs::path pdf = dir / "bilder.pdf";
  ASSERT_TRUE(doc.Save(pdf.string()));
  ExpectQpdfCheckPasses(pdf);
  const std::string bytes = ReadFile(pdf);
  // At 72 dpi one point becomes one pixel, so page positions can be used as pixel positions. With
  // -singlefile the output name gets no page number.
  Tool("pdftoppm -r 72 -singlefile " + Quote(pdf) + " " + Quote(dir / "seite"));
  const std::string ppm = ReadFile(dir / "seite.ppm");
  int w = 0, h = 0, maxval = 0, consumed = 0;
  // The %n stores how many characters were read and is not counted in the result, so three is the
  // full success.
  ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &consumed), 3);
  ASSERT_EQ(w, 90);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.file);
    EXPECT_NE(bytes.find(std::string("/ColorSpace ") + c.colourSpace), std::string::npos);
    // One byte of white space follows the header, hence consumed + 1. The rest picks the middle of
    // picture i, row 10 and column i * 30 + 15, at three bytes a pixel; for i = 1 that is (10 * 90
    // + 45) * 3 = 2835.
    const auto* p =
        reinterpret_cast<const uint8_t*>(ppm.data()) + consumed + 1 + (size_t(10) * size_t(w) + i * 30 + 15) * 3;
    // The tolerance leaves room for JPEG losses and the renderer's colour conversion.
    EXPECT_NEAR(p[0], c.red, 12);
    EXPECT_NEAR(p[1], c.green, 12);
    EXPECT_NEAR(p[2], c.blue, 12);
  }
  // Each pair 1 0 turns one of the four CMYK channels round, undoing the inverted values of the
  // JPEG.
  EXPECT_NE(bytes.find("/Decode [1 0 1 0 1 0 1 0]"), std::string::npos);
  // Of the three pictures only the PNG is decoded and compressed anew; the JPEGs are not what
  // brings this filter in.
  EXPECT_NE(bytes.find("/FlateDecode"), std::string::npos);

  // A file no reader knows is refused.
  WriteFile(dir / "text.png", "kein Bild");
  // The name ends in .png but the content is plain text, so the extension alone does not get a
  // file accepted.
  CPDFImageObject unknown;
  EXPECT_FALSE(unknown.SetImageFile(&doc, (dir / "text.png").string(), 30, 20));
}

TEST(PdfDocument, PageElementsLinksBackgroundsAndRotation) {
  TempDir dir;
  const fs::path file = dir / "elements.pdf";
  CPDFDocument doc;
  // Page 1: background only. Page 2: an image with a link, turned by 90 degrees, and an
  // empty line. Page 3: an empty line alone.
  auto background = std::make_unique<CPDFPage>();
  background->SetMediaBox(CRect(0, 0, 300, 200));
  background->SetBackgroundColor(RGB(255, 128, 0));
  doc.AddPage(std::move(background));

  CPDFPage* linked = AddImagePage(doc, RedJpeg());
  auto* image = static_cast<CPDFImageObject*>(linked->GetElement(0));
  // Holds both parentheses and, after C++ escaping, a single backslash: the characters a PDF
  // string has to escape.
  image->SetLink("https://example.org/a(b)\\c");
  image->SetRotation(90);
  // Replaces the full-page rectangle set by AddImagePage; the link's rectangle and the image's
  // matrices below derive from it.
  image->SetRect(CRect(100, 50, 300, 350));
  auto* line = new PDF::CPDFLine;
  EXPECT_EQ(linked->AddElement(line, 5), 1);    // past the end: appended
  EXPECT_EQ(linked->AddElement(line, -1), -1);  // already on the page
  // MoveElement returns the index the element had before, here 1, not the new one.
  EXPECT_EQ(linked->MoveElement(line, 0), 1);
  EXPECT_EQ(linked->GetElement(0), line);
  // Position -1 moves to the end, which puts the image back at index 0.
  EXPECT_EQ(linked->MoveElement(line, -1), 0);
  PDF::CPDFLine stranger;
  // An element that is not on the page is refused and not taken over; this one lives on the stack,
  // so the page must not keep it.
  EXPECT_EQ(linked->MoveElement(&stranger, 0), -1);
  EXPECT_EQ(linked->GetElement(2), nullptr);
  EXPECT_EQ(linked->GetElement(-1), nullptr);

  auto lineOnly = std::make_unique<CPDFPage>();
  lineOnly->SetMediaBox(CRect(0, 0, 100, 100));
  EXPECT_EQ(lineOnly->AddElement(new PDF::CPDFLine, -1), 0);
  doc.AddPage(std::move(lineOnly));
  ASSERT_TRUE(doc.Save(file.string()));
  ExpectQpdfCheckPasses(file);

  // Tree 4; page 5 (6, 7); page 8 (9, 10, annotations 11, link 12); page 13 (14, 15); image 16.
  const PdfFile pdf = ReadPdf(file);
  EXPECT_EQ(pdf.Object(5).find("/Contents"), std::string::npos);
  // The colour parts are divided by 255, so 128 becomes 0.501961. The 66 bytes run up to the CR
  // after "f"; the next CR belongs to endstream and is not counted.
  EXPECT_NE(pdf.Object(7).find("<< /Length 66 >>\rstream\r\n1.000000 0.501961 0.000000 rg\r0 0 m\r0 200 l\r300 200 l\r"
                               "300 0 l\rh\rf\r\rendstream"),
            std::string::npos)
      << pdf.Object(7);
  EXPECT_NE(pdf.Object(8).find("/Contents 10 0 R\r/Resources 9 0 R\r/Annots 11 0 R\r>>"), std::string::npos);
  // Three matrices in this order: move to the lower left corner 100, 50; turn by 90 degrees, with
  // cosine 0 and sine 1; scale the unit square to 200 by 300, from 300 - 100 and 350 - 50.
  EXPECT_NE(pdf.Object(10).find("q\r1 0 0 1 100 50 cm\r0.000000 1.000000 -1.000000 0.000000 0 0 cm\r"
                                "200 0 0 300 0 0 cm\r/Im16 Do\rQ\r"),
            std::string::npos)
      << pdf.Object(10);
  EXPECT_NE(pdf.Object(11).find("11 0 obj\r[ 12 0 R ]\rendobj"), std::string::npos);
  // The link covers the rectangle as it was set; the rotation does not change it.
  EXPECT_NE(pdf.Object(12).find("/Subtype /Link\r/Rect [100 50 300 350]\r/Border [0 0 0]\r"), std::string::npos);
  EXPECT_NE(pdf.Object(12).find("/URI (https://example.org/a\\(b\\)\\\\c)\r"), std::string::npos);
  EXPECT_EQ(pdf.Object(13).find("/Contents"), std::string::npos);
  // An empty line draws nothing, yet its page still gets a contents object with a stream of length
  // 0.
  EXPECT_NE(pdf.Object(15).find("<< /Length 0 >>\rstream\r\n\rendstream"), std::string::npos);
  // Without an image on the page, the resources name neither ImageC nor an XObject dictionary.
  EXPECT_NE(pdf.Object(14).find("/ProcSet [ /PDF ]\r>>"), std::string::npos);
  EXPECT_EQ(PdfInfoField(Tool("pdfinfo " + Quote(file)), "Pages"), "3");
}

TEST(PdfDocument, ZeroSizeImageHasNoStream) {
  TempDir dir;
  const fs::path file = dir / "empty-image.pdf";
  CPDFDocument doc;
  auto page = std::make_unique<CPDFPage>();
  auto* image = new CPDFImageObject;
  // An allocated block of zero bytes is accepted, unlike the null block that SetImage refuses
  // elsewhere.
  ASSERT_TRUE(image->SetImage(&doc, kv::GlobalMemory::Allocate(0), 0, 1, 1));
  page->AddElement(image, -1);
  doc.AddPage(std::move(page));
  ASSERT_TRUE(doc.Save(file.string()));
  const PdfFile pdf = ReadPdf(file);
  // The dictionary is followed directly by endobj, with no stream keyword in between. Object 8 is
  // the image, as on the other single pages.
  EXPECT_NE(pdf.Object(8).find("/Length 0\r/BitsPerComponent 8\r/Filter /DCTDecode\r>>\rendobj"), std::string::npos)
      << pdf.Object(8);
}

TEST(PdfDocument, FailedSaveLeavesTheTargetAsItWas) {
  TempDir dir;
  const fs::path file = dir / "kept.pdf";
  WriteFile(file, "old content");
  kv::MessageRecorder messages;
  CPDFDocument empty;
  // A document without pages is not saved.
  EXPECT_FALSE(empty.Save(file.string()));
  EXPECT_EQ(ReadFile(file), "old content");
  EXPECT_TRUE(messages.Messages().empty());  // nothing went wrong with the file itself
  // The folder holds just kept.pdf, so the refused save has left no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  // A folder's name: the file-error message and false.
  fs::create_directory(dir / "folder.pdf");
  CPDFDocument doc;
  AddImagePage(doc, RedJpeg());
  EXPECT_FALSE(doc.Save((dir / "folder.pdf").string()));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].text.find("folder.pdf ist ein Ordner"), std::string::npos)
      << messages.Messages()[0].text;
  // The failed save must not remove or replace the folder that has the target's name.
  EXPECT_TRUE(fs::is_directory(dir / "folder.pdf"));
  // A folder that does not exist.
  EXPECT_FALSE(doc.Save((dir / "no" / "such.pdf").string()));
  EXPECT_EQ(messages.Messages().size(), 2u);
  // The same document then saves where it can.
  EXPECT_TRUE(doc.Save(file.string()));
  ExpectQpdfCheckPasses(file);
}

// Object numbers are 16-bit: 21842 empty pages number up to 65534, one more page fails
// without touching the target.
TEST(PdfDocument, DocumentsBeyondTheObjectNumbersAreRefused) {
  TempDir dir;
  const fs::path file = dir / "large.pdf";
  CPDFDocument doc;
  // An empty page takes three objects and the document eight more, four before the pages and four
  // after: 21842 * 3 + 8 = 65534.
  for (int i = 0; i < 21842; ++i) doc.AddPage(std::make_unique<CPDFPage>());
  ASSERT_TRUE(doc.Save(file.string()));
  const PdfFile pdf = ReadPdf(file);
  // The 65534 objects and the free head entry.
  ASSERT_EQ(pdf.xref.size(), 65535u);
  EXPECT_EQ(pdf.Object(65534).substr(0, 11), "65534 0 obj");
  // The structure tree comes last, so the highest number belongs to its article element.
  EXPECT_NE(pdf.Object(65534).find("/S /Article"), std::string::npos);
  const std::string saved = pdf.bytes;
  // One page more would need 21843 * 3 + 8 = 65537 numbers, which no longer fit in 16 bits.
  doc.AddPage(std::make_unique<CPDFPage>());
  EXPECT_FALSE(doc.Save(file.string()));
  // Byte for byte the earlier file, so the refusal came before the target was written.
  EXPECT_EQ(ReadFile(file), saved);
}

TEST(PdfDocument, RoundingAndUnitConversions) {
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
  const std::pair<float, float> rounded[] = {{2.5f, 3}, {-2.5f, -3}, {2.4f, 2}, {-0.4f, 0}, {556.152f, 556}};
  for (const auto& [value, expected] : rounded) EXPECT_EQ(PDF::RoundFloat(value, 0), expected) << value;
  EXPECT_FLOAT_EQ(PDF::RoundFloat(1.2345f, 2), 1.23f);
  // The rectangle form rounds to whole points: 2100 tenths are 210 mm or 595.28 points, 2970 are
  // 841.89.
  EXPECT_EQ(PDF::LogicalToPoints(CRect(0, 0, 2100, 2970), 2, 0), CRect(0, 0, 595, 842));  // tenths of a mm
  // The last argument is the resolution, needed only for pixels: 300 pixels at 300 dpi are one
  // inch. The next four lines likewise pass one inch in their own unit and expect 72.
  EXPECT_DOUBLE_EQ(PDF::LogicalToPoints(300, 1, 300), 72);                                // pixels
  EXPECT_DOUBLE_EQ(PDF::LogicalToPoints(2540, 3, 0), 72);                                 // hundredths of a mm
  EXPECT_DOUBLE_EQ(PDF::LogicalToPoints(100, 4, 0), 72);                                  // hundredths of an inch
  EXPECT_DOUBLE_EQ(PDF::LogicalToPoints(1000, 5, 0), 72);                                 // thousandths of an inch
  EXPECT_DOUBLE_EQ(PDF::LogicalToPoints(1440, 6, 0), 72);                                 // twips
  EXPECT_DOUBLE_EQ(PDF::LogicalToPoints(7, 8, 0), 7);                                     // other modes unchanged
}

}  // namespace
