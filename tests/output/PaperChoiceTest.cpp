// The user's choice of a printer paper for a paper format: which paper is offered first,
// the warning about a paper too small for the cards, and the answer remembered by the
// page mapping on a real queue.
#include <gtest/gtest.h>

#include <fstream>

#include "document/CategoryKinds.h"
#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/PrjType.h"
#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/PrinterInstalled.h"
#include "output/PrinterPageType.h"
#include "output/print/ChoosePageDialog.h"
#include "output/print/PrintPaperListBox.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/support/TestPaths.h"

namespace {

// The PDF target offering only some papers of its table, in the order given.
class FewPapersTarget : public CPrinterPDF {
 public:
  // papers_ is filled before the body runs, so a paper query made during Initialize already
  // reaches the overrides below with the short list in place.
  explicit FewPapersTarget(std::vector<std::pair<uint16_t, std::string>> papers) : papers_(std::move(papers)) {
    Initialize("");
  }
  // Names and ids are parallel lists: entry i of both comes from the same pair, so both overrides
  // must walk papers_ in the same order.
  bool GetPaperNames(std::vector<std::string>& names) const override {
    names.clear();
    for (const auto& paper : papers_) names.push_back(paper.second);
    return true;
  }
  bool GetPaperIds(std::vector<uint16_t>& ids) const override {
    ids.clear();
    for (const auto& paper : papers_) ids.push_back(paper.first);
    return true;
  }

 private:
  std::vector<std::pair<uint16_t, std::string>> papers_;
};

// Two columns and five rows of business cards in centimetres. Margin and cards alone need 1.5 + 2
// * 8.5 = 18.5 by 1.0 + 5 * 5.4 = 28, which fits upright A4 (21 x 29.7) but not A5 (14.8 x 21).
CPrinterPageType CardsOnA4(const char* orientation) {
  CPrinterPageType type;
  type.m_strPaperFormat = "A4";
  type.m_strOrientation = orientation;
  type.m_fWidth = 8.5f;
  type.m_fHeight = 5.4f;
  type.m_fLeftMargin = 1.5f;
  type.m_fTopMargin = 1.0f;
  type.m_nColumns = 2;
  type.m_nRows = 5;
  return type;
}

// Shows the dialog; `whileOpen` acts on it before it is confirmed with Enter. The paper
// chosen, or nothing.
std::optional<uint16_t> Choose(const std::string& format, CPrinterObject& target, const CPrinterPageType* type,
                               const std::function<void(CChoosePageDialog&)>& whileOpen = {}) {
  // The handler has to be registered first, because the call in the return statement blocks until
  // the dialog is closed.
  kv::uitest::WhenModal([&] {
    auto* dialog = dynamic_cast<CChoosePageDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    if (whileOpen) whileOpen(*dialog);
    // This Enter confirms whatever is selected by then, so `whileOpen` must leave the dialog open
    // with the wanted paper chosen.
    kv::uitest::Key(VK_RETURN);
  });
  return ChoosePaperForFormat(format, target, type);
}

TEST(PaperChoice, TheFirstPaperBeginningWithTheFormatNameIsOfferedElseTheFirstPaper) {
  kv::MessageRecorder messages;
  const CPrinterPageType cards = CardsOnA4("Hoch");
  struct Case {
    std::vector<std::pair<uint16_t, std::string>> papers;
    uint16_t expected;
  };
  // The asked name " A4" carries a blank on purpose. "A4" wins over "A4 Extra" by coming earlier;
  // " a4 Plus " wins over the exact "A4" for the same reason, as blanks and case don't count; with
  // no match the first entry, "A3", is offered.
  for (const Case& c : {Case{{{1, "Letter"}, {9, "A4"}, {53, "A4 Extra"}}, 9},
                        Case{{{60, " a4 Plus "}, {9, "A4"}}, 60}, Case{{{8, "A3"}, {1, "Letter"}}, 8}}) {
    FewPapersTarget target(c.papers);
    std::string shownName;
    EXPECT_EQ(Choose(" A4", target, &cards, [&](CChoosePageDialog& d) { shownName = d.GetChosenName(); }),
              c.expected);
    // The surrounding blanks are gone from the name shown, while its lower case stays.
    EXPECT_EQ(shownName, c.expected == 60 ? "a4 Plus" : c.expected == 9 ? "A4" : "A3");
  }
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(PaperChoice, ASmallPaperIsKeptOnlyAfterTheWarningAndEscapeDoesNothing) {
  kv::MessageRecorder messages;
  // A5 comes first and neither name begins with "Visitenkarten", so the dialog opens on the paper
  // that is too small.
  FewPapersTarget target({{11, "A5"}, {9, "A4"}});
  const CPrinterPageType cards = CardsOnA4("Hoch");
  int warnings = 0;
  const auto answer = Choose("Visitenkarten", target, &cards, [&](CChoosePageDialog& dialog) {
    // Escape and the close box leave the question open.
    kv::uitest::Key(VK_ESCAPE);
    dialog.SendMessage(WM_CLOSE);
    kv::uitest::Pump();
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.GetChosenName(), "A5");
    // A5 is too small for the cards: "Nein" returns to the list unchanged.
    kv::uitest::WhenModal([&] {
      ++warnings;
      kv::uitest::Key(VK_ESCAPE);
    });
    // Enter on A5 brings up the warning, whose handler must already be waiting at this point.
    kv::uitest::Key(VK_RETURN);
    kv::uitest::Pump();
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.GetChosenName(), "A5");
    CComboBox* list = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_CHOOSE_PAGE_LIST));
    list->SetCurSel(1);
    // Selecting an entry from code sends no CBN_SELCHANGE, so the notification is sent by hand to
    // make the dialog take A4. The Enter that Choose sends afterwards then confirms it without a
    // second warning.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHOOSE_PAGE_LIST, CBN_SELCHANGE), 0);
  });
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(answer, uint16_t(9));

  // The same cards across the sheet: checked against the paper turned, so A5 does.
  CPrinterPageType across = CardsOnA4("Quer");
  // One column and two rows need 1.5 + 8.5 = 10 by 1.0 + 2 * 5.4 = 11.8 cm; A5 turned offers 21 x
  // 14.8.
  across.m_nColumns = 1;
  across.m_nRows = 2;
  CChoosePageDialog dialog("A5", nullptr);
  dialog.SetPrinter(&target);
  dialog.SetPageType(&across);
  EXPECT_TRUE(dialog.IsPaperLargeEnough(11));
  // The dialog reads the format through the pointer it was given, so these changes count without
  // another SetPageType, and `across` has to stay alive as long as it is used.
  across.m_strOrientation = "Hoch";
  // Two columns need 18.5 cm. Upright A5 is only 14.8 cm wide; turned it would be wide enough, so
  // the orientation decides here.
  across.m_nColumns = 2;
  across.m_nRows = 1;
  EXPECT_FALSE(dialog.IsPaperLargeEnough(11));
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(PaperChoice, OnTheQueueAnUnknownFormatIsAskedOnceAndRememberedInTheNextRun) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue testQueue;
  ASSERT_TRUE(testQueue.failure.empty()) << testQueue.failure;
  kv::MessageRecorder messages;
  const CPrinterPageType cards = CardsOnA4("Hoch");
  int asked = 0;
  uint16_t chosen = 0;
  {
    // The first run lives in a block of its own: its queue and mapping are gone before the second
    // run starts, which leaves the saved settings as the source of the answer.
    CPrinterInstalled queue;
    ASSERT_TRUE(queue.Initialize(kv::test::kQueue));
    CPrinterMappingList mapping;
    mapping.SetPaperChooser([&](const std::string& name, CPrinterObject& target, const CPrinterPageType* type) {
      ++asked;
      const auto answer = Choose(name, target, type);
      if (answer) chosen = *answer;
      return answer;
    });
    ASSERT_NE(mapping.GetMapping(queue, "Kartenbogen 2x5", &cards), nullptr);
    // The same question again must be answered from the mapping's own record, so `asked` stays at
    // 1.
    ASSERT_NE(mapping.GetMapping(queue, "Kartenbogen 2x5", &cards), nullptr);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(mapping.SaveToRegistry());
  }
  // The next run reads the answer back and asks nothing.
  CPrinterInstalled queue;
  ASSERT_TRUE(queue.Initialize(kv::test::kQueue));
  CPrinterMappingList mapping;
  ASSERT_TRUE(mapping.LoadFromRegistry());
  // This chooser gives no paper and only counts, so a lost record would show up in `asked`, which
  // carries on from the first run.
  mapping.SetPaperChooser([&](const std::string&, CPrinterObject&, const CPrinterPageType*) {
    ++asked;
    return std::optional<uint16_t>();
  });
  _tPRINTER_MAPPING* record = mapping.GetMapping(queue, "Kartenbogen 2x5", &cards);
  ASSERT_NE(record, nullptr);
  // Compared with the id picked in the first run, not a fixed number, since the papers offered
  // depend on the queue.
  EXPECT_EQ(record->paperId, chosen);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(PaperChoice, EveryShippedCategoryHasPaperFormatsThatFitTheirPaper) {
  namespace fs = std::filesystem;
  kv::test::DataFolders folders(kv::test::BinDir());
  CPrinterMappingList mapping;
  mapping.LoadSynonyms();
  CPrinterPDF pdf;
  ASSERT_TRUE(pdf.Initialize(""));
  int categories = 0;
  for (const char* type : {"Drucksachen", "Buecher", "Kalender", "Zeitungen"}) {
    std::unique_ptr<CPrjType> prjType = kv::CreatePrjType((kv::test::BinDir() / "Types" / (std::string(type) + ".zip")).string());
    ASSERT_NE(prjType, nullptr) << type;
    for (const auto& category : prjType->GetCategories(true)) {
      SCOPED_TRACE(category->GetName());
      ++categories;
      // relative_path() drops the leading root; joining an absolute path would discard BinDir()
      // altogether.
      const fs::path file = kv::test::BinDir() / kv::FromDataPath(category->GetPrintFilePath()).relative_path();
      std::ifstream in(file, std::ios::binary);
      ASSERT_TRUE(in) << file;
      std::string line;
      int formats = 0;
      while (std::getline(in, line)) {
        // The stream is binary, so getline leaves the CR of a CR LF line end in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Each of the 20 fields ends with a ";", the last one too. One too few or too many would
        // shift the fields after it.
        EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 20) << line;
        CPrinterPageType format;
        format.Parse(line);
        ++formats;
        EXPECT_EQ(format.m_strProducer, "Standard");
        // The paper is one the page mapping finds without asking, and the cards fit on it.
        _tPRINTER_MAPPING* paper = mapping.GetMapping(pdf, format.m_strPaperFormat, &format);
        ASSERT_NE(paper, nullptr) << format.m_strPaperFormat;
        CChoosePageDialog check(format.m_strPaperFormat, nullptr);
        check.SetPrinter(&pdf);
        check.SetPageType(&format);
        EXPECT_TRUE(check.IsPaperLargeEnough(paper->paperId)) << line;
        // The card has the product's proportions: reduced, never distorted.
        const CSize size = category->GetSize();
        // The ratio is free of units: 8.5 / 5.4 and 850 / 540 both give 1.574. A width of 8.6
        // would give 1.593 and miss the tolerance.
        EXPECT_NEAR(double(format.m_fWidth) / format.m_fHeight, double(size.cx) / size.cy, 0.01) << line;
      }
      // Without this a file with no formats would pass, as the loop would check nothing; the count
      // of categories below guards the outer loops likewise.
      EXPECT_GE(formats, 1);
    }
  }
  EXPECT_GE(categories, 7);
}

TEST(PaperChoice, TheFormatListShowsAFormatsDescriptionAsItsTip) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "Formate", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
  CPrintPaperListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 180, 180), &parent, 1202));
  CPrinterPageType cards = CardsOnA4("Hoch");
  cards.m_strDescription = "Visitenkarten 85 x 54 mm, 10 pro Bogen";
  // The item holds a pointer to the local `cards`, which therefore has to outlive the list window.
  // Index 0 below relies on the list keeping the order of insertion, not sorting.
  list.SetItemDataPtr(list.AddString("Visitenkarten"), &cards);
  list.AddString("Ohne Format");
  EXPECT_EQ(list.GetToolTipText(0), cards.m_strDescription);
  EXPECT_EQ(list.GetToolTipText(1), "");
  list.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
