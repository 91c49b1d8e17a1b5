// The shipped book as a user makes and prints it: the template opened as a book of eight
// pages, every page of it in the print list on the book's own paper, printed on a queue of
// the print scheduler; each printed page read back with pdftoppm and tesseract. And the
// shipped book and newspaper printed from the print dialog: every side has a square of a
// grey of its own, and the pages of the PDF target's file and the documents a driverless
// printer's queue receives are read back by those greys beside "PDF Datei..." of the same
// project.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/PdfExport.h"
#include "document/ProjectKinds.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "foundation/ExtMgr.h"
#include "output/PDFExportDlg.h"
#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPrintDialog.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/output/PageMarks.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/output/ShippedTemplateSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The words tesseract read on a printed page, on one line.
std::string ReadBack(const fs::path& document, const fs::path& stem) {
  kv::test::Tool("pdftoppm -r 150 -png -singlefile " + kv::test::Quote(document) + " " + kv::test::Quote(stem));
  std::string text =
      kv::test::RunCommand("tesseract " + kv::test::Quote(stem.string() + ".png") + " - -l deu 2>/dev/null");
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

TEST(ShippedBookPrint, EightPagesPrintTheTitlePageFirstAndTheBackCoverLast) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  if (!kv::test::HaveCommand("pdftoppm") || !kv::test::HaveCommand("tesseract"))
    GTEST_SKIP() << "pdftoppm and tesseract are needed";
  kv::test::ShippedTypes shipped;
  CUserMgr users(nullptr);  // the texts of the user's fields
  users.CreateUserDataItems();
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  kv::MessageRecorder messages;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  // Pages rendered at a lower resolution keep the test quick; the letters stay readable.
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 150);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 150);

  // The book as the program makes it of its template: the user's data in it, the page
  // count 8 asked for.
  std::unique_ptr<CXmlProject> book =
      kv::test::LoadTemplate(kv::test::BinDir() / "Buecher" / "buch" / "erinnerungen" / "tpl0.kbt");
  ASSERT_NE(book, nullptr);
  auto user = std::make_unique<CUser>(true);
  user->SetFieldValueAt(0, "Brandstetter");
  user->SetFieldValueAt(1, "Hannelore");
  book->SetUser(std::move(user));
  book->Initialize(-1, -1, nullptr);
  book->FitUserDataObjects();
  // The inner page repeated until, with the covers, the book has 8.
  const kv::PageRepeat repeat = kv::MultipagePageRepeat(*book, 8);
  book->DuplicatePage(repeat.index, uint32_t(repeat.count), nullptr);

  CPrintManager manager;
  manager.SetJobParts(std::make_unique<CCardPrinting>(manager));
  ASSERT_EQ(manager.LoadPrinters(true), 0);
  CPrinterObject* target = nullptr;
  for (int i = 0; i < manager.GetPrinterList().GetCount(); ++i)
    if (manager.GetPrinterList().GetAt(i)->GetPrinterName() == kv::test::kQueue) target = manager.GetPrinterList().GetAt(i);
  ASSERT_NE(target, nullptr);
  CPrinterPageTypeList papers;
  ASSERT_TRUE(LoadCategoryPageTypes(dynamic_cast<CKVCategory*>(book->GetCategory()), papers));
  CPrinterPageType* paper = nullptr;
  for (int i = 0; i < papers.GetCount(); ++i)
    if (papers.GetAt(i)->m_strDescription == "Buchseite A5") paper = papers.GetAt(i);
  ASSERT_NE(paper, nullptr);

  // Every page in its order, as the print list takes a book's pages.
  manager.ResetPrintList();
  manager.SetPrintMode(2);
  manager.NewMotifPages();
  for (int p = 0; p < book->GetPageCount(); ++p) ASSERT_TRUE(manager.AddToPrintList(book->GetPage(p)));
  _tPRINT_INFO job;
  job.pPageType = paper;
  job.pSheet = book->GetPage(0);
  job.nSides = 3;
  job.nCopies = 1;
  job.nFirst = 1;
  job.nLast = book->GetPageCount();
  job.fScaleX = paper->m_fWidth * 100 / float(job.pSheet->GetSize().cx);
  job.fScaleY = paper->m_fHeight * 100 / float(job.pSheet->GetSize().cy);
  ASSERT_TRUE(CreatePrinterDC(target, &job));
  const bool printed = manager.Print(&job);
  delete job.pSheetDC;
  job.pSheetDC = nullptr;
  manager.ResetPrintList();
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
  ASSERT_TRUE(printed) << (messages.Messages().empty() ? std::string() : messages.Texts()[0]);
  const std::string waited = queue.WaitForJob();
  ASSERT_TRUE(waited.empty()) << waited;

  // The scheduler keeps every page's document in the order sent.
  const std::vector<fs::path> documents = kv::test::SpooledDocuments(queue.root.path);
  ASSERT_EQ(book->GetPageCount(), 8);
  ASSERT_EQ(documents.size(), 8u);
  // The pictures read stay for people to look at.
  const fs::path kept = kv::uitest::ArtefactFolder();
  fs::create_directories(kept);
  std::vector<std::string> texts;
  for (size_t k = 0; k < documents.size(); ++k)
    texts.push_back(ReadBack(documents[k], kept / ("ShippedBook-" + std::to_string(k + 1))));
  std::vector<size_t> titled;
  for (size_t k = 0; k < texts.size(); ++k)
    if (texts[k].find("Unser Jahr") != std::string::npos) titled.push_back(k);
  // The title once, on the first page; the back cover, last, says who made the book.
  ASSERT_EQ(titled.size(), 1u);
  EXPECT_EQ(titled[0], 0u) << texts[titled[0]];
  EXPECT_NE(texts[titled[0]].find("Ein Buch voller Erinnerungen"), std::string::npos) << texts[titled[0]];
  EXPECT_NE(texts.back().find("Gestaltet von"), std::string::npos) << texts.back();
  EXPECT_NE(texts.back().find("Hannelore Brandstetter"), std::string::npos) << texts.back();
  // The pages between them are the book's inner pages, numbered on from the title page.
  for (size_t k = 1; k + 1 < texts.size(); ++k)
    EXPECT_NE(texts[k].find("Seite " + std::to_string(k + 1)), std::string::npos) << texts[k];
  EXPECT_TRUE(messages.Messages().empty()) << messages.Texts()[0];
}

}  // namespace

namespace book_print {

namespace fs = std::filesystem;

constexpr char kOnePerSheet[] = "Buchseite A5";
constexpr char kTwoPerSheet[] = "Buchseiten A5, 2 pro A4 quer";
constexpr char kNewspaperOnA4[] = "Zeitungsseite A3, verkleinert auf A4";

class BookPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.LoadPlugins(kv::test::BinDir());
    kv::SetPdfImageWriter(&WritePdfImagePages);
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
    // Pages rendered at a lower resolution keep the test quick; the greys stay.
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 100);
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 100);
    manager_.SetJobParts(std::make_unique<CCardPrinting>(manager_));
  }
  void TearDown() override {
    kv::SetPdfImageWriter({});
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
  }

  // A new project of the shipped category `name` with `pages` pages (copies of its first;
  // 0 keeps the pages the category makes), every side marked.
  std::unique_ptr<CXmlProject> MarkedProject(const std::string& name, int pages) {
    CKVCategory* category = nullptr;
    for (CKVCategory* c : shipped_.Categories())
      if (c->GetName() == name) category = c;
    if (!category) return nullptr;
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    if (!project) return nullptr;
    if (pages > 0) {
      while (project->GetPageCount() > 1) project->RemovePage(project->GetPage(project->GetPageCount() - 1));
      project->DuplicatePage(0, uint32_t(pages), nullptr);
    }
    return kv::test::MarkSides(*project) ? std::move(project) : nullptr;
  }

  // "Drucken" on the current page of `project` through the dialog, on the target named
  // `target` and the paper format `format`; `choose` acts on the dialog before "Drucken",
  // and `afterwards` runs in the next modal loop after it (the prompt to turn the paper).
  int Print(CXmlProject& project, const std::string& target, const std::string& format,
            const std::function<void(CKVPrintDialog&)>& choose = {}, const std::function<void()>& afterwards = {}) {
    kv::uitest::WhenModal([&] {
      auto* dialog = dynamic_cast<CKVPrintDialog*>(CWnd::GetActiveWindow());
      ASSERT_NE(dialog, nullptr);
      auto* printers = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_PRINT_PRINTERS));
      const int printer = printers->FindStringExact(-1, target);
      auto* formats = static_cast<CListBox*>(dialog->GetDlgItem(IDC_PRINT_FORMATS));
      const int paper = formats->FindStringExact(-1, format);
      if (printer < 0 || paper < 0) {
        ADD_FAILURE() << "no target " << target << " or no format " << format;
        dialog->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
        return;
      }
      formats->SetCurSel(paper);
      dialog->OnSelchangeListPaperFormats();
      printers->SetCurSel(printer);
      dialog->SelectPrinter(printer);
      if (choose) choose(*dialog);
      if (target == kv::LoadString(kIdsPdfPrinterName))
        kv::uitest::WhenModal([this] { kv::uitest::AnswerFileDialog(true, (dir_ / "Druck.pdf").string()); });
      if (afterwards) kv::uitest::WhenModal(afterwards);
      dialog->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    return PrintSheetWithDialog(manager_, nullptr, project.GetCurrentPage(), false);
  }
  // The printed file of the PDF target, kept as `name` for the next print.
  fs::path Printed(const std::string& name) {
    const fs::path kept = dir_ / name;
    std::error_code ec;
    fs::rename(dir_ / "Druck.pdf", kept, ec);
    return ec ? fs::path() : kept;
  }
  fs::path Artefact(const std::string& name) const {
    fs::create_directories(kv::uitest::ArtefactFolder());
    return kv::uitest::ArtefactFolder() / ("BookPrint-" + name);
  }

  kv::test::TempDir dir_;
  kv::test::ShippedTypes shipped_;
  kv::test::ShellRecorder shell_;
  CExtMgr host_;
  kv::MessageRecorder messages_;
  CPrintManager manager_;
};

// A book of ten pages, printed from its fourth page with every page chosen as the dialog
// offers it: one page to an A5 sheet, ten sheets in the book's order; two to an A4 sheet,
// five sheets of consecutive pages; the current page alone; a range of pages. "PDF
// Datei..." gives the ten pages in the same order.
TEST_F(BookPrintTest, ABookPrintsItsChosenPagesInTheirOrderOneOrTwoToASheet) {
  if (!kv::test::HaveCommand("pdftoppm") || !kv::test::HaveCommand("pdfinfo"))
    GTEST_SKIP() << "pdftoppm and pdfinfo are needed";
  std::unique_ptr<CXmlProject> book = MarkedProject("Buch A5 hoch", 10);
  ASSERT_NE(book, nullptr) << "the data are staged by the build target kv_data";
  ASSERT_TRUE(kv::IsBookOrNewspaper(book.get()));
  ASSERT_EQ(book->GetPageCount(), 10);
  book->SetCurrentPage(3);
  ASSERT_TRUE(book->ExportPdf((dir_ / "Export.pdf").string(), 20, false));
  EXPECT_EQ(kv::test::MarksOfPdf(dir_ / "Export.pdf", 1, Artefact("export")), kv::test::MarksInOrder(10));
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  const std::string pdf = kv::LoadString(kIdsPdfPrinterName);

  struct Case {
    const char* name;
    const char* format;
    UINT choice;  // the radio button clicked
    int from, to;
    int columns;  // cards side by side on a sheet
    std::vector<int> marks;
  } cases[] = {
      {"all pages, one to a sheet", kOnePerSheet, IDC_PRINT_PAGES_ALL, 0, 0, 1, kv::test::MarksInOrder(10)},
      {"all pages, two to a sheet", kTwoPerSheet, IDC_PRINT_PAGES_ALL, 0, 0, 2, kv::test::MarksInOrder(10)},
      {"the current page", kOnePerSheet, IDC_PRINT_PAGES_CURRENT, 0, 0, 1, {3}},
      {"pages 3 to 6, two to a sheet", kTwoPerSheet, IDC_PRINT_PAGES_RANGE, 3, 6, 2, {2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Print(*book, pdf, c.format,
                    [&](CKVPrintDialog& dialog) {
                      dialog.GetDlgItem(int(c.choice))->SendMessage(BM_CLICK);
                      if (c.from > 0) {
                        dialog.SetDlgItemText(IDC_PRINT_PAGES_FROM, std::to_string(c.from));
                        dialog.SetDlgItemText(IDC_PRINT_PAGES_TO, std::to_string(c.to));
                      }
                    }),
              IDOK)
        << (messages_.Messages().empty() ? std::string() : messages_.Texts()[0]);
    const fs::path printed = Printed(std::string(c.name) + ".pdf");
    ASSERT_FALSE(printed.empty());
    const std::string size = kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(printed)), "Page size");
    EXPECT_NE(size.find(c.columns == 1 ? "(A5)" : "(A4)"), std::string::npos) << size;
    EXPECT_EQ(kv::test::MarksOfPdf(printed, c.columns, Artefact(c.name)), c.marks);
  }
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

// A newspaper of two sheets, four pages: the PDF target's file has its pages in the order
// "PDF Datei..." gives them, each sheet's back after its front; a driverless printer gets
// every front, then after one prompt to turn the paper every back, each a sheet of its own.
TEST_F(BookPrintTest, ANewspaperPrintsBothSidesOfEverySheetAsPdfDateiGivesThem) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  if (!kv::test::HaveCommand("pdftoppm") || !kv::test::HaveCommand("pdfinfo"))
    GTEST_SKIP() << "pdftoppm and pdfinfo are needed";
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  ASSERT_TRUE(queue.scheduler.AddDriverlessQueue());
  std::unique_ptr<CXmlProject> newspaper = MarkedProject("Zeitung A3", 0);
  ASSERT_NE(newspaper, nullptr) << "the data are staged by the build target kv_data";
  ASSERT_TRUE(kv::IsBookOrNewspaper(newspaper.get()));
  ASSERT_EQ(newspaper->GetPageCount(), 2);
  ASSERT_EQ(newspaper->GetSheetCount(), 4);
  ASSERT_TRUE(newspaper->ExportPdf((dir_ / "Export.pdf").string(), 10, false));
  EXPECT_EQ(kv::test::MarksOfPdf(dir_ / "Export.pdf", 1, Artefact("newspaper-export")), kv::test::MarksInOrder(4));
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  // The dialog opens on the PDF target: the driverless printer has no A3 paper for the
  // newspaper's first paper type.
  ASSERT_TRUE(manager_.SelectPrinterByName(kv::LoadString(kIdsPdfPrinterName)));

  ASSERT_EQ(Print(*newspaper, kv::LoadString(kIdsPdfPrinterName), kNewspaperOnA4), IDOK)
      << (messages_.Messages().empty() ? std::string() : messages_.Texts()[0]);
  const fs::path printed = Printed("newspaper.pdf");
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(kv::test::MarksOfPdf(printed, 1, Artefact("newspaper-pdf")), kv::test::MarksInOrder(4));

  int prompts = 0;
  ASSERT_EQ(Print(*newspaper, kv::test::kDriverlessQueue, kNewspaperOnA4, {},
                  [&prompts] {
                    ++prompts;
                    kv::uitest::Key(VK_RETURN);
                  }),
            IDOK)
      << (messages_.Messages().empty() ? std::string() : messages_.Texts()[0]);
  EXPECT_EQ(prompts, 1);
  const std::vector<fs::path> documents = kv::test::SpooledDocuments(queue.root.path, 4);
  ASSERT_EQ(documents.size(), 4u);
  std::vector<int> marks;
  for (size_t k = 0; k < documents.size(); ++k) {
    const std::vector<int> read =
        kv::test::MarksOfPdf(documents[k], 1, Artefact("newspaper-paper-" + std::to_string(k)));
    EXPECT_EQ(read.size(), 1u) << documents[k];
    marks.insert(marks.end(), read.begin(), read.end());
  }
  // The fronts of both sheets, then their backs.
  EXPECT_EQ(marks, (std::vector<int>{0, 2, 1, 3}));
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

}  // namespace book_print
