// Encrypted documents: the standard security handler's dictionary and keys, proven by
// qpdf decrypting the files with either password.
#include <gtest/gtest.h>

#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFImage.h"
#include "output/pdf/PDFText.h"
#include "tests/output/PdfTestSupport.h"

namespace {

using namespace kv::test;
using PDF::CPDFDocument;

// The tests need Liberation Sans at this path: without it the assertion on SetFontFile in Fill
// fails, and nothing skips the test.
const char* const kSansFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Two pages: a picture with a link, and a text in an embedded font with a line.
void Fill(CPDFDocument& doc, const std::string& jpeg) {
  // Parentheses and the backslash are the characters that a PDF literal string has to escape, and
  // Ü is not ASCII, so reading the title back checks escaping together with encryption.
  doc.SetTitle("Geheime (Karte) \\ mit Ümlaut");
  auto page = std::make_unique<PDF::CPDFPage>();
  page->SetMediaBox(CRect(0, 0, 200, 300));
  auto* image = new PDF::CPDFImageObject;
  // Fatal assertions of GoogleTest need a void function. They leave only Fill, so the calling test
  // still runs on with a partly filled document.
  ASSERT_TRUE(image->SetImage(&doc, kv::GlobalMemory::CopyOf(jpeg), int(jpeg.size()), 32, 32));
  image->SetRect(CRect(0, 0, 200, 300));
  image->SetLink("https://example.org/(x)");
  page->AddElement(image);
  doc.AddPage(std::move(page));

  page = std::make_unique<PDF::CPDFPage>();
  page->SetMediaBox(CRect(0, 0, 200, 300));
  page->SetBackgroundColor(RGB(200, 230, 255));
  auto* text = new PDF::CPDFText(true);
  ASSERT_TRUE(text->SetFontFile(&doc, kSansFile));
  text->SetText("Grüße (geheim)");
  text->SetFontSize(18);
  text->SetPosition(20, 150);
  page->AddElement(text);
  auto* line = new PDF::CPDFLine;
  line->SetColor(RGB(255, 0, 0));
  line->SetWidth(3);
  line->SetDashKind(2);
  line->SetDashOn(6);
  line->SetDashOff(3);
  // The rectangle serves as a pair of end points: equal top and bottom give a horizontal line from
  // (20, 140) to (180, 140).
  line->SetPoints(CRect(20, 140, 180, 140));
  page->AddElement(line);
  doc.AddPage(std::move(page));
}

// Returns both page pictures as one byte string, so two renderings can be compared with a plain
// ==. At 36 dpi, half a pixel per point, a page of 200 x 300 points becomes 100 x 150 pixels.
// pdftoppm adds the page number to the prefix, so each file needs a prefix of its own.
std::string Render(const fs::path& pdf, const fs::path& prefix) {
  Tool("pdftoppm -r 36 " + Quote(pdf) + " " + Quote(prefix));
  std::string all;
  for (const char* n : {"-1.ppm", "-2.ppm"}) all += ReadFile(prefix.string() + n);
  return all;
}

TEST(PdfSecurityDocument, EncryptedFilesDecryptWithEitherPasswordAndRenderAlike) {
  TempDir dir;
  const std::string jpeg = MakeJpeg(32, 32, "green");
  CPDFDocument plain;
  Fill(plain, jpeg);
  ASSERT_TRUE(plain.Save((dir / "plain.pdf").string()));
  ExpectQpdfCheckPasses(dir / "plain.pdf");

  // Same content as the plain document; only the passwords differ, so its rendering can serve as
  // the reference.
  CPDFDocument doc;
  Fill(doc, jpeg);
  doc.SetUserPassword("leser");
  doc.SetOwnerPassword("besitzer");
  // The default permission byte is 0xFC. In the file it is the low byte of a signed 32-bit number
  // whose upper bytes are all ones: 0xFFFFFFFC, which is 252 - 256 = -4.
  EXPECT_EQ(doc.GetPermissions(), 252);
  // Saved twice: the document's own data must not be scrambled by the first save.
  ASSERT_TRUE(doc.Save((dir / "first.pdf").string()));
  ASSERT_TRUE(doc.Save((dir / "second.pdf").string()));

  const std::string reference = Render(dir / "plain.pdf", dir / "plain");
  ASSERT_FALSE(reference.empty());
  for (const char* name : {"first", "second"}) {
    const fs::path file = dir / (std::string(name) + ".pdf");
    const PdfFile pdf = ReadPdf(file);
    // Encrypt object 3 directly after the Info object; the Catalog is 4.
    EXPECT_EQ(pdf.xref[3].first, pdf.bytes.find("3 0 obj\r<<\r/Length 40\r/Filter /Standard\r/V 1\r/R 2\r/U ("));
    EXPECT_LT(pdf.xref[1].first, pdf.xref[3].first);
    EXPECT_NE(pdf.Object(4).find("/Type /Catalog\r/StructTreeRoot 2 0 R\r/Pages 5 0 R\r"), std::string::npos);
    EXPECT_NE(pdf.trailer.find("/Root 4 0 R\r/Encrypt 3 0 R\r/Info 1 0 R\r"), std::string::npos);
    EXPECT_NE(pdf.Object(3).find(")\r/P -4\r>>\rendobj"), std::string::npos);
    // Fill's title starts with this word, so it must not be readable in the encrypted file.
    EXPECT_EQ(pdf.bytes.find("Geheime"), std::string::npos);

    ExpectQpdfCheckPasses(file, "leser");
    const std::string shown = Tool("qpdf --show-encryption --password=leser " + Quote(file));
    EXPECT_NE(shown.find("R = 2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("P = -4"), std::string::npos) << shown;
    for (const char* password : {"leser", "besitzer"}) {
      const fs::path out = dir / (std::string(name) + "-" + password + ".pdf");
      Tool("qpdf --password=" + std::string(password) + " --decrypt " + Quote(file) + " " + Quote(out));
      ExpectQpdfCheckPasses(out);
      EXPECT_EQ(PdfInfoField(Tool("pdfinfo -enc UTF-8 " + Quote(out)), "Title"), "Geheime (Karte) \\ mit Ümlaut");
      // Byte equality with the unencrypted rendering shows that page contents, picture and font
      // all survived, not just the file structure that qpdf checks.
      EXPECT_EQ(Render(out, dir / (std::string(name) + "-" + password)), reference) << name << " " << password;
    }
    // A wrong password opens nothing.
    int status = 0;
    // Failure is the expected result here. Status starts at 0, so the check below cannot pass
    // unless the command reports an error.
    RunCommand("qpdf --password=falsch --decrypt " + Quote(file) + " " + Quote(dir / "wrong.pdf") + " 2>&1", &status);
    EXPECT_NE(status, 0);
  }
}

TEST(PdfSecurityDocument, UserPasswordAloneAndPermissionByte) {
  TempDir dir;
  const fs::path file = dir / "user.pdf";
  CPDFDocument doc;
  Fill(doc, MakeJpeg(32, 32, "navy"));
  doc.SetUserPassword("nur");
  // Clears the whole permission byte: 0xFFFFFF00 is 0 - 256 = -256, the value expected under /P.
  doc.SetPermissions(0);
  ASSERT_TRUE(doc.Save(file.string()));
  EXPECT_NE(ReadPdf(file).Object(3).find(")\r/P -256\r>>"), std::string::npos);
  // The owner text falls back to the user password, so it opens as owner too.
  const std::string shown = Tool("qpdf --show-encryption --password=nur " + Quote(file));
  EXPECT_NE(shown.find("P = -256"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;

  // An empty user password still encrypts; the file opens without a password.
  const fs::path empty = dir / "empty.pdf";
  CPDFDocument open;
  Fill(open, MakeJpeg(32, 32, "navy"));
  // No password text is given, yet this call alone has to switch encryption on, as nothing else
  // here sets a password.
  open.SetUserPassword(nullptr);
  ASSERT_TRUE(open.Save(empty.string()));
  EXPECT_TRUE(open.IsEncrypted());
  ExpectQpdfCheckPasses(empty);
  EXPECT_NE(Tool("qpdf --show-encryption " + Quote(empty)).find("R = 2"), std::string::npos);
}

}  // namespace
