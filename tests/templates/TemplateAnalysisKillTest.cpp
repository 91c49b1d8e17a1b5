// After a run, the next start of the program opens the changed templates from template
// selection. A run of the texts page over many templates that is cut short: by a file-size limit that
// fails one template's write, and by SIGKILL at random moments. Afterwards every template
// opens as the next start of the program would find it (the user's copy before the
// shipped file) and holds either its old text or its new one; the report names a template
// that could not be written and does not list it as changed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "CatalogueTestSupport.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "templates/analysis/AnalyseTemplatesPropSheet.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/SelectionPane.h"

using kv::test::ReadFile;
namespace an = kv::templates::analysis;

namespace {

std::string Path(int index) { return kv::Format("\\k\\t%03d", index); }
std::string OldText(int index) { return kv::Format("Alles Gute Nr. %d", index); }
std::string NewText(int index) { return kv::Format("Herzlichen Glückwunsch Nr. %d", index); }

class TemplateAnalysisKillTest : public kv::test::CatalogueFixture {
 protected:
  // A card album of `count` single templates, each with one text; `filler` adds a second
  // text of that many letters that do not compress to the template of `bulky`.
  void MakeCards(int count, int bulky = -1, size_t filler = 0) {
    kv::EnsureUiApplication();
    std::string families;
    for (int i = 0; i < count; ++i) families += "<family path=\"" + Path(i) + "\" tpl=\"true\"/>";
    MakeType("<album name=\"Grüße\">" + families + "</album>");
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<CXmlProject> project = category_->CreateProject();
      ASSERT_NE(project, nullptr);
      CXmlSheet& side = *project->GetPage(0)->GetSheet(0);
      side.AddObject(std::make_unique<CDrawText>(CRect(100, 100, 1500, 300), OldText(i)), true);
      if (i == bulky) {
        std::string letters(filler, 'a');
        for (char& c : letters) c = char('a' + random() % 26);
        side.AddObject(std::make_unique<CDrawText>(CRect(100, 400, 1500, 2500), letters), true);
      }
      const fs::path file = InstalledTemplate(Path(i));
      fs::create_directories(file.parent_path());
      ASSERT_TRUE(project->SaveAs(file.string(), false, false));
    }
    sheet_ = std::make_unique<CAnalyseTemplatesPropSheet>(CAnalyseTemplatesPropSheet::kCaption);
    ASSERT_TRUE(sheet_->Create(nullptr, WS_POPUP | WS_CAPTION));
    page_ = &sheet_->GetChangeTextPage();
    ASSERT_TRUE(sheet_->SetActivePage(page_));
    page_->GetPairGrid().SetItemText(1, 0, "Alles Gute");
    page_->GetPairGrid().SetItemText(1, 1, "Herzlichen Glückwunsch");
  }
  void TearDown() override {
    sheet_.reset();
    CatalogueFixture::TearDown();
  }
  // "Replace texts" on the blank-paper templates into `report`.
  void RunReplace(const fs::path& report) {
    page_->CheckRadioButton(CATChangeTextPage::IDC_FIND_TEXTS, CATChangeTextPage::IDC_REPLACE_TEXTS,
                            CATChangeTextPage::IDC_REPLACE_TEXTS);
    page_->SendMessage(WM_COMMAND, MAKEWPARAM(CATChangeTextPage::IDC_REPLACE_TEXTS, BN_CLICKED), 0);
    if (auto* kinds = dynamic_cast<CComboBox*>(page_->GetDlgItem(an::IDC_AT_KIND))) kinds->SetCurSel(0);
    page_->Frame().m_strReportPath = report.string();
    page_->UpdateData(FALSE);
    page_->SendMessage(WM_COMMAND, MAKEWPARAM(an::IDC_AT_START, BN_CLICKED), 0);
  }
  // The first text of the template as the next start finds it; empty when it does not open.
  std::string TextOf(int index) const {
    const fs::path user = User(Path(index) + ".kdt");
    an::WalkItem item{type_, category_, Path(index),
                      (fs::exists(user) ? user : InstalledTemplate(Path(index))).string()};
    std::unique_ptr<CXmlProject> project = an::LoadTemplate(item);
    StringList texts;
    if (!project || !an::CollectTexts(*project, texts) || texts.empty()) return {};
    return texts.front();
  }
  // The files in the user's copy of the card folder.
  std::set<std::string> UserFiles() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(User("\\k"), ec)) names.insert(entry.path().filename().string());
    return names;
  }

  kv::test::TempDir out_;
  std::unique_ptr<CAnalyseTemplatesPropSheet> sheet_;
  CATChangeTextPage* page_ = nullptr;
};

TEST_F(TemplateAnalysisKillTest, AWriteFailingAtTheFileSizeLimitIsReportedAndTheRunGoesOn) {
  MakeCards(3, 1, 60000);
  const auto small = fs::file_size(InstalledTemplate(Path(0)));
  ASSERT_GT(fs::file_size(InstalledTemplate(Path(1))), small + 20000);
  kv::MessageRecorder messages;
  // Writes stop short at the limit (the signal the kernel sends then is ignored, as a
  // program that checks its writes does).
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit limited = old;
  limited.rlim_cur = rlim_t(small + 8000);
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  RunReplace(out_ / "report.txt");
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(ReadFile(out_ / "report.txt"),
            "REPORT START: \n\tKarten\n\tfür Blanko-Papier\n\\k\\t000.kdt\nERROR: template \\k\\t001 not saved\n"
            "\\k\\t002.kdt\nREPORT END: (Karten,für Blanko-Papier)\n\n");
  EXPECT_EQ(TextOf(0), NewText(0));
  EXPECT_EQ(TextOf(1), OldText(1));
  EXPECT_EQ(TextOf(2), NewText(2));
  // Nothing half-written is left beside the copies.
  EXPECT_EQ(UserFiles(), (std::set<std::string>{"t000.kdt", "t002.kdt"}));
}

TEST_F(TemplateAnalysisKillTest, ARunKilledAtRandomMomentsLeavesEveryTemplateOldOrNew) {
  constexpr int kCards = 200;
  MakeCards(kCards);
  std::mt19937 random(20261215);
  int killed = 0;
  for (int run = 0; run < 3; ++run) {
    // The child runs the whole replacement; the parent kills it once a random number of
    // further copies has appeared in the user's folder, and a random moment later.
    const size_t before = UserFiles().size();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RunReplace(out_ / "report.txt");
      ::_exit(0);
    }
    const size_t after = before + size_t(std::uniform_int_distribution<int>(1, 25)(random));
    int status = 0;
    bool ended = false;
    for (const auto start = std::chrono::steady_clock::now();
         UserFiles().size() < after && std::chrono::steady_clock::now() - start < std::chrono::seconds(60);) {
      if (::waitpid(child, &status, WNOHANG) == child) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!ended) {
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
      ::kill(child, SIGKILL);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    killed += WIFSIGNALED(status);
    for (int i = 0; i < kCards; ++i) {
      const std::string text = TextOf(i);
      ASSERT_TRUE(text == OldText(i) || text == NewText(i)) << "run " << run << ", template " << i << ": " << text;
    }
  }
  EXPECT_GT(killed, 0);
  // A last run to the end finishes what the killed ones left.
  RunReplace(out_ / "last.txt");
  for (int i = 0; i < kCards; ++i) EXPECT_EQ(TextOf(i), NewText(i)) << i;
}

TEST_F(TemplateAnalysisKillTest, AfterARestartTemplateSelectionOpensTheChangedTemplate) {
  MakeCards(2);
  RunReplace(out_ / "report.txt");
  // The next start: a catalogue read anew from the disk.
  manager_.reset();
  manager_ = std::make_unique<CKVObjMgr>(&settings_, folders_.Installed() / "none.ini");
  ASSERT_TRUE(manager_->LoadPrjTypes());
  CKVCategory* category = manager_->FindPrjType(1)->FindCategoryById(2);
  ASSERT_NE(category, nullptr);
  auto* album = dynamic_cast<CTplAlbum*>(category->GetAlbumList().at(0).get());
  ASSERT_NE(album, nullptr);
  ASSERT_EQ(album->GetFamilies().size(), 2u);
  // As the selection screen opens the template chosen there.
  for (int i = 0; i < 2; ++i) {
    CXmlTplFamily& family = *album->GetFamilies()[size_t(i)];
    ASSERT_TRUE(family.Read(false));
    const std::string listed = family.GetMasterPath();
    bool loaded = false;
    std::unique_ptr<CXmlProject> project =
        kv::templates::LoadTemplateProject(*category, family.GetFullPath(listed), listed, &loaded);
    ASSERT_TRUE(loaded) << listed;
    StringList texts;
    ASSERT_TRUE(an::CollectTexts(*project, texts));
    EXPECT_EQ(texts.front(), NewText(i));
  }
}

}  // namespace
