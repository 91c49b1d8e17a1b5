// The whole way of a user through the main window, in one process: the main screen, a
// project type, a template, project editing with an object dragged by the mouse, back to
// the main screen with the project saved, and the saved file opened again. A picture of
// the main window is kept after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "calendar/DrawMonth.h"
#include "calendar/DrawYear.h"
#include "calendar/HolidayManager.h"
#include "calendar/KVDictionary.h"
#include "document/ProjectName.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "output/ExportMgr.h"
#include "output/PDFExportDlg.h"
#include "platform/MessageBox.h"
#include "platform/ui/Shell.h"
#include "shell/panes/CategWnd.h"
#include "shell/editing/DrawTool.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/editing/TemplatesView.h"
#include "templates/selection/PreviewObj.h"
#include "templates/selection/SelTypeGroupWnd.h"
#include "templates/selection/SelectTypeView.h"
#include "tests/calendar/MonthPrintCheck.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/shell/support/MainWndFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/XMLListCtrl.h"

namespace {
namespace fs = std::filesystem;

class WholePathTest : public kv::test::MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The templates' cliparts are pictures.
    LoadPicturePlugins();
  }
  void Picture(const std::string& step) {
    kv::PumpUiEvents();
    kv::uitest::SavePng(kv::uitest::Grab(main_), kv::uitest::ArtefactFolder() / ("whole_path_" + step + ".png"));
  }
  // The item of a thumbnail view that stands for `object`.
  static CPreviewObj* ItemOf(const CThumbnailView& view, const CObject* object) {
    for (const auto& item : view.GetItems())
      if (item->GetObject() == object) return item.get();
    return nullptr;
  }
  // The row of the first category entry that `wanted` accepts; -1 for none.
  template <class Wanted>
  static int RowOf(CXMLListCtrl* list, Wanted wanted) {
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (auto* category = dynamic_cast<CKVCategory*>(reinterpret_cast<CObject*>(list->GetItemData(i)));
          category && wanted(category))
        return i;
    return -1;
  }
  static void ClickRow(CXMLListCtrl* list, int row) {
    RECT rect{};
    ASSERT_TRUE(list->GetItemRect(row, &rect, LVIR_BOUNDS));
    kv::uitest::Click(list, CRect(rect).CenterPoint());
    kv::uitest::Pump();
  }
  static void ClickItem(CThumbnailView* view, const CPreviewObj& item) {
    kv::uitest::Click(view, item.GetRect().CenterPoint());
    kv::uitest::Pump();
  }
  CTemplatesView* EditingView() const {
    auto* pane = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
    return pane ? pane->GetTemplatesView() : nullptr;
  }
  // The first rectangle of the current side.
  static CDrawRect* FirstRectangle() {
    CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
    if (!sheet) return nullptr;
    for (const auto& object : sheet->GetObjectList())
      if (auto* rect = dynamic_cast<CDrawRect*>(object.get())) return rect;
    return nullptr;
  }
};

TEST_F(WholePathTest, FromTheMainScreenToAReopenedProjectWithADraggedObject) {
  if (!kv::test::HaveCommand("unzip") || !kv::test::HaveCommand("xmllint"))
    GTEST_SKIP() << "unzip and xmllint are needed";
  kv::MessageRecorder messages;
  Enter(APPMODE_SELECT_TYPE);
  Picture("1_main_screen");

  // The card type, clicked in the type view; the template button moves on.
  auto* typePane = dynamic_cast<CSelTypeGroupWnd*>(main_->GetSelTypeGroupWnd());
  ASSERT_NE(typePane, nullptr);
  CSelectTypeView* types = typePane->GetSelectView();
  ASSERT_NE(types, nullptr);
  CPrjType* cards = objects_->FindPrjType(1);
  ASSERT_NE(cards, nullptr);
  CPreviewObj* typeItem = ItemOf(*types, cards);
  ASSERT_NE(typeItem, nullptr);
  ClickItem(types, *typeItem);
  EXPECT_EQ(types->GetSelectedObject(), cards);
  Command(CMainWnd::kNavTemplate);
  ASSERT_EQ(Mode(), APPMODE_SELECT_TEMPLATE);
  EXPECT_EQ(main_->GetCurrentPrjType(), cards);

  // In the category window the category that holds the greeting cards, then that album,
  // each clicked; the template view shows the album and its first family is clicked; the
  // project button builds the project.
  CCategWnd* categories = CCategWnd::OfGroup(*main_, CMainWnd::kGroupSelTpl);
  ASSERT_NE(categories, nullptr);
  CXMLListCtrl* typeList = categories->GetTypeListBox();
  CXMLListCtrl* albumList = categories->GetAlbumListBox();
  ASSERT_TRUE(typeList && albumList);
  const int categoryRow = RowOf(typeList, [](CKVCategory* c) { return c->HasAlbum("Grußkarten"); });
  ASSERT_GE(categoryRow, 0) << "no category of greeting cards listed";
  ClickRow(typeList, categoryRow);
  CKVCategory* category = main_->GetCurrentCategory();
  ASSERT_NE(category, nullptr);
  EXPECT_TRUE(category->HasAlbum("Grußkarten"));
  int albumRow = -1;
  for (int i = 0; i < albumList->GetItemCount(); ++i)
    if (albumList->GetItemText(i, 0) == "Grußkarten") albumRow = i;
  ASSERT_GE(albumRow, 0);
  ClickRow(albumList, albumRow);
  CTplAlbum* album = main_->GetCurrentTplAlbum();
  ASSERT_NE(album, nullptr);
  EXPECT_EQ(album->GetName(), "Grußkarten");
  CSelectTplView* templates = TemplateView();
  ASSERT_NE(templates, nullptr);
  ASSERT_FALSE(album->GetFamilies().empty());
  ASSERT_TRUE(kv::uitest::WaitFor([&] { return templates->GetItems().size() == album->GetFamilies().size(); }));
  CXmlTplFamily* family = album->GetFamilies().front().get();
  CPreviewObj* familyItem = ItemOf(*templates, family);
  ASSERT_NE(familyItem, nullptr);
  ClickItem(templates, *familyItem);
  EXPECT_EQ(templates->GetSelectedObject(), family);
  Picture("2_template");
  Command(CMainWnd::kNavProject);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  CXmlProject* project = Current();
  ASSERT_NE(project, nullptr);
  EXPECT_FALSE(project->IsModified());
  Picture("3_editing");
  // A project made from a template has no name yet: the title, the PDF export and the
  // print job call it "Unbenannt", and the export goes to the documents folder.
  EXPECT_EQ(main_->GetWindowText(), "Unbenannt - Kolvane Lunavel 2008");
  EXPECT_EQ(kv::ProjectDisplayName(project), "Unbenannt");
  {
    CExportMgr exports;
    const fs::path documents = kv::UserFolder(kv::UserFolderKind::kDocuments);
    EXPECT_EQ(CPDFExportDlg(project).GetTarget(), (documents / "Unbenannt.pdf").string());
  }

  // The rectangle dragged by its left edge, where nothing lies over it.
  CTemplatesView* view = EditingView();
  ASSERT_NE(view, nullptr);
  // Project editing shows the whole page at best view.
  CRect client;
  view->GetClientRect(&client);
  CRect page(view->GetPageOrigin(), CTemplatesView::GetCurrentPage()->GetSize());
  view->DocToClientRect(page);
  EXPECT_TRUE(client.PtInRect(page.TopLeft()) && client.PtInRect(page.BottomRight() - CPoint(1, 1)))
      << "page " << page.left << "," << page.top << "-" << page.right << "," << page.bottom << " in " << client.Width()
      << "x" << client.Height();
  CDrawRect* rect = FirstRectangle();
  ASSERT_NE(rect, nullptr);
  const CRect before = rect->GetRect();
  // Page units are logical units after the page origin.
  CPoint grip = CPoint(before.left + 20, before.CenterPoint().y) + view->GetPageOrigin();
  view->DocToClientPoint(grip);
  const CPoint to = grip + CPoint(-60, 40);
  kv::uitest::MouseDown(kv::uitest::ToScreen(view, grip));
  kv::uitest::MouseMove(kv::uitest::ToScreen(view, grip + CPoint(-30, 20)), kv::uitest::kLeft);
  kv::uitest::MouseMove(kv::uitest::ToScreen(view, to), kv::uitest::kLeft);
  kv::uitest::MouseUp(kv::uitest::ToScreen(view, to));
  kv::uitest::Pump();
  const CRect dragged = rect->GetRect();
  ASSERT_NE(dragged, before) << "the drag did not move the rectangle";
  EXPECT_EQ(dragged.Size(), before.Size());
  EXPECT_LT(dragged.left, before.left);
  EXPECT_GT(dragged.top, before.top);
  EXPECT_TRUE(project->IsModified());
  Picture("4_dragged");

  // The main-screen button: the save question, Yes, and the save dialog with a name.
  const fs::path saved = dir_ / "Meine Karte.kdp";
  messages.QueueAnswer(IDYES);
  kv::uitest::ShownFileDialog shown;
  kv::uitest::WhenModal([&] {
    kv::uitest::ReadFileDialog(shown);
    kv::uitest::AnswerFileDialog(true, saved.string());
  });
  Command(CMainWnd::kNavType);
  // The save dialog offers the project's name, in German.
  EXPECT_EQ(shown.name, "Unbenannt");
  EXPECT_TRUE(shown.Shows("Abbrechen")) << testing::PrintToString(shown.texts);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TYPE);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0].rfind("Sie wechseln nun in einen anderen Programm-Modus.", 0), 0u);
  ASSERT_TRUE(fs::exists(saved)) << "nothing saved";
  // Saved is saved: the project, still current, asks nobody again.
  EXPECT_FALSE(project->IsModified());
  Picture("5_saved");

  // The archive and every XML member of it pass the outside tools.
  int status = -1;
  const std::string listing = kv::test::RunCommand("unzip -l '" + saved.string() + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << listing;
  const fs::path unpacked = dir_ / "entpackt";
  kv::test::RunCommand("unzip -q -o '" + saved.string() + "' -d '" + unpacked.string() + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  int xmlMembers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(unpacked)) {
    if (entry.path().extension() != ".xml") continue;
    ++xmlMembers;
    const std::string said = kv::test::RunCommand("xmllint --noout '" + entry.path().string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << entry.path() << ": " << said;
  }
  EXPECT_GE(xmlMembers, 1) << listing;

  // Open on the main screen: the project comes back into editing with the rectangle
  // where it was dragged.
  messages.Clear();
  messages.QueueAnswer(IDCANCEL);  // should a question come after all, it ends the command
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, saved.string()); });
  Command(1050);
  const auto said = [&] {
    std::string all;
    for (const std::string& text : messages.Texts()) all += text + "\n";
    return all;
  };
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT) << said();
  EXPECT_TRUE(messages.Texts().empty()) << said();
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(main_->GetCurrentPrjType(), cards);
  EXPECT_EQ(main_->GetCurrentCategory(), category);
  CDrawRect* reopened = FirstRectangle();
  ASSERT_NE(reopened, nullptr);
  EXPECT_NE(reopened, rect);
  EXPECT_EQ(reopened->GetRect(), dragged);
  EXPECT_FALSE(Current()->IsModified());
  EXPECT_EQ(main_->GetWindowText(), "Meine Karte - Kolvane Lunavel 2008");
  Picture("6_reopened");
}

// A photo calendar: the wall calendar's first design opens at its cover; the month tool
// makes a calendar of the present month that Ctrl+Z takes away and Ctrl+Y brings back, the
// year tool a year text; saved and opened again, the objects are the same.
TEST_F(WholePathTest, AWallCalendarGetsAMonthCalendarAndAYearThatSurviveSaving) {
  if (!kv::test::HaveCommand("unzip")) GTEST_SKIP() << "unzip is needed";
  kv::test::BavarianCalendar calendar(2026);
  ASSERT_TRUE(calendar.loaded);
  kv::MessageRecorder messages;
  Enter(APPMODE_SELECT_TYPE);
  auto* typePane = dynamic_cast<CSelTypeGroupWnd*>(main_->GetSelTypeGroupWnd());
  ASSERT_NE(typePane, nullptr);
  CSelectTypeView* types = typePane->GetSelectView();
  CPrjType* calendars = objects_->FindPrjType(12);
  ASSERT_NE(calendars, nullptr);
  CPreviewObj* typeItem = ItemOf(*types, calendars);
  ASSERT_NE(typeItem, nullptr);
  ClickItem(types, *typeItem);
  Command(CMainWnd::kNavTemplate);
  ASSERT_EQ(Mode(), APPMODE_SELECT_TEMPLATE);
  CCategWnd* categories = CCategWnd::OfGroup(*main_, CMainWnd::kGroupSelTpl);
  ASSERT_NE(categories, nullptr);
  CXMLListCtrl* typeList = categories->GetTypeListBox();
  CXMLListCtrl* albumList = categories->GetAlbumListBox();
  const int categoryRow = RowOf(typeList, [](CKVCategory* c) { return c->GetName() == "Wandkalender A4 hoch"; });
  ASSERT_GE(categoryRow, 0) << "no wall calendar listed";
  ClickRow(typeList, categoryRow);
  int albumRow = -1;
  for (int i = 0; i < albumList->GetItemCount(); ++i)
    if (albumList->GetItemText(i, 0) == "Fotokalender") albumRow = i;
  ASSERT_GE(albumRow, 0);
  ClickRow(albumList, albumRow);
  CTplAlbum* album = main_->GetCurrentTplAlbum();
  ASSERT_NE(album, nullptr);
  CSelectTplView* templates = TemplateView();
  ASSERT_TRUE(kv::uitest::WaitFor([&] { return templates->GetItems().size() == album->GetFamilies().size(); }));
  CPreviewObj* familyItem = ItemOf(*templates, album->GetFamilies().front().get());
  ASSERT_NE(familyItem, nullptr);
  ClickItem(templates, *familyItem);
  Picture("calendar_1_template");
  Command(CMainWnd::kNavProject);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  CXmlProject* project = Current();
  ASSERT_NE(project, nullptr);
  ASSERT_EQ(project->GetPageCount(), 13);
  EXPECT_EQ(CTemplatesView::GetCurrentPage(), project->GetPage(0));
  CTemplatesView* view = EditingView();
  ASSERT_NE(view, nullptr);
  CXmlSheet* cover = CTemplatesView::GetCurrentSheet();
  ASSERT_NE(cover, nullptr);
  const size_t objectsBefore = cover->GetObjectList().size();

  // A drag from the button's tool, from the middle of the cover up and to the left.
  const auto drag = [&](const CPoint& fromPage, const CPoint& toPage) {
    CPoint from = fromPage + view->GetPageOrigin(), to = toPage + view->GetPageOrigin();
    view->DocToClientPoint(from);
    view->DocToClientPoint(to);
    kv::uitest::MouseDown(kv::uitest::ToScreen(view, from));
    kv::uitest::MouseMove(kv::uitest::ToScreen(view, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2)), kv::uitest::kLeft);
    kv::uitest::MouseMove(kv::uitest::ToScreen(view, to), kv::uitest::kLeft);
    kv::uitest::MouseUp(kv::uitest::ToScreen(view, to));
    kv::uitest::Pump();
  };
  static_cast<CWnd*>(main_)->OnCmdMsg(2517, 0, nullptr, false);
  ASSERT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kMonthTool);
  // The new calendar's sheet opens at the button-up; cancelled, it keeps its defaults.
  std::string monthCaption;
  kv::uitest::WhenModal([&] {
    kv::uitest::WaitFor([] { return dynamic_cast<CDialog*>(CWnd::GetActiveWindow()) != nullptr; }, 3000);
    auto* sheet = dynamic_cast<CDialog*>(CWnd::GetActiveWindow());
    if (!sheet) return;
    monthCaption = sheet->GetWindowText();
    sheet->EndDialog(IDCANCEL);
  });
  drag(CPoint(1900, 2800), CPoint(200, 1500));
  EXPECT_EQ(monthCaption, "Eigenschaften - Monat");
  ASSERT_EQ(cover->GetObjectList().size(), objectsBefore + 1);
  auto* month = dynamic_cast<CDrawMonth*>(cover->GetObjectList().back().get());
  ASSERT_NE(month, nullptr);
  ASSERT_NE(month->GetMonthObject(), nullptr);
  EXPECT_EQ(month->GetMonthObject()->GetDate().GetMonth(), COleDateTime::GetCurrentTime().GetMonth());
  EXPECT_GE(month->GetContent()->GetRowCount(), 4);
  Picture("calendar_2_month");
  view->SetFocus();
  kv::uitest::Key('Z', kv::uitest::kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(cover->GetObjectList().size(), objectsBefore);
  kv::uitest::Key('Y', kv::uitest::kCtrl);
  kv::uitest::Pump();
  ASSERT_EQ(cover->GetObjectList().size(), objectsBefore + 1);
  month = dynamic_cast<CDrawMonth*>(cover->GetObjectList().back().get());
  ASSERT_NE(month, nullptr);
  static_cast<CWnd*>(main_)->OnCmdMsg(2518, 0, nullptr, false);
  ASSERT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kYearTool);
  // The new year's dialog opens at the button-up; cancelled, the year keeps its defaults.
  std::string yearCaption;
  kv::uitest::WhenModal([&] {
    kv::uitest::WaitFor([] { return dynamic_cast<CDialog*>(CWnd::GetActiveWindow()) != nullptr; }, 3000);
    auto* dialog = dynamic_cast<CDialog*>(CWnd::GetActiveWindow());
    if (!dialog) return;
    yearCaption = dialog->GetWindowText();
    dialog->EndDialog(IDCANCEL);
  });
  drag(CPoint(1800, 1400), CPoint(300, 1250));
  EXPECT_EQ(yearCaption, "Jahr-Eigenschaften");
  auto* year = dynamic_cast<CDrawYear*>(cover->GetObjectList().back().get());
  ASSERT_NE(year, nullptr);
  std::string shown;
  year->GetDisplayText(shown);
  EXPECT_EQ(shown, "2026");
  Picture("calendar_3_year");

  const auto xmlOf = [](CDrawObj& object) {
    kv::test::XmlFixture xml;
    XmlElement element = object.WriteXml(xml.doc);
    AddChild(xml.root, element, -1);
    return xml.SaveAndLint();
  };
  const std::string monthXml = xmlOf(*month), yearXml = xmlOf(*year);
  const fs::path saved = dir_ / "Mein Kalender.kkp";
  messages.QueueAnswer(IDYES);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, saved.string()); });
  Command(CMainWnd::kNavType);
  ASSERT_TRUE(fs::exists(saved)) << "nothing saved";
  messages.Clear();
  messages.QueueAnswer(IDCANCEL);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, saved.string()); });
  Command(1050);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  CXmlSheet* reopened = Current()->GetPage(0)->GetSheet(0);
  ASSERT_EQ(reopened->GetObjectList().size(), objectsBefore + 2);
  const size_t n = reopened->GetObjectList().size();
  EXPECT_EQ(xmlOf(*reopened->GetObjectList()[n - 2]), monthXml);
  EXPECT_EQ(xmlOf(*reopened->GetObjectList()[n - 1]), yearXml);
  Picture("calendar_4_reopened");
}

}  // namespace
