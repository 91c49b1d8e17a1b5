// The document-properties sheet of a template: file facts, the summary it opens on,
// read-only outside authoring, the preview of its sheets, and saving once after a change.
#include <gtest/gtest.h>

#include <filesystem>

#include "CatalogueTestSupport.h"
#include "albums/MatItems.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRoundText.h"
#include "document/XmlProject.h"
#include "document/preview/PrjPreviewDocument.h"
#include "document/preview/PrjPreviewWnd.h"
#include "platform/MessageBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/UiTest.h"
#include "templates/selection/DocPropContentsPage.h"
#include "templates/selection/DocPropSheet.h"
#include "templates/selection/SelectionPane.h"

namespace {

using kv::uitest::WhenModal;

// The size is divided by 1024 and shown with two decimals and a comma: 1536 / 1024 gives 1,50.
// There is no step to a larger unit, so 1048576 bytes stay 1024,00KB.
TEST(DocPropGeneralPageTest, SizeAndTypeTexts) {
  struct Case {
    unsigned long long bytes;
    const char* text;
  };
  for (const Case& c :
       {Case{1536, "1,50KB (1536 bytes)"}, Case{0, "0,00KB (0 bytes)"}, Case{1048576, "1024,00KB (1048576 bytes)"}})
    EXPECT_EQ(CDocPropGeneralPage::FormatSize(c.bytes), c.text);
  // An extension unknown to the system falls back to its upper-case letters and "Datei". For txt
  // the exact description depends on the system, so the test only demands something other than the
  // fallback.
  EXPECT_EQ(CDocPropGeneralPage::FormatType("/tmp/vorlage.xyz"), "XYZ Datei");
  EXPECT_NE(CDocPropGeneralPage::FormatType("/tmp/brief.txt"), "TXT Datei");
}

// Keeps one template on disk together with the project loaded from it. Each test opens the sheet
// on that project and then compares the sheet, the project and the file.
class DocPropSheetTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    // MakeTemplate creates its project through the category, so the type has to be set up first.
    MakeType();
    MakeTemplate("\\k\\p", "Gruß", "Alter Titel");
    bool loaded = false;
    // The loader takes the full file name and the relative template path, and reports success
    // through the flag, which is what the setup checks.
    project_ = kv::templates::LoadTemplateProject(*category_, InstalledTemplate("\\k\\p").string(), "\\k\\p", &loaded);
    ASSERT_TRUE(loaded);
  }
  // Opens the sheet; inside it `inside` runs on the sheet, then OK is pressed.
  bool Edit(bool readOnly, const std::function<void(CDocPropSheet&)>& inside) {
    // Shows that the callback reached the sheet. Without it, a sheet that never opened would skip
    // every check in `inside` and the test could still pass.
    bool ran = false;
    // The callback is queued before the sheet opens because EditDocumentProperties returns only
    // once the sheet is closed. Capturing locals by reference works for the same reason: they are
    // still alive while the modal loop runs.
    WhenModal([&] {
      auto* sheet = dynamic_cast<CDocPropSheet*>(CWnd::GetActiveWindow());
      // A failed assertion leaves only this lambda, not the test, and `ran` then stays false.
      ASSERT_NE(sheet, nullptr);
      ran = true;
      inside(*sheet);
      sheet->PressButton(PSBTN_OK);
    });
    const bool saved = kv::templates::EditDocumentProperties(*project_, readOnly, nullptr);
    EXPECT_TRUE(ran);
    return saved;
  }
  std::unique_ptr<CXmlProject> project_;
};

TEST_F(DocPropSheetTest, OpensOnTheSummaryReadOnlyAndShowsTheFile) {
  // The file time is taken before the sheet opens, to show at the end that pressing OK wrote
  // nothing.
  const auto before = std::filesystem::last_write_time(InstalledTemplate("\\k\\p"));
  const bool saved = Edit(true, [&](CDocPropSheet& sheet) {
    EXPECT_EQ(sheet.GetWindowText(), "Dokument-Eigenschaften");
    EXPECT_EQ(sheet.GetActivePage(), &sheet.GetSummaryPage());
    CDocPropSummaryPage& summary = sheet.GetSummaryPage();
    EXPECT_EQ(summary.GetDlgItemText(CDocPropSummaryPage::IDC_TITLE), "Alter Titel");
    EXPECT_EQ(summary.GetDlgItemText(CDocPropSummaryPage::IDC_SUBJECT), "Gruß");
    EXPECT_EQ(summary.GetDlgItemText(CDocPropSummaryPage::IDC_PRJ_TYPE), "Karten");
    EXPECT_EQ(summary.GetDlgItemText(CDocPropSummaryPage::IDC_CATEGORY), "Karte A4");
    // Read-only is checked on the style of the edit fields, so their text can still be selected
    // and copied.
    for (UINT id : {1234u, 1235u, 1113u, 1114u, 1267u, 1268u})
      EXPECT_NE(summary.GetDlgItem(int(id))->GetStyle() & ES_READONLY, 0u) << id;
    // A property page gets its window when it is first activated, so the controls of this page can
    // be read only after the switch.
    sheet.SetActivePage(&sheet.GetGeneralPage());
    CDocPropGeneralPage& general = sheet.GetGeneralPage();
    EXPECT_EQ(general.GetDlgItemText(CDocPropGeneralPage::IDC_FILE_NAME), "p.kdt");
    // The expected text is formed from the real file size, since the size of the saved archive is
    // not fixed.
    const auto bytes = std::filesystem::file_size(InstalledTemplate("\\k\\p"));
    EXPECT_EQ(general.GetDlgItemText(CDocPropGeneralPage::IDC_SIZE), CDocPropGeneralPage::FormatSize(bytes));
    // The creation time differs from run to run, so it is enough that the label's placeholder text
    // has been replaced.
    EXPECT_NE(general.GetDlgItemText(CDocPropGeneralPage::IDC_CREATED), "Static");
    EXPECT_FALSE(general.GetDlgItem(CDocPropGeneralPage::IDC_ARCHIVE)->IsWindowEnabled());
    // "Vorschau" shows the template's first sheet over the place of its hidden box.
    EXPECT_EQ(sheet.GetPreviewPage().GetPreviewFrame(), nullptr);
    // Activating the page is what creates the preview frame; just before, it was still null.
    sheet.SetActivePage(&sheet.GetPreviewPage());
    CDocPropPreviewPage& preview = sheet.GetPreviewPage();
    CPrjPreviewWndFrame* frame = preview.GetPreviewFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(preview.GetDlgItem(CDocPropPreviewPage::IDC_PREVIEW_PLACE)->IsWindowVisible());
    // The preview shows the very project object being edited, not a second copy loaded from the
    // file.
    EXPECT_EQ(frame->GetDocument()->GetProject(), project_.get());
    EXPECT_EQ(frame->GetDocument()->GetCurrentPage(), 0);
    EXPECT_NE(frame->GetDocument()->GetZoomSurface(), nullptr);
    EXPECT_EQ(frame->GetToolBar().GetPageList().GetCount(), project_->GetPageCount());
  });
  // OK was pressed, but a read-only sheet reports that nothing was saved.
  EXPECT_FALSE(saved);
  EXPECT_EQ(std::filesystem::last_write_time(InstalledTemplate("\\k\\p")), before);
}

TEST_F(DocPropSheetTest, ChangedSummarySavesOnceAndReadsBack) {
  // The test program has no picture plug-ins for the previews the save adds.
  kv::MessageRecorder messages;
  const bool saved = Edit(false, [&](CDocPropSheet& sheet) {
    EXPECT_EQ(sheet.GetSummaryPage().GetDlgItem(1234)->GetStyle() & ES_READONLY, 0u);
    // Two fields change on the same page, and the one OK at the end of Edit has to bring both into
    // the project and the file.
    sheet.GetSummaryPage().SetDlgItemText(CDocPropSummaryPage::IDC_TITLE, "Neuer Titel");
    sheet.GetSummaryPage().SetDlgItemText(CDocPropSummaryPage::IDC_AUTHOR, "Anna");
  });
  EXPECT_TRUE(saved);
  // Saving clears the modified mark, so a caller would see no further changes to save.
  EXPECT_FALSE(project_->IsModified());
  EXPECT_EQ(project_->GetTitle(), "Neuer Titel");
  // Reads the saved file without the project classes, so an error shared by their reading and
  // writing would show. In index.xml, title and author are base64 over single-byte text. Where
  // python3 is missing this part is skipped.
  if (kv::test::HaveCommand("python3")) {
    // Starts at a failure value, so a command that sets no status does not count as a success.
    int status = -1;
    const std::string out = kv::test::RunCommand(
        "python3 -c \"import zipfile,sys,base64,xml.etree.ElementTree as E; "
        "r=E.fromstring(zipfile.ZipFile(sys.argv[1]).read('index.xml')); "
        "print(base64.b64decode(r.get('title')).decode('latin-1'), "
        "base64.b64decode(r.get('author')).decode('latin-1'))\" '" +
            InstalledTemplate("\\k\\p").string() + "'",
        &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Neuer Titel Anna"), std::string::npos) << out;
  }
}


// The texts of an item's children, in order.
std::vector<std::string> Children(const CTreeCtrl& tree, HTREEITEM item) {
  std::vector<std::string> texts;
  // Walks the direct children only; grandchildren need a call of their own.
  for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
    texts.push_back(tree.GetItemText(child));
  return texts;
}
// The index counts from 0. Past the last child the loop stops at null and null is returned, so a
// wrong index does not run on.
HTREEITEM Child(const CTreeCtrl& tree, HTREEITEM item, size_t index) {
  HTREEITEM child = tree.GetChildItem(item);
  while (child && index--) child = tree.GetNextSiblingItem(child);
  return child;
}

// "Inhalt": two two-sided sheets of paper, the colour of a plain background, objects by
// kind with their positions and mats, and the search in both directions.
TEST_F(DocPropSheetTest, ContentsListSheetsSidesAndObjectsAndFindItemsBothWays) {
  // A page of the project is one sheet of paper, "Blatt" in the tree, and its sheets are the two
  // sides, "Seite". There are two because the category is marked as having a verso.
  ASSERT_EQ(project_->GetPageCount(), 1);
  ASSERT_EQ(project_->GetPage(0)->GetSheetCount(), 2);
  // The copy is made before the first page gets its colour and objects, so the second sheet of
  // paper carries none of them.
  project_->AddPage(project_->GetPage(0)->Clone(project_.get(), nullptr));
  CXmlSheet* side = project_->GetPage(0)->GetSheet(0);
  ASSERT_FALSE(side->HasBackground());
  side->SetBackgroundColor(RGB(64, 128, 255));
  // Drawn from right to left, with a mat.
  auto text = std::make_unique<CDrawText>(CRect(900, 100, 300, 400), "Hallo Welt");
  auto mat = std::make_unique<CMatKVObj>();
  mat->SetUrl("\\Passepartouts\\oval.bmp");
  mat->SetRelativePath(true);
  text->SetMat(std::move(mat));
  // The side takes over the object, and the text has already taken over its mat, so neither
  // pointer may be used from here on.
  ASSERT_TRUE(side->AddObject(std::move(text), true));
  ASSERT_TRUE(side->AddObject(std::make_unique<CDrawRoundText>(CRect(100, 500, 700, 900), "Rund"), true));
  Edit(true, [&](CDocPropSheet& sheet) {
    sheet.SetActivePage(&sheet.GetContentsPage());
    CDocPropContentsPage& page = sheet.GetContentsPage();
    CTreeCtrl* tree = page.GetTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Children(*tree, TVI_ROOT), (std::vector<std::string>{"Blatt 1", "Blatt 2"}));
    HTREEITEM first = tree->GetRootItem(), second = tree->GetNextSiblingItem(first);
    EXPECT_EQ(Children(*tree, first), (std::vector<std::string>{"Seite", "Seite"}));
    EXPECT_EQ(Children(*tree, second), (std::vector<std::string>{"Seite", "Seite"}));
    HTREEITEM front = Child(*tree, first, 0);
    EXPECT_EQ(Children(*tree, front), (std::vector<std::string>{"Hintergrund", "Objekte"}));
    EXPECT_EQ(Children(*tree, Child(*tree, front, 0)), std::vector<std::string>{"Farbe = ( R:64, G:128, B:255 )"});
    HTREEITEM objects = Child(*tree, front, 1);
    const std::vector<std::string> kinds = Children(*tree, objects);
    // The side may already hold objects from the category, so the two new ones are looked up from
    // the end. This check must stop the test first, because the unsigned size() - 2 would wrap
    // around on a shorter list.
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2], "TEXT");
    EXPECT_EQ(kinds.back(), "TEXT") << "a round text";
    HTREEITEM written = Child(*tree, objects, kinds.size() - 2);
    // The rectangle is shown as it was given, without swapping its edges: the width is 300 - 900 =
    // -600 and the height 400 - 100 = 300.
    EXPECT_EQ(Children(*tree, written),
              (std::vector<std::string>{"Position links = 900, Oben = 100, Breite = -600, Höhe = 300",
                                        "Wert = Hallo Welt", "frame"}));
    // The mat is the third child of the text, labelled "frame", with its file and path kind below
    // it.
    EXPECT_EQ(Children(*tree, Child(*tree, written, 2)),
              (std::vector<std::string>{"file = \\Passepartouts\\oval.bmp", "relative path = true"}));

    // Backward from the first side of the second sheet: that sheet's own item comes first.
    tree->SelectItem(Child(*tree, second, 0));
    // The search follows the tree as it reads from top to bottom. Going backward from a first
    // child, the next item is its parent.
    page.Find(false, false);
    EXPECT_EQ(tree->GetSelectedItem(), second);
    // Typing the side's word from the first item selects the first side.
    tree->SelectItem(first);
    page.SetDlgItemText(CDocPropContentsPage::IDC_SEARCH_TEXT, "seite");
    // The search runs in answer to the changed text, so pending messages are handled before the
    // selection is read.
    kv::uitest::Pump();
    // The search ignores case and goes down into the children of the selected item, so "seite"
    // finds the first "Seite" below "Blatt 1".
    EXPECT_EQ(tree->GetSelectedItem(), front);
    // "Weitersuchen" goes on to the next side; a word no item has changes nothing.
    page.GetDlgItem(CDocPropContentsPage::IDC_FIND_NEXT)->SendMessage(BM_CLICK);
    // Between the two sides lies everything below the front side, its background and objects. None
    // of it contains the word, so the search passes over it.
    EXPECT_EQ(tree->GetSelectedItem(), Child(*tree, first, 1));
    page.SetDlgItemText(CDocPropContentsPage::IDC_SEARCH_TEXT, "nirgends");
    kv::uitest::Pump();
    EXPECT_EQ(tree->GetSelectedItem(), Child(*tree, first, 1));
  });
}

}  // namespace
