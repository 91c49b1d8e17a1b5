// The document-properties and fonts pages of the template-analysis sheet and the
// month-font check over a small catalogue of the tests' own: the properties page collects
// the words of a property over every template, lists them in byte order with the
// templates that hold them, replaces chosen words by a text or by a value from the
// template's place in the catalogue and edits one template's properties; the fonts page
// replaces face names in the objects of a kind. Both write only into the user's copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "CatalogueTestSupport.h"
#include "SelectionTestSupport.h"
#include "albums/KVAlbum.h"
#include "calendar/DrawMonth.h"
#include "calendar/HolidayType.h"
#include "editor/TextFormat.h"
#include "albums/ResType.h"
#include "document/XmlPage.h"
#include "foundation/SpreadSheet.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawText.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiTest.h"
#include "templates/analysis/AnalyseTemplatesPropSheet.h"
#include "templates/analysis/CheckMonthFontDlg.h"
#include "templates/analysis/TemplateResults.h"
#include "templates/selection/DocPropSheet.h"

using kv::test::ReadFile;
using kv::uitest::WhenModal;
namespace an = kv::templates::analysis;

namespace {

// Five templates are listed but only four get a file: \k\fehlt stays missing, so an analysis also
// has to cope with an entry it cannot load. page_ is borrowed from sheet_ and is valid only while
// the sheet lives.
class TemplateAnalysisPropertiesTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    MakeType(
        "<album name=\"Grüße\"><family path=\"\\k\\t0\" tpl=\"true\"/><family path=\"\\k\\t1\" tpl=\"true\"/>"
        "<family path=\"\\k\\t2\" tpl=\"true\"/><family path=\"\\k\\t3\" tpl=\"true\"/>"
        "<family path=\"\\k\\fehlt\" tpl=\"true\"/></album>");
    // The subjects cover what the word splitting has to tell apart: a semicolon and a comma as
    // separators, a blank after either, the same word in two spellings of case, and no subject at
    // all.
    MakeTemplate("\\k\\t0", "Geburtstag; Feier");
    MakeTemplate("\\k\\t1", "Fest, Feier");
    MakeTemplate("\\k\\t2", "feier");
    MakeTemplate("\\k\\t3", "");
    sheet_ = std::make_unique<CAnalyseTemplatesPropSheet>(CAnalyseTemplatesPropSheet::kCaption);
    ASSERT_TRUE(sheet_->Create(nullptr, WS_POPUP | WS_CAPTION));
    page_ = &sheet_->GetChangeDocPropPage();
    // The page has to be made active before the tests use it: the helpers look up its controls and
    // send it messages, which needs a window. The handle is asserted right after, so a page
    // without one ends the test here.
    ASSERT_TRUE(sheet_->SetActivePage(page_));
    ASSERT_NE(page_->GetSafeHwnd(), nullptr);
  }
  void TearDown() override {
    // The sheet goes before the base fixture is torn down, in the reverse order of SetUp. From
    // here on page_ points to nothing.
    sheet_.reset();
    CatalogueFixture::TearDown();
  }
  // Picks an entry by its position. A failed ASSERT in a void helper leaves only the helper, so
  // the calling test goes on with the old selection and fails later at its own checks.
  void Choose(UINT id, int index) {
    auto* combo = dynamic_cast<CComboBox*>(page_->GetDlgItem(int(id)));
    ASSERT_NE(combo, nullptr);
    combo->SetCurSel(index);
  }
  // SendMessage returns after the page's handler has run, so a test can check the outcome in the
  // next statement. A handler that opens a modal window blocks here until that window closes.
  void Click(UINT id) { page_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Runs the analysis of the subjects ("Anlass") of the blank-paper templates.
  void Analyse(const fs::path& report = {}) {
    Choose(CATChangeDocPropPage::IDC_FIELD, 1);
    Choose(an::IDC_AT_KIND, 0);
    // UpdateData(FALSE) carries the path from the member into the edit field; setting the member
    // alone would leave the field with its old text. The analysis of this page also runs with an
    // empty path, which the replacing test relies on.
    page_->Frame().m_strReportPath = report.string();
    page_->UpdateData(FALSE);
    Click(an::IDC_AT_START);
  }
  // Returns the first column in display order, so comparing the result checks the sorting as well
  // as the contents.
  static std::vector<std::string> Rows(const CListCtrl& list) {
    std::vector<std::string> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) rows.push_back(list.GetItemText(row, 0));
    return rows;
  }
  // Writes the state of every row, so words selected earlier are deselected and the selection
  // afterwards is exactly the given set. A word that is not in the list is passed over in silence;
  // the checks on the template list would show it.
  void SelectWords(const std::vector<std::string>& words) {
    CListCtrl& list = page_->GetWordList();
    for (int row = 0; row < list.GetItemCount(); ++row) {
      const bool wanted = std::find(words.begin(), words.end(), list.GetItemText(row, 0)) != words.end();
      list.SetItemState(row, wanted ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
  }
  // The subject a template has now: the user's copy when there is one.
  std::string SubjectOf(const std::string& path) {
    const fs::path user = User(path + ".kdt");
    an::WalkItem item{type_, category_, path, (fs::exists(user) ? user : InstalledTemplate(path)).string()};
    std::unique_ptr<CXmlProject> project = an::LoadTemplate(item);
    // A template that does not load gives a marker instead of an empty text, because an empty
    // subject is a proper value here: \k\t3 has one.
    return project ? project->GetSubject() : "<nicht geladen>";
  }

  kv::test::TempDir out_;
  std::unique_ptr<CAnalyseTemplatesPropSheet> sheet_;
  CATChangeDocPropPage* page_ = nullptr;
};

TEST_F(TemplateAnalysisPropertiesTest, ListsTheWordsOfAPropertyInByteOrderWithTheirTemplates) {
  // The extension is in upper case on purpose: it still has to select the plain-text report.
  Analyse(out_ / "words.TXT");
  // Upper case before lower case; the empty subject and the missing template give the
  // empty word, the missing one with an empty path.
  EXPECT_EQ(Rows(page_->GetWordList()),
            (std::vector<std::string>{"<Empty string>", "Feier", "Fest", "Geburtstag", "feier"}));
  const std::string t0 = InstalledTemplate("\\k\\t0").string(), t1 = InstalledTemplate("\\k\\t1").string(),
                    t2 = InstalledTemplate("\\k\\t2").string(), t3 = InstalledTemplate("\\k\\t3").string();
  // No word has been picked yet, so this also shows that the page starts with the templates of the
  // first word. The second entry is the missing template, which has no path to show but is
  // counted.
  EXPECT_EQ(Rows(page_->GetTemplateList()), (std::vector<std::string>{t3, ""}));
  EXPECT_EQ(page_->GetDlgItemText(CATChangeDocPropPage::IDC_TEMPLATE_COUNT), "(2 template(s))");
  SelectWords({"Feier", "feier", "Fest"});
  // The lists of the selected words are joined in the order of the word list, without merging:
  // Feier gives t0 and t1, Fest gives t1, feier gives t2. That makes four rows with t1 twice, and
  // the counter shows 4.
  EXPECT_EQ(Rows(page_->GetTemplateList()), (std::vector<std::string>{t0, t1, t1, t2}));
  EXPECT_EQ(page_->GetDlgItemText(CATChangeDocPropPage::IDC_TEMPLATE_COUNT), "(4 template(s))");
  EXPECT_EQ(page_->GetDlgItemText(an::IDC_AT_TEMPLATE), "Finished");
  // The report has the same order as the word list. Under the first word the missing template
  // appears as a line holding just a tab, as its path is empty.
  EXPECT_EQ(ReadFile(out_ / "words.TXT"),
            "REPORT START: \n\tFor templates: Karten\n\tField: Anlass\nfollowing words were found:\n"
            "1. \"<Empty string>\" found in\n\t" + t3 + "\n\t\n"
            "2. \"Feier\" found in\n\t" + t0 + "\n\t" + t1 + "\n"
            "3. \"Fest\" found in\n\t" + t1 + "\n"
            "4. \"Geburtstag\" found in\n\t" + t0 + "\n"
            "5. \"feier\" found in\n\t" + t2 + "\n"
            "REPORT END: (Karten,Anlass)\n\n");
}

TEST_F(TemplateAnalysisPropertiesTest, ReplacesTheSelectedWordsInTheUsersCopies) {
  // One replacement run. byText decides whether text or formula is used; subjects names just the
  // templates worth checking, not all that the run may touch.
  struct Case {
    std::vector<std::string> words;
    bool byText;
    std::string text;
    int formula;
    bool noDuplicates;
    std::map<std::string, std::string> subjects;  // what the templates hold afterwards
  };
  // Rewriting a subject keeps its separator but drops the blank behind it: "Fest, Feier" becomes
  // "Fest,Fest", or "Fest" when duplicates are removed. An empty text takes the word out together
  // with its separator. A subject without a chosen word keeps its form, as "Geburtstag; Feier"
  // does in the fourth case. In the last case Feier turns into fest, which counts as a duplicate
  // of Fest although the case differs, so "Fest" remains.
  const Case cases[] = {
      {{"Feier"}, true, "Fest", 0, true, {{"\\k\\t0", "Geburtstag;Fest"}, {"\\k\\t1", "Fest"}, {"\\k\\t2", "feier"}}},
      {{"Feier"}, true, "Fest", 0, false, {{"\\k\\t0", "Geburtstag;Fest"}, {"\\k\\t1", "Fest,Fest"}}},
      {{"Feier"}, true, "", 0, true, {{"\\k\\t0", "Geburtstag"}, {"\\k\\t1", "Fest"}}},
      {{"<Empty string>"}, true, "Neu", 0, true, {{"\\k\\t3", "Neu"}, {"\\k\\t0", "Geburtstag; Feier"}}},
      {{"Geburtstag"}, false, "", 1, true, {{"\\k\\t0", "Karten / Karte A4 / Grüße;Feier"}}},
      // The word equal to the replacement text is left alone.
      {{"Fest", "Feier"}, true, "fest", 0, true, {{"\\k\\t0", "Geburtstag;fest"}, {"\\k\\t1", "Fest"}}},
  };
  const auto installed = InstalledBytes();
  for (const Case& c : cases) {
    // The user's copies of the previous case go first. Otherwise the analysis would read those
    // copies, and the case would start from subjects that are already replaced.
    fs::remove_all(folders_.User() / "Karten");
    Analyse();
    SelectWords(c.words);
    page_->CheckRadioButton(CATChangeDocPropPage::IDC_BY_TEXT, CATChangeDocPropPage::IDC_BY_FORMULA,
                            c.byText ? CATChangeDocPropPage::IDC_BY_TEXT : CATChangeDocPropPage::IDC_BY_FORMULA);
    // CheckRadioButton only sets the marks; the click runs the page's handler, which enables the
    // field of the chosen mode and disables the other one.
    Click(c.byText ? CATChangeDocPropPage::IDC_BY_TEXT : CATChangeDocPropPage::IDC_BY_FORMULA);
    EXPECT_EQ(page_->GetDlgItem(CATChangeDocPropPage::IDC_REPLACEMENT)->IsWindowEnabled(), c.byText);
    EXPECT_EQ(page_->GetDlgItem(CATChangeDocPropPage::IDC_FORMULA)->IsWindowEnabled(), !c.byText);
    page_->SetDlgItemText(CATChangeDocPropPage::IDC_REPLACEMENT, c.text);
    Choose(CATChangeDocPropPage::IDC_FORMULA, c.formula);
    page_->CheckDlgButton(CATChangeDocPropPage::IDC_NO_DUPLICATES, c.noDuplicates ? BST_CHECKED : BST_UNCHECKED);
    kv::MessageRecorder messages;
    // The answers are used in order: the first one confirms the replacement, the second one asks
    // for the refreshed analysis that the check on the word list below needs.
    messages.QueueAnswer(kv::IDYES);
    messages.QueueAnswer(kv::IDYES);
    Click(CATChangeDocPropPage::IDC_REPLACE);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Do you want to proceed with replacement?",
                                        "Replace operation is finished. Do you want to refresh the analyze result?"}))
        << c.words.front();
    for (const auto& [path, subject] : c.subjects) EXPECT_EQ(SubjectOf(path), subject) << c.words.front() << path;
    // The refreshed analysis lists what the templates hold now (the missing template
    // keeps the empty word).
    const std::vector<std::string> rows = Rows(page_->GetWordList());
    // Two kinds of word may rightly remain and are skipped: the empty word, and a word that equals
    // the replacement text without regard to case. In the last case that skips Fest, while Feier
    // must be gone; the count compares bytes, so the feier of \k\t2 does not disturb it.
    for (const auto& word : c.words)
      if (word != CATChangeDocPropPage::kEmptyWord && !(c.byText && kv::EqualsNoCase(word, c.text)))
        EXPECT_EQ(std::count(rows.begin(), rows.end(), word), 0) << word;
  }
  EXPECT_EQ(InstalledBytes(), installed);
  EXPECT_FALSE(fs::exists(User("\\k\\fehlt.kdt")));

  // "No" to the question changes nothing.
  fs::remove_all(folders_.User() / "Karten");
  Analyse();
  SelectWords({"Feier"});
  kv::MessageRecorder messages;
  messages.QueueAnswer(kv::IDNO);
  Click(CATChangeDocPropPage::IDC_REPLACE);
  // One message means that the run ended at the first question: the offer to refresh does not
  // follow a refusal.
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_FALSE(fs::exists(User("\\k\\t0.kdt")));
}

TEST_F(TemplateAnalysisPropertiesTest, FormulasNameTheTemplatesPlaceInTheCatalogue) {
  const std::string listed = InstalledTemplate("\\k\\t0").string();
  // This file is not created. The formulas work on the path and the category alone, so a path that
  // no album lists is enough.
  const std::string unlisted = (out_ / "fremd.kdt").string();
  struct Case {
    int formula;
    std::string forListed, forUnlisted;
  };
  // Formula 0 gives the album, 1 the type, category and album, 2 the category and album, 3 the
  // category. The first three need the album that lists the template and give nothing for an
  // unlisted one; the last needs no album, so both paths give "Karte A4".
  for (const Case& c : {Case{0, "Grüße", ""}, Case{1, "Karten / Karte A4 / Grüße", ""},
                        Case{2, "Karte A4 / Grüße", ""}, Case{3, "Karte A4", "Karte A4"}}) {
    EXPECT_EQ(CATChangeDocPropPage::FormulaValue(c.formula, *category_, listed), c.forListed) << c.formula;
    EXPECT_EQ(CATChangeDocPropPage::FormulaValue(c.formula, *category_, unlisted), c.forUnlisted) << c.formula;
  }
}

TEST_F(TemplateAnalysisPropertiesTest, EditingOneTemplateSavesItsPropertiesIntoTheUsersCopy) {
  const auto installed = InstalledBytes();
  Analyse();
  // Just \k\t0 holds this word, so the template list has one row, and that row is the one the edit
  // button takes.
  SelectWords({"Geburtstag"});
  bool ran = false;
  // The action is queued before the click, because the click does not return until the property
  // sheet has closed. The flag is set behind the ASSERT, which on failure leaves only the lambda;
  // the check outside then notices both a wrong window and an action that did not run.
  WhenModal([&] {
    auto* sheet = dynamic_cast<CDocPropSheet*>(CWnd::GetActiveWindow());
    ASSERT_NE(sheet, nullptr);
    ran = true;
    EXPECT_EQ(sheet->GetWindowText(), "Dokument-Eigenschaften");
    sheet->GetSummaryPage().SetDlgItemText(CDocPropSummaryPage::IDC_SUBJECT, "Jubiläum");
    // Pressing OK ends the modal sheet and lets the pending Click return; without it the test
    // would hang there.
    sheet->PressButton(PSBTN_OK);
  });
  Click(CATChangeDocPropPage::IDC_EDIT);
  EXPECT_TRUE(ran);
  EXPECT_EQ(SubjectOf("\\k\\t0"), "Jubiläum");
  EXPECT_EQ(InstalledBytes(), installed);

  // Nothing selected: nothing opens.
  page_->GetTemplateList().SetItemState(0, 0, LVIS_SELECTED);
  Click(CATChangeDocPropPage::IDC_EDIT);
  // The single queued action was used up by the first edit, so none may be left over.
  EXPECT_EQ(kv::uitest::DropModalActions(), 0u);
}

// Project editing as the fonts page and the month check see it: shown or not, and the
// files it was asked to open.
class EditingHost : public kv::test::RecordingSelectionHost {
 public:
  // Set by the tests to play project editing being open or not.
  bool shown = false;
  std::vector<std::string> opened;
  // Runs parallel to opened: the same index belongs to the same request, so a test can compare
  // where a file was read from with where it is to be saved.
  std::vector<std::string> savedTo;
  bool IsProjectEditingShown() const override { return shown; }
  bool OpenInProjectEditing(const std::string& path, const std::string& saveTo) override {
    opened.push_back(path);
    savedTo.push_back(saveTo);
    return true;
  }
};

// Adds texts with face names to the catalogue of the base fixture. Deriving takes over the set-up
// and the helpers, while the tests written for the base fixture are not run again for this one.
class TemplateAnalysisFontsTest : public TemplateAnalysisPropertiesTest {
 protected:
  void SetUp() override {
    TemplateAnalysisPropertiesTest::SetUp();
    // Overwrites the installed files that the base SetUp made under the same paths; \k\t3 keeps
    // its template without such texts. The first template pairs a plain text in capitals with a
    // round text, so one file shows both the comparison without case and the choice of object
    // kind.
    MakeFontTemplate("\\k\\t0", {{"ARIAL", false}, {"Arial", true}});
    MakeFontTemplate("\\k\\t1", {{"Times", false}});
    MakeFontTemplate("\\k\\t2", {{"Verdana", false}});
    fonts_ = &sheet_->GetChangeFontPage();
    ASSERT_TRUE(sheet_->SetActivePage(fonts_));
    kv::templates::analysis::SetSelectionHost(&host_);
  }
  void TearDown() override {
    // The host is registered outside the fixture but lives inside it. It is taken back before the
    // fixture object ends, as the registered pointer would otherwise outlast it.
    kv::templates::analysis::SetSelectionHost(nullptr);
    TemplateAnalysisPropertiesTest::TearDown();
  }
  // A template with one text per face name, round where asked.
  void MakeFontTemplate(const std::string& path, const std::vector<std::pair<std::string, bool>>& faces) {
    std::unique_ptr<CXmlProject> project = category_->CreateProject();
    ASSERT_NE(project, nullptr);
    int y = 100;
    for (const auto& [face, round] : faces) {
      // Both branches fit one pointer type because CDrawRoundText derives from CDrawText. For the
      // same reason the cast in FacesOf finds the round texts too.
      std::unique_ptr<CDrawText> text = round ? std::make_unique<CDrawRoundText>(CRect(100, y, 900, y + 800), "Rund")
                                              : std::make_unique<CDrawText>(CRect(100, y, 1500, y + 200), "Text");
      text->SetFaceName(face);
      project->GetPage(0)->GetSheet(0)->AddObject(std::move(text), true);
      // The step of 900 is more than the 800 units of the taller kind, so the texts do not
      // overlap.
      y += 900;
    }
    ASSERT_TRUE(project->SaveAs(InstalledTemplate(path).string(), false, false));
  }
  // The face names of the texts of the template's user copy (installed when none).
  std::vector<std::string> FacesOf(const std::string& path) {
    const fs::path user = User(path + ".kdt");
    an::WalkItem item{type_, category_, path, (fs::exists(user) ? user : InstalledTemplate(path)).string()};
    std::unique_ptr<CXmlProject> project = an::LoadTemplate(item);
    std::vector<std::string> faces;
    if (!project) return faces;
    // Objects come in the order they were added, so the faces can be compared by position: for
    // \k\t0 the plain text first, the round one second.
    for (const auto& object : project->GetPage(0)->GetSheet(0)->GetObjectList())
      if (auto* text = dynamic_cast<CDrawText*>(object.get())) faces.push_back(text->GetTextInfo()->GetFaceName());
    return faces;
  }
  void RunFonts(int objectType, const std::vector<std::pair<std::string, std::string>>& pairs,
                const fs::path& report) {
    CGridCtrl& grid = fonts_->GetPairGrid();
    // Rows of an earlier run would still count as pairs, so the grid is cleared first. Row 0 is
    // the heading, which is why pair i goes into row i + 1.
    fonts_->SendMessage(WM_COMMAND, MAKEWPARAM(CATChangeFontPage::IDC_CLEAR, BN_CLICKED), 0);
    for (size_t i = 0; i < pairs.size(); ++i) {
      grid.SetItemText(int(i) + 1, 0, pairs[i].first);
      grid.SetItemText(int(i) + 1, 1, pairs[i].second);
    }
    dynamic_cast<CComboBox*>(fonts_->GetDlgItem(CATChangeFontPage::IDC_OBJECT_TYPE))->SetCurSel(objectType);
    dynamic_cast<CComboBox*>(fonts_->GetDlgItem(an::IDC_AT_KIND))->SetCurSel(0);
    fonts_->Frame().m_strReportPath = report.string();
    // The preview is checked when the page opens, as the first test below asserts; these runs
    // switch it off.
    fonts_->Frame().m_bPreview = 0;
    fonts_->UpdateData(FALSE);
    fonts_->SendMessage(WM_COMMAND, MAKEWPARAM(an::IDC_AT_START, BN_CLICKED), 0);
  }

  CATChangeFontPage* fonts_ = nullptr;
  EditingHost host_;
};

TEST_F(TemplateAnalysisFontsTest, ReplacesFaceNamesInTheObjectsOfTheChosenKind) {
  EXPECT_EQ(fonts_->IsDlgButtonChecked(an::IDC_AT_PREVIEW), UINT(BST_CHECKED));
  const auto installed = InstalledBytes();
  // "Arial" matches "ARIAL"; round texts are no texts; the half-filled row ends the pairs.
  RunFonts(0, {{"Arial", "Helvetica"}, {"Times", ""}, {"Verdana", "Tahoma"}}, out_ / "fonts.txt");
  EXPECT_EQ(FacesOf("\\k\\t0"), (std::vector<std::string>{"Helvetica", "Arial"}));
  // The Verdana row is complete but stands behind the half-filled Times row, so it is not read.
  // Neither template is changed, and neither gets a user's copy.
  EXPECT_EQ(FacesOf("\\k\\t2"), std::vector<std::string>{"Verdana"});
  EXPECT_FALSE(fs::exists(User("\\k\\t1.kdt")));
  EXPECT_FALSE(fs::exists(User("\\k\\t2.kdt")));
  EXPECT_EQ(ReadFile(out_ / "fonts.txt"),
            "REPORT START: \n\tKarten\n\tfür Blanko-Papier\n\\k\\t0.kdt\nREPORT END: (Karten,für Blanko-Papier)\n\n");
  CGridCtrl& results = fonts_->GetResultGrid();
  EXPECT_EQ(results.GetItemText(0, 1), "Templates modified(1)");
  EXPECT_EQ(results.GetItemText(1, 0), "1");
  // The grid names the full path of the saved copy, while the report names the template by its
  // path in the catalogue.
  EXPECT_EQ(results.GetItemText(1, 1), User("\\k\\t0.kdt").string());
  EXPECT_EQ(results.GetItemText(2, 1), "");
  EXPECT_EQ(InstalledBytes(), installed);

  // "All types" takes the round text too.
  RunFonts(6, {{"arial", "Helvetica"}}, out_ / "fonts.txt");
  // This run starts from the user's copy of the run before: the plain text is Helvetica already
  // and just the round text changes. Reading the installed file again would work on ARIAL.
  EXPECT_EQ(FacesOf("\\k\\t0"), (std::vector<std::string>{"Helvetica", "Helvetica"}));

  // A replacement longer than a face name is cut, never inside a character.
  CGridCtrl& grid = fonts_->GetPairGrid();
  grid.SetItemText(1, 0, "Arial");
  // In UTF-8 this is 30 + 2 + 1 = 33 bytes. The face name of a LOGFONT holds 31 bytes and its
  // terminator, and byte 31 would be the first half of ü, so the cut falls back to 30.
  grid.SetItemText(1, 1, std::string(30, 'x') + "üy");
  StringList from, to;
  fonts_->ReadPairs(from, to);
  EXPECT_EQ(to, StringList{std::string(30, 'x')});
}

TEST_F(TemplateAnalysisFontsTest, EditTemplateOpensTheSelectedResultOnlyInProjectEditing) {
  RunFonts(0, {{"Arial", "Helvetica"}}, out_ / "fonts.txt");
  CGridCtrl& results = fonts_->GetResultGrid();
  auto click = [&](UINT id) { fonts_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  kv::MessageRecorder messages;
  // Nothing selected: nothing opens.
  host_.shown = true;
  click(CATChangeFontPage::IDC_EDIT_TEMPLATE);
  EXPECT_TRUE(host_.opened.empty());
  // Selects both columns of row 1, the first result below the heading.
  results.SetSelectedRange(1, 0, 1, 1);
  click(CATChangeFontPage::IDC_EDIT_TEMPLATE);
  EXPECT_EQ(host_.opened, std::vector<std::string>{User("\\k\\t0.kdt").string()});
  // The result is the user's own copy, so it is opened and saved under one path.
  EXPECT_EQ(host_.savedTo, host_.opened);
  host_.shown = false;
  click(CATChangeFontPage::IDC_EDIT_TEMPLATE);
  // Compares all messages since the recorder was made, so it also shows that the click without a
  // selection and the successful one raised none.
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Feature works only when \"Analyse tool\" is started from edit template mode"});
  EXPECT_EQ(host_.opened.size(), 1u);

  // "View properties" edits the listed copy.
  WhenModal([&] {
    auto* sheet = dynamic_cast<CDocPropSheet*>(CWnd::GetActiveWindow());
    ASSERT_NE(sheet, nullptr);
    sheet->GetSummaryPage().SetDlgItemText(CDocPropSummaryPage::IDC_SUBJECT, "Neue Schrift");
    sheet->PressButton(PSBTN_OK);
  });
  // This works although the host reports project editing as hidden: the properties need no open
  // editor.
  click(CATChangeFontPage::IDC_VIEW_PROPERTIES);
  EXPECT_EQ(SubjectOf("\\k\\t0"), "Neue Schrift");
  // The faces are still those of the font run, so the new subject was saved into the changed copy
  // and not into a fresh one made from the installed file, which would bring back ARIAL.
  EXPECT_EQ(FacesOf("\\k\\t0"), (std::vector<std::string>{"Helvetica", "Arial"}));
}

// A result the tool did not save (the month check without repair lists those) is an
// installed file: it opens, and what is saved from project editing goes to the user's copy.
TEST_F(TemplateAnalysisFontsTest, EditTemplateNeverSavesOverAnInstalledFile) {
  host_.shown = true;
  an::EditTemplateInProjectEditing(InstalledTemplate("\\k\\t1").string(), "");
  // A listed user's copy that is not there (yet) is read from the installed file.
  an::EditTemplateInProjectEditing(User("\\k\\t2.kdt").string(), "");
  // Both requests read an installed file and name the user's path as the target, although the
  // second was made with the user's path. No font run took place here, so that copy does not
  // exist.
  EXPECT_EQ(host_.opened, (std::vector<std::string>{InstalledTemplate("\\k\\t1").string(),
                                                    InstalledTemplate("\\k\\t2").string()}));
  EXPECT_EQ(host_.savedTo, (std::vector<std::string>{User("\\k\\t1.kdt").string(), User("\\k\\t2.kdt").string()}));
}

TEST_F(TemplateAnalysisFontsTest, TheMonthCheckWithoutCalendarsEmptiesItsListAndEnds) {
  CCheckMonthFontDlg dialog;
  ASSERT_TRUE(dialog.Create(IDD_CHECK_MONTH_FONT, nullptr));
  EXPECT_EQ(dialog.GetWindowText(), "Check months");
  EXPECT_EQ(dialog.IsDlgButtonChecked(CCheckMonthFontDlg::IDC_REPAIR), UINT(BST_CHECKED));
  CGridCtrl& results = dialog.GetResultGrid();
  EXPECT_EQ(results.GetRowCount(), 30);
  // Stands for a result of an earlier run. It must be gone afterwards even though this run finds
  // no calendar to check.
  results.SetItemText(1, 1, "alt");
  dialog.Run();
  EXPECT_EQ(results.GetRowCount(), CCheckMonthFontDlg::kResultRows);
  EXPECT_EQ(results.GetItemText(1, 1), "");
  kv::MessageRecorder messages;
  // The host's flag still has its initial value, false, so the dialog answers with its message and
  // opens nothing.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CCheckMonthFontDlg::IDC_EDIT_TEMPLATE, BN_CLICKED), 0);
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Feature works only when dialog is started from edit template mode"});
  // "Close" hides the window and keeps it.
  dialog.ShowWindow(SW_SHOW);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_TRUE(IsWindow(dialog.GetSafeHwnd()));
}

TEST_F(TemplateAnalysisPropertiesTest, TheAlbumsPageListsTheAlbumsOfCategoriesAndResourceTypes) {
  // The settings say where the photos are installed, so they are written before LoadResTypes; the
  // page takes its list of kinds from what is loaded when it is first shown.
  settings_.WriteProfileInt("Settings", "PictureInstallType", 0);
  settings_.WriteProfileString("Settings", "PictureDataPath", "\\Fotos");
  ASSERT_TRUE(manager_->LoadResTypes());
  // The page fills its selectors when it is first shown.
  CAnalyseTemplatesPropSheet sheet(CAnalyseTemplatesPropSheet::kCaption);
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION));
  CATAlbumsPage& albums = sheet.GetAlbumsPage();
  ASSERT_TRUE(sheet.SetActivePage(&albums));
  auto run = [&](UINT button, const fs::path& report) {
    albums.Frame().m_strReportPath = report.string();
    albums.UpdateData(FALSE);
    albums.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  };
  EXPECT_EQ(albums.GetDlgItemText(CATAlbumsPage::IDC_START_RESOURCES), "Start Analyze");
  auto* types = dynamic_cast<CComboBox*>(albums.GetDlgItem(an::IDC_AT_PRJ_TYPE));
  // The catalogue has one project type, so the list holds that type and the entry for all of them
  // at index 1.
  ASSERT_EQ(types->GetCount(), 2);
  EXPECT_EQ(types->GetLBText(1), "All categories");
  types->SetCurSel(1);
  run(CATAlbumsPage::IDC_START_TEMPLATES, out_ / "alben.txt");
  // Design-paper categories are not listed.
  EXPECT_EQ(ReadFile(out_ / "alben.txt"), "REPORT START: \n\tKarten\n\n\tKarte A4\n\t\tGrüße\nREPORT END: (Karten)\n\n");
  // The same button now writes a table: the extension of the report path decides the format.
  run(CATAlbumsPage::IDC_START_TEMPLATES, out_ / "alben.csv");
  CSpreadSheet csv((out_ / "alben.csv").string(), "", false);
  std::vector<std::vector<std::string>> rows;
  // Rows of the sheet are numbered from 1, and row 1 is the heading. An empty cell at the end of a
  // row is not read back, so the category row has one value, while the album row keeps its empty
  // first cell.
  for (int row = 1; row <= csv.GetTotalRows(); ++row) {
    std::vector<std::string> values;
    ASSERT_TRUE(csv.ReadRow(values, row));
    rows.push_back(values);
  }
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"Text", "Album"}, {"Karte A4"}, {"", "Grüße"}}));

  // One block per resource type; a kind the installation lacks gives an empty block.
  auto* resTypes = dynamic_cast<CComboBox*>(albums.GetDlgItem(CATAlbumsPage::IDC_RES_TYPE));
  // Nine kinds and the entry for all of them, which therefore has index 9.
  ASSERT_EQ(resTypes->GetCount(), 10);
  EXPECT_EQ(resTypes->GetLBText(9), "All resources");
  resTypes->SetCurSel(0);  // backgrounds, which this installation has not
  run(CATAlbumsPage::IDC_START_RESOURCES, out_ / "typ.txt");
  EXPECT_EQ(ReadFile(out_ / "typ.txt"), "REPORT START: \n\t\n\nREPORT END: ()\n\n");
  resTypes->SetCurSel(9);
  run(CATAlbumsPage::IDC_START_RESOURCES, out_ / "alle.txt");
  std::list<CResType*> all;
  manager_->GetResTypes(all);
  std::string expected;
  for (const CResType* type : all) {
    expected += "REPORT START: \n\t" + type->GetName() + "\n\n";
    for (const CKVAlbum* album : type->GetAlbumList()) expected += "\t" + album->GetTitle() + "\n";
    expected += "REPORT END: (" + type->GetName() + ")\n\n";
  }
  // Guards the comparison below: with no types the expected text would be empty and would match an
  // empty report.
  EXPECT_FALSE(all.empty());
  EXPECT_EQ(ReadFile(out_ / "alle.txt"), expected);

  kv::MessageRecorder messages;
  run(CATAlbumsPage::IDC_START_TEMPLATES, out_ / "fehlt" / "alben.txt");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Error opening file " + (out_ / "fehlt" / "alben.txt").string()});
}

// A calendar type (id 12) with a month whose Sundays are larger than its other days and
// one whose sizes are equal.
class TemplateAnalysisMonthTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    // The type's id is set before MakeType builds the type; the calendar id is what makes the
    // month check look at these templates.
    typeId_ = 12;
    MakeType("<album name=\"Monate\"><family path=\"\\k\\m0\" tpl=\"true\"/>"
             "<family path=\"\\k\\m1\" tpl=\"true\"/></album>");
    // Sunday at 14 points against 12 for normal days: this is the template to be listed. The next
    // one has 12 for both and must be left alone.
    MakeMonthTemplate("\\k\\m0", 14);
    MakeMonthTemplate("\\k\\m1", 12);
    ASSERT_TRUE(dialog_.Create(IDD_CHECK_MONTH_FONT, nullptr));
  }
  void MakeMonthTemplate(const std::string& path, int sundayPoints) {
    std::unique_ptr<CXmlProject> project = category_->CreateProject();
    ASSERT_NE(project, nullptr);
    auto month = std::make_unique<CDrawMonth>(CRect(100, 100, 1500, 1200), 1, 1);
    AddDayFormat(*month, kDayTypeNormal, 12);
    AddDayFormat(*month, kDayTypeSunday, sundayPoints);
    project->GetPage(0)->GetSheet(0)->AddObject(std::move(month), true);
    fs::create_directories(InstalledTemplate(path).parent_path());
    ASSERT_TRUE(project->SaveAs(InstalledTemplate(path).string(), false, false));
  }
  static void AddDayFormat(CDrawMonth& month, int id, int points) {
    auto format = std::make_unique<CTextFormat>();
    format->TypeId = id;
    LOGFONT font = *format->GetLogFont();
    // Turns points into tenths of a millimetre, 254 to the inch and 72 points to the inch; the
    // added 36 rounds to the nearest unit. 14 points give 3592 / 72 = 49 and 12 points give 3084 /
    // 72 = 42. The minus sign makes it a character height, as LOGFONT defines it.
    font.lfHeight = -(points * 254 + 36) / 72;
    format->SetLogFont(font);
    month.GetObjectInfo()->AddTextFormat(std::move(format));
  }
  // The Sunday and normal-day heights of the month in the file.
  std::pair<int, int> Heights(const fs::path& file) {
    an::WalkItem item{type_, category_, "", file.string()};
    std::unique_ptr<CXmlProject> project = an::LoadTemplate(item);
    // A file that does not load gives two equal zeros, and so does a file without a month that has
    // both formats. A caller that compares the heights has to rule out zero first.
    if (!project) return {0, 0};
    for (const auto& object : project->GetPage(0)->GetSheet(0)->GetObjectList())
      if (auto* month = dynamic_cast<CDrawMonth*>(object.get()))
        if (month->FindTextFormat(kDayTypeSunday) && month->FindTextFormat(kDayTypeNormal))
          return {month->FindTextFormat(kDayTypeSunday)->GetLogFont()->lfHeight,
                  month->FindTextFormat(kDayTypeNormal)->GetLogFont()->lfHeight};
    return {0, 0};
  }

  CCheckMonthFontDlg dialog_;
};

TEST_F(TemplateAnalysisMonthTest, ListsTheLargerSpecialDaysAndRepairsThemOnlyWhenAsked) {
  const auto installed = InstalledBytes();
  CGridCtrl& results = dialog_.GetResultGrid();
  // Cleared: listed, nothing saved.
  dialog_.CheckDlgButton(CCheckMonthFontDlg::IDC_REPAIR, BST_UNCHECKED);
  dialog_.Run();
  // Without repair there is no copy to name, so the list shows the installed file.
  EXPECT_EQ(results.GetItemText(1, 1), InstalledTemplate("\\k\\m0").string());
  EXPECT_EQ(results.GetItemText(2, 1), "");
  EXPECT_FALSE(fs::exists(User("\\k\\m0.kdt")));
  // Both templates were looked at, although just one is listed.
  EXPECT_EQ(dialog_.GetDlgItemText(an::IDC_AT_PROCESSED), "2 / 2");
  EXPECT_EQ(dialog_.GetDlgItemText(an::IDC_AT_TEMPLATE), "Finished");
  // Checked: the sizes are made equal in the user's copy.
  dialog_.CheckDlgButton(CCheckMonthFontDlg::IDC_REPAIR, BST_CHECKED);
  dialog_.Run();
  EXPECT_EQ(results.GetItemText(1, 0), "1");
  EXPECT_EQ(results.GetItemText(1, 1), User("\\k\\m0.kdt").string());
  EXPECT_EQ(results.GetItemText(2, 1), "");
  const auto [sunday, normal] = Heights(User("\\k\\m0.kdt"));
  // Rules out the pair of zeros that Heights returns on failure, which would pass the comparison
  // below.
  EXPECT_NE(normal, 0);
  EXPECT_EQ(sunday, normal);
  EXPECT_FALSE(fs::exists(User("\\k\\m1.kdt")));
  EXPECT_EQ(InstalledBytes(), installed);
}

}  // namespace
