// The template-analysis sheet over a catalogue of the tests' own: the texts page finds
// and replaces texts in every template of a project type, writes its reports, saves into
// the user's copies only, and reports a template it could not save; the paths page
// rewrites item references and finds missing files; the user-fields page re-points fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CatalogueTestSupport.h"
#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/ResType.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/SpreadSheet.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "templates/analysis/AnalyseTemplatesPropSheet.h"

using kv::test::ReadFile;
using kv::test::WriteFile;
namespace an = kv::templates::analysis;

namespace {

template <class Kind>
std::unique_ptr<Kind> Item(const std::string& url) {
  auto item = std::make_unique<Kind>();
  item->SetPersistent(false);
  item->SetUrl(url);
  return item;
}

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
    designAlbums_ = "<album name=\"Papiere\"><family path=\"\\p\\d0\" tpl=\"true\"/></album>";
    MakeType(
        "<album name=\"Grüße\"><family path=\"\\k\\t0\" tpl=\"true\"/><family path=\"\\k\\t1\" tpl=\"true\"/>"
        "<family path=\"\\k\\fehlt\" tpl=\"true\"/></album>");
    MakeTextTemplate(category_, "\\k\\t0", {"Alles Gute zum Geburtstag", "Dein Team"});
    MakeTextTemplate(category_, "\\k\\t1", {"Hallo"});
    MakeTextTemplate(type_->FindCategoryById(7), "\\p\\d0", {"Alles Gute"});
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
    int y = 100;
    MakeObjectTemplate(category, path, [&](CXmlSheet& side) {
      for (const std::string& text : texts) {
        side.AddObject(std::make_unique<CDrawText>(CRect(100, y, 1500, y + 200), text), true);
        y += 300;
      }
    });
  }
  void MakeObjectTemplate(CKVCategory* category, const std::string& path, const std::function<void(CXmlSheet&)>& fill) {
    ASSERT_NE(category, nullptr);
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    ASSERT_NE(project, nullptr);
    fill(*project->GetPage(0)->GetSheet(0));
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
  void Click(UINT id, CWnd* page = nullptr) {
    (page ? page : page_)->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }
  // Shows the page and fills its frame: the paper kind and the report path.
  template <class Page>
  Page& Show(Page& page, int kind, const fs::path& report) {
    EXPECT_TRUE(sheet_->SetActivePage(&page));
    auto* kinds = dynamic_cast<CComboBox*>(page.GetDlgItem(an::IDC_AT_KIND));
    if (kinds) kinds->SetCurSel(kind);
    page.Frame().m_strReportPath = report.string();
    page.UpdateData(FALSE);
    return page;
  }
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
  const std::string photos = manager_->FindResType(0)->GetName(), cliparts = manager_->FindResType(3)->GetName();
  // Backgrounds, design paper, frames, stencils, mats and outlines are not installed here.
  auto* kinds = dynamic_cast<CComboBox*>(paths.GetDlgItem(CATChangePathPage::IDC_RES_TYPE));
  ASSERT_EQ(kinds->GetCount(), 3);
  EXPECT_EQ(kinds->GetLBText(0), photos);
  EXPECT_EQ(kinds->GetLBText(2), "All resources");
  CGridCtrl& grid = paths.GetPairGrid();
  EXPECT_EQ(grid.GetRowCount(), 101);
  EXPECT_EQ(grid.GetItemText(100, 0), "100");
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
  auto refs = [&](int resType) {
    an::WalkItem item{type_, category_, "", User("\\k\\t0.kdt").string()};
    std::unique_ptr<CXmlProject> project = an::LoadTemplate(item);
    StringList list;
    if (project) project->CollectResourceFiles(list, resType);
    return list;
  };
  EXPECT_EQ(refs(0), StringList{"\\fotos\\neu\\bild1.jpg"});
  EXPECT_EQ(refs(3), StringList{"\\sterne\\alt.bmp"});

  // "All resources" passes each kind in turn; the clipart's reference changes now.
  grid.SetItemText(1, 1, "alt");
  grid.SetItemText(1, 2, "neu");
  kinds->SetCurSel(2);
  Click(an::IDC_AT_START, &paths);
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
  WriteFile(folders_.Installed() / "Fotos" / "da.jpg", "x");
  CATChangePathPage& paths = Show(sheet_->GetChangePathPage(), 0, "");
  CGridCtrl& grid = paths.GetPairGrid();
  grid.SetItemText(5, 1, "alt");
  Click(CATChangePathPage::IDC_LOAD_INVALID, &paths);
  std::vector<std::string> column;
  for (int row = 1; row <= 3; ++row) column.push_back(grid.GetItemText(row, 1));
  EXPECT_EQ(column, (std::vector<std::string>{"\\alt\\weg.jpg", "\\urlaub\\strand.jpg", ""}));
  EXPECT_EQ(grid.GetItemText(5, 1), "");

  // Replacements only from the type's own folders: a sibling folder whose name merely
  // begins like it is refused.
  const CResType& cliparts = *manager_->FindResType(3);
  grid.SetItemText(1, 2, "schon da");
  grid.SetItemText(3, 2, "wird ersetzt");
  kv::MessageRecorder messages;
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
  EXPECT_EQ(replacements, (std::vector<std::string>{"schon da", "\\tiere\\hund.bmp", "\\b.bmp", "\\c.bmp", ""}));
}

// Pairs picked in the list: A → B and B → C do not chain, a row with one side or the same
// field on both is left out, the earlier of two rows for one field wins, and a field inside
// a group keeps its id.
TEST_F(TemplateAnalysisTest, TheUserFieldsPageRepointsFieldsByThePickedPairs) {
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
  pick(2, 0, 11);
  pick(2, 1, 99);
  pick(3, 0, 40);
  pick(3, 1, 40);
  pick(4, 1, 7);
  EXPECT_EQ(list.GetItemText(1, 1), "Feld 13");
  std::vector<int> from, to;
  fields.ReadPairs(from, to);
  EXPECT_EQ(from, (std::vector<int>{11, 12, 11}));
  EXPECT_EQ(to, (std::vector<int>{12, 13, 99}));
  Click(an::IDC_AT_START, &fields);
  EXPECT_EQ(ReadFile(out_ / "felder.txt"),
            "REPORT START: \n\tKarten\n\tfür Blanko-Papier\n\\k\\t0.kdt\nREPORT END: (Karten,für Blanko-Papier)\n\n");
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
  EXPECT_EQ(ids, (std::vector<int>{12, 13, 11}));
}

// Each kind in turn over one template: a polygon without width goes only with the box, one
// drawn right to left stays; a clipart whose picture is missing goes always; a plain
// background whose picture is missing goes, design paper stays; choosing backgrounds hides
// and clears the box.
TEST_F(TemplateAnalysisTest, TheInvalidObjectsPageRemovesBrokenObjectsOfTheChosenKind) {
  MakeObjectTemplate(category_, "\\k\\t0", [](CXmlSheet& side) {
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
  auto shown = [&] { return (zeroSize->GetStyle() & WS_VISIBLE) != 0; };
  EXPECT_FALSE(shown());
  auto choose = [&](int index, bool zero) {
    kinds->SetCurSel(index);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CATInvalidObjectsPage::IDC_OBJECT_KIND, CBN_SELCHANGE), 0);
    if (zero) page.CheckDlgButton(CATInvalidObjectsPage::IDC_ZERO_SIZE, BST_CHECKED);
  };
  auto block = [&](const std::string& kind, const std::string& object, const std::string& lines) {
    return "REPORT START: \n\tKarten\n\t" + kind + "\n\t" + object + "\n" + lines + "REPORT END: (Karten," + kind +
           "," + object + ")\n\n";
  };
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
  EXPECT_EQ(ReadFile(out_ / "objekte.txt"), block(blank, "Polygons", ""));
  EXPECT_FALSE(fs::exists(User("\\k\\t0.kdt")));
  page.CheckDlgButton(CATInvalidObjectsPage::IDC_ZERO_SIZE, BST_CHECKED);
  Click(an::IDC_AT_START, &page);
  EXPECT_EQ(ReadFile(out_ / "objekte.txt"), block(blank, "Polygons", "\\k\\t0.kdt\n"));
  EXPECT_EQ(objects(), (std::vector<std::string>{"background", "CDrawPoly", "CDrawClipart"}));

  choose(1, false);
  EXPECT_EQ(page.IsDlgButtonChecked(CATInvalidObjectsPage::IDC_ZERO_SIZE), UINT(BST_CHECKED));
  page.CheckDlgButton(CATInvalidObjectsPage::IDC_ZERO_SIZE, BST_UNCHECKED);
  Click(an::IDC_AT_START, &page);
  const std::string cliparts = kinds->GetLBText(1);
  EXPECT_EQ(ReadFile(out_ / "objekte.txt"), block(blank, cliparts, "\\k\\t0.kdt\n"));
  EXPECT_EQ(objects(), (std::vector<std::string>{"background", "CDrawPoly"}));

  choose(0, true);
  choose(0, false);
  EXPECT_FALSE(shown());
  EXPECT_EQ(page.IsDlgButtonChecked(CATInvalidObjectsPage::IDC_ZERO_SIZE), UINT(BST_UNCHECKED));
  dynamic_cast<CComboBox*>(page.GetDlgItem(an::IDC_AT_KIND))->SetCurSel(2);
  Click(an::IDC_AT_START, &page);
  const std::string backgrounds = kinds->GetLBText(0);
  EXPECT_EQ(ReadFile(out_ / "objekte.txt"),
            block(blank, backgrounds, "\\k\\t0.kdt\n") + block(design, backgrounds, ""));
  EXPECT_EQ(objects(), (std::vector<std::string>{"CDrawPoly"}));
  EXPECT_FALSE(fs::exists(User("\\p\\d0.kdt")));
}

}  // namespace
