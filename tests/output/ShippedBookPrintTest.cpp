// The shipped book as a user makes and prints it: the template opened as a book of eight
// pages, every page of it in the print list on the book's own paper, printed on a queue of
// the print scheduler; each printed page read back with pdftoppm and tesseract.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/ProjectKinds.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "foundation/ExtMgr.h"
#include "output/PrintManager.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPrintDialog.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/output/PdfTestSupport.h"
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
  std::vector<fs::path> documents;
  for (const auto& entry : fs::directory_iterator(queue.root.path / "spool"))
    if (entry.path().filename().string().rfind("d", 0) == 0) documents.push_back(entry.path());
  std::sort(documents.begin(), documents.end());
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
