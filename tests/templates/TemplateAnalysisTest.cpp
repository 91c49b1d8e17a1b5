// The template-analysis sheet over a catalogue of the tests' own: the texts page finds
// and replaces texts in every template of a project type, writes its reports, saves into
// the user's copies only, and reports a template it could not save.
#include <gtest/gtest.h>

#include <filesystem>

#include "CatalogueTestSupport.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/SpreadSheet.h"
#include "pageobjects/DrawText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "templates/analysis/AnalyseTemplatesPropSheet.h"

using kv::test::ReadFile;
using kv::test::WriteFile;
namespace an = kv::templates::analysis;

namespace {

class TemplateAnalysisTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    designAlbums_ = "<album name=\"Papiere\"><family path=\"\\p\\d0\" tpl=\"true\"/></album>";
    MakeType(
        "<album name=\"Grüße\"><family path=\"\\k\\t0\" tpl=\"true\"/><family path=\"\\k\\t1\" tpl=\"true\"/>"
        "<family path=\"\\k\\fehlt\" tpl=\"true\"/></album>");
    MakeTextTemplate(category_, "\\k\\t0", {"Alles Gute zum Geburtstag", "Dein Team"});
    MakeTextTemplate(category_, "\\k\\t1", {"Hallo"});
    MakeTextTemplate(type_->FindCategoryById(7), "\\p\\d0", {"Alles Gute"});
    sheet_ = std::make_unique<CAnalyseTemplatesPropSheet>(CAnalyseTemplatesPropSheet::kCaption);
    ASSERT_TRUE(sheet_->Create(nullptr, WS_POPUP | WS_CAPTION));
    page_ = &sheet_->GetChangeTextPage();
    ASSERT_NE(page_->GetSafeHwnd(), nullptr);
  }
  void TearDown() override {
    sheet_.reset();
    CatalogueFixture::TearDown();
  }
  void MakeTextTemplate(CKVCategory* category, const std::string& path, const std::vector<std::string>& texts) {
    ASSERT_NE(category, nullptr);
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    ASSERT_NE(project, nullptr);
    int y = 100;
    for (const std::string& text : texts) {
      project->GetPage(0)->GetSheet(0)->AddObject(std::make_unique<CDrawText>(CRect(100, y, 1500, y + 200), text),
                                                  true);
      y += 300;
    }
    const fs::path file = InstalledTemplate(path);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(project->SaveAs(file.string(), false, false));
  }
  StringList TextsOf(const fs::path& file) {
    an::WalkItem item{type_, category_, "", file.string()};
    std::unique_ptr<CXmlProject> project = an::LoadTemplate(item);
    StringList texts;
    if (project) an::CollectTexts(*project, texts);
    return texts;
  }
  void Choose(UINT id, int index) {
    auto* combo = dynamic_cast<CComboBox*>(page_->GetDlgItem(int(id)));
    ASSERT_NE(combo, nullptr);
    combo->SetCurSel(index);
  }
  void Click(UINT id) { page_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  void Run(bool replace, bool fullText, int kind, const fs::path& report) {
    page_->CheckRadioButton(CATChangeTextPage::IDC_FIND_TEXTS, CATChangeTextPage::IDC_REPLACE_TEXTS,
                            replace ? CATChangeTextPage::IDC_REPLACE_TEXTS : CATChangeTextPage::IDC_FIND_TEXTS);
    Click(replace ? CATChangeTextPage::IDC_REPLACE_TEXTS : CATChangeTextPage::IDC_FIND_TEXTS);
    page_->CheckDlgButton(CATChangeTextPage::IDC_FULL_TEXT, fullText ? BST_CHECKED : BST_UNCHECKED);
    Choose(an::IDC_AT_KIND, kind);
    page_->Frame().m_strReportPath = report.string();
    page_->UpdateData(FALSE);
    Click(an::IDC_AT_START);
  }
  std::map<fs::path, std::string> InstalledBytes() const {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folders_.Installed()))
      if (entry.is_regular_file()) files[entry.path()] = ReadFile(entry.path());
    return files;
  }

  kv::test::TempDir out_;
  std::unique_ptr<CAnalyseTemplatesPropSheet> sheet_;
  CATChangeTextPage* page_ = nullptr;
};

TEST_F(TemplateAnalysisTest, ReplacesTextsIntoTheUsersCopiesAndReportsEachKind) {
  EXPECT_EQ(sheet_->GetWindowText(), "Analyse templates");
  EXPECT_EQ(page_->GetDlgItemText(CATChangeTextPage::IDC_FULL_TEXT), "Group results based on text");
  const auto installed = InstalledBytes();
  page_->GetPairGrid().SetItemText(1, 0, "Alles Gute");
  page_->GetPairGrid().SetItemText(1, 1, "Herzlichen Glückwunsch");
  Run(true, false, 2, out_ / "report.TXT");
  EXPECT_EQ(page_->GetDlgItemText(CATChangeTextPage::IDC_FULL_TEXT), "Check full text");

  EXPECT_EQ(ReadFile(out_ / "report.TXT"),
            "REPORT START: \n\tKarten\n\tfür Blanko-Papier\n\\k\\t0.kdt\nREPORT END: (Karten,für Blanko-Papier)\n\n"
            "REPORT START: \n\tKarten\n\tfür Design-Papier\n\\p\\d0.kdt\nREPORT END: (Karten,für Design-Papier)\n\n");
  EXPECT_EQ(InstalledBytes(), installed);
  EXPECT_EQ(TextsOf(User("\\k\\t0.kdt")), (StringList{"Herzlichen Glückwunsch zum Geburtstag", "Dein Team"}));
  EXPECT_EQ(TextsOf(User("\\p\\d0.kdt")), StringList{"Herzlichen Glückwunsch"});
  EXPECT_FALSE(fs::exists(User("\\k\\t1.kdt")));
  EXPECT_EQ(page_->GetDlgItemText(an::IDC_AT_PROCESSED), "1 / 1");
  EXPECT_EQ(page_->GetDlgItemText(an::IDC_AT_TEMPLATE), "Finished");

  // The catalogue now finds the user's copy: a second run changes nothing more.
  Run(true, false, 0, out_ / "again.txt");
  EXPECT_EQ(ReadFile(out_ / "again.txt"),
            "REPORT START: \n\tKarten\n\tfür Blanko-Papier\nREPORT END: (Karten,für Blanko-Papier)\n\n");
}

TEST_F(TemplateAnalysisTest, ATemplateThatCannotBeSavedIsReportedAndTheRunGoesOn) {
  // The user's copies of the cards cannot be written: a file stands where their folder goes.
  WriteFile(User("\\k"), "");
  const auto installed = InstalledBytes();
  page_->GetPairGrid().SetItemText(1, 0, "Alles Gute");
  page_->GetPairGrid().SetItemText(1, 1, "Frohes Fest");
  kv::MessageRecorder messages;
  Run(true, false, 2, out_ / "report.txt");
  EXPECT_EQ(ReadFile(out_ / "report.txt"),
            "REPORT START: \n\tKarten\n\tfür Blanko-Papier\nERROR: template \\k\\t0 not saved\n"
            "REPORT END: (Karten,für Blanko-Papier)\n\n"
            "REPORT START: \n\tKarten\n\tfür Design-Papier\n\\p\\d0.kdt\nREPORT END: (Karten,für Design-Papier)\n\n");
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(InstalledBytes(), installed);
  EXPECT_EQ(TextsOf(User("\\p\\d0.kdt")), StringList{"Frohes Fest"});
}

TEST_F(TemplateAnalysisTest, ReportErrorsAndAnEmptyPathStartNothing) {
  page_->GetPairGrid().SetItemText(1, 0, "Alles Gute");
  page_->GetPairGrid().SetItemText(1, 1, "X");
  kv::MessageRecorder messages;
  Run(true, false, 0, "");
  EXPECT_TRUE(messages.Messages().empty());
  const fs::path unwritable = out_ / "fehlt" / "report.txt";
  Run(true, false, 0, unwritable);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, "Error opening file " + unwritable.string());
  EXPECT_FALSE(fs::exists(User("\\k\\t0.kdt")));
}

TEST_F(TemplateAnalysisTest, PairsEndAtTheFirstIncompleteRowAndApplyAsTheModeSays) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> pairs;
    bool fullText;
    std::string before, after;
  };
  const Case cases[] = {
      {{{"a", "b"}, {"b", "c"}}, false, "a", "c"}, {{{"X", "Y"}, {"Y", "Z"}}, true, "X", "Y"},
      {{{"X", "Y"}, {"Y", "Z"}}, true, "x", "x"},  {{{"X", "Y"}, {"Y", "Z"}}, true, "X2", "X2"},
      {{{"a", ""}, {"a", "b"}}, false, "a", "a"},  {{{"a", "b"}, {"", "q"}, {"b", "c"}}, false, "a", "b"},
  };
  for (const Case& c : cases) {
    CGridCtrl& grid = page_->GetPairGrid();
    for (int row = 1; row < grid.GetRowCount(); ++row)
      for (int col = 0; col < 2; ++col) grid.SetItemText(row, col, "");
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      grid.SetItemText(int(i) + 1, 0, c.pairs[i].first);
      grid.SetItemText(int(i) + 1, 1, c.pairs[i].second);
    }
    StringList find, replace;
    page_->ReadPairs(find, replace);
    std::unique_ptr<CXmlProject> project = category_->CreateProject();
    project->GetPage(0)->GetSheet(0)->AddObject(std::make_unique<CDrawText>(CRect(0, 0, 500, 200), c.before), true);
    EXPECT_EQ(project->ReplaceText(find, replace, c.fullText), c.before != c.after) << c.before;
    StringList texts;
    an::CollectTexts(*project, texts);
    EXPECT_EQ(texts, StringList{c.after}) << c.before;
  }
}

TEST_F(TemplateAnalysisTest, FindListsTextsPerTemplateOrGroupedPerText) {
  MakeTextTemplate(category_, "\\k\\t0", {"Gruß\r\nDir", "Gruß\r\nDir", ""});
  MakeTextTemplate(category_, "\\k\\t1", {"Gruß\nDir"});
  const auto installed = InstalledBytes();
  Run(false, true, 2, out_ / "grouped.xls");
  // A new workbook is written in the newer format, and the page shows where.
  EXPECT_EQ(page_->GetDlgItemText(an::IDC_AT_REPORT), (out_ / "grouped.xlsx").string());
  CSpreadSheet grouped((out_ / "grouped.xlsx").string(), "tabela1", false);
  std::vector<std::vector<std::string>> rows;
  for (int row = 1; row <= grouped.GetTotalRows(); ++row) {
    std::vector<std::string> values;
    ASSERT_TRUE(grouped.ReadRow(values, row));
    rows.push_back(values);
  }
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Text", "Template"},
                                                         {"Gruß\nDir", "\\k\\t0"},
                                                         {"", "\\k\\t1"},
                                                         {"", "\\k\\t0"},
                                                         {"Alles Gute", "\\p\\d0"}}));

  CATChangeTextPage::FindResult result;
  page_->FindWalk(type_, 0, false, result);
  EXPECT_EQ(
      CATChangeTextPage::FindRows(result, false),
      (std::vector<std::vector<std::string>>{
          {"Template", "Text"}, {"\\k\\t0", "Gruß\r\nDir"}, {"", "Gruß\r\nDir"}, {"", ""}, {"\\k\\t1", "Gruß\nDir"}}));
  EXPECT_EQ(InstalledBytes(), installed);
}

TEST_F(TemplateAnalysisTest, LoadedPairsStandInFrontLastLoadedFirst) {
  const fs::path pairs = out_ / "pairs.csv";
  ASSERT_TRUE(an::WriteSpreadsheetReport(pairs.string(), {"Alt", "Neu"}, {{"A", "1"}, {"", "leer"}, {"B", "2"}}));
  CGridCtrl& grid = page_->GetPairGrid();
  grid.SetItemText(1, 0, "vorher");
  grid.SetItemText(1, 1, "da");
  EXPECT_TRUE(page_->LoadPairs(pairs.string()));
  StringList find, replace;
  page_->ReadPairs(find, replace);
  EXPECT_EQ(find, (StringList{"B", "A", "vorher"}));
  EXPECT_EQ(replace, (StringList{"2", "1", "da"}));
}

}  // namespace
