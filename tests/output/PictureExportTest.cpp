// Pictures and web pages of a project: every side as a picture file named by page and
// side, the web page that shows them, the export chosen by a file name's extension, and
// the two export dialogs and the link window around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "output/ExportMgr.h"
#include "output/PDFExportDlg.h"
#include "output/export/ExportDialogs.h"
#include "output/export/WordExportDlg.h"
#include "pageobjects/DrawRect.h"
#include "platform/MessageBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/Settings.h"
#include "platform/ShellRun.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/UiTest.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using kv::test::Quote;

// A product of the size with one sheet of paper per unit, folded (two sides) or not.
class PictureExportCategory : public kv::ProjectCategory {
 public:
  // The size is in tenths of a millimetre, so CSize(1000, 500) is a sheet of 100 x 50 mm. The unit
  // ids are taken by value and moved into the member.
  PictureExportCategory(CSize size, std::vector<int> units, bool twoSided)
      : size_(size), units_(std::move(units)), twoSided_(twoSided) {}
  // Decides how many sides a page gets: with true, GetSheetCount() is 2 for each page, a front and
  // a back.
  bool IsVerso() const override { return twoSided_; }
  // Each id becomes a page of a project built on this category, in this order: {100, 101} gives
  // two pages, {100} one.
  std::vector<int> GetUnitIds() const override { return units_; }
  // The unit id is ignored, so all pages of a project have the same size.
  CSize GetSize(int) const override { return size_; }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  CSize GetPreviewSize() const override { return CSize(100, 140); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override {
    auto project = std::make_unique<CXmlProject>();
    // This method is const while SetCategory wants a non-const pointer, hence the cast. The
    // project does not own the category: the tests keep theirs on the stack and declare it before
    // the project, so that it is destroyed after it.
    project->SetCategory(const_cast<PictureExportCategory*>(this));
    return project;
  }

 private:
  CSize size_;
  std::vector<int> units_;
  bool twoSided_;
};

// A side with a coloured background and a red rectangle over its top left part.
void PaintSide(CXmlSheet* side) {
  // A painted side counts as filled. Exports that leave out empty sides write a file for it and
  // skip a side that was never painted, which the tests use to choose the files they expect.
  side->SetBackgroundColor(RGB(40, 120, 200));
  auto rect = std::make_unique<CDrawRect>(CRect(10, 10, 80, 60));
  rect->SetFill(true);
  rect->SetFillColor(RGB(220, 60, 30));
  side->AddObject(std::move(rect), false);
}

// Reads a signed 32-bit field of a bitmap header. In a BMP file the width stands at byte 18, the
// height at 22, and the horizontal and vertical pixels per metre at 38 and 42. The bytes are
// copied as they are, so the host must be little-endian too.
int32_t LittleEndian32(const std::string& bytes, size_t at) {
  int32_t value = 0;
  // A field at 18 needs at least 22 bytes. A shorter file leaves the value at 0, so the comparison
  // in the test fails instead of reading past the end. memcpy is used because the offset need not
  // be aligned for an int32_t.
  if (bytes.size() >= at + 4) std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// GoogleTest builds a new fixture for each test, so folder, plug-in host and recorded messages
// start afresh. Members are destroyed in reverse order: the recorder goes first, then the host,
// and the temporary folder last.
class PictureExportTest : public ::testing::Test {
 protected:
  // The picture formats come from plug-ins, so they have to be loaded before a test exports
  // anything. A format that none of them writes makes the export fail, as the "xyz" case shows.
  void SetUp() override { host_.LoadPlugins(kv::test::BinDir()); }

  // Builds progress information that adds one to `steps` at each call and ignores the text. Only
  // the address of `steps` is kept, so the variable must outlive the export that uses the result.
  ProgressCallbackInfo Counting(int& steps) {
    ProgressCallbackInfo progress;
    progress.callback = [](void* context, const std::string&) { ++*static_cast<int*>(context); };
    progress.context = &steps;
    return progress;
  }

  kv::test::TempDir dir_;
  CExtMgr host_;
  // Takes the place of the user at message boxes: it collects their texts and gives the queued
  // answers in order. An answer has to be queued before the press that leads to the question, and
  // the texts add up until Clear(), which is why tests clear between steps that count them.
  kv::MessageRecorder messages_;
};

TEST_F(PictureExportTest, EverySideBecomesAFileNamedByPageAndSideInOrder) {
  // Two folded sheets of 100 x 50 mm.
  PictureExportCategory card(CSize(1000, 500), {100, 101}, true);
  // The project builds its pages from the category: two units give two pages, each with two sides,
  // so four files are due below.
  CXmlProject project(&card);
  ASSERT_EQ(project.GetPageCount(), 2);
  for (int page = 0; page < 2; ++page) {
    ASSERT_EQ(project.GetPage(page)->GetSheetCount(), 2);
    for (int side = 0; side < 2; ++side) PaintSide(project.GetPage(page)->GetSheet(side));
  }
  // Neither "neu" nor "out" exists yet, so the export has to create the whole path itself.
  const fs::path folder = dir_ / "neu" / "out";
  std::vector<std::string> files;
  ASSERT_TRUE(project.ExportSheetImages(folder.string(), "karte", "jpg", 150, false, &files, 0xFFFFFF));
  // Page and side are numbered from 1 in the names although the indexes start at 0, and all sides
  // of a page come before the next page. The vectors are compared whole, so the order counts too.
  const std::vector<std::string> expected = {(folder / "karte_1_1.jpg").string(), (folder / "karte_1_2.jpg").string(),
                                             (folder / "karte_2_1.jpg").string(), (folder / "karte_2_2.jpg").string()};
  EXPECT_EQ(files, expected);
  for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(file)) << file;

  // Bitmaps state the resolution: 150 dpi are 5905 pixels per metre; 100 mm are 591 pixels.
  files.clear();
  ASSERT_TRUE(project.ExportSheetImages(folder.string(), "bmp", "bmp", 150, false, &files, 0xFFFFFF));
  const std::string bitmap = kv::test::ReadFile(folder / "bmp_2_2.bmp");
  EXPECT_EQ(bitmap.substr(0, 2), "BM");
  // 1000 tenths of a millimetre at 150 dpi are 1000 / 254 * 150 = 590.6, rounded to 591 pixels;
  // 500 tenths are 295.3, rounded to 295.
  EXPECT_EQ(LittleEndian32(bitmap, 18), 591);
  EXPECT_EQ(LittleEndian32(bitmap, 22), 295);
  // 150 dpi divided by 0.0254 metres per inch is 5905.5, of which the header holds the whole part,
  // 5905.
  EXPECT_EQ(LittleEndian32(bitmap, 38), 5905);
  EXPECT_EQ(LittleEndian32(bitmap, 42), 5905);
  // PNG pictures carry it too.
  ASSERT_TRUE(project.ExportSheetImages(folder.string(), "png", "png", 150, false, nullptr, 0xFFFFFF));
  const std::string png = kv::test::ReadFile(folder / "png_1_1.png");
  const size_t phys = png.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  // After the four letters of the chunk name come the horizontal and the vertical density, each
  // four bytes with the high byte first, then the unit, 1 for the metre. 0x1711 is 5905. The
  // explicit length 9 is needed because the literal starts with a zero byte, which would otherwise
  // end the string at once.
  EXPECT_EQ(png.substr(phys + 4, 9), std::string("\0\0\x17\x11\0\0\x17\x11\x01", 9));  // 5905 a metre
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(PictureExportTest, EmptySidesStepButAreSkippedAndAnyFailureIsNoSuccess) {
  PictureExportCategory card(CSize(400, 300), {100, 101}, true);
  CXmlProject project(&card);
  // Three of the four sides are painted. The back of the first page stays empty, and the counts
  // below depend on that.
  PaintSide(project.GetPage(0)->GetSheet(0));
  PaintSide(project.GetPage(1)->GetSheet(0));
  PaintSide(project.GetPage(1)->GetSheet(1));
  const fs::path folder = dir_ / "out";

  int steps = 0;
  ProgressCallbackInfo progress = Counting(steps);
  std::vector<std::string> files;
  // The flag after the resolution says whether empty sides are written. With false the run still
  // reports four steps but lists just the three painted sides.
  ASSERT_TRUE(project.ExportSheetImages(folder.string(), "karte", "bmp", 72, false, &files, 0xFFFFFF, &progress));
  EXPECT_EQ(steps, 4);  // the empty back of the first sheet counts as handled
  EXPECT_EQ(files.size(), 3u);
  EXPECT_FALSE(fs::exists(folder / "karte_1_2.bmp"));
  // Included when asked for.
  files.clear();
  // The same project with the flag set now writes the empty back as well. The new prefix keeps the
  // files of the first run from satisfying the check.
  ASSERT_TRUE(project.ExportSheetImages(folder.string(), "alle", "bmp", 72, true, &files, 0xFFFFFF));
  EXPECT_TRUE(fs::exists(folder / "alle_1_2.bmp"));

  // A side in the middle that cannot be written: no success, though later sides are
  // written and stay listed.
  fs::create_directories(folder / "fehler_2_1.bmp");
  files.clear();
  // The directory made above already has the name of the picture for page 2, side 1, so that file
  // cannot be opened for writing.
  EXPECT_FALSE(project.ExportSheetImages(folder.string(), "fehler", "bmp", 72, false, &files, 0xFFFFFF));
  // The list is compared as a whole: it has to hold the first side's file and nothing else, so
  // neither the blocked 2_1 nor 2_2 may be in it.
  EXPECT_EQ(files, std::vector<std::string>{(folder / "fehler_1_1.bmp").string()});
  messages_.Clear();

  // A folder that cannot be made, a format no plug-in writes, a project without pages.
  kv::test::WriteFile(dir_ / "datei", "x");
  // "datei" is a regular file, so no folder can be created below it. The null list is allowed: a
  // caller that does not need the names may leave it out.
  EXPECT_FALSE(project.ExportSheetImages((dir_ / "datei" / "out").string(), "k", "bmp", 72, false, nullptr, 0));
  EXPECT_FALSE(project.ExportSheetImages(folder.string(), "k", "xyz", 72, false, nullptr, 0xFFFFFF));
  EXPECT_FALSE(fs::exists(folder / "k_1_1.xyz"));
  // Built without a category, this project has no pages. Having nothing to export counts as
  // failure, not as an empty success.
  CXmlProject none;
  EXPECT_FALSE(none.ExportSheetImages(folder.string(), "k", "bmp", 72, false, nullptr, 0xFFFFFF));
}

TEST_F(PictureExportTest, TheWebPageListsThePicturesAndKeepsItsMarkupWhateverTheNames) {
  PictureExportCategory card(CSize(400, 300), {100}, true);
  CXmlProject project(&card);
  PaintSide(project.GetPage(0)->GetSheet(0));
  PaintSide(project.GetPage(0)->GetSheet(1));
  const fs::path folder = dir_ / "web";
  // The title holds each character that could break the markup (quotes, angle brackets, ampersand)
  // and a letter outside ASCII; the picture prefix further down holds characters that have a
  // meaning in a URL.
  const std::string title = "Oma's <Geburtstag> & \"Feier\" für 50%";
  ASSERT_TRUE(project.ExportHtml(title, folder.string(), "index.htm", "bild #1?", 72, false));
  const std::string page = kv::test::ReadFile(folder / "index.htm");
  // rfind with position 0 can match only at the very start, so this asks whether the page begins
  // with that text.
  EXPECT_EQ(page.rfind("<html>\n<head>", 0), 0u) << page;
  EXPECT_NE(page.find("charset=windows-1252"), std::string::npos);
  // In the link the name is percent-encoded: space is %20, # is %23 and ? is %3F. Left as they
  // are, a browser would take # for the start of a fragment and ? for that of a query and ask for
  // the wrong file. The alt text is no URL and keeps the plain name.
  EXPECT_NE(page.find("<IMG src=\"bild%20%231%3F_1_1.jpg\" alt=\"bild #1?_1_1.jpg\"><BR>\n<IMG src=\"bild%20%231%3F_1_2.jpg\""),
            std::string::npos)
      << page;
  // The closing text has 15 characters: 7 for each tag and the line break between them. Nothing
  // may follow it.
  EXPECT_EQ(page.substr(page.size() - 15), "</body>\n</html>");
  // The loop variable has to be unsigned: where char is signed, a byte such as 0xFC would be
  // negative and pass the comparison.
  for (const unsigned char c : page) EXPECT_LT(c, 0x80);  // Windows-1252 with character references
  // An HTML parser reads the title back as it was and finds both pictures.
  const std::string parsed = kv::test::Tool(
      "python3 -c \"import html.parser,sys\n"
      "class P(html.parser.HTMLParser):\n"
      "  t='';inside=False;imgs=[]\n"
      "  def handle_starttag(s,tag,a):\n"
      "    s.inside=tag=='title'\n"
      "    if tag=='img': s.imgs.append(dict(a)['src'])\n"
      "  def handle_endtag(s,tag): s.inside=False\n"
      "  def handle_data(s,d):\n"
      "    if s.inside: s.t+=d\n"
      "p=P();p.feed(open(sys.argv[1],encoding='cp1252').read());print(p.t.strip());print(len(p.imgs))\" " +
      Quote(folder / "index.htm"));
  // Python prints the title and the number of pictures on a line each, hence the two line breaks.
  // It strips the title first because the page puts a blank on either side of it.
  EXPECT_EQ(parsed, title + "\n2\n");
  // On disk the picture keeps the name as given; the percent codes exist only in the link.
  EXPECT_TRUE(fs::is_regular_file(folder / "bild #1?_1_2.jpg"));

  // Pictures that cannot be written: no page.
  const fs::path blocked = dir_ / "blockiert";
  // A directory with the name of the first picture makes that picture fail, and the page must then
  // be missing as well, so that no page points to pictures that are not there.
  fs::create_directories(blocked / "image_1_1.jpg");
  EXPECT_FALSE(project.ExportHtml("t", blocked.string(), "index.htm", "image", 72, false));
  EXPECT_FALSE(fs::exists(blocked / "index.htm"));
}

TEST_F(PictureExportTest, TheFileNamesExtensionChoosesTheExport) {
  PictureExportCategory card(CSize(400, 300), {100}, true);
  CXmlProject project(&card);
  PaintSide(project.GetPage(0)->GetSheet(0));
  // Capitals are the same type; both sides go out, the empty one too.
  EXPECT_TRUE(project.ExportToFile((dir_ / "karte.BMP").string(), 72));
  // The given name is only a pattern: its stem "karte" becomes the prefix and its extension the
  // format, written in small letters. A file called karte.BMP is not what comes out.
  EXPECT_TRUE(fs::is_regular_file(dir_ / "karte_1_1.bmp"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "karte_1_2.bmp"));
  EXPECT_TRUE(project.ExportToFile((dir_ / "foto.jpg").string(), 72));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "foto_1_1.jpg"));
  EXPECT_TRUE(project.ExportToFile((dir_ / "seite.htm").string(), 72));
  // For a web page the name is used as it stands, and its stem is the prefix of the pictures the
  // page shows.
  EXPECT_NE(kv::test::ReadFile(dir_ / "seite.htm").find("src=\"seite_1_1.jpg\""), std::string::npos);
  EXPECT_TRUE(messages_.Messages().empty());

  // Any other picture type writes nothing.
  EXPECT_FALSE(project.ExportToFile((dir_ / "bild.png").string(), 72));
  EXPECT_FALSE(fs::exists(dir_ / "bild_1_1.png"));
  EXPECT_TRUE(messages_.Messages().empty());
  // No extension at all.
  EXPECT_FALSE(project.ExportToFile((dir_ / "ohne.punkt" / "name").string(), 72));
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Texts()[0], "Fehler. Falscher Dateityp!");
  messages_.Clear();
  // A read-only target.
  const fs::path locked = dir_ / "fest.bmp";
  kv::test::WriteFile(locked, "x");
  // Called without options, fs::permissions replaces the whole mode, which leaves the owner's read
  // bit alone.
  fs::permissions(locked, fs::perms::owner_read);
  EXPECT_FALSE(project.ExportToFile(locked.string(), 72));
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_NE(messages_.Texts()[0].find(locked.string()), std::string::npos);
  // The refusal depends on the named file, although the pictures would go to fest_1_1.bmp; that
  // one must not appear either.
  EXPECT_FALSE(fs::exists(dir_ / "fest_1_1.bmp"));
}

TEST_F(PictureExportTest, SideBitmapsComeWithAMaskAndOnlyForSidesThatExist) {
  // Not folded, so the page has only side 0. That makes side 1 the missing side further down.
  PictureExportCategory card(CSize(400, 300), {100}, false);
  CXmlProject project(&card);
  PaintSide(project.GetPage(0)->GetSheet(0));
  std::unique_ptr<CTransPicture> trans = project.RenderSheetBitmapEx(0, 0, CSize(40, 30), false, false, false, false, false);
  ASSERT_NE(trans, nullptr);
  EXPECT_TRUE(trans->IsValid());
  EXPECT_EQ(trans->GetWidth(), 40);
  std::unique_ptr<CPictureInfo> bitmap = project.GetSheetBitmap(0, 0, CSize(40, 30), false);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetHeight(), 30);
  // A side or page that does not exist yields a null pointer, not an empty picture, so callers
  // have to test the result. Here side 1 of a one-sided page and page 3 of a one-page project are
  // asked for.
  EXPECT_EQ(project.GetSheetBitmap(0, 1, CSize(40, 30), false), nullptr);
  EXPECT_EQ(project.RenderSheetBitmap(3, 0, CSize(40, 30), false, false, false), nullptr);
}

// ---- the dialogs ----------------------------------------------------------------------

void WithDialog(std::function<void(CDialog&)> act) {
  // Only arranges for the code to run once a modal loop is up, so it must be called before
  // DoModal(). `act` is captured by value because this function has returned by then; what `act`
  // itself captures by reference must still be alive during DoModal().
  kv::uitest::WhenModal([act] {
    auto* dialog = dynamic_cast<CDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
    // Ends the loop so that DoModal() returns. An ASSERT that fails inside `act` leaves only
    // `act`, so this line is still reached and the test does not hang.
    dialog->EndDialog(IDOK);
  });
}

// Sends the dialog the command a clicked button would send. SendMessage returns only after the
// handler has finished, message boxes included, so results can be checked on the next line and
// answers must be queued beforehand.
void Press(CDialog& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

TEST_F(PictureExportTest, PictureDialogShowsThePixelSizesAndWritesTheChosenFormat) {
  // Records what would be opened on the desktop in `opened`, so a Yes to the question about the
  // folder can be checked.
  kv::test::ShellRecorder shell;
  CExportMgr exports;
  exports.SetImageExportFolder("");
  PictureExportCategory a4(CSize(2100, 2970), {100}, false);
  CXmlProject project(&a4);  // never saved: the files begin with the page number
  PaintSide(project.GetPage(0)->GetSheet(0));
  const fs::path folder = dir_ / "bilder";

  CImageExportDlg dialog(&project);
  WithDialog([&](CDialog& shown) {
    EXPECT_EQ(shown.GetWindowText(), "Grafik Export");
    // The sizes of the files written (841.9 and 3507.9 pixels are whole pixels rounded).
    EXPECT_EQ(shown.GetDlgItemText(IDC_EXPORT_72DPI_SIZE), "595 x 842 pixels");
    // At 150 dpi A4 is 2100 / 254 * 150 = 1240.2 by 1753.9 pixels, shown as 1240 x 1754.
    EXPECT_EQ(shown.GetDlgItemText(IDC_EXPORT_150DPI_SIZE), "1240 x 1754 pixels");
    EXPECT_EQ(shown.GetDlgItemText(IDC_EXPORT_300DPI_SIZE), "2480 x 3508 pixels");
    EXPECT_TRUE(shown.IsDlgButtonChecked(IDC_EXPORT_72DPI));
    EXPECT_TRUE(shown.IsDlgButtonChecked(IDC_EXPORT_BMP));
    EXPECT_FALSE(shown.GetDlgItem(IDC_EXPORT_OPEN_FOLDER)->IsWindowEnabled());

    // No folder: 485, nothing written.
    shown.SetDlgItemText(IDC_EXPORT_TARGET, "");
    Press(shown, IDC_EXPORT_START);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0],
              "Sie haben kein Export-Verzeichnis ausgewählt. Bitte wählen Sie ein Verzeichnis.");
    messages_.Clear();

    // PNG at 72 dpi; Yes opens the folder.
    shown.SetDlgItemText(IDC_EXPORT_TARGET, folder.string());
    // Checks PNG and clears the other buttons from BMP to WMF. The resolutions are a group of
    // their own, so 72 dpi stays chosen.
    shown.CheckRadioButton(IDC_EXPORT_BMP, IDC_EXPORT_WMF, IDC_EXPORT_PNG);
    messages_.QueueAnswer(IDYES);
    Press(shown, IDC_EXPORT_START);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    // Only the beginning of the message is compared here. With one file written the text uses the
    // singular and names the file; the question about the folder follows and is checked
    // separately.
    EXPECT_EQ(messages_.Texts()[0].rfind("Die Grafik-Datei wurde erfolgreich exportiert:\n\n- " +
                                             (folder / "_1_1.png").string() + ".\n\n",
                                         0),
              0u)
        << messages_.Texts()[0];
    EXPECT_NE(messages_.Texts()[0].find("mit dem Dateimanager"), std::string::npos) << messages_.Texts()[0];
    // The button was disabled when the dialog opened and is enabled once an export has succeeded.
    EXPECT_TRUE(shown.GetDlgItem(IDC_EXPORT_OPEN_FOLDER)->IsWindowEnabled());
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], folder.string());
  });
  dialog.DoModal();
  EXPECT_TRUE(fs::is_regular_file(folder / "_1_1.png"));
  // The dialog is not handed `exports`, yet the folder typed into it arrives there and is
  // remembered.
  EXPECT_EQ(exports.GetImageExportFolder(), folder.string());
  EXPECT_NE(kv::test::Tool("identify -format '%w x %h' " + Quote(folder / "_1_1.png")).find("595 x 842"),
            std::string::npos);

  // Without a project the dialog does not wait for input: no action is arranged here, and
  // DoModal() comes back as cancelled.
  CImageExportDlg none(nullptr);
  EXPECT_EQ(none.DoModal(), IDCANCEL);
}

// The pictures are named after the project: one made from a template goes by no name
// until it is saved, and never by the template's catalogue file.
TEST_F(PictureExportTest, PicturesAreNamedAfterTheProjectNotTheTemplateItWasMadeFrom) {
  kv::test::ShellRecorder shell;
  CExportMgr exports;
  kv::test::DataFolders folders;
  kv::test::WriteTypeArchive(folders.Installed() / "Types" / "karten.zip",
                             "<?xml version=\"1.0\"?>\n<Type id=\"1\" name=\"Karten\" tpl_ext=\"kdt\" prj_ext=\"kdp\" "
                             "data_path=\"\\Karten\" blanko_dat_file=\"\\Category.dat\"/>\n");
  kv::test::WriteFile(folders.Installed() / "Karten" / "Category.dat",
                      kv::test::CategoryFile("<category id=\"1\" name=\"Karte\" size_x=\"400\" size_y=\"300\"/>"));
  CPrjType type((folders.Installed() / "Types" / "karten.zip").string());
  CKVCategory* category = type.FindCategoryById(1);
  ASSERT_NE(category, nullptr);
  const std::string templates = (dir_ / "Vorlagen").string(), projects = (dir_ / "Projekte").string();
  struct Case {
    // The second path, if set, wins over the first: tpl0.kdt with MeineKarte.kdp gives
    // "MeineKarte". A template path alone gives no name, so the file starts with the underscore,
    // while a .kdp path gives its own stem, "Geburtstag".
    std::string path, secondPath, written;
  } cases[] = {
      {templates + "/tpl0.kdt", "", "_1_1.png"},
      {templates + "/tpl0.kdt", projects + "/MeineKarte.kdp", "MeineKarte_1_1.png"},
      {projects + "/Geburtstag.kdp", "", "Geburtstag_1_1.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    CXmlProject project(category);
    PaintSide(project.GetPage(0)->GetSheet(0));
    project.SetPathName(c.path);
    project.SetSecondPathName(c.secondPath);
    // Each case gets a folder of its own, named after the file it expects, so the listing below
    // shows the files of this case alone.
    const fs::path folder = dir_ / "bilder" / c.written;
    CImageExportDlg dialog(&project);
    WithDialog([&](CDialog& shown) {
      shown.SetDlgItemText(IDC_EXPORT_TARGET, folder.string());
      shown.CheckRadioButton(IDC_EXPORT_BMP, IDC_EXPORT_WMF, IDC_EXPORT_PNG);
      messages_.QueueAnswer(IDNO);
      Press(shown, IDC_EXPORT_START);
    });
    dialog.DoModal();
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path().filename().string());
    // Comparing the whole listing also catches a surplus file, such as one named after the
    // template. With a single entry the unspecified order of the directory iterator does not
    // matter.
    EXPECT_EQ(written, std::vector<std::string>{c.written});
  }
}

// The progress bar of a card folded in two (one page, two sides) counts its sides: it is
// half-way after the front and full only when the back is written.
TEST_F(PictureExportTest, TheProgressBarCountsTheSides) {
  kv::test::ShellRecorder shell;
  CExportMgr exports;
  PictureExportCategory card(CSize(400, 300), {100}, true);
  CXmlProject project(&card);
  ASSERT_EQ(project.GetPageCount(), 1);
  ASSERT_EQ(project.GetSheetCount(), 2);
  PaintSide(project.GetPage(0)->GetSheet(0));
  PaintSide(project.GetPage(0)->GetSheet(1));
  CImageExportDlg dialog(&project);
  WithDialog([&](CDialog& shown) {
    CWnd* bar = shown.GetDlgItem(IDC_EXPORT_PROGRESS);
    ASSERT_NE(bar, nullptr);
    // PBM_GETRANGE with FALSE returns the upper limit. It is 2 for one page with two sides, and
    // already so before the export starts.
    EXPECT_EQ(bar->SendMessage(PBM_GETRANGE, FALSE), 2);
    shown.SetDlgItemText(IDC_EXPORT_TARGET, (dir_ / "bilder").string());
    messages_.QueueAnswer(IDNO);
    Press(shown, IDC_EXPORT_START);
    EXPECT_EQ(bar->SendMessage(PBM_GETRANGE, FALSE), 2);
    // Position and upper limit are equal once both sides are written, so the bar ends full.
    EXPECT_EQ(bar->SendMessage(PBM_GETPOS), 2);
  });
  dialog.DoModal();
  EXPECT_TRUE(fs::is_regular_file(dir_ / "bilder" / "_1_2.bmp"));
}

// Each resolution's label names the size of the file the dialog then writes, upright and
// across.
TEST_F(PictureExportTest, PictureDialogNamesTheSizesOfTheFilesItWrites) {
  kv::test::ShellRecorder shell;
  CExportMgr exports;
  const std::pair<UINT, UINT> resolutions[] = {{IDC_EXPORT_72DPI, IDC_EXPORT_72DPI_SIZE},
                                               {IDC_EXPORT_150DPI, IDC_EXPORT_150DPI_SIZE},
                                               {IDC_EXPORT_300DPI, IDC_EXPORT_300DPI_SIZE}};
  // A4 across and a narrower upright sheet, each at three resolutions, make six exports. The label
  // is compared with the header of the file, not with fixed numbers, so both must round alike.
  for (const CSize sheet : {CSize(2970, 2100), CSize(1480, 2100)})
    for (const auto& resolution : resolutions) {
      const UINT button = resolution.first, label = resolution.second;
      SCOPED_TRACE(std::to_string(sheet.cx) + " x " + std::to_string(sheet.cy) + " at button " +
                   std::to_string(button));
      PictureExportCategory category(sheet, {100}, false);
      CXmlProject project(&category);
      PaintSide(project.GetPage(0)->GetSheet(0));
      // Width and button together give each run an empty folder. Otherwise the question about
      // replacing files would come up and use the one queued No, and nothing would be written.
      const fs::path folder = dir_ / ("groesse" + std::to_string(sheet.cx) + "_" + std::to_string(button));
      std::string shownSize;
      CImageExportDlg dialog(&project);
      WithDialog([&](CDialog& shown) {
        // Read while the dialog is open, because its controls are gone when the file is checked
        // after DoModal().
        shownSize = shown.GetDlgItemText(int(label));
        shown.SetDlgItemText(IDC_EXPORT_TARGET, folder.string());
        shown.CheckRadioButton(IDC_EXPORT_72DPI, IDC_EXPORT_300DPI, int(button));
        messages_.QueueAnswer(IDNO);
        Press(shown, IDC_EXPORT_START);
      });
      dialog.DoModal();
      const std::string bitmap = kv::test::ReadFile(folder / "_1_1.bmp");
      // The height field takes up bytes 22 to 25, so a file longer than 26 bytes holds both fields
      // read next.
      ASSERT_GT(bitmap.size(), 26u);
      // A bitmap that stores its rows from the top down has a negative height, so only the amount
      // is compared.
      EXPECT_EQ(shownSize, std::to_string(LittleEndian32(bitmap, 18)) + " x " +
                               std::to_string(std::abs(LittleEndian32(bitmap, 22))) + " pixels");
    }
}

// The project of an open export dialog may go under it (the user left the editor): the
// dialog then ends as cancelled, at its next button or on its own once its loop idles,
// and never reaches the project.
TEST_F(PictureExportTest, AnExportDialogWhoseProjectWentEndsWithoutReachingIt) {
  CExportMgr exports;
  PictureExportCategory a4(CSize(2100, 2970), {100}, false);
  const fs::path target = dir_ / "weg" / "karte.pdf";
  using Make = std::function<std::unique_ptr<CDialog>(CXmlProject*)>;
  // The dialogs are made through functions because each of them runs twice, both times with a new
  // project.
  const std::vector<std::pair<std::string, Make>> dialogs = {
      {"Grafik Export", [](CXmlProject* p) { return std::make_unique<CImageExportDlg>(p); }},
      {"PDF Export", [](CXmlProject* p) { return std::make_unique<CPDFExportDlg>(p); }},
      {"HTML Export", [](CXmlProject* p) { return std::make_unique<CHtmlExportDlg>(p); }},
      {"Word Export", [](CXmlProject* p) { return std::make_unique<CWordExportDlg>(p); }},
  };
  for (const auto& [name, make] : dialogs)
    for (const bool press : {true, false}) {
      SCOPED_TRACE(name + (press ? ": its export button" : ": left alone"));
      auto project = std::make_unique<CXmlProject>(&a4);
      PaintSide(project->GetPage(0)->GetSheet(0));
      const std::unique_ptr<CDialog> dialog = make(project.get());
      // WithDialog is not used here because it would end the dialog itself with IDOK. This test
      // needs the dialog to end by its own doing.
      kv::uitest::WhenModal([&] {
        dialog->SetDlgItemText(IDC_EXPORT_TARGET, target.string());
        // The dialog is open and still refers to the project that is destroyed here. With `press`
        // its handler runs next; without it only the idle loop can notice the loss.
        project.reset();
        if (press) Press(*dialog, IDC_EXPORT_START);
      });
      EXPECT_EQ(dialog->DoModal(), IDCANCEL);
      EXPECT_FALSE(::IsWindow(dialog->m_hWnd));
      // The streamed text is evaluated only if the check fails, so front() is never called on an
      // empty list.
      EXPECT_TRUE(messages_.Texts().empty()) << messages_.Texts().front();
      // The parent folder "weg" was never created, so its absence shows that no export got as far
      // as preparing its target.
      EXPECT_FALSE(fs::exists(target.parent_path()));
    }
}

// A second export into the names of the first asks before it replaces them: No keeps the
// files, Yes writes them anew. TIFF is written too; an export that wrote nothing says so.
TEST_F(PictureExportTest, PictureExportAsksBeforeReplacingAndSaysWhenItWroteNothing) {
  CExportMgr exports;
  PictureExportCategory a4(CSize(2100, 2970), {100}, false);
  CXmlProject project(&a4);
  PaintSide(project.GetPage(0)->GetSheet(0));
  const fs::path folder = dir_ / "nochmal";
  const fs::path png = folder / "_1_1.png";
  fs::create_directories(folder);
  // The file has the very name the dialog will use for the unsaved project's first side. Its
  // content "alt" tells later whether it was replaced.
  kv::test::WriteFile(png, "alt");

  CImageExportDlg dialog(&project);
  WithDialog([&](CDialog& shown) {
    shown.SetDlgItemText(IDC_EXPORT_TARGET, folder.string());
    shown.CheckRadioButton(IDC_EXPORT_BMP, IDC_EXPORT_WMF, IDC_EXPORT_PNG);
    messages_.QueueAnswer(IDNO);
    Press(shown, IDC_EXPORT_START);
    // One message only: after No to replacing there is neither a report of success nor a question
    // about the folder.
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "Im Export-Verzeichnis gibt es diese Grafik-Dateien schon:\n\n- " + png.string() +
                                        ".\n\nSollen sie ersetzt werden?");
    EXPECT_EQ(kv::test::ReadFile(png), "alt");
    messages_.Clear();

    // Two questions follow each other and take the answers in this order: Yes to replacing, then
    // No to opening the folder.
    messages_.QueueAnswer(IDYES);
    messages_.QueueAnswer(IDNO);  // the folder stays closed
    Press(shown, IDC_EXPORT_START);
    ASSERT_EQ(messages_.Texts().size(), 2u);
    EXPECT_EQ(messages_.Texts()[1].rfind("Die Grafik-Datei wurde erfolgreich exportiert:", 0), 0u);
    EXPECT_NE(kv::test::ReadFile(png), "alt");
    messages_.Clear();

    // TIFF is written as the other formats are, with the chosen resolution.
    shown.CheckRadioButton(IDC_EXPORT_BMP, IDC_EXPORT_WMF, IDC_EXPORT_TIFF);
    shown.CheckRadioButton(IDC_EXPORT_72DPI, IDC_EXPORT_300DPI, IDC_EXPORT_150DPI);
    messages_.QueueAnswer(IDNO);
    Press(shown, IDC_EXPORT_START);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0].rfind("Die Grafik-Datei wurde erfolgreich exportiert:", 0), 0u)
        << messages_.Texts()[0];
    messages_.Clear();

    // A folder that cannot be made says so.
    kv::test::WriteFile(dir_ / "datei", "x");
    shown.SetDlgItemText(IDC_EXPORT_TARGET, (dir_ / "datei" / "out").string());
    Press(shown, IDC_EXPORT_START);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    // TIFF is still chosen from the step before, so the message names that format.
    EXPECT_EQ(messages_.Texts()[0].rfind("Die Grafik-Dateien konnten nicht im Format TIF geschrieben werden.", 0), 0u)
        << messages_.Texts()[0];
  });
  dialog.DoModal();
  EXPECT_NE(kv::test::Tool("identify -format '%w x %h' " + Quote(png)).find("595 x 842"), std::string::npos);
  // The PNG was written at 72 dpi and the TIFF at 150, so the sizes differ. The units are set so
  // that the resolution is printed per inch, whichever unit the file uses.
  EXPECT_EQ(kv::test::Tool("identify -units PixelsPerInch -format '%m %w x %h %x' " + Quote(folder / "_1_1.tif")),
            "TIFF 1240 x 1754 150");
}

// An HTML export into a folder that holds an earlier one (of any project: the page and
// its pictures have fixed names) asks before it replaces those files: No keeps them, Yes
// writes them anew.
TEST_F(PictureExportTest, HtmlExportAsksBeforeReplacingAnEarlierExport) {
  CExportMgr exports;
  PictureExportCategory a4(CSize(2100, 2970), {100}, false);
  CXmlProject project(&a4);
  PaintSide(project.GetPage(0)->GetSheet(0));
  const fs::path folder = dir_ / "frueher";
  fs::create_directories(folder);
  // The export writes the first two names for a project of one page. The third looks like one of
  // its pictures but belongs to page 9, so it must be neither listed in the question nor touched.
  const fs::path page = folder / "index.htm", picture = folder / "image_1_1.jpg", other = folder / "image_9_1.jpg";
  for (const fs::path& file : {page, picture, other}) kv::test::WriteFile(file, "alt");

  CHtmlExportDlg dialog(&project);
  WithDialog([&](CDialog& shown) {
    shown.SetDlgItemText(IDC_EXPORT_TARGET, folder.string());
    shown.SetDlgItemText(IDC_EXPORT_PERCENT, "10");
    messages_.QueueAnswer(IDNO);
    Press(shown, IDC_EXPORT_START);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "Im Export-Verzeichnis gibt es diese Dateien schon:\n\n- " + page.string() +
                                        "\n- " + picture.string() + ".\n\nSollen sie ersetzt werden?");
    // After the refusal this dialog has written no page, so there is none to show, even though an
    // index.htm from earlier lies in the folder.
    EXPECT_FALSE(shown.GetDlgItem(IDC_EXPORT_SHOW_HTML)->IsWindowEnabled());
    messages_.Clear();

    messages_.QueueAnswer(IDYES);
    messages_.QueueAnswer(IDNO);  // the page is not shown
    Press(shown, IDC_EXPORT_START);
    ASSERT_EQ(messages_.Texts().size(), 2u);
    EXPECT_EQ(messages_.Texts()[1], "Die HTML-Datei wurde erfolgreich erzeugt. Soll diese nun angezeigt werden?");
  });
  dialog.DoModal();
  for (const fs::path& file : {page, picture, other})
    EXPECT_EQ(kv::test::ReadFile(file) == "alt", file == other) << file;
}

TEST_F(PictureExportTest, HtmlDialogShowsTheRenderedSizeAndOpensThePage) {
  int shellResult = kv::kShellStarted;
  std::vector<std::string> opened;
  // Stands in for the desktop: notes the path and returns `shellResult`. That is captured by
  // reference, so the test can let the start fail while the dialog is open.
  kv::SetShellRunHandlersForTesting({[&](const std::string& path) {
                                       opened.push_back(path);
                                       return shellResult;
                                     },
                                     {}});
  CExportMgr exports;
  PictureExportCategory a4(CSize(2100, 2970), {100}, false);
  CXmlProject project(&a4);
  project.SetPathName((dir_ / "a<b.kvp").string());
  PaintSide(project.GetPage(0)->GetSheet(0));
  const fs::path folder = dir_ / "web";

  CHtmlExportDlg dialog(&project);
  WithDialog([&](CDialog& shown) {
    EXPECT_EQ(shown.GetWindowText(), "HTML Export");
    EXPECT_EQ(shown.GetDlgItemText(IDC_EXPORT_PERCENT), "100");
    // At 100 percent a pixel is a tenth of a millimetre, which is 254 dpi.
    EXPECT_EQ(shown.GetDlgItemText(IDC_EXPORT_SIZE), "2100 x 2970");
    EXPECT_FALSE(shown.GetDlgItem(IDC_EXPORT_SHOW_HTML)->IsWindowEnabled());
    shown.SetDlgItemText(IDC_EXPORT_PERCENT, "33");
    // Scaling the lengths would give 693 x 980. The expected size fits a resolution cut to whole
    // dpi instead: 33 percent of 254 is 83.8, taken as 83, and 2100 * 83 / 254 = 686.2 and 2970 *
    // 83 / 254 = 970.5, rounded to 971.
    EXPECT_EQ(shown.GetDlgItemText(IDC_EXPORT_SIZE), "686 x 971");

    // A refused percentage writes nothing.
    shown.SetDlgItemText(IDC_EXPORT_TARGET, folder.string());
    shown.SetDlgItemText(IDC_EXPORT_PERCENT, "5");
    Press(shown, IDC_EXPORT_START);
    EXPECT_FALSE(fs::exists(folder));
    messages_.Clear();

    // Written: 484 asks; Yes opens the page, and a browser that does not start is told,
    // with the page's file.
    shown.SetDlgItemText(IDC_EXPORT_PERCENT, "10");
    shellResult = kv::kShellNoAssociation;
    messages_.QueueAnswer(IDYES);
    Press(shown, IDC_EXPORT_START);
    ASSERT_EQ(messages_.Texts().size(), 2u);
    EXPECT_EQ(messages_.Texts()[0], "Die HTML-Datei wurde erfolgreich erzeugt. Soll diese nun angezeigt werden?");
    EXPECT_EQ(messages_.Texts()[1], "Fehler beim Starten des Browsers\n\n" + (folder / "index.htm").string());
    // The page exists although no browser started, so it can be shown again from this button.
    EXPECT_TRUE(shown.GetDlgItem(IDC_EXPORT_SHOW_HTML)->IsWindowEnabled());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (folder / "index.htm").string());
  });
  dialog.DoModal();
  // The handler refers to local variables of this test, so it has to be taken out before they go.
  kv::SetShellRunHandlersForTesting({});
  EXPECT_TRUE(fs::is_regular_file(folder / "image_1_1.jpg"));
  const std::string page = kv::test::ReadFile(folder / "index.htm");
  // The title is the project's file name without its extension, with < written as a character
  // reference.
  EXPECT_NE(page.find("<title> a&lt;b </title>"), std::string::npos) << page;
  EXPECT_EQ(exports.GetHtmlExportFolder(), folder.string());
}

TEST_F(PictureExportTest, LinkWindowCopiesTheLinkOnItsButtonAndOnEscape) {
  const std::string link = "https://example.org/karten/bild_1_1.jpg";
  CLinkDialog dialog(link);
  WithDialog([&](CDialog& shown) {
    EXPECT_EQ(shown.GetWindowText(), "Link");
    EXPECT_EQ(shown.GetDlgItemText(IDC_LINK_TEXT), link);
    // A marker, so that the check after the press cannot be met by what was in the clipboard
    // before. It is set again before Escape for the same reason.
    kv::SetClipboardText("vorher");
    Press(shown, IDCANCEL);
    EXPECT_EQ(kv::GetClipboardText(), link);
    EXPECT_TRUE(shown.IsWindowVisible());  // still open
    kv::SetClipboardText("vorher");
    MSG escape{shown.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // True means the dialog has dealt with the key itself, so it does not go on to the usual
    // handling, where Escape cancels a dialog.
    EXPECT_TRUE(shown.PreTranslateMessage(&escape));
    EXPECT_EQ(kv::GetClipboardText(), link);
  });
  // IDOK comes from the EndDialog call in WithDialog; had the Cancel button or Escape closed the
  // window, the result would differ.
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

// The picture goes to the user's word processor through the desktop: without a sample
// document the picture itself is opened, with one a copy of it beside the picture. Nothing
// is left in the settings store for a macro, and where nothing opens them the user is told
// where the picture is.
TEST_F(PictureExportTest, WordExportOpensThePictureOrACopyOfTheSampleAndTellsWhereThePictureIsWhenNothingOpensIt) {
  std::vector<std::string> opened;
  // Captured by reference below, so that changing it between two presses lets the next attempt to
  // open a file fail.
  int answer = kv::kShellStarted;
  kv::SetShellRunHandlersForTesting({[&](const std::string& path) {
                                       opened.push_back(path);
                                       return answer;
                                     },
                                     {}});
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  const fs::path folder = dir_ / "word";
  PictureExportCategory letter(CSize(2100, 2970), {100, 101}, false);
  CXmlProject project(&letter);
  project.SetPathName((dir_ / "Brief.kvp").string());
  PaintSide(project.GetPage(0)->GetSheet(0));
  const std::string picture = (folder / "Brief_1_1.jpg").string();
  const std::string told = "Das Bild für Ihre Textverarbeitung wurde unter folgendem Pfad/Dateinamen gespeichert: " +
                           picture + ".\nEs wurde kein Programm gefunden, das es öffnet.";
  const std::vector<std::string> macroKey = {"Software", "VB and VBA Program Settings", "QX51", "Word-Export"};

  // Without a sample document the picture itself is opened.
  {
    // The setting must be gone before LoadSettings() reads it, or a sample document left in the
    // store would be used.
    store.DeleteValue(store.ProfileKey("Settings"), "WordSampleFile");
    CExportMgr exports;
    exports.LoadSettings();
    CWordExportDlg dialog(&project);
    WithDialog([&](CDialog& shown) {
      EXPECT_EQ(shown.GetWindowText(), "Word Export");
      shown.SetDlgItemText(IDC_EXPORT_TARGET, "");
      Press(shown, IDC_EXPORT_START);
      ASSERT_EQ(messages_.Texts().size(), 1u);  // no folder: 485
      shown.SetDlgItemText(IDC_EXPORT_TARGET, folder.string());
      Press(shown, IDC_EXPORT_START);
      EXPECT_EQ(messages_.Texts().size(), 1u);
      // Nothing takes the picture: the user learns where it is.
      answer = kv::kShellNoAssociation;
      Press(shown, IDC_EXPORT_START);
      ASSERT_EQ(messages_.Texts().size(), 2u);
      EXPECT_EQ(messages_.Texts()[1], told);
    });
    dialog.DoModal();
    EXPECT_TRUE(fs::is_regular_file(picture));
    // The project has two pages, but only the first one goes to the word processor.
    EXPECT_FALSE(fs::exists(folder / "Brief_2_1.jpg"));  // the first page only
    std::string stored;
    EXPECT_FALSE(store.GetString(kv::Hive::CurrentUser, macroKey, "Bilddatei", stored)) << stored;
    EXPECT_EQ(exports.GetWordExportFolder(), folder.string());
    EXPECT_TRUE(dialog.GetDocument().empty());
    // Three presses, two openings: the one without a folder stopped at its message. The attempt
    // that failed is listed too, because the handler notes the path before it answers.
    EXPECT_EQ(opened, (std::vector<std::string>{picture, picture}));
  }

  // With one (from the data folder, here the current one), the copy is opened.
  const fs::path previous = fs::current_path();
  // The current folder belongs to the whole process, so it is saved above and put back at the end.
  // It makes the bare name "Muster.doc" resolve to the file written next.
  fs::current_path(dir_.Path());
  kv::test::WriteFile(dir_ / "Muster.doc", "Muster");
  store.WriteProfileString("Settings", "WordSampleFile", "Muster.doc");
  opened.clear();
  messages_.Clear();
  answer = kv::kShellStarted;
  {
    CExportMgr exports;
    exports.LoadSettings();
    // Here the folder comes from the manager and not from the text field, so the dialog must start
    // out with the remembered one.
    exports.SetWordExportFolder(folder.string());
    CWordExportDlg dialog(&project);
    WithDialog([&](CDialog& shown) {
      Press(shown, IDC_EXPORT_START);
      answer = kv::kShellNoAssociation;
      Press(shown, IDC_EXPORT_START);
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.GetDocument(), (folder / "Muster.doc").string());
    EXPECT_EQ(kv::test::ReadFile(folder / "Muster.doc"), "Muster");
    EXPECT_EQ(opened, (std::vector<std::string>(2, (folder / "Muster.doc").string())));
    ASSERT_EQ(messages_.Texts().size(), 1u);
    // Although the copy of the sample is what could not be opened, the message names the picture,
    // which is what the user needs to insert by hand.
    EXPECT_EQ(messages_.Texts()[0], told);
  }
  // The store is shared by the whole process, so the sample document is removed again; otherwise
  // it would affect tests that run later.
  store.DeleteValue(store.ProfileKey("Settings"), "WordSampleFile");
  fs::current_path(previous);
  kv::SetShellRunHandlersForTesting({});
}

}  // namespace
