// TrueType fonts, texts and lines: metrics against python3-fonttools, embedding and
// encoding against pdffonts and pdftotext, operators against the listed lines.
#include <gtest/gtest.h>

#include <sstream>

#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFFont.h"
#include "output/pdf/PDFStrings.h"
#include "output/pdf/PDFText.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "tests/output/PdfTestSupport.h"

namespace {

using namespace kv::test;
using PDF::CPDFDocument;
using PDF::CPDFText;

// Tests compare font paths as whole strings, so the Liberation fonts must be installed in exactly
// this folder. The trailing slash matters, because file names are appended directly.
const std::string kFontFolder = "/usr/share/fonts/truetype/liberation2/";
const std::string kSans = kFontFolder + "LiberationSans-Regular.ttf";

// The advance widths a viewer finds for WinAnsi codes, by fonttools: a (3,1) map is asked
// for the code's Windows-1252 character, a (3,0) map for 0xF000 + code; an unmapped code
// takes glyph 0. Prints the first mapped code and the widths scaled to 1000 per em,
// rounded half away from zero.
const char* const kWidthOracle = R"(
import sys, math
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
cmap = f['cmap'].getcmap(3, 1)
symbol = cmap is None
if symbol: cmap = f['cmap'].getcmap(3, 0)
order = f.getGlyphOrder()
def gid(code):
    if symbol: ch = 0xF000 + code
    else:
        try: ch = ord(bytes([code]).decode('cp1252'))
        except UnicodeDecodeError: return 0
    name = cmap.cmap.get(ch)
    return f.getGlyphID(name) if name else 0
first = next(c for c in range(256) if gid(c) != 0)
upem = f['head'].unitsPerEm
def scale(v):
    x = v * 1000.0 / upem
    return int(math.copysign(math.floor(abs(x) + 0.5), x))
print(first, ' '.join(str(scale(f['hmtx'][order[gid(c)]][0])) for c in range(first, 256)))
)";

// Runs the script on the font and returns its one output line. The trailing newline is stripped so
// that the result can be compared as a string with what WrittenWidths builds: the first code, then
// the widths, with single spaces between.
std::string OracleWidths(const std::string& fontFile) {
  TempDir dir;
  WriteFile(dir / "oracle.py", kWidthOracle);
  std::string out = Tool("/usr/bin/python3 " + Quote(dir / "oracle.py") + " " + Quote(fontFile));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A variant of a font made by fonttools with a Python statement on the TTFont `f`.
std::string FontVariant(const TempDir& dir, const std::string& name, const std::string& change) {
  // The change is pasted into a double-quoted shell argument, so it may use single quotes and line
  // breaks but no double quotes, dollar signs or backticks. The Python code always starts from
  // kSans and saves under a new name in dir, so the installed font stays as it is. cmap_format_4
  // is imported for changes that build a character map of their own.
  const fs::path target = dir / name;
  Tool(
      "/usr/bin/python3 -c \"from fontTools.ttLib import TTFont\nfrom fontTools.ttLib.tables._c_m_a_p import "
      "cmap_format_4\nf = TTFont('" +
      kSans + "')\n" + change + "\nf.save('" + target.string() + "')\"");
  return target.string();
}

// "first w w w ..." of the Font object that the file's Widths array gives.
std::string WrittenWidths(const std::string& font) {
  // The offsets below are the lengths of the search strings: 11 for "/FirstChar " and 10 for
  // "/Widths [" with its carriage return. The search for the closing bracket starts at the array,
  // so an earlier bracket in the object cannot end it. If any of the three is missing, the result
  // is empty and the comparison with the oracle fails.
  const size_t first = font.find("/FirstChar ");
  const size_t open = font.find("/Widths [\r");
  const size_t close = font.find("]\r", open);
  if (first == std::string::npos || open == std::string::npos || close == std::string::npos) return {};
  std::string out = std::to_string(std::stoi(font.substr(first + 11)));
  std::istringstream in(font.substr(open + 10, close - open - 10));
  for (std::string w; std::getline(in, w, '\r');) out += " " + w;
  return out;
}

// Puts a text of 14 points on the page, which keeps the element once AddElement has accepted it.
// Each text uses up one reference of its font: AddFont and AddFontFile supply one per call, and a
// font passed in a second time needs an AddRef first. The checks are EXPECT because gtest's ASSERT
// macros only work in functions returning void.
CPDFText* AddText(CPDFDocument& doc, PDF::CPDFPage& page, PDF::CPDFFont* font, const std::string& text, int x, int y) {
  auto* element = new CPDFText;
  EXPECT_TRUE(element->SetFont(&doc, font));
  element->SetText(text);
  element->SetFontSize(14);
  element->SetPosition(x, y);
  EXPECT_GE(page.AddElement(element), 0);
  return element;
}

// A page with one line of text in each of two fonts, saved and checked by qpdf.
void SaveTwoTexts(CPDFDocument& doc, PDF::CPDFFont* upper, const std::string& upperText, PDF::CPDFFont* lower,
                  const std::string& lowerText, const fs::path& file) {
  auto page = std::make_unique<PDF::CPDFPage>();
  page->SetMediaBox(CRect(0, 0, 300, 100));
  AddText(doc, *page, upper, upperText, 10, 60);
  AddText(doc, *page, lower, lowerText, 10, 20);
  // The page goes to the document before saving; the local pointer is empty from here on.
  doc.AddPage(std::move(page));
  ASSERT_TRUE(doc.Save(file.string()));
  ExpectQpdfCheckPasses(file);
}

// Follows one font from the lookup by face name to the bytes in the saved file. "Arial" resolves
// to Liberation Sans, and two texts share the font, which must still be written only once.
TEST(PdfFont, ArialEmbedsLiberationSansWithWidthsOfTheFont) {
  TempDir dir;
  const fs::path file = dir / "text.pdf";
  CPDFDocument doc;
  PDF::CPDFFont* font = doc.AddFont("Arial", true);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetFilePath(), kSans);
  EXPECT_EQ(font->GetFontType(), "TrueType");
  EXPECT_EQ(font->GetFontName(), "LiberationSans");
  EXPECT_EQ(font->GetFontInfo().unitsPerEm, 2048);
  auto page = std::make_unique<PDF::CPDFPage>();
  page->SetMediaBox(CRect(0, 0, 400, 200));
  // The dash and the euro sign lie outside Latin-1 but have Windows-1252 codes, 0x96 and 0x80, so
  // this text shows whether the WinAnsi encoding is really applied.
  AddText(doc, *page, font, "Grüße – 5 €", 20, 150);
  // Loading the same file again yields the font already in the document with one more reference,
  // hence the count of 2 below. The parentheses and the backslash have a meaning in PDF strings
  // and come back from pdftotext only if they were escaped.
  AddText(doc, *page, doc.AddFontFile(kSans, true), "(a) \\ b „c“ — d", 20, 100);
  doc.AddPage(std::move(page));
  EXPECT_EQ(font->GetRefCount(), 2);
  ASSERT_TRUE(doc.Save(file.string()));
  ExpectQpdfCheckPasses(file);

  const std::string fonts = Tool("pdffonts " + Quote(file));
  // The columns after the encoding say: embedded, not a subset, no Unicode map, object 8 of
  // generation 0.
  EXPECT_NE(fonts.find("LiberationSans                       TrueType          WinAnsi          yes no  no       8  0"),
            std::string::npos)
      << fonts;
  // Two heading lines and one line for the font make three line ends.
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 3);  // one font
  const std::string text = Tool("pdftotext -enc UTF-8 " + Quote(file) + " -");
  EXPECT_NE(text.find("Grüße – 5 €"), std::string::npos) << text;
  EXPECT_NE(text.find("(a) \\ b „c“ — d"), std::string::npos) << text;

  const PdfFile pdf = ReadPdf(file);
  // Page 5 (6, 7); font 8, descriptor 9, font file 10.
  const std::string fontObject = pdf.Object(8);
  EXPECT_NE(fontObject.find("/Subtype /TrueType\r/Name /F8\r/BaseFont /LiberationSans\r/Encoding /WinAnsiEncoding\r"),
            std::string::npos);
  EXPECT_EQ(WrittenWidths(fontObject), OracleWidths(kSans));
  EXPECT_NE(pdf.Object(6).find("/ProcSet [ /PDF /Text ]\r/Font\r<<\r/F8 8 0 R\r>>\r>>"), std::string::npos);
  const std::string descriptor = pdf.Object(9);
  EXPECT_NE(descriptor.find("/FontName /LiberationSans\r"), std::string::npos);
  // Ascent and descent are scaled to 1000 per em like the widths: at 2048 units per em, 1854 units
  // give 905.27, written as 905, and -434 give -211.91, written as -212.
  EXPECT_NE(descriptor.find("/Flags 32\r/ItalicAngle 0\r/Ascent 905\r/Descent -212\r/FontWeight 400\r"
                            "/FontFile2 10 0 R\r"),
            std::string::npos)
      << descriptor;
  const std::string program = ReadFile(kSans);
  // Length and Length1 are equal because the font program goes into the stream byte for byte,
  // without compression.
  EXPECT_NE(pdf.Object(10).find("/Length " + std::to_string(program.size()) + "\r/Length1 " +
                                std::to_string(program.size()) + "\r>>\rstream\r\n" + program + "\rendstream"),
            std::string::npos);
}

// Compares an embedded with a merely named font. Both get a descriptor and widths, but only the
// embedded one gets a font file object, so the plain font takes two object numbers instead of
// three.
TEST(PdfFont, StylesNamesAndEmbedding) {
  TempDir dir;
  const fs::path file = dir / "styles.pdf";
  CPDFDocument doc;
  PDF::CPDFFont* embedded = doc.AddFontFile(kFontFolder + "LiberationSerif-BoldItalic.ttf", true);
  PDF::CPDFFont* plain = doc.AddFontFile(kFontFolder + "LiberationMono-Bold.ttf", false);
  ASSERT_NE(embedded, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(embedded->GetFontInfo().bold && embedded->GetFontInfo().italic);
  EXPECT_TRUE(plain->GetFontInfo().fixedPitch);
  SaveTwoTexts(doc, embedded, "kursiv", plain, "fest", file);
  // Page 5; embedded font 8-10; plain font 11-12 (no font file).
  const PdfFile pdf = ReadPdf(file);
  EXPECT_EQ(pdf.xref.size(), 17u);
  // The bold italic face carries its style after a comma in BaseFont, while FontName in the
  // descriptor stays without it. The bold Mono face gets no such suffix.
  EXPECT_NE(pdf.Object(8).find("/BaseFont /LiberationSerif-BoldItalic,BoldItalic\r"), std::string::npos);
  EXPECT_NE(pdf.Object(9).find("/FontName /LiberationSerif-BoldItalic\r"), std::string::npos);
  EXPECT_NE(pdf.Object(11).find("/BaseFont /LiberationMono-Bold\r"), std::string::npos);
  // 33 is the 32 of the proportional font above plus 1, the bit for fixed pitch.
  EXPECT_NE(pdf.Object(12).find("/Flags 33\r"), std::string::npos);
  EXPECT_EQ(pdf.Object(12).find("/FontFile2"), std::string::npos);
  // The widths are written for a font that is not embedded too, since a viewer may have to lay out
  // the text with a substitute.
  EXPECT_EQ(WrittenWidths(pdf.Object(11)), OracleWidths(kFontFolder + "LiberationMono-Bold.ttf"));
  const std::string text = Tool("pdftotext " + Quote(file) + " -");
  EXPECT_NE(text.find("kursiv"), std::string::npos);
  EXPECT_NE(text.find("fest"), std::string::npos);
}

// Unsuitable font files are refused with a null pointer and without a message; only a missing file
// is reported to the user. The order matters: the recorder has to be empty before the missing file
// is tried.
TEST(PdfFont, DamagedAndUnsuitableFontsAreRefused) {
  TempDir dir;
  kv::MessageRecorder messages;
  CPDFDocument doc;
  // CFF-based OpenType, a font without a Windows character map, not a font at all.
  EXPECT_EQ(doc.AddFontFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", true), nullptr);
  EXPECT_EQ(doc.AddFontFile(FontVariant(dir, "mac.ttf",
                                        "f['cmap'].tables = [t for t in f['cmap'].tables if "
                                        "t.platformID != 3]"),
                            true),
            nullptr);
  WriteFile(dir / "text.ttf", "no font at all");
  EXPECT_EQ(doc.AddFontFile((dir / "text.ttf").string(), true), nullptr);
  const std::string sans = ReadFile(kSans);
  // The table directory stands at the start of a TrueType file, so a third of it still looks like
  // a font, but tables it names lie beyond the end.
  WriteFile(dir / "cut.ttf", sans.substr(0, sans.size() / 3));
  EXPECT_EQ(doc.AddFontFile((dir / "cut.ttf").string(), true), nullptr);
  // A refused font must not stay behind in the document's list.
  EXPECT_TRUE(doc.GetFonts().empty());
  EXPECT_TRUE(messages.Messages().empty());
  // A missing file gives the file-error message.
  EXPECT_EQ(doc.AddFontFile((dir / "none.ttf").string(), true), nullptr);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].text.find("none.ttf wurde nicht gefunden"), std::string::npos);
  // Faces that nothing installed stands in for.
  EXPECT_EQ(doc.AddFont("Keine Solche Schrift", true), nullptr);
}

TEST(PdfFont, SymbolMapsAndFontsWithoutNames) {
  TempDir dir;
  const fs::path file = dir / "symbol.pdf";
  // Replaces the character maps by a single (3,0) symbol map that shifts the codes 0x20 to 0xFF by
  // 0xF000, so "A" (0x41) is found at 0xF041. Codes without a glyph in the original map are left
  // out.
  const std::string symbol = FontVariant(dir, "symbol.ttf",
                                         "u = f.getBestCmap()\nt = cmap_format_4(4)\nt.platformID = 3\n"
                                         "t.platEncID = 0\nt.language = 0\n"
                                         "t.cmap = {0xF000 + c: u[c] for c in range(0x20, 0x100) if c in u}\n"
                                         "f['cmap'].tables = [t]");
  // Without a name table the font falls back to "Unknown Font"; the name written to the file loses
  // the space.
  const std::string nameless = FontVariant(dir, "nameless.ttf", "del f['name']");
  CPDFDocument doc;
  PDF::CPDFFont* symbolFont = doc.AddFontFile(symbol, true);
  PDF::CPDFFont* namelessFont = doc.AddFontFile(nameless, true);
  ASSERT_NE(symbolFont, nullptr);
  ASSERT_NE(namelessFont, nullptr);
  EXPECT_EQ(symbolFont->GetFontInfo().firstChar, 32);
  // Widths run from the first mapped code up to 255: 256 - 32 = 224.
  EXPECT_EQ(symbolFont->GetFontInfo().widths.size(), 224u);
  EXPECT_EQ(namelessFont->GetFontInfo().name, "Unknown Font");
  EXPECT_EQ(namelessFont->GetFontName(), "UnknownFont");
  SaveTwoTexts(doc, symbolFont, "Symbol", namelessFont, "Namenlos", file);
  const PdfFile pdf = ReadPdf(file);
  EXPECT_EQ(WrittenWidths(pdf.Object(8)), OracleWidths(symbol));
  EXPECT_NE(pdf.Object(11).find("/BaseFont /UnknownFont\r"), std::string::npos);
}

// Name-table names are outside input: delimiters and other bytes become #xx in the file.
TEST(PdfFont, OddFontNamesStayNames) {
  TempDir dir;
  const fs::path file = dir / "odd.pdf";
  // The numbers are name ID 6, the PostScript name, then platform 3, encoding 1 and language 0x409
  // for Windows, Unicode and US English.
  const std::string odd = FontVariant(dir, "odd.ttf", "f['name'].setName('Odd(Name)/X#1 2', 6, 3, 1, 0x409)");
  CPDFDocument doc;
  PDF::CPDFFont* font = doc.AddFontFile(odd, true);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetFontName(), "Odd(Name)/X#12");
  font->AddRef();  // both texts hold it
  SaveTwoTexts(doc, font, "oben", font, "unten", file);
  const PdfFile pdf = ReadPdf(file);
  // The space is dropped rather than escaped, so "X#1 2" becomes "X#12". The number sign itself
  // must be escaped as #23, giving "X#2312", or a reader would take "#12" for an escaped byte.
  EXPECT_NE(pdf.Object(8).find("/BaseFont /Odd#28Name#29#2FX#2312\r"), std::string::npos) << pdf.Object(8);
  EXPECT_NE(Tool("pdffonts " + Quote(file)).find("Odd(Name)/X#12"), std::string::npos);
}

// A name table whose characters all fall to NUL bytes: the font is named after its file.
TEST(PdfFont, NamesOfNulBytesGiveWayToTheFileName) {
  TempDir dir;
  const fs::path file = dir / "nul.pdf";
  // U+4E00 has a low byte of zero, so reducing it to one byte leaves NUL. The full name, ID 4, is
  // replaced as well as ID 6, so that neither gives a usable name.
  const std::string nul = FontVariant(dir, "Nul Font.ttf",
                                      "f['name'].setName(chr(0x4E00) * 3, 6, 3, 1, 0x409)\n"
                                      "f['name'].setName(chr(0x4E00) * 3, 4, 3, 1, 0x409)");
  CPDFDocument doc;
  PDF::CPDFFont* font = doc.AddFontFile(nul, true);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetFontName(), "NulFont");
  font->AddRef();
  SaveTwoTexts(doc, font, "oben", font, "unten", file);
  const PdfFile pdf = ReadPdf(file);
  EXPECT_NE(pdf.Object(8).find("/BaseFont /NulFont\r"), std::string::npos) << pdf.Object(8);
  // The explicit length keeps the NUL in the string; without it the literal would end after "A".
  // EscapeName drops the byte instead of writing #00, which PDF names do not allow.
  EXPECT_EQ(PDF::EscapeName(std::string("A\0B", 3)), "AB");
}

TEST(PdfFont, TextAndLineOperators) {
  CPDFDocument doc;
  PDF::CPDFFont* font = doc.AddFontFile(kSans, true);
  ASSERT_NE(font, nullptr);
  // Nothing is saved in this test, so the font gets its number by hand; it appears as /F8 in the
  // Tf operator.
  font->SetNameFromNumber(8);
  CPDFText hello;
  ASSERT_TRUE(hello.SetFont(&doc, font));
  hello.SetText("Hello");
  hello.SetFontSize(12);
  hello.SetPosition(100, 700);
  // Only size and position were set, so the rest shows the defaults: no extra spacing, 100 percent
  // scaling and black. Text without rotation is placed with Td.
  EXPECT_EQ(hello.GetContent(),
            "BT\r/F8 12 Tf\r100 700 Td\r0.00 Tc\r0.00 Tw\r100 Tz\r0.000000 0.000000 0.000000 rg\r(Hello) Tj\rET\r");

  font->AddRef();
  // The constructor's true puts the text into a marked content block, BDC to EMC. No size is set,
  // so the default of 10 shows.
  CPDFText marked(true);
  ASSERT_TRUE(marked.SetFont(&doc, font));
  marked.SetText("a(b)");
  // A rotated text is placed with the matrix cos, sin, -sin, cos, x, y through Tm instead of Td;
  // 90 degrees give 0 1 -1 0.
  marked.SetRotation(90);
  marked.SetPosition(100, 700);
  marked.SetCharSpacing(1.5f);
  marked.SetHorizontalScaling(80);
  marked.SetColor(RGB(0, 0, 255));
  EXPECT_EQ(marked.GetContent(),
            "/Article <</MCID 0 >>\rBDC\rBT\r/F8 10 Tf\r"
            "0.000000 1.000000 -1.000000 0.000000 100.000000 700.000000 Tm\r1.50 Tc\r0.00 Tw\r80 Tz\r"
            "0.000000 0.000000 1.000000 rg\r(a\\(b\\)) Tj\rET\rEMC\r");
  // A link changes the tag of the block from /Article to /Link; the content is built anew with
  // each call.
  marked.SetLink("https://example.org");
  const std::string linked = marked.GetContent();
  EXPECT_EQ(linked.substr(0, 24), "/Link <</MCID 0>>\rBDC\rBT");
  EXPECT_EQ(linked.substr(linked.size() - 7), "ET\rEMC\r");

  PDF::CPDFLine line;
  EXPECT_TRUE(line.IsEmpty());
  EXPECT_EQ(line.GetContent(), "");
  line.SetColor(RGB(255, 0, 0));
  // Kind 1 writes an empty dash array, a solid line. Kind 2 writes the on and off lengths and the
  // phase, here [4 2] 1. The unknown kind 7 writes no dash operator at all, although those lengths
  // are still set.
  line.SetDashKind(1);
  line.SetWidth(2);
  line.SetPoints(CRect(0, 0, 100, 0));
  EXPECT_EQ(line.GetContent(), "1.000000 0.000000 0.000000 RG\r[] 0 d\r2 w\r0 0 m\r100 0 l\rS\r");
  line.SetDashKind(2);
  line.SetDashOn(4);
  line.SetDashOff(2);
  line.SetDashPhase(1);
  EXPECT_EQ(line.GetContent(), "1.000000 0.000000 0.000000 RG\r[4 2] 1 d\r2 w\r0 0 m\r100 0 l\rS\r");
  line.SetDashKind(7);
  EXPECT_EQ(line.GetContent(), "1.000000 0.000000 0.000000 RG\r2 w\r0 0 m\r100 0 l\rS\r");

  // A page refuses a text without a font.
  PDF::CPDFPage page;
  auto* bare = new CPDFText;
  EXPECT_EQ(page.AddElement(bare), -1);
  // A refused element does not pass to the page, so the caller still has to delete it.
  delete bare;
}

// Giving a text another font releases the old one, and a font without users leaves the document.
// The document is declared before the texts and so outlives them.
TEST(PdfFont, FontsLeaveTheDocumentWithTheirLastText) {
  TempDir dir;
  CPDFDocument doc;
  CPDFText text;
  ASSERT_TRUE(text.SetFontFile(&doc, kSans));
  EXPECT_FALSE(text.SetFont(&doc, nullptr));
  ASSERT_TRUE(text.SetFontByName(&doc, "DejaVu Sans", false));
  // Liberation Sans lost its only text when DejaVu Sans replaced it, so one font is left.
  ASSERT_EQ(doc.GetFonts().size(), 1u);
  EXPECT_NE(doc.GetFonts()[0]->GetFilePath().find("DejaVuSans.ttf"), std::string::npos);
  // A font still used by another text stays.
  CPDFText other;
  ASSERT_TRUE(other.SetFont(&doc, doc.AddFontFile(doc.GetFonts()[0]->GetFilePath(), true)));
  ASSERT_TRUE(text.SetFontFile(&doc, kSans));
  // The first text is back on Liberation Sans, while DejaVu Sans stays because the other text
  // holds it.
  EXPECT_EQ(doc.GetFonts().size(), 2u);
}

// A font resource is read from the data folder as res/NAME.ttf, and each one loaded is given a
// file of its own that must vanish with the document.
TEST(PdfFont, ResourceFontsGetFilesOfTheirOwn) {
  kv::SetAppIdentity("Orlenhaus", "Kolvane Lunavel 2008");
  WriteFile(kv::DataPathForWriting("res/SANS.ttf"), ReadFile(kSans));
  WriteFile(kv::DataPathForWriting("res/MONO.ttf"), ReadFile(kFontFolder + "LiberationMono-Regular.ttf"));
  std::vector<std::string> paths;
  {
    CPDFDocument doc;
    CPDFText sans, mono;
    ASSERT_TRUE(sans.SetFontResource(&doc, "SANS", "TTF"));
    ASSERT_TRUE(mono.SetFontResource(&doc, "MONO", "TTF"));
    EXPECT_FALSE(mono.SetFontResource(&doc, "NONE", "TTF"));
    // A name that leads out of the resource folder gives no font either.
    EXPECT_FALSE(mono.SetFontResource(&doc, "../SANS", "TTF"));
    ASSERT_EQ(doc.GetFonts().size(), 2u);
    EXPECT_EQ(sans.GetFontInfo()->name, "LiberationSans");
    EXPECT_EQ(mono.GetFontInfo()->name, "LiberationMono");
    for (const auto& f : doc.GetFonts()) {
      // The paths are copied out because the fonts are gone after this block, when the files are
      // checked again.
      paths.push_back(f->GetFilePath());
      EXPECT_EQ(fs::path(f->GetFilePath()).filename().string().substr(0, 3), "ttf");
      EXPECT_TRUE(fs::exists(f->GetFilePath()));
    }
  }
  for (const auto& p : paths) EXPECT_FALSE(fs::exists(p)) << p;
}

// FindFontFile turns a face name into the installed face and its file, regardless of upper and
// lower case. GetFontsFolderPath returns a full path unchanged, completes a bare file name, and
// gives an empty string for a file it cannot find.
TEST(PdfFont, FontFilesOfFaces) {
  std::string value, file;
  ASSERT_TRUE(PDF::FindFontFile("Arial", value, file));
  EXPECT_EQ(file, kSans);
  EXPECT_EQ(value, "Liberation Sans");
  EXPECT_EQ(PDF::GetFontsFolderPath(file), kSans);
  EXPECT_EQ(PDF::GetFontsFolderPath("LiberationSans-Regular.ttf"), kSans);
  EXPECT_EQ(PDF::GetFontsFolderPath("KeineDatei.ttf"), "");
  ASSERT_TRUE(PDF::FindFontFile("times new roman", value, file));
  EXPECT_EQ(file, kFontFolder + "LiberationSerif-Regular.ttf");
  // OpenType CFF faces and unknown faces have no TrueType file.
  EXPECT_FALSE(PDF::FindFontFile("Nimbus Sans", value, file));
  EXPECT_FALSE(PDF::FindFontFile("Keine Solche Schrift", value, file));
  // An empty name finds nothing instead of falling back to some default face.
  EXPECT_FALSE(PDF::FindFontFile("", value, file));
}

}  // namespace
