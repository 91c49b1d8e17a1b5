// The PDF export of a project: a page per side that shows something, each of the side's
// size in points and rendering like the side; and the export dialog around it (proposed
// file, percentage, refused percentages, failed writes, the open button).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "albums/ImageItems.h"
#include "document/PdfExport.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureBlocks.h"
#include "foundation/PictureInfo.h"
#include "output/ExportMgr.h"
#include "output/PDFExportDlg.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/PictureOperation.h"
#include "platform/MessageBox.h"
#include "platform/ui/UiTest.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::test::Quote;

// A one-sided product of the size with one sheet of paper per unit.
class PdfExportCategory : public kv::ProjectCategory {
 public:
  PdfExportCategory(CSize size, std::vector<int> units) : size_(size), units_(std::move(units)) {}
  bool IsVerso() const override { return false; }
  std::vector<int> GetUnitIds() const override { return units_; }
  CSize GetSize(int) const override { return size_; }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  CSize GetPreviewSize() const override { return CSize(100, 140); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override {
    auto project = std::make_unique<CXmlProject>();
    project->SetCategory(const_cast<PdfExportCategory*>(this));
    return project;
  }

 private:
  CSize size_;
  std::vector<int> units_;
};

// A side with a coloured background and a rectangle over its top left part.
void PaintExportSide(CXmlSheet* side) {
  side->SetBackgroundColor(RGB(40, 120, 200));
  auto rect = std::make_unique<CDrawRect>(CRect(100, 150, 900, 700));
  rect->SetFill(true);
  rect->SetFillColor(RGB(220, 60, 30));
  side->AddObject(std::move(rect), false);
}

class PdfExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.LoadPlugins(kv::test::BinDir());
    kv::SetPdfImageWriter(&WritePdfImagePages);
  }
  void TearDown() override { kv::SetPdfImageWriter({}); }

  int Pages(const fs::path& pdf) {
    return std::atoi(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + Quote(pdf)), "Pages").c_str());
  }

  kv::test::TempDir dir_;
  CExtMgr host_;
  kv::MessageRecorder messages_;
};

TEST_F(PdfExportTest, APagePerSideThatShowsSomethingOfTheSidesSizeRenderingLikeTheSide) {
  PdfExportCategory a4(CSize(2100, 2970), {100, 101});
  CXmlProject project(&a4);
  ASSERT_EQ(project.GetPageCount(), 2);
  PaintExportSide(project.GetPage(0)->GetSheet(0));
  int steps = 0;
  ProgressCallbackInfo progress;
  progress.callback = [](void* context, const std::string&) { ++*static_cast<int*>(context); };
  progress.context = &steps;

  const fs::path pdf = dir_ / "karte.pdf";
  ASSERT_TRUE(project.ExportPdf(pdf.string(), 100, false, &progress));
  EXPECT_EQ(steps, 2);  // the empty side counts as handled
  kv::test::ExpectQpdfCheckPasses(pdf);
  const std::string info = kv::test::Tool("pdfinfo " + Quote(pdf));
  EXPECT_EQ(kv::test::PdfInfoField(info, "Pages"), "1");
  EXPECT_EQ(kv::test::PdfInfoField(info, "Page size").rfind("595 x 842 pts", 0), 0u) << info;

  CSheetPreviewer side(nullptr, CSize(2100, 2970));
  side.SetSheet(project.GetPage(0)->GetSheet(0));
  side.Render(0xFFFFFF, false, true, false, false, false, true, true, false);
  std::unique_ptr<CPictureInfo> expected = side.GetPicture();
  ASSERT_NE(expected, nullptr);
  const double difference = kv::test::MeanDifferenceToSide(pdf, *expected, dir_.Path());
  EXPECT_GE(difference, 0);
  EXPECT_LT(difference, 4);

  // With empty sides included and at half the size: two pages of half the points (297.6 x
  // 420.9, to the nearest point).
  const fs::path both = dir_ / "beide.pdf";
  ASSERT_TRUE(project.ExportPdf(both.string(), 50, true));
  EXPECT_EQ(Pages(both), 2);
  EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo -f 2 -l 2 " + Quote(both)), "Page    2 size")
                .rfind("298 x 421 pts", 0),
            0u);
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

// A photo with an operation is drawn into the export at its own size, computed anew; that
// picture and the side's are gone with the export, not kept by the program as spare blocks.
TEST_F(PdfExportTest, TheExportsPicturesAreNotKeptAfterwards) {
  const fs::path file = dir_ / "foto.png";
  {
    QImage photo(1200, 900, QImage::Format_RGB32);
    photo.fill(qRgb(40, 150, 90));
    ASSERT_TRUE(photo.save(QString::fromStdString(file.string())));
  }
  PdfExportCategory a4(CSize(2100, 2970), {100});
  CXmlProject project(&a4);
  CXmlSheet* side = project.GetPage(0)->GetSheet(0);
  auto picture = std::make_unique<CDrawPicture>(CRect(100, 100, 2000, 1525), std::make_unique<CPictureKVObj>(file.string()));
  CPictureOperationList cropped;
  cropped.push_back(std::make_unique<CPictureOperationCrop>(CRect(0, 0, 1100, 850)));
  picture->SetOperations(cropped);
  ASSERT_TRUE(side->AddObject(std::move(picture), true));
  kv::ReleaseSparePictureBlocks();
  ASSERT_TRUE(project.ExportPdf((dir_ / "foto.pdf").string(), 100, false));
  EXPECT_EQ(kv::SparePictureBytes(), 0u);
  ASSERT_TRUE(project.ExportToFile((dir_ / "foto.jpg").string(), 254));
  EXPECT_EQ(kv::SparePictureBytes(), 0u);
}

TEST_F(PdfExportTest, AFileThatCannotBeWrittenIsNoSuccess) {
  PdfExportCategory card(CSize(200, 100), {100});
  CXmlProject project(&card);
  PaintExportSide(project.GetPage(0)->GetSheet(0));
  const fs::path blocked = dir_ / "kein-ordner" / "karte.pdf";
  EXPECT_FALSE(project.ExportPdf(blocked.string(), 100, false));
  EXPECT_FALSE(fs::exists(blocked));
  EXPECT_EQ(messages_.Messages().size(), 1u);  // the writer's file error

  // Without a writer nothing is written either.
  kv::SetPdfImageWriter({});
  EXPECT_FALSE(project.ExportPdf((dir_ / "karte.pdf").string(), 100, false));
  EXPECT_FALSE(fs::exists(dir_ / "karte.pdf"));
}

// The export dialog, driven once it shows; `act` runs on it, then it closes.
void WithExportDialog(std::function<void(CDialog&)> act) {
  kv::uitest::WhenModal([act] {
    auto* dialog = dynamic_cast<CDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
    dialog->EndDialog(IDOK);
  });
}

void Press(CDialog& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// The environment variable set for the life of the object.
class EnvScope {
 public:
  EnvScope(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvScope() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A home of another language whose desktop names no folders: the export folders are its
// own "Dokumente" and "Bilder", the home itself where it has neither, and no folder is
// made; where the desktop names folders, those count.
TEST(ExportFolderTest, AHomeWithoutNamedFoldersUsesItsOwnAndMakesNone) {
  kv::test::TempDir home;
  fs::create_directories(home / "config");
  EnvScope homeVar("HOME", home.Path().string());
  EnvScope configVar("XDG_CONFIG_HOME", (home / "config").string());
  for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_PICTURES_DIR"}) ::unsetenv(name);
  auto made = [&] { return fs::exists(home / "Documents") || fs::exists(home / "Pictures"); };
  fs::create_directories(home / "Dokumente");
  fs::create_directories(home / "Bilder");
  {
    CExportMgr exports;
    EXPECT_EQ(exports.GetPdfExportFolder(), (home / "Dokumente").string());
    EXPECT_EQ(exports.GetWordExportFolder(), (home / "Dokumente").string());
    EXPECT_EQ(exports.GetImageExportFolder(), (home / "Bilder").string());
  }
  EXPECT_FALSE(made()) << "a folder was made that the user did not ask for";
  fs::remove(home / "Dokumente");
  fs::remove(home / "Bilder");
  {
    CExportMgr exports;
    EXPECT_EQ(exports.GetPdfExportFolder(), home.Path().string());
    EXPECT_EQ(exports.GetImageExportFolder(), home.Path().string());
  }
  EXPECT_FALSE(made());
  kv::test::WriteFile(home / "config" / "user-dirs.dirs",
                      "XDG_DOCUMENTS_DIR=\"$HOME/Schreiben\"\nXDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
  CExportMgr exports;
  EXPECT_EQ(exports.GetPdfExportFolder(), (home / "Schreiben").string());
  EXPECT_EQ(exports.GetImageExportFolder(), (home / "Fotos").string());
}

TEST_F(PdfExportTest, DialogProposesTheFileInThePdfFolderAndShowsThePixelSize) {
  CExportMgr exports;
  exports.SetPdfExportFolder((dir_ / "pdf" / "neu").string());
  PdfExportCategory a4(CSize(2100, 2970), {100});
  CXmlProject project(&a4);
  project.SetPathName("/daten/projekte/einladung.kvp");

  CPDFExportDlg dialog(&project);
  EXPECT_EQ(dialog.GetTarget(), (dir_ / "pdf" / "neu" / "einladung.pdf").string());
  EXPECT_TRUE(fs::is_directory(dir_ / "pdf" / "neu"));
  WithExportDialog([](CDialog& shown) {
    EXPECT_EQ(shown.GetWindowText(), "PDF Export");
    EXPECT_EQ(shown.GetDlgItemText(IDC_EXPORT_PERCENT), "100");
    EXPECT_EQ(shown.GetDlgItemText(IDC_EXPORT_SIZE), "2100 x 2970");
    EXPECT_FALSE(shown.GetDlgItem(IDC_EXPORT_SHOW_PDF)->IsWindowEnabled());
    // The pixel size the export renders: 33 % is 83 dots per inch.
    shown.SetDlgItemText(IDC_EXPORT_PERCENT, "33");
    EXPECT_EQ(shown.GetDlgItemText(IDC_EXPORT_SIZE), "686 x 971");
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);

  // An unsaved project goes by "Unbenannt".
  CXmlProject unsaved(&a4);
  EXPECT_EQ(CPDFExportDlg(&unsaved).GetTarget(), (dir_ / "pdf" / "neu" / "Unbenannt.pdf").string());
  // No project: the dialog ends at once.
  CPDFExportDlg none(nullptr);
  EXPECT_EQ(none.DoModal(), IDCANCEL);
}

TEST_F(PdfExportTest, DialogWritesOnlyWithAValidPercentageAndPraisesOnlyAWrittenFile) {
  kv::test::ShellRecorder shell;
  CExportMgr exports;
  exports.SetPdfExportFolder(dir_.Path().string());
  PdfExportCategory card(CSize(200, 100), {100});
  CXmlProject project(&card);
  project.SetPathName((dir_ / "karte.kvp").string());
  PaintExportSide(project.GetPage(0)->GetSheet(0));
  const fs::path written = dir_ / "karte.pdf";
  const fs::path blocked = dir_ / "kein-ordner" / "karte.pdf";

  CPDFExportDlg dialog(&project);
  WithExportDialog([&](CDialog& shown) {
    // A refused percentage: its message, and nothing is written.
    shown.SetDlgItemText(IDC_EXPORT_PERCENT, "5");
    Press(shown, IDC_EXPORT_START);
    EXPECT_FALSE(fs::exists(written));
    ASSERT_EQ(messages_.Messages().size(), 1u);
    messages_.Clear();

    // A file that cannot be written: only the file error, the open button stays off.
    shown.SetDlgItemText(IDC_EXPORT_PERCENT, "100");
    shown.SetDlgItemText(IDC_EXPORT_TARGET, blocked.string());
    Press(shown, IDC_EXPORT_START);
    EXPECT_EQ(messages_.Messages().size(), 1u);
    for (const std::string& text : messages_.Texts()) EXPECT_EQ(text.find("erfolgreich"), std::string::npos) << text;
    EXPECT_FALSE(shown.GetDlgItem(IDC_EXPORT_SHOW_PDF)->IsWindowEnabled());
    messages_.Clear();

    // Written: 557 asks, Yes opens the file.
    shown.SetDlgItemText(IDC_EXPORT_TARGET, written.string());
    messages_.QueueAnswer(IDYES);
    Press(shown, IDC_EXPORT_START);
    EXPECT_TRUE(fs::exists(written));
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "Die PDF-Datei wurde erfolgreich erzeugt. Soll diese nun angezeigt werden?");
    EXPECT_TRUE(shown.GetDlgItem(IDC_EXPORT_SHOW_PDF)->IsWindowEnabled());
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], written.string());
  });
  dialog.DoModal();
  EXPECT_EQ(Pages(written), 1);
  // The next export starts in the folder of the file written.
  EXPECT_EQ(exports.GetPdfExportFolder(), dir_.Path().string());
}

// A project whose sides are all empty makes no PDF file while empty sides are left out:
// the dialog says so instead of passing in silence, praises nothing and offers nothing to
// show, and an older file of the name stays. With "auch leere Seiten exportieren" the
// empty sides become pages.
TEST_F(PdfExportTest, DialogSaysThatAProjectOfEmptySidesLeavesNothingToExport) {
  kv::test::ShellRecorder shell;
  CExportMgr exports;
  exports.SetPdfExportFolder(dir_.Path().string());
  PdfExportCategory card(CSize(2100, 2970), {100, 101});
  CXmlProject project(&card);
  project.SetPathName((dir_ / "leer.kvp").string());
  const fs::path target = dir_ / "leer.pdf";
  const fs::path older = dir_ / "alt.pdf";
  kv::test::WriteFile(older, "%PDF-1.4 von gestern");

  bool nothing = false;
  EXPECT_FALSE(project.ExportPdf(older.string(), 100, false, nullptr, &nothing));
  EXPECT_TRUE(nothing);
  EXPECT_EQ(kv::test::ReadFile(older), "%PDF-1.4 von gestern");

  CPDFExportDlg dialog(&project);
  WithExportDialog([&](CDialog& shown) {
    ASSERT_EQ(shown.GetDlgItemText(IDC_EXPORT_TARGET), target.string());
    Press(shown, IDC_EXPORT_START);
    EXPECT_FALSE(fs::exists(target));
    ASSERT_EQ(messages_.Texts().size(), 1u) << "the export passed in silence";
    EXPECT_NE(messages_.Texts()[0].find("Es wurde keine PDF-Datei erzeugt."), std::string::npos)
        << messages_.Texts()[0];
    EXPECT_EQ(messages_.Texts()[0].find("erfolgreich"), std::string::npos) << messages_.Texts()[0];
    EXPECT_FALSE(shown.GetDlgItem(IDC_EXPORT_SHOW_PDF)->IsWindowEnabled());
    messages_.Clear();

    shown.CheckDlgButton(IDC_EXPORT_INCLUDE_EMPTY, BST_CHECKED);
    messages_.QueueAnswer(IDNO);
    Press(shown, IDC_EXPORT_START);
    ASSERT_EQ(messages_.Texts().size(), 1u);
    EXPECT_EQ(messages_.Texts()[0], "Die PDF-Datei wurde erfolgreich erzeugt. Soll diese nun angezeigt werden?");
    EXPECT_TRUE(shown.GetDlgItem(IDC_EXPORT_SHOW_PDF)->IsWindowEnabled());
  });
  dialog.DoModal();
  EXPECT_EQ(Pages(target), 2);
  EXPECT_TRUE(shell.opened.empty());
}

}  // namespace
