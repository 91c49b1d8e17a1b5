// The template-analysis sheet over a catalogue of the tests' own: the texts page finds
// and replaces texts in every template of a project type, writes its reports, saves into
// the user's copies only, and reports a template it could not save; the paths page
// rewrites item references and finds missing files; the user-fields page re-points fields;
// the resources and templates pages list what is missing and gather files in a folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "CatalogueTestSupport.h"
#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/ResType.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/SpreadSheet.h"
#include "foundation/StringHelpers.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "templates/analysis/AnalyseTemplateDlg.h"
#include "templates/analysis/AnalyseTemplatesPropSheet.h"

using kv::test::ReadFile;
using kv::test::WriteFile;
namespace an = kv::templates::analysis;

namespace {

// Makes an item that is no more than a reference of the given kind. No file is created for it; a
// test that needs the file to exist writes it itself.
template <class Kind>
std::unique_ptr<Kind> Item(const std::string& url) {
  auto item = std::make_unique<Kind>();
  item->SetPersistent(false);
  item->SetUrl(url);
  return item;
}

// The blank-paper album lists two templates with files, \k\fehlt without one, and two families,
// \k\fam and \k\los, whose files are also absent unless a test writes them. The design-paper
// category has the id 7 and one template. Tests replace the installed files to get the objects
// they need.
class TemplateAnalysisTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    // Photos and cliparts, each in its folder below the data folders.
    for (const char* kind : {"Picture", "Clipart"})
      settings_.WriteProfileInt("Settings", kind + std::string("InstallType"), 0);
    settings_.WriteProfileString("Settings", "PictureDataPath", "\\Fotos");
    settings_.WriteProfileString("Settings", "ClipartDataPath", "\\Clipart");
    settings_.WriteProfileInt("Settings", "FontInstallType", -1);
    // Read by MakeType as the albums of the design-paper category, so it has to be filled before
    // that call.
    designAlbums_ = "<album name=\"Papiere\"><family path=\"\\p\\d0\" tpl=\"true\"/></album>";
    MakeType(
        "<album name=\"Grüße\"><family path=\"\\k\\t0\" tpl=\"true\"/><family path=\"\\k\\t1\" tpl=\"true\"/>"
        "<family path=\"\\k\\fehlt\" tpl=\"true\"/><family path=\"\\k\\fam\"/><family path=\"\\k\\los\"/></album>");
    MakeTextTemplate(category_, "\\k\\t0", {"Alles Gute zum Geburtstag", "Dein Team"});
    MakeTextTemplate(category_, "\\k\\t1", {"Hallo"});
    MakeTextTemplate(type_->FindCategoryById(7), "\\p\\d0", {"Alles Gute"});
    // Loads the kinds from the settings written above, and comes before the sheet so that the
    // pages can offer them. With just photos and cliparts installed, the lists of kinds on the
    // paths and resources pages have three entries, the last one standing for all.
    ASSERT_TRUE(manager_->LoadResTypes());
    sheet_ = std::make_unique<CAnalyseTemplatesPropSheet>(CAnalyseTemplatesPropSheet::kCaption);
    ASSERT_TRUE(sheet_->Create(nullptr, WS_POPUP | WS_CAPTION));
    page_ = &sheet_->GetChangeTextPage();
    ASSERT_TRUE(sheet_->SetActivePage(page_));
    ASSERT_NE(page_->GetSafeHwnd(), nullptr);
  }
  void TearDown() override {
    sheet_.reset();
    CatalogueFixture::TearDown();
  }
  void MakeTextTemplate(CKVCategory* category, const std::string& path, const std::vector<std::string>& texts) {
    // The position lives outside the lambda, which captures it by reference and moves it down 300
    // per text of height 200. The texts therefore do not overlap and keep the order of the vector.
    int y = 100;
    MakeObjectTemplate(category, path, [&](CXmlSheet& side) {
      for (const std::string& text : texts) {
        side.AddObject(std::make_unique<CDrawText>(CRect(100, y, 1500, y + 200), text), true);
        y += 300;
      }
    });
  }
  // Builds a new project, lets the caller fill its first sheet and saves it as the installed
  // template. An existing template of that path is replaced, which is how the tests exchange the
  // texts from SetUp for their own objects.
  void MakeObjectTemplate(CKVCategory* category, const std::string& path, const std::function<void(CXmlSheet&)>& fill) {
    ASSERT_NE(category, nullptr);
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    ASSERT_NE(project, nullptr);
    fill(*project->GetPage(0)->GetSheet(0));
    const fs::path file = InstalledTemplate(path);
    // An album can name a path whose folder does not exist yet, so the folder is made before
    // saving.
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(project->SaveAs(file.string(), false, false));
  }
  StringList TextsOf(const fs::path& file) {
    an::WalkItem item{type_, category_, "", file.string()};
    std::unique_ptr<CXmlProject> project = an::LoadTemplate(item);
    StringList texts;
    // A file that does not load gives an empty list, so a comparison with expected texts fails
    // plainly instead of following a null project.
    if (project) an::CollectTexts(*project, texts);
    return texts;
  }
  void Choose(UINT id, int index) {
    auto* combo = dynamic_cast<CComboBox*>(page_->GetDlgItem(int(id)));
    ASSERT_NE(combo, nullptr);
    combo->SetCurSel(index);
  }
  // Sends to the texts page unless another window is given; the other pages and the stand-alone
  // dialog are passed in.
  void Click(UINT id, CWnd* page = nullptr) {
    (page ? page : page_)->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }
  // Shows the page and fills its frame: the paper kind and the report path.
  template <class Page>
  Page& Show(Page& page, int kind, const fs::path& report) {
    // The page is activated before its controls are looked up, as they belong to a window that may
    // not exist earlier.
    EXPECT_TRUE(sheet_->SetActivePage(&page));
    auto* kinds = dynamic_cast<CComboBox*>(page.GetDlgItem(an::IDC_AT_KIND));
    // A page need not have a choice of paper kind, so a missing box is passed over.
    if (kinds) kinds->SetCurSel(kind);
    page.Frame().m_strReportPath = report.string();
    page.UpdateData(FALSE);
    return page;
  }
  // Runs the texts page from its start button. The check box behind fullText has two meanings:
  // when finding it groups the result by text, when replacing it demands that the whole text
  // matches. kind is 0 for blank paper and 2 for both papers.
  void Run(bool replace, bool fullText, int kind, const fs::path& report) {
    page_->CheckRadioButton(CATChangeTextPage::IDC_FIND_TEXTS, CATChangeTextPage::IDC_REPLACE_TEXTS,
                            replace ? CATChangeTextPage::IDC_REPLACE_TEXTS : CATChangeTextPage::IDC_FIND_TEXTS);
    // The marks alone do not switch the page; the click runs the handler, which also gives the
    // check box the label for its meaning in that mode.
    Click(replace ? CATChangeTextPage::IDC_REPLACE_TEXTS : CATChangeTextPage::IDC_FIND_TEXTS);
    page_->CheckDlgButton(CATChangeTextPage::IDC_FULL_TEXT, fullText ? BST_CHECKED : BST_UNCHECKED);
    Choose(an::IDC_AT_KIND, kind);
    page_->Frame().m_strReportPath = report.string();
    page_->UpdateData(FALSE);
    Click(an::IDC_AT_START);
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
  // With both papers chosen the run makes two walks, blank paper first, and the report gets a
  // block for each.
  Run(true, false, 2, out_ / "report.TXT");
  EXPECT_EQ(page_->GetDlgItemText(CATChangeTextPage::IDC_FULL_TEXT), "Check full text");

  EXPECT_EQ(ReadFile(out_ / "report.TXT"),
            "REPORT START: \n\tKarten\n\tfür Blanko-Papier\n\\k\\t0.kdt\nREPORT END: (Karten,für Blanko-Papier)\n\n"
            "REPORT START: \n\tKarten\n\tfür Design-Papier\n\\p\\d0.kdt\nREPORT END: (Karten,für Design-Papier)\n\n");
  EXPECT_EQ(InstalledBytes(), installed);
  // Without the full-text check a part of a text is enough: "Alles Gute" is exchanged and " zum
  // Geburtstag" stays.
  EXPECT_EQ(TextsOf(User("\\k\\t0.kdt")), (StringList{"Herzlichen Glückwunsch zum Geburtstag", "Dein Team"}));
  EXPECT_EQ(TextsOf(User("\\p\\d0.kdt")), StringList{"Herzlichen Glückwunsch"});
  EXPECT_FALSE(fs::exists(User("\\k\\t1.kdt")));
  // The counter belongs to the last walk, design paper with its single template, and is not a sum
  // over both.
  EXPECT_EQ(page_->GetDlgItemText(an::IDC_AT_PROCESSED), "1 / 1");
  EXPECT_EQ(page_->GetDlgItemText(an::IDC_AT_TEMPLATE), "Finished");

  // The catalogue now finds the user's copy: a second run changes nothing more.
  Run(true, false, 0, out_ / "again.txt");
  // The block has no template line, because the copy no longer contains "Alles Gute". Reading the
  // installed file would have listed \k\t0 again.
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
  // Both papers are run to show that the failure in the first walk does not keep the second from
  // saving.
  Run(true, false, 2, out_ / "report.txt");
  EXPECT_EQ(ReadFile(out_ / "report.txt"),
            "REPORT START: \n\tKarten\n\tfür Blanko-Papier\nERROR: template \\k\\t0 not saved\n"
            "REPORT END: (Karten,für Blanko-Papier)\n\n"
            "REPORT START: \n\tKarten\n\tfür Design-Papier\n\\p\\d0.kdt\nREPORT END: (Karten,für Design-Papier)\n\n");
  // The failure is told in the report alone; no message box interrupts the run.
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(InstalledBytes(), installed);
  EXPECT_EQ(TextsOf(User("\\p\\d0.kdt")), StringList{"Frohes Fest"});
}

TEST_F(TemplateAnalysisTest, ReportErrorsAndAnEmptyPathStartNothing) {
  page_->GetPairGrid().SetItemText(1, 0, "Alles Gute");
  page_->GetPairGrid().SetItemText(1, 1, "X");
  kv::MessageRecorder messages;
  // With no report path the start button does nothing and says nothing.
  Run(true, false, 0, "");
  EXPECT_TRUE(messages.Messages().empty());
  const fs::path unwritable = out_ / "fehlt" / "report.txt";
  Run(true, false, 0, unwritable);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, "Error opening file " + unwritable.string());
  // Checked after both attempts: the report is opened before the templates are walked, so a report
  // that cannot be written leaves the templates untouched.
  EXPECT_FALSE(fs::exists(User("\\k\\t0.kdt")));
}

TEST_F(TemplateAnalysisTest, PairsEndAtTheFirstIncompleteRowAndApplyAsTheModeSays) {
  // One template text before and after a set of pairs. Equal texts mean that ReplaceText has to
  // report no change.
  struct Case {
    std::vector<std::pair<std::string, std::string>> pairs;
    bool fullText;
    std::string before, after;
  };
  // Without the full-text check the pairs work one after the other on the result so far: a becomes
  // b and then c. With it a text takes one pair at most, so X becomes Y and not Z, and it must
  // match entirely and in case: x and X2 stay. In the last row the pair without a search text ends
  // the list, so b is not turned into c.
  const Case cases[] = {
      {{{"a", "b"}, {"b", "c"}}, false, "a", "c"}, {{{"X", "Y"}, {"Y", "Z"}}, true, "X", "Y"},
      {{{"X", "Y"}, {"Y", "Z"}}, true, "x", "x"},  {{{"X", "Y"}, {"Y", "Z"}}, true, "X2", "X2"},
      {{{"a", ""}, {"a", "b"}}, false, "a", "a"},  {{{"a", "b"}, {"", "q"}, {"b", "c"}}, false, "a", "b"},
  };
  for (const Case& c : cases) {
    CGridCtrl& grid = page_->GetPairGrid();
    // Clears all rows below the heading, since a pair left from a longer case would be read as
    // part of a shorter one.
    for (int row = 1; row < grid.GetRowCount(); ++row)
      for (int col = 0; col < 2; ++col) grid.SetItemText(row, col, "");
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      grid.SetItemText(int(i) + 1, 0, c.pairs[i].first);
      grid.SetItemText(int(i) + 1, 1, c.pairs[i].second);
    }
    StringList find, replace;
    page_->ReadPairs(find, replace);
    // The project exists in memory only and is not saved, so the cases do not influence each
    // other.
    std::unique_ptr<CXmlProject> project = category_->CreateProject();
    project->GetPage(0)->GetSheet(0)->AddObject(std::make_unique<CDrawText>(CRect(0, 0, 500, 200), c.before), true);
    EXPECT_EQ(project->ReplaceText(find, replace, c.fullText), c.before != c.after) << c.before;
    StringList texts;
    an::CollectTexts(*project, texts);
    EXPECT_EQ(texts, StringList{c.after}) << c.before;
  }
}

TEST_F(TemplateAnalysisTest, FindListsTextsPerTemplateOrGroupedPerText) {
  // The same text twice, with the other line ending in the second template, and one empty text:
  // grouping and plain listing treat these differently.
  MakeTextTemplate(category_, "\\k\\t0", {"Gruß\r\nDir", "Gruß\r\nDir", ""});
  MakeTextTemplate(category_, "\\k\\t1", {"Gruß\nDir"});
  const auto installed = InstalledBytes();
  // In find mode the second argument asks for grouping by text.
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
  // Grouped, the two line endings count as one text and the empty text is left out. Three hits
  // give three rows, so \k\t0 appears twice; the text stands just in the first row of its group.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Text", "Template"},
                                                         {"Gruß\nDir", "\\k\\t0"},
                                                         {"", "\\k\\t1"},
                                                         {"", "\\k\\t0"},
                                                         {"Alles Gute", "\\p\\d0"}}));

  CATChangeTextPage::FindResult result;
  // Calls the walk directly, so the plain listing can be compared without a report file. Here the
  // line endings stay as they are, the empty text has a row of its own, and the template's name
  // stands just in its first row.
  page_->FindWalk(type_, 0, false, result);
  EXPECT_EQ(
      CATChangeTextPage::FindRows(result, false),
      (std::vector<std::vector<std::string>>{
          {"Template", "Text"}, {"\\k\\t0", "Gruß\r\nDir"}, {"", "Gruß\r\nDir"}, {"", ""}, {"\\k\\t1", "Gruß\nDir"}}));
  EXPECT_EQ(InstalledBytes(), installed);
}

TEST_F(TemplateAnalysisTest, LoadedPairsStandInFrontLastLoadedFirst) {
  const fs::path pairs = out_ / "pairs.csv";
  // The row in the middle lacks its search text. In a loaded file such a row is skipped and the
  // next one still counts, whereas in the grid it would end the pairs.
  ASSERT_TRUE(an::WriteSpreadsheetReport(pairs.string(), {"Alt", "Neu"}, {{"A", "1"}, {"", "leer"}, {"B", "2"}}));
  CGridCtrl& grid = page_->GetPairGrid();
  grid.SetItemText(1, 0, "vorher");
  grid.SetItemText(1, 1, "da");
  EXPECT_TRUE(page_->LoadPairs(pairs.string()));
  StringList find, replace;
  page_->ReadPairs(find, replace);
  // Each loaded pair goes in front of what is there: A is placed before vorher, then B before A.
  // So the file's order comes out reversed, ahead of the pair typed in earlier.
  EXPECT_EQ(find, (StringList{"B", "A", "vorher"}));
  EXPECT_EQ(replace, (StringList{"2", "1", "da"}));
}

// References of the photo or of every kind: the pairs match lower-case text anywhere in a
// reference; only templates that changed are saved (into the user's copy) and listed.
TEST_F(TemplateAnalysisTest, ThePathsPageRewritesReferencesOfTheChosenKinds) {
  MakeObjectTemplate(category_, "\\k\\t0", [](CXmlSheet& side) {
    side.AddObject(
        std::make_unique<CDrawPicture>(CRect(0, 0, 500, 500), Item<CPictureKVObj>("\\Fotos\\Alt\\bild1.jpg")), true);
    side.AddObject(std::make_unique<CDrawClipart>(CRect(0, 0, 500, 500), Item<CClipartKVObj>("\\sterne\\alt.bmp")),
                   true);
  });
  MakeObjectTemplate(category_, "\\k\\t1", [](CXmlSheet& side) {
    side.AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 500, 500), Item<CPictureKVObj>("\\andere\\b.jpg")), true);
  });
  const auto installed = InstalledBytes();
  CATChangePathPage& paths = Show(sheet_->GetChangePathPage(), 0, out_ / "pfade.txt");
  // Kind 0 is the photos and kind 3 the cliparts; the names are asked for because the report
  // repeats them.
  const std::string photos = manager_->FindResType(0)->GetName(), cliparts = manager_->FindResType(3)->GetName();
  // Backgrounds, design paper, frames, stencils, mats and outlines are not installed here.
  auto* kinds = dynamic_cast<CComboBox*>(paths.GetDlgItem(CATChangePathPage::IDC_RES_TYPE));
  ASSERT_EQ(kinds->GetCount(), 3);
  EXPECT_EQ(kinds->GetLBText(0), photos);
  EXPECT_EQ(kinds->GetLBText(2), "All resources");
  CGridCtrl& grid = paths.GetPairGrid();
  // One heading row and 100 pairs. The first column holds the row number, so the search text is in
  // column 1 and its replacement in column 2, one further right than on the texts page.
  EXPECT_EQ(grid.GetRowCount(), 101);
  EXPECT_EQ(grid.GetItemText(100, 0), "100");
  // The reference "\Fotos\Alt\bild1.jpg" is lowered to "\fotos\alt\bild1.jpg", and so is the
  // search text, which then matches in the middle and gives "\fotos\neu\bild1.jpg".
  grid.SetItemText(1, 1, "fotos\\ALT");
  grid.SetItemText(1, 2, "fotos\\neu");
  grid.SetItemText(3, 1, "bild");  // after the empty row: not a pair
  grid.SetItemText(3, 2, "foto");
  Click(an::IDC_AT_START, &paths);
  EXPECT_EQ(ReadFile(out_ / "pfade.txt"), "REPORT START: \n\tKarten\n\tfür Blanko-Papier\n\t" + photos +
                                              "\n\\k\\t0.kdt\nREPORT END: (Karten,für Blanko-Papier," + photos +
                                              ")\n\n");
  EXPECT_EQ(InstalledBytes(), installed);
  EXPECT_FALSE(fs::exists(User("\\k\\t1.kdt")));
  // Reads from the user's copy what the template refers to for one kind, so the photo and the
  // clipart can be checked apart.
  auto refs = [&](int resType) {
    an::WalkItem item{type_, category_, "", User("\\k\\t0.kdt").string()};
    std::unique_ptr<CXmlProject> project = an::LoadTemplate(item);
    StringList list;
    if (project) project->CollectResourceFiles(list, resType);
    return list;
  };
  EXPECT_EQ(refs(0), StringList{"\\fotos\\neu\\bild1.jpg"});
  // The clipart's name contains alt as well, but the search text was fotos\alt and the chosen kind
  // was photos, so it stays until the next run.
  EXPECT_EQ(refs(3), StringList{"\\sterne\\alt.bmp"});

  // "All resources" passes each kind in turn; the clipart's reference changes now.
  grid.SetItemText(1, 1, "alt");
  grid.SetItemText(1, 2, "neu");
  kinds->SetCurSel(2);
  Click(an::IDC_AT_START, &paths);
  // The photo was renamed in the first run and no longer holds "alt", so its block lists no
  // template; the clipart's block does. The file holds just this run, as a new report replaces the
  // old one.
  EXPECT_EQ(ReadFile(out_ / "pfade.txt"),
            "REPORT START: \n\tKarten\n\tfür Blanko-Papier\n\t" + photos + "\nREPORT END: (Karten,für Blanko-Papier," +
                photos + ")\n\nREPORT START: \n\tKarten\n\tfür Blanko-Papier\n\t" + cliparts +
                "\n\\k\\t0.kdt\nREPORT END: (Karten,für Blanko-Papier," + cliparts + ")\n\n");
  EXPECT_EQ(refs(3), StringList{"\\sterne\\neu.bmp"});
}

TEST_F(TemplateAnalysisTest, ThePathsPageListsMissingFilesOnceSortedAndFillsReplacementsFromItsFolders) {
  MakeObjectTemplate(category_, "\\k\\t0", [](CXmlSheet& side) {
    side.AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 500, 500), Item<CPictureKVObj>("\\urlaub\\Strand.jpg")),
                   true);
    side.AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 500, 500), Item<CPictureKVObj>("\\da.jpg")), true);
  });
  MakeObjectTemplate(category_, "\\k\\t1", [](CXmlSheet& side) {
    side.AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 500, 500), Item<CPictureKVObj>("\\URLAUB\\strand.jpg")),
                   true);
    side.AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 500, 500), Item<CPictureKVObj>("\\alt\\weg.jpg")), true);
  });
  // One of the two references in \k\t0 gets its file and must therefore not be listed as missing.
  WriteFile(folders_.Installed() / "Fotos" / "da.jpg", "x");
  CATChangePathPage& paths = Show(sheet_->GetChangePathPage(), 0, "");
  CGridCtrl& grid = paths.GetPairGrid();
  // Stands in a row that the load does not fill. It must be emptied too, or an old search text
  // would remain below the new list.
  grid.SetItemText(5, 1, "alt");
  Click(CATChangePathPage::IDC_LOAD_INVALID, &paths);
  std::vector<std::string> column;
  for (int row = 1; row <= 3; ++row) column.push_back(grid.GetItemText(row, 1));
  // The two spellings of the beach picture come from different templates and are one missing file,
  // so it appears once, in lower case.
  EXPECT_EQ(column, (std::vector<std::string>{"\\alt\\weg.jpg", "\\urlaub\\strand.jpg", ""}));
  EXPECT_EQ(grid.GetItemText(5, 1), "");

  // Replacements only from the type's own folders: a sibling folder whose name merely
  // begins like it is refused.
  const CResType& cliparts = *manager_->FindResType(3);
  grid.SetItemText(1, 2, "schon da");
  grid.SetItemText(3, 2, "wird ersetzt");
  kv::MessageRecorder messages;
  // One file from a wrong folder refuses the whole selection: the second file lies in the right
  // folder but is not entered either, which the empty cell in row 2 shows.
  EXPECT_FALSE(paths.AddReplacementFiles(cliparts, {(folders_.Installed() / "Clipart-alt" / "stern.bmp").string(),
                                                    (folders_.Installed() / "Clipart" / "a.bmp").string()}));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, "Path is not available for this resource type");
  EXPECT_EQ(grid.GetItemText(2, 2), "");
  EXPECT_TRUE(paths.AddReplacementFiles(cliparts, {(folders_.Installed() / "Clipart" / "Tiere" / "Hund.bmp").string(),
                                                   (folders_.User() / "Clipart" / "b.bmp").string(),
                                                   (folders_.Installed() / "Clipart" / "c.bmp").string()}));
  std::vector<std::string> replacements;
  for (int row = 1; row <= 5; ++row) replacements.push_back(grid.GetItemText(row, 2));
  // Filling starts at the first empty replacement and goes on row by row. Row 1 is taken, so the
  // three files go to rows 2, 3 and 4, and the text that stood in row 3 is overwritten. The part
  // up to the kind's folder is cut off, for the installed and for the user's folder alike, and the
  // rest is lowered.
  EXPECT_EQ(replacements, (std::vector<std::string>{"schon da", "\\tiere\\hund.bmp", "\\b.bmp", "\\c.bmp", ""}));
}

// Pairs picked in the list: A → B and B → C do not chain, a row with one side or the same
// field on both is left out, the earlier of two rows for one field wins, and a field inside
// a group keeps its id.
TEST_F(TemplateAnalysisTest, TheUserFieldsPageRepointsFieldsByThePickedPairs) {
  // Field 11 occurs twice, on the sheet and inside a group, so the result shows which of the two
  // is re-pointed.
  MakeObjectTemplate(category_, "\\k\\t0", [](CXmlSheet& side) {
    side.AddObject(std::make_unique<CDrawUserData>(CRect(0, 0, 500, 100), 11), true);
    side.AddObject(std::make_unique<CDrawUserData>(CRect(0, 200, 500, 300), 12), true);
    auto group = std::make_unique<CDrawGroup>(CRect(0, 400, 500, 500));
    group->AddObject(std::make_unique<CDrawUserData>(CRect(0, 400, 500, 500), 11));
    side.AddObject(std::move(group), true);
  });
  MakeObjectTemplate(category_, "\\k\\t1", [](CXmlSheet& side) {
    side.AddObject(std::make_unique<CDrawUserData>(CRect(0, 0, 500, 100), 40), true);
  });
  CATChangeUserDataIdPage& fields = Show(sheet_->GetChangeUserDataIdPage(), 0, out_ / "felder.txt");
  CCBListCtrl& list = fields.GetPairList();
  ASSERT_EQ(list.GetItemCount(), 5);
  EXPECT_EQ(list.GetItemText(0, 0), "   ");
  // What the in-place list tells the page when a field is picked in a cell.
  auto pick = [&](int row, int column, int id) {
    NMLVDISPINFO info{};
    info.hdr.hwndFrom = list.GetSafeHwnd();
    info.hdr.idFrom = CATChangeUserDataIdPage::IDC_PAIRS;
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.iItem = row;
    info.item.iSubItem = column;
    const std::string text = "Feld " + std::to_string(id);
    info.item.pszText = const_cast<char*>(text.c_str());
    info.item.lParam = id;
    fields.SendMessage(WM_NOTIFY, CATChangeUserDataIdPage::IDC_PAIRS, LPARAM(&info));
  };
  pick(0, 0, 11);
  pick(0, 1, 12);
  pick(1, 0, 12);
  pick(1, 1, 13);
  // A second row for field 11; the rows after it hold the same field on both sides and a right
  // side alone.
  pick(2, 0, 11);
  pick(2, 1, 99);
  pick(3, 0, 40);
  pick(3, 1, 40);
  pick(4, 1, 7);
  EXPECT_EQ(list.GetItemText(1, 1), "Feld 13");
  std::vector<int> from, to;
  fields.ReadPairs(from, to);
  // Reading drops the incomplete row and the row from 40 to 40 but keeps both rows for 11. Which
  // of them counts is decided when the fields are changed.
  EXPECT_EQ(from, (std::vector<int>{11, 12, 11}));
  EXPECT_EQ(to, (std::vector<int>{12, 13, 99}));
  Click(an::IDC_AT_START, &fields);
  EXPECT_EQ(ReadFile(out_ / "felder.txt"),
            "REPORT START: \n\tKarten\n\tfür Blanko-Papier\n\\k\\t0.kdt\nREPORT END: (Karten,für Blanko-Papier)\n\n");
  // The template holds just field 40, whose pair was dropped, so nothing changed and no copy is
  // made.
  EXPECT_FALSE(fs::exists(User("\\k\\t1.kdt")));
  an::WalkItem item{type_, category_, "", User("\\k\\t0.kdt").string()};
  std::unique_ptr<CXmlProject> project = an::LoadTemplate(item);
  ASSERT_NE(project, nullptr);
  std::vector<int> ids;
  for (const auto& object : project->GetPage(0)->GetSheet(0)->GetObjectList()) {
    if (auto* field = dynamic_cast<CDrawUserData*>(object.get())) ids.push_back(field->GetFieldId());
    if (auto* group = dynamic_cast<CDrawGroup*>(object.get()))
      for (const auto& member : group->GetObjectList())
        if (auto* field = dynamic_cast<CDrawUserData*>(member.get())) ids.push_back(field->GetFieldId());
  }
  // The first field takes 12 from the first matching row and not 99 from the later one. It is not
  // carried on to 13, while the field that was 12 from the start is. The last id is the group's
  // member, unchanged.
  EXPECT_EQ(ids, (std::vector<int>{12, 13, 11}));
}

// Each kind in turn over one template: a polygon without width goes only with the box, one
// drawn right to left stays; a clipart whose picture is missing goes always; a plain
// background whose picture is missing goes, design paper stays; choosing backgrounds hides
// and clears the box.
TEST_F(TemplateAnalysisTest, TheInvalidObjectsPageRemovesBrokenObjectsOfTheChosenKind) {
  MakeObjectTemplate(category_, "\\k\\t0", [](CXmlSheet& side) {
    // Left and right are both 100, so this polygon has no width. The next one runs from 600 to
    // 100: its width is negative but not zero, and it has to survive.
    side.AddObject(std::make_unique<CDrawPoly>(CRect(100, 100, 100, 600)), true);
    side.AddObject(std::make_unique<CDrawPoly>(CRect(600, 100, 100, 600)), true);
    side.AddObject(std::make_unique<CDrawClipart>(CRect(0, 0, 500, 500), Item<CClipartKVObj>("\\fehlt\\stern.bmp")),
                   true);
    side.SetBackground(std::make_unique<CDrawBackground>(Item<CBackgroundKVObj>("\\fehlt\\papier.jpg")));
  });
  MakeObjectTemplate(type_->FindCategoryById(7), "\\p\\d0", [](CXmlSheet& side) {
    side.SetBackground(std::make_unique<CDrawBackground>(Item<CDPBackgroundKVObj>("\\fehlt\\karo.jpg")));
  });
  CATInvalidObjectsPage& page = Show(sheet_->GetInvalidObjectsPage(), 0, out_ / "objekte.txt");
  auto* kinds = dynamic_cast<CComboBox*>(page.GetDlgItem(CATInvalidObjectsPage::IDC_OBJECT_KIND));
  ASSERT_EQ(kinds->GetCount(), 3);
  CWnd* zeroSize = page.GetDlgItem(CATInvalidObjectsPage::IDC_ZERO_SIZE);
  // Looks at the style of the box itself. IsWindowVisible would also ask the parents, and the
  // sheet is created without WS_VISIBLE.
  auto shown = [&] { return (zeroSize->GetStyle() & WS_VISIBLE) != 0; };
  EXPECT_FALSE(shown());
  auto choose = [&](int index, bool zero) {
    kinds->SetCurSel(index);
    // Setting the selection by code does not notify the page, so the message that a user's choice
    // would cause is sent by hand; it is what shows, hides and clears the box.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CATInvalidObjectsPage::IDC_OBJECT_KIND, CBN_SELCHANGE), 0);
    if (zero) page.CheckDlgButton(CATInvalidObjectsPage::IDC_ZERO_SIZE, BST_CHECKED);
  };
  auto block = [&](const std::string& kind, const std::string& object, const std::string& lines) {
    return "REPORT START: \n\tKarten\n\t" + kind + "\n\t" + object + "\n" + lines + "REPORT END: (Karten," + kind +
           "," + object + ")\n\n";
  };
  // Lists what is left in the user's copy, the background first, by the class names of the
  // objects. Without a copy the list is empty.
  auto objects = [&] {
    an::WalkItem item{type_, category_, "", User("\\k\\t0.kdt").string()};
    std::unique_ptr<CXmlProject> project = an::LoadTemplate(item);
    std::vector<std::string> kinds;
    if (!project) return kinds;
    const CXmlSheet* side = project->GetPage(0)->GetSheet(0);
    if (side->GetBackground()) kinds.push_back("background");
    for (const auto& object : side->GetObjectList()) kinds.push_back(object->GetRuntimeClass()->m_lpszClassName);
    return kinds;
  };
  const std::string blank = "für Blanko-Papier", design = "für Design-Papier";

  choose(2, false);
  EXPECT_TRUE(shown());
  Click(an::IDC_AT_START, &page);
  // With the box cleared the polygon without width does not count as broken: the block has no
  // template line, and no copy is saved.
  EXPECT_EQ(ReadFile(out_ / "objekte.txt"), block(blank, "Polygons", ""));
  EXPECT_FALSE(fs::exists(User("\\k\\t0.kdt")));
  page.CheckDlgButton(CATInvalidObjectsPage::IDC_ZERO_SIZE, BST_CHECKED);
  Click(an::IDC_AT_START, &page);
  EXPECT_EQ(ReadFile(out_ / "objekte.txt"), block(blank, "Polygons", "\\k\\t0.kdt\n"));
  // One polygon is left, the one drawn right to left. The broken background and clipart stay
  // because another kind was chosen.
  EXPECT_EQ(objects(), (std::vector<std::string>{"background", "CDrawPoly", "CDrawClipart"}));

  choose(1, false);
  // Going from polygons to cliparts keeps the mark. It is then cleared to show that a clipart with
  // a missing picture is removed without it.
  EXPECT_EQ(page.IsDlgButtonChecked(CATInvalidObjectsPage::IDC_ZERO_SIZE), UINT(BST_CHECKED));
  page.CheckDlgButton(CATInvalidObjectsPage::IDC_ZERO_SIZE, BST_UNCHECKED);
  Click(an::IDC_AT_START, &page);
  const std::string cliparts = kinds->GetLBText(1);
  EXPECT_EQ(ReadFile(out_ / "objekte.txt"), block(blank, cliparts, "\\k\\t0.kdt\n"));
  EXPECT_EQ(objects(), (std::vector<std::string>{"background", "CDrawPoly"}));

  // The first call hides the box and then checks it; the second sends the selection again, and its
  // handler has to clear the mark even though the box is hidden already.
  choose(0, true);
  choose(0, false);
  EXPECT_FALSE(shown());
  EXPECT_EQ(page.IsDlgButtonChecked(CATInvalidObjectsPage::IDC_ZERO_SIZE), UINT(BST_UNCHECKED));
  dynamic_cast<CComboBox*>(page.GetDlgItem(an::IDC_AT_KIND))->SetCurSel(2);
  Click(an::IDC_AT_START, &page);
  const std::string backgrounds = kinds->GetLBText(0);
  // The next run covers both papers, and both templates have a background whose picture is
  // missing. The plain one is removed and reported; the block for design paper stays empty.
  EXPECT_EQ(ReadFile(out_ / "objekte.txt"),
            block(blank, backgrounds, "\\k\\t0.kdt\n") + block(design, backgrounds, ""));
  EXPECT_EQ(objects(), (std::vector<std::string>{"CDrawPoly"}));
  EXPECT_FALSE(fs::exists(User("\\p\\d0.kdt")));
}

// Where a copy lands: always below the chosen folder, whatever the reference holds.
TEST_F(TemplateAnalysisTest, CopyTargetsStayBelowTheChosenFolder) {
  // Separators of both kinds are accepted, and a leading one is dropped, so an absolute name lands
  // inside the folder. "\a\..\b.jpg" steps back within the folder and is allowed; one step more
  // gives no target. "..\Fotos-alt\x.jpg" ends in a sibling whose path starts with the same
  // letters, so comparing the beginning of the text would not be enough.
  const std::pair<std::string, std::string> cases[] = {
      {"\\a\\b.jpg", "/z/Fotos/a/b.jpg"}, {"a.jpg", "/z/Fotos/a.jpg"},
      {"/etc/passwd", "/z/Fotos/etc/passwd"}, {"\\a\\..\\b.jpg", "/z/Fotos/b.jpg"},
      {"\\..\\x.jpg", ""}, {"\\a\\..\\..\\..\\x.jpg", ""},
      {"..\\Fotos-alt\\x.jpg", ""}, {"", ""},
  };
  for (const auto& [name, target] : cases) EXPECT_EQ(an::PathBelow("/z/Fotos", name), target) << name;
  // A separator at the end of the folder must not be doubled in the target.
  EXPECT_EQ(an::PathBelow("/z/Fotos/", "\\b.jpg"), "/z/Fotos/b.jpg");
  EXPECT_EQ(an::PathBelow("", "b.jpg"), "");
}

// Per template the missing, the found or all references of a kind; "All resources" with
// "All categories" and both paper kinds writes a block per kind, kind after kind.
TEST_F(TemplateAnalysisTest, TheResourcesPageListsMissingFoundOrAllReferences) {
  MakeObjectTemplate(category_, "\\k\\t0", [](CXmlSheet& side) {
    // Three photos of which one gets its file below, so the missing, the found and the full list
    // all differ.
    for (const char* url : {"\\urlaub\\Strand.jpg", "\\da.jpg", "\\weg.jpg"})
      side.AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 500, 500), Item<CPictureKVObj>(url)), true);
    side.AddObject(std::make_unique<CDrawClipart>(CRect(0, 0, 500, 500), Item<CClipartKVObj>("\\stern.bmp")), true);
  });
  WriteFile(folders_.Installed() / "Fotos" / "da.jpg", "x");
  const auto installed = InstalledBytes();
  CATResourcesPage& page = Show(sheet_->GetResourcesPage(), 0, out_ / "res.txt");
  auto* types = dynamic_cast<CComboBox*>(page.GetDlgItem(an::IDC_AT_PRJ_TYPE));
  EXPECT_EQ(types->GetLBText(types->GetCount() - 1), "All categories");
  auto* kinds = dynamic_cast<CComboBox*>(page.GetDlgItem(CATResourcesPage::IDC_RES_TYPE));
  ASSERT_EQ(kinds->GetCount(), 3);  // only photos and cliparts are installed here
  auto* reports = dynamic_cast<CComboBox*>(page.GetDlgItem(CATResourcesPage::IDC_REPORT_TYPE));
  const std::string photos = kinds->GetLBText(0), cliparts = kinds->GetLBText(1);
  // Builds the expected block from the page's own texts for the kind and the report, so that only
  // the lines in between are written out in the test.
  auto block = [&](const std::string& paper, const std::string& kind, int report, const std::string& lines) {
    const std::vector<std::string> fields = {"Karten", paper, kind, reports->GetLBText(report)};
    return an::ReportStart(fields) + lines + an::ReportEnd(fields);
  };
  const std::string blank = "für Blanko-Papier", design = "für Design-Papier";
  // The lines keep the spelling and the order of the references in the template. The list of all
  // references names the template without its extension, the other two with it.
  const std::pair<int, std::string> cases[] = {
      {CATResourcesPage::kInvalidLinks, "\\k\\t0.kdt\n\t\\urlaub\\Strand.jpg\n\t\\weg.jpg\n"},
      {CATResourcesPage::kValidLinks, "\\k\\t0.kdt\n\t\\da.jpg\n"},
      {CATResourcesPage::kAllLinks, "\\k\\t0\n\t\\urlaub\\Strand.jpg\n\t\\da.jpg\n\t\\weg.jpg\n"},
  };
  for (const auto& [report, lines] : cases) {
    reports->SetCurSel(report);
    Click(an::IDC_AT_START, &page);
    EXPECT_EQ(ReadFile(out_ / "res.txt"), block(blank, photos, report, lines));
  }
  types->SetCurSel(types->GetCount() - 1);
  kinds->SetCurSel(2);
  dynamic_cast<CComboBox*>(page.GetDlgItem(an::IDC_AT_KIND))->SetCurSel(2);
  reports->SetCurSel(CATResourcesPage::kInvalidLinks);
  Click(an::IDC_AT_START, &page);
  // The paper kind is the outer loop and the resource kind the inner one: photos and cliparts for
  // blank paper, then both for design paper. Blocks without a hit are written all the same.
  EXPECT_EQ(ReadFile(out_ / "res.txt"),
            block(blank, photos, 0, "\\k\\t0.kdt\n\t\\urlaub\\Strand.jpg\n\t\\weg.jpg\n") +
                block(blank, cliparts, 0, "\\k\\t0.kdt\n\t\\stern.bmp\n") + block(design, photos, 0, "") +
                block(design, cliparts, 0, ""));
  EXPECT_EQ(page.GetDlgItemText(an::IDC_AT_TEMPLATE), "Finished");
  EXPECT_EQ(InstalledBytes(), installed);
}

// The stand-alone check runs the page's walk over one project type.
TEST_F(TemplateAnalysisTest, TheStandAloneResourceCheckWritesThePagesReport) {
  MakeObjectTemplate(category_, "\\k\\t0", [](CXmlSheet& side) {
    side.AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 500, 500), Item<CPictureKVObj>("\\weg.jpg")), true);
  });
  CAnalyseTemplateDlg dialog;
  ASSERT_TRUE(dialog.Create(0u));
  EXPECT_EQ(dialog.GetWindowText(), "Check resources");
  // One entry, the project type itself: this dialog does not offer all categories, unlike the
  // page.
  EXPECT_EQ(dynamic_cast<CComboBox*>(dialog.GetDlgItem(an::IDC_AT_PRJ_TYPE))->GetCount(), 1);
  dialog.Frame().m_strReportPath = (out_ / "check.txt").string();
  dialog.UpdateData(FALSE);
  Click(an::IDC_AT_START, &dialog);
  // The test chooses nothing in the lists, so these fields are also the dialog's initial choice:
  // blank paper, photos and the missing links.
  const std::vector<std::string> fields = {"Karten", "für Blanko-Papier", manager_->FindResType(0)->GetName(),
                                           "Invalid resource links"};
  EXPECT_EQ(ReadFile(out_ / "check.txt"), an::ReportStart(fields) + "\\k\\t0.kdt\n\t\\weg.jpg\n" + an::ReportEnd(fields));
  dialog.DestroyWindow();
}

// The found files go below the chosen folder in their kind's folder; a reference that
// would climb out of it is refused with a report line, an absolute one lands inside; a
// failed copy asks, and No ends that walk without its last line.
TEST_F(TemplateAnalysisTest, TheResourcesPageCopiesFoundFilesOnlyBelowTheChosenFolder) {
  const fs::path elsewhere = out_ / "anderswo" / "c.jpg";
  WriteFile(elsewhere, "c");
  fs::create_directories(out_ / "x");
  std::string climbing = (out_ / "x").string();
  // Sixteen steps up are meant to exceed the depth of the temporary folder. At the root a further
  // step stays at the root, so the absolute path appended next leads to the existing file. The
  // reference is thus found, and what is tested is where its copy would go.
  for (int i = 0; i < 16; ++i) climbing += "/..";
  climbing += elsewhere.string();
  MakeObjectTemplate(category_, "\\k\\t0", [&](CXmlSheet& side) {
    for (const std::string& url : {std::string("\\da.jpg"), std::string("\\sub\\b.jpg"), elsewhere.string(), climbing})
      side.AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 500, 500), Item<CPictureKVObj>(url)), true);
  });
  WriteFile(folders_.Installed() / "Fotos" / "da.jpg", "a");
  WriteFile(folders_.Installed() / "Fotos" / "sub" / "b.jpg", "b");
  CATResourcesPage& page = Show(sheet_->GetResourcesPage(), 0, out_ / "res.txt");
  CWnd* copy = page.GetDlgItem(CATResourcesPage::IDC_COPY);
  CWnd* folder = page.GetDlgItem(CATResourcesPage::IDC_TO_FOLDER);
  // The page starts with the report on missing links, where there is nothing to copy. The box
  // becomes available with the found links, and the folder field once the box is checked.
  EXPECT_FALSE(copy->IsWindowEnabled());
  EXPECT_FALSE(folder->IsWindowEnabled());
  dynamic_cast<CComboBox*>(page.GetDlgItem(CATResourcesPage::IDC_REPORT_TYPE))->SetCurSel(CATResourcesPage::kValidLinks);
  page.SendMessage(WM_COMMAND, MAKEWPARAM(CATResourcesPage::IDC_REPORT_TYPE, CBN_SELCHANGE), 0);
  EXPECT_TRUE(copy->IsWindowEnabled());
  page.CheckDlgButton(CATResourcesPage::IDC_COPY, BST_CHECKED);
  Click(CATResourcesPage::IDC_COPY, &page);
  EXPECT_TRUE(folder->IsWindowEnabled());

  kv::MessageRecorder messages;
  Click(an::IDC_AT_START, &page);
  // Without a folder the run stops at this message, so the cleared recorder below starts again
  // with the folder set.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Destination folder for copying files not found"});
  page.m_strToFolder = (out_ / "ziel").string();
  page.UpdateData(FALSE);
  messages.Clear();
  Click(an::IDC_AT_START, &page);
  EXPECT_TRUE(messages.Messages().empty());
  const fs::path photos = out_ / "ziel" / "Fotos";
  // The climbing reference is listed as found like the others, and the line on the refused copy
  // follows it. The run then goes on to its regular end.
  EXPECT_EQ(ReadFile(out_ / "res.txt"),
            an::ReportStart({"Karten", "für Blanko-Papier", manager_->FindResType(0)->GetName(), "Valid resource links"}) +
                "\\k\\t0.kdt\n\t\\da.jpg\n\t\\sub\\b.jpg\n\t" + elsewhere.string() + "\n\t" + climbing + "\nERROR: " +
                climbing + " not copied, its target lies outside " + photos.string() + "\n" +
                an::ReportEnd({"Karten", "für Blanko-Papier", manager_->FindResType(0)->GetName(), "Valid resource links"}));
  std::set<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(out_.Path()))
    if (entry.is_regular_file()) files.insert(entry.path());
  // Compares every file below the temporary folder, so a copy that landed anywhere else in it
  // would show. The absolute reference keeps its whole path, now below the folder for photos.
  EXPECT_EQ(files, (std::set<fs::path>{out_ / "res.txt", elsewhere, photos / "da.jpg", photos / "sub" / "b.jpg",
                                       photos / elsewhere.relative_path()}));
  EXPECT_EQ(ReadFile(photos / "sub" / "b.jpg"), "b");

  // A copy that fails: No ends the blank-paper walk; the design-paper walk still runs.
  fs::remove(photos / "da.jpg");
  // A directory that is not empty takes the name of the target file, so the copy cannot replace it
  // and fails.
  fs::create_directories(photos / "da.jpg" / "besetzt");
  messages.Clear();
  messages.QueueAnswer(kv::IDNO);
  dynamic_cast<CComboBox*>(page.GetDlgItem(an::IDC_AT_KIND))->SetCurSel(2);
  Click(an::IDC_AT_START, &page);
  const std::string located = manager_->LocateResFile(manager_->FindResType(0), "\\da.jpg");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Failed to copy file " + located + " to file " +
                                                       (photos / "da.jpg").string() + ". Continue processing?"});
  const std::vector<std::string> designFields = {"Karten", "für Design-Papier", manager_->FindResType(0)->GetName(),
                                                 "Valid resource links"};
  EXPECT_EQ(ReadFile(out_ / "res.txt"),
            an::ReportStart({"Karten", "für Blanko-Papier", manager_->FindResType(0)->GetName(), "Valid resource links"}) +
                an::ReportStart(designFields) + an::ReportEnd(designFields));
}

// Missing templates and families, present ones with full paths, missing or damaged ones;
// the present ones copied or moved between two folders, family files after their templates.
TEST_F(TemplateAnalysisTest, TheTemplatesPageListsAndGathersTemplateFiles) {
  MakeTextTemplate(category_, "\\k\\t2", {"Zwei"});
  // \k\t2 is in no album and is reached through this family only, and \k\neu is named by the
  // family but has no file. \k\los stays without a family file.
  WriteFile(Installed("\\k\\fam.kdf"), "<tpl_family name=\"Fam\"><tpl path=\"\\k\\t2\"/><tpl path=\"\\k\\neu\"/></tpl_family>");
  // The emptied file still exists but cannot be loaded, which separates the list of missing files
  // from that of damaged ones.
  WriteFile(InstalledTemplate("\\k\\t1"), "");
  const auto installed = InstalledBytes();
  CATTemplatesPage& page = Show(sheet_->GetTemplatesPage(), 2, out_ / "vorlagen.txt");
  auto* reports = dynamic_cast<CComboBox*>(page.GetDlgItem(CATTemplatesPage::IDC_REPORT_TYPE));
  auto block = [&](int report, const std::string& blankLines, const std::string& designLines) {
    const std::string text = reports->GetLBText(report);
    return an::ReportStart({"Karten", "für Blanko-Papier", text}) + blankLines +
           an::ReportEnd({"Karten", "für Blanko-Papier", text}) + an::ReportStart({"Karten", "für Design-Papier", text}) +
           designLines + an::ReportEnd({"Karten", "für Design-Papier", text});
  };
  // \k\t1 is damaged and present, so it appears in the second and the third list but not in the
  // first. The missing family is reported among the missing links alone, marked as a family.
  const std::pair<int, std::string> cases[] = {
      {CATTemplatesPage::kInvalidLinks, "\t\\k\\fehlt\n\t\\k\\neu\n\t family: \\k\\los\n"},
      {CATTemplatesPage::kCorruptFiles, "\t\\k\\t1\n\t\\k\\fehlt\n\t\\k\\neu\n"},
      {CATTemplatesPage::kValidLinks, "\t" + InstalledTemplate("\\k\\t0").string() + "\n\t" +
                                          InstalledTemplate("\\k\\t1").string() + "\n\t" +
                                          InstalledTemplate("\\k\\t2").string() + "\n"},
  };
  for (const auto& [report, lines] : cases) {
    reports->SetCurSel(report);
    Click(an::IDC_AT_START, &page);
    const std::string design =
        report == CATTemplatesPage::kValidLinks ? "\t" + InstalledTemplate("\\p\\d0").string() + "\n" : "";
    EXPECT_EQ(ReadFile(out_ / "vorlagen.txt"), block(report, lines, design));
  }

  // Copying and moving exclude each other; without either the folders are locked.
  auto enabled = [&] { return page.GetDlgItem(CATTemplatesPage::IDC_CHOOSE_FROM)->IsWindowEnabled() != FALSE; };
  EXPECT_FALSE(enabled());
  // Setting the mark does not run the page's handler, so the click follows it; the handler
  // unchecks the other box and locks or frees the folders.
  auto check = [&](UINT id, bool on) {
    page.CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
    Click(id, &page);
  };
  check(CATTemplatesPage::IDC_COPY, true);
  EXPECT_TRUE(enabled());
  check(CATTemplatesPage::IDC_MOVE, true);
  EXPECT_EQ(page.IsDlgButtonChecked(CATTemplatesPage::IDC_COPY), UINT(BST_UNCHECKED));
  check(CATTemplatesPage::IDC_MOVE, false);
  EXPECT_FALSE(enabled());

  // Moving asks for both folders, as copying does.
  check(CATTemplatesPage::IDC_MOVE, true);
  kv::MessageRecorder messages;
  Click(an::IDC_AT_START, &page);
  // With neither folder given the source is asked for first, and the run ends there.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Source folder for copying files not found"});

  const fs::path from = folders_.Installed() / "Karten", to = out_ / "ziel";
  // Checking this box takes the mark off moving again. The report type is still the present files,
  // the last one of the loop above, and copying works on that list.
  check(CATTemplatesPage::IDC_COPY, true);
  page.m_strFromFolder = from.string();
  page.m_strToFolder = to.string();
  page.UpdateData(FALSE);
  messages.Clear();
  Click(an::IDC_AT_START, &page);
  EXPECT_TRUE(messages.Messages().empty());
  // The files keep their paths relative to the source folder. The family file is gathered as well,
  // although the list of present files does not name it.
  for (const char* file : {"k/t0.kdt", "k/t1.kdt", "k/t2.kdt", "k/fam.kdf", "p/d0.kdt"})
    EXPECT_TRUE(fs::exists(to / file) && ReadFile(to / file) == ReadFile(from / file)) << file;
  EXPECT_EQ(InstalledBytes(), installed);

  // Moving (single templates too) out of a folder of the user's: a target that is there
  // already fails, and No ends the blank-paper walk; design paper still follows.
  const fs::path source = out_ / "quelle", target = out_ / "neu";
  // Moving empties its source, so it works on a copy of the installed folder, and the installed
  // files can still be compared at the end.
  fs::copy(from, source, fs::copy_options::recursive);
  WriteFile(target / "k" / "t1.kdt", "besetzt");
  check(CATTemplatesPage::IDC_MOVE, true);
  page.m_strFromFolder = source.string();
  page.m_strToFolder = target.string();
  page.UpdateData(FALSE);
  messages.Clear();
  messages.QueueAnswer(kv::IDNO);
  Click(an::IDC_AT_START, &page);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Failed to move file " + (source / "k" / "t1.kdt").string() +
                                                       " to file " + (target / "k" / "t1.kdt").string() +
                                                       ". Continue processing?"});
  // The walk goes t0, t1, t2: the first was moved before the failure, the second stays because its
  // target is taken, and the third was not reached. The template for design paper was moved by the
  // walk that follows.
  EXPECT_FALSE(fs::exists(source / "k" / "t0.kdt"));
  EXPECT_TRUE(fs::exists(target / "k" / "t0.kdt"));
  EXPECT_TRUE(fs::exists(source / "k" / "t1.kdt"));
  EXPECT_TRUE(fs::exists(source / "k" / "t2.kdt"));
  EXPECT_TRUE(fs::exists(target / "p" / "d0.kdt"));
  const std::string text = reports->GetLBText(CATTemplatesPage::kValidLinks);
  // \k\t1 is listed because its line is written before the move is tried; the closing line of that
  // block is missing, as the walk ended there. The paths are those of the catalogue's files and
  // not of the folder the files were moved from.
  EXPECT_EQ(ReadFile(out_ / "vorlagen.txt"),
            an::ReportStart({"Karten", "für Blanko-Papier", text}) + "\t" + InstalledTemplate("\\k\\t0").string() +
                "\n\t" + InstalledTemplate("\\k\\t1").string() + "\n" +
                an::ReportStart({"Karten", "für Design-Papier", text}) + "\t" +
                InstalledTemplate("\\p\\d0").string() + "\n" + an::ReportEnd({"Karten", "für Design-Papier", text}));
  EXPECT_EQ(InstalledBytes(), installed);
}

}  // namespace
