// The panes of type and template selection over a small skin of their own: the unit list,
// the side and command buttons, the labels and the selection label.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "SelectionTestSupport.h"
#include "albums/Occasion.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTest.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelTypeGroupWnd.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "templates/selection/SelectFamilyView.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectionHost.h"
#include "templates/selection/TplTypeManagerPropertyPage.h"
#include "templates/selection/WizardWarningDlg.h"
#include "ui/KVXTTipWindow.h"
#include "ui/SkinControls.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLProgressCtrl.h"
#include "ui/XMLScrollViewFrame.h"
#include "ui/XMLStatic.h"
#include "ui/XMLToolbar.h"

namespace {

// Skin fragment for a background of one colour. The colour is written as a decimal number, for
// example 16777215 for 0xFFFFFF, which is white.
std::string Zone(int color) {
  return "<ZONES><z0><unit type=\"color\" src=\"" + std::to_string(color) + "\" parentsize=\"true\"/></z0></ZONES>";
}
// The size and top are fixed, so callers choose just the id and the left edge. Steps of 24 leave a
// gap of 4 pixels between buttons 20 wide.
std::string Button(int id, int left) {
  return "<bmpbutton id=\"" + std::to_string(id) + "\" left=\"" + std::to_string(left) +
         "\" top=\"2\" width=\"20\" height=\"20\">" + Zone(255) + "</bmpbutton>";
}
std::string Radio(int id, int left) {
  return "<radiobutton id=\"" + std::to_string(id) + "\" left=\"" + std::to_string(left) +
         "\" top=\"2\" width=\"20\" height=\"20\">" + Zone(255) + "</radiobutton>";
}
// The text starts out empty, so whatever a test reads from the label later was put there by the
// pane.
std::string Label(int id, int top) {
  return "<text id=\"" + std::to_string(id) + "\" left=\"4\" top=\"" + std::to_string(top) +
         "\" width=\"150\" height=\"16\" text=\"\" textcolor=\"0\" fontsize=\"12\" halign=\"0\" valign=\"0\" "
         "multiline=\"false\"/>";
}
// Wraps the children in a window node of class toolbar, the class name by which PaneHostWnd
// recognises what it has to create.
std::string Toolbar(int id, int top, const std::string& children) {
  return "<window id=\"" + std::to_string(id) + "\" type=\"toolbar\" class=\"toolbar\" left=\"0\" top=\"" +
         std::to_string(top) + "\" width=\"600\" height=\"100\">" + Zone(12632256) + children + "</window>";
}

// Both toolbars, a stand-in for the category window with its labels, and a progress bar.
std::string PaneSkin(int unitList, const std::string& view = "selecttpl") {
  // The parts are stacked without overlap: toolbars at 0, 100 and 200, the progress bar at 300 and
  // the view's frame at 320. The unit list's id and the view's class are parameters because the
  // template pane and the family pane use different ones.
  return "<wndgroup id=\"2\" visible=\"true\">" +
         Toolbar(1046, 0, Button(3001, 0) + Button(3006, 24) + Button(3007, 48) + Button(777, 72) + Button(790, 96)) +
         Toolbar(1047, 100,
                 "<combobox id=\"" + std::to_string(unitList) +
                     "\" left=\"0\" top=\"2\" width=\"100\" height=\"120\" edit=\"false\"/>" + Button(2250, 110) +
                     Button(2251, 134) + "<radiowndgroup>" + Radio(3009, 160) + Radio(3010, 184) + "</radiowndgroup>" +
                     Label(3085, 30) + Button(2010, 210)) +
         Toolbar(1050, 200, Label(3080, 0) + Label(3081, 20) + Label(3082, 40) + Label(3083, 60) + Label(3084, 80)) +
         "<progressctrl id=\"1070\" left=\"0\" top=\"300\" width=\"100\" height=\"10\" orientation=\"false\"/>"
         "<window id=\"1060\" type=\"frame\" class=\"scrollviewframe\" left=\"0\" top=\"320\" width=\"500\" "
         "height=\"300\">" +
         Zone(16777215) + "<scrollview class=\"" + view + "\">" + Zone(13421772) +
         "</scrollview></window>"
         "</wndgroup>";
}

// The main window's stand-in: makes the toolbars of its panes.
class PaneHostWnd : public CXMLDibWnd {
 protected:
  // Nodes of any other class go to the base class. For a toolbar the result is null when the
  // window could not be created, so the caller never gets a toolbar without a window.
  CWnd* CreateWindowFromNode(const XmlElement& element) override {
    if (kv::skin::TextAttr(element, "class") != "toolbar") return CXMLDibWnd::CreateWindowFromNode(element);
    auto* toolbar = new CXMLToolbar;
    return CreateSkinnedChild(toolbar, this, element, WS_CHILD | WS_VISIBLE) ? toolbar : nullptr;
  }
};

using PaneHost = kv::test::RecordingSelectionHost;

// Provides a skinned main window and a host that records what the panes ask of it. Each test
// creates its pane as a local and shows it through ShowPane.
class SelectionPanesTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    kv::RegisterSkinnedControls();
    MakeType("<album name=\"Grüße\"/>");
    settings_.WriteProfileString("Settings", "ST", "");
    manager_->LoadResTypes();
    host_.type = type_;
    host_.category = category_;
    host_.typePane = &typePane_;
    // Lets the skin create the real views by class name, with this fixture's host behind them.
    // Other names, such as selectwizard, yield no view. The lambda captures this, so TearDown has
    // to remove it.
    CXMLScrollViewFrame::SetViewFactory([this](const std::string& name) -> CXMLScrollView* {
      if (name == "selectfamily") return new CSelectFamilyView(&host_);
      return name == "selecttpl" ? new CSelectTplView(&host_) : nullptr;
    });
    // The document is kept in a member, so the node given to the window outlives SetUp.
    hostDoc_ = Parse("<window class=\"panehost\" width=\"600\" height=\"640\">" + Zone(16777215) + "</window>");
    // A skinned window deletes itself with its window.
    wnd_ = new PaneHostWnd;
    // Skin and size are set before CreateEx, so the window has them when it is created.
    wnd_->SetSkinNode(GetRootElement(hostDoc_));
    wnd_->SetSize(600, 640);
    ASSERT_TRUE(wnd_->CreateEx(0, nullptr, "Haupt", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 640), nullptr, 0));
    host_.main = wnd_;
  }
  // A test's local pane is already destroyed at this point, while the window is still there. wnd_
  // must not be used after DestroyWindow, as the object deletes itself.
  void TearDown() override {
    if (wnd_ && wnd_->GetSafeHwnd()) wnd_->DestroyWindow();
    CXMLScrollViewFrame::SetViewFactory(nullptr);
    kv::uitest::Pump();
    CatalogueFixture::TearDown();
  }
  // Goes through a real file, because the loader takes a path. The counter gives each call its own
  // name, skin1.xml, skin2.xml and so on, so no skin overwrites an earlier one.
  XmlDocument Parse(const std::string& xml) {
    const fs::path file = settingsDir_ / ("skin" + std::to_string(++files_) + ".xml");
    kv::test::WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml);
    return LoadXmlDocument(file.string());
  }
  // The pane made from the skin and shown.
  template <class Pane>
  void ShowPane(Pane& pane, int unitList, const std::string& view = "selecttpl") {
    // A second call replaces the document of the first, so a test works with one skin at a time.
    // The skin and the parent are set before Show, which creates the controls from them.
    paneDoc_ = Parse(PaneSkin(unitList, view));
    pane.SetSkinNode(GetRootElement(paneDoc_));
    pane.SetParentWnd(wnd_);
    pane.Show(true);
  }
  CWnd* Control(CSelectionPane& pane, int toolbar, int id) {
    return CSelectionPane::ToolbarControl(pane.FindToolbar(toolbar), id);
  }
  std::string LabelText(CSelectionPane& pane, int id) {
    auto* label = dynamic_cast<CXMLStatic*>(pane.FindCategoryControl(id));
    return label ? label->GetText() : "<none>";
  }
  // Adds a further unit to the category; verso says whether it has a back side.
  void AddUnit(int id, const std::string& name, bool verso) {
    CKVCategory::CUnit unit;
    unit.SetId(id);
    unit.SetName(name);
    unit.SetVerso(verso);
    category_->AddUnit(unit);
  }

  int files_ = 0;
  XmlDocument hostDoc_, paneDoc_;
  PaneHostWnd* wnd_ = nullptr;
  // The host and the type pane refer to each other: the pane gets the host's address here, and
  // SetUp stores the pane's address in the host.
  PaneHost host_;
  CSelTypeGroupWnd typePane_{&host_};
};

// With a single unit there is nothing to choose, so the list and its two buttons are hidden and
// the list is not even filled. A second unit brings them back.
TEST_F(SelectionPanesTest, UnitListShowsOnlyForSeveralUnits) {
  CSelTplGroupWnd pane(&host_);
  ASSERT_NO_FATAL_FAILURE(ShowPane(pane, CSelectionPane::kTplUnitList));
  auto* list = dynamic_cast<CXMLComboBox*>(Control(pane, 1047, 1053));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(category_->GetUnitCount(), 1);
  pane.SetCategory(category_);
  for (int id : {1053, 2250, 2251}) EXPECT_FALSE(Control(pane, 1047, id)->IsWindowVisible()) << id;
  EXPECT_EQ(list->GetCount(), 0);

  AddUnit(5, "Innen", false);
  // Set before SetCategory, which fills the list and selects the current unit. Unit 5 was added
  // second, hence index 1.
  category_->SetCurrentUnitId(5);
  pane.SetCategory(category_);
  for (int id : {1053, 2250, 2251}) EXPECT_TRUE(Control(pane, 1047, id)->IsWindowVisible()) << id;
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetCurSel(), 1);

  // A new unit id fills the view anew; the same one does nothing.
  pane.SetCurrentUnitId(5);
  EXPECT_EQ(host_.albumChanges, 0);
  // Changing the unit reports one album change, but the list is brought in line separately by
  // SelectCurrentUnitInList.
  pane.SetCurrentUnitId(0);
  EXPECT_EQ(host_.albumChanges, 1);
  pane.SelectCurrentUnitInList();
  EXPECT_EQ(list->GetCurSel(), 0);
}

// Sets unit, side option and type anew for each row and lets one idle update bring the controls in
// line.
TEST_F(SelectionPanesTest, IdleUpdateFollowsTheUnitsBackSideAndTheProjectType) {
  AddUnit(5, "Innen", false);
  // Unit 0 gets a back side and unit 5 has none, which is what decides whether button 3010 is
  // enabled.
  category_->GetUnit(0)->SetVerso(true);
  CSelTplGroupWnd pane(&host_);
  ASSERT_NO_FATAL_FAILURE(ShowPane(pane, CSelectionPane::kTplUnitList));
  pane.SetCategory(category_);
  struct Case {
    int unitId;
    bool backOption;
    int typeId;
    bool backEnabled;
    int checked;
    bool titlesEnabled;
  };
  // The checked button follows the side option alone: in the last row 3010 is checked although
  // unit 5 leaves it disabled. Button 790 is enabled for types 4 and 20 and disabled for 1 and 21.
  const Case cases[] = {
      {0, false, 1, true, 3009, false},
      {0, true, 4, true, 3010, true},
      {5, false, 20, false, 3009, true},
      {5, true, 21, false, 3010, false},
  };
  for (const Case& c : cases) {
    // The trace number combines both ids, for example 5 * 100 + 20 = 520 for the third row.
    SCOPED_TRACE(c.unitId * 100 + c.typeId);
    category_->SetCurrentUnitId(c.unitId);
    host_.backSide = c.backOption;
    type_->SetId(c.typeId);
    pane.OnIdleUpdate();
    EXPECT_EQ(Control(pane, 1047, 3010)->IsWindowEnabled(), c.backEnabled);
    EXPECT_TRUE(kv::templates::IsControlChecked(Control(pane, 1047, c.checked)));
    // The other button of the pair has to be off too, so a state left over from the row before is
    // noticed.
    EXPECT_FALSE(kv::templates::IsControlChecked(Control(pane, 1047, c.checked == 3009 ? 3010 : 3009)));
    EXPECT_EQ(Control(pane, 1046, 790)->IsWindowEnabled(), c.titlesEnabled);
  }
  EXPECT_EQ(LabelText(pane, 3080), "Projekttyp");
  EXPECT_EQ(LabelText(pane, 3081), "Karten");
  EXPECT_EQ(LabelText(pane, 3082), "Karte A4");
  // The album's name reaches its label with the next idle update, so the update has to run again
  // after SetAlbum.
  pane.SetAlbum(Album());
  pane.OnIdleUpdate();
  EXPECT_EQ(LabelText(pane, 3083), "Grüße");
}

// Showing the pane writes the occasion's name into the label that normally holds the category's
// name, and the next idle update writes the category's name back.
TEST_F(SelectionPanesTest, OccasionNameShowsUntilTheNextIdleUpdate) {
  COccasion occasion;
  occasion.SetName("Hochzeit");
  host_.occasion = &occasion;
  // Has to come before ShowPane, because the label is written while the pane is being shown.
  typePane_.SetSelectionKind(1);
  CSelTplGroupWnd pane(&host_);
  ASSERT_NO_FATAL_FAILURE(ShowPane(pane, CSelectionPane::kTplUnitList));
  EXPECT_EQ(LabelText(pane, 3081), "Hochzeit");
  pane.OnIdleUpdate();
  EXPECT_EQ(LabelText(pane, 3081), "Karten");
  // Control 2010 shows only for type 21 when selecting by type.
  EXPECT_FALSE(Control(pane, 1047, 2010)->IsWindowVisible());
  typePane_.SetSelectionKind(0);
  type_->SetId(21);
  // Showing the pane again makes it evaluate the new selection kind and type.
  pane.Show(true);
  EXPECT_TRUE(Control(pane, 1047, 2010)->IsWindowVisible());
}

// The label follows the selection: filling selects the first item, selecting another one changes
// the name, and selecting nothing clears it.
TEST_F(SelectionPanesTest, FilledViewNamesTheFirstFamilyInTheSelectionLabel) {
  MakeTemplate("\\k\\a", "Gruß");
  MakeTemplate("\\k\\b", "Gruß");
  ASSERT_NE(Album()->AddFamily("\\k\\a", true), nullptr);
  ASSERT_NE(Album()->AddFamily("\\k\\b", true), nullptr);
  CSelTplGroupWnd pane(&host_);
  ASSERT_NO_FATAL_FAILURE(ShowPane(pane, CSelectionPane::kTplUnitList));
  // A separate view under the main window, tied to the pane by SetPane. Through that link the
  // view's selection reaches the label in the pane's toolbar.
  auto* view = new CSelectTplView(&host_);
  ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 300), wnd_, 60));
  view->SetPane(&pane);
  ASSERT_TRUE(view->ShowAlbum(Album(), 0, false));
  auto* label = dynamic_cast<CXMLStatic*>(Control(pane, 1047, 3085));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), "a");
  view->SelectItem(view->GetItems()[1].get());
  EXPECT_EQ(label->GetText(), "b");
  view->SelectItem(nullptr);
  EXPECT_EQ(label->GetText(), "");
  // The fill is over once ShowAlbum has returned, and the progress bar has to be hidden again.
  EXPECT_FALSE(pane.FindProgressCtrl()->IsWindowVisible());
}

// The user's own templates are kept under their full file names; the selection label names
// them by the title they were given, else by the file name, never by the folders they lie in.
TEST_F(SelectionPanesTest, OwnTemplatesGoByTheirTitlesNotByTheirPaths) {
  // Several nested folders with spaces in their names make a path that would be easy to spot in
  // the label.
  const fs::path folder = settingsDir_ / "Eigene Dateien" / "Karten und Briefe" / "Sommer 2026";
  fs::create_directories(folder);
  struct Own {
    std::string title;
    fs::path file;
  };
  // One template with a title and one without, so both ways of naming are covered.
  const Own own[] = {{"Einladung zum Sommerfest bei Oma Hildegard im Garten", folder / "fest.kdp"},
                     {"", folder / "Ohne Titel.kdp"}};
  // Each template is saved to disk first and then registered under its full file name.
  for (const Own& o : own) {
    std::unique_ptr<CXmlProject> project = category_->CreateProject();
    ASSERT_NE(project, nullptr);
    project->SetTitle(o.title);
    ASSERT_TRUE(project->SaveAs(o.file.string(), false, false)) << o.file;
    ASSERT_NE(category_->AddOwnTemplate(o.file.string()), nullptr);
  }
  auto* album = dynamic_cast<CTplAlbum*>(category_->GetOwnTemplatesAlbum());
  ASSERT_NE(album, nullptr);
  CSelTplGroupWnd pane(&host_);
  ASSERT_NO_FATAL_FAILURE(ShowPane(pane, CSelectionPane::kTplUnitList));
  auto* view = new CSelectTplView(&host_);
  ASSERT_TRUE(view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 300), wnd_, 60));
  view->SetPane(&pane);
  ASSERT_TRUE(view->ShowAlbum(album, 0, false));
  ASSERT_EQ(view->GetItems().size(), 2u);
  auto* label = dynamic_cast<CXMLStatic*>(Control(pane, 1047, 3085));
  ASSERT_NE(label, nullptr);
  // The items come in the order in which the templates were added, so index 0 is the one with the
  // title.
  view->SelectItem(view->GetItems()[0].get());
  EXPECT_EQ(label->GetText(), own[0].title);
  view->SelectItem(view->GetItems()[1].get());
  EXPECT_EQ(label->GetText(), "Ohne Titel.kdp");
  // A name too long for the label shows its start and its end.
  EXPECT_TRUE(label->GetDrawFlags() & DT_PATH_ELLIPSIS);
}

// Goes through the ways a print can end: nothing selected, saving declined, printed, cancelled and
// failed. Just the first and the last give a message; cancelling stays silent.
TEST_F(SelectionPanesTest, PrintingAsksToSaveFirstAndReportsAFailedPrint) {
  MakeTemplate("\\k\\a", "Gruß", "Erste Vorlage");
  ASSERT_NE(Album()->AddFamily("\\k\\a", true), nullptr);
  CSelTplGroupWnd pane(&host_);
  ASSERT_NO_FATAL_FAILURE(ShowPane(pane, CSelectionPane::kTplUnitList));
  pane.SetCategory(category_);
  // This is the view the skin created inside the pane, so the test uses the same one that
  // PrintSelectedTemplate reads its selection from.
  CSelectTplView* view = pane.GetSelectView();
  ASSERT_NE(view, nullptr);
  struct Case {
    bool selected;
    bool saveAnswer;
    CSelectionHost::PrintResult result;
    size_t prints;
    std::vector<std::string> messages;
  };
  const std::string failed = "Die Vorlage konnte nicht gedruckt werden.";
  // prints counts the requests that reach the host. A cancelled or failed print therefore counts
  // as 1, while a missing selection or a declined save keeps the host from being asked.
  const Case cases[] = {
      {false, true, CSelectionHost::PrintResult::kPrinted, 0, {"Es ist kein Dokument ausgewählt!"}},
      {true, false, CSelectionHost::PrintResult::kPrinted, 0, {}},
      {true, true, CSelectionHost::PrintResult::kPrinted, 1, {}},
      {true, true, CSelectionHost::PrintResult::kCancelled, 1, {}},
      {true, true, CSelectionHost::PrintResult::kFailed, 1, {failed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.result) * 10 + c.saveAnswer);
    view->StopFilling();
    ASSERT_TRUE(view->ShowAlbum(Album(), 0, false));
    // Filling has selected the first template already, so only the case without a selection needs
    // a step of its own.
    if (!c.selected) view->SelectItem(nullptr);
    host_.saveAnswer = c.saveAnswer;
    host_.printResult = c.result;
    // The host outlives the rows of the table, so its records are emptied to keep one case from
    // passing on the results of another.
    host_.printed.clear();
    host_.current.reset();
    kv::MessageRecorder messages;
    pane.PrintSelectedTemplate();
    EXPECT_EQ(host_.printed.size(), c.prints);
    std::vector<std::string> texts;
    for (const auto& m : messages.Messages()) texts.push_back(m.text);
    EXPECT_EQ(texts, c.messages);
    // Without a print no template became the current project, so there is nothing more to check.
    if (c.prints == 0) continue;
    // The printed template is the current project now, its page the category's unit.
    ASSERT_NE(host_.current, nullptr);
    EXPECT_EQ(host_.current->GetTitle(), "Erste Vorlage");
    EXPECT_EQ(host_.printed[0].page, host_.current->GetPage(0));
    EXPECT_EQ(host_.printed[0].type, type_);
    EXPECT_FALSE(host_.printed[0].placeholders);
  }
}

// The pointer returned is not null in either case, so callers have to look at the flag to learn
// whether the template was really read.
TEST_F(SelectionPanesTest, ATemplateThatDoesNotLoadIsToldApart) {
  MakeTemplate("\\k\\a", "Gruß");
  ASSERT_NE(Album()->AddFamily("\\k\\a", true), nullptr);
  CSelTplGroupWnd pane(&host_);
  ASSERT_NO_FATAL_FAILURE(ShowPane(pane, CSelectionPane::kTplUnitList));
  CSelectTplView* view = pane.GetSelectView();
  ASSERT_NE(view, nullptr);
  view->StopFilling();
  ASSERT_TRUE(view->ShowAlbum(Album(), 0, false));
  // The file is spoiled after the fill, so the view still lists the template and has it selected.
  kv::test::WriteFile(InstalledTemplate("\\k\\a"), "kaputt");
  kv::MessageRecorder messages;
  // Starts as true, so the false expected below must have been written by the call.
  bool loaded = true;
  // The properties command opens its sheet only for a template that loaded.
  EXPECT_NE(pane.LoadSelectedTemplate(&loaded), nullptr);
  EXPECT_FALSE(loaded);
  // With the file restored the same selection loads again, which shows that the failure was not
  // remembered.
  MakeTemplate("\\k\\a", "Gruß");
  EXPECT_NE(pane.LoadSelectedTemplate(&loaded), nullptr);
  EXPECT_TRUE(loaded);
}

// The family pane names the selected template by the title it was given, and only a
// template without a title by its file name (without the folders).
TEST_F(SelectionPanesTest, TheFamilyPaneNamesATemplateByItsTitle) {
  MakeTemplate("\\k\\tpl0", "Gruß", "Mein Brief");
  MakeTemplate("\\k\\tpl1", "Gruß", "");
  CXmlTplFamily* family = Album()->AddFamily("\\k\\fam", false);
  ASSERT_NE(family, nullptr);
  // The list is returned by reference, so the assignment changes the family itself.
  family->GetTemplateList() = {"\\k\\tpl0", "\\k\\tpl1"};
  CSelFamilyGroupWnd pane(&host_);
  // The unit list's id and the view's class belong together: the family pane needs the family
  // variants of both.
  ASSERT_NO_FATAL_FAILURE(ShowPane(pane, CSelectionPane::kFamilyUnitList, "selectfamily"));
  CSelectFamilyView* view = pane.GetSelectView();
  ASSERT_NE(view, nullptr);
  view->StopFilling();
  ASSERT_TRUE(view->ShowFamily(family, 0, false));
  ASSERT_EQ(view->GetItems().size(), 2u);
  auto* label = dynamic_cast<CXMLStatic*>(Control(pane, 1047, 3085));
  ASSERT_NE(label, nullptr);
  view->SelectItem(view->GetItems()[0].get());
  EXPECT_EQ(label->GetText(), "Mein Brief");
  view->SelectItem(view->GetItems()[1].get());
  // The expected name takes its extension from the installed file. extension() includes the dot,
  // which substr(1) drops because "tpl1." already ends in one.
  EXPECT_EQ(label->GetText(), "tpl1." + InstalledTemplate("\\k\\tpl1").extension().string().substr(1));
}

// The template has no content, so the pane asks before mailing it. Answering no sends nothing;
// answering yes sends it under its title.
TEST_F(SelectionPanesTest, AnEmptyTemplateIsMailedOnlyWhenTheUserWantsIt) {
  MakeTemplate("\\k\\leer", "Gruß", "Leer");
  CXmlTplFamily* family = Album()->AddFamily("\\k\\fam", false);
  ASSERT_NE(family, nullptr);
  family->GetTemplateList() = {"\\k\\leer"};
  CSelFamilyGroupWnd pane(&host_);
  ASSERT_NO_FATAL_FAILURE(ShowPane(pane, CSelectionPane::kFamilyUnitList, "selectfamily"));
  CSelectFamilyView* view = pane.GetSelectView();
  ASSERT_NE(view, nullptr);
  view->StopFilling();
  ASSERT_TRUE(view->ShowFamily(family, 0, false));
  // Yes comes last, so the title it mailed is still recorded for the check after the loop.
  for (int answer : {kv::IDNO, kv::IDYES}) {
    kv::MessageRecorder messages;
    // The answer is queued before the call, as the question is asked and answered within
    // MailSelectedTemplate.
    messages.QueueAnswer(answer);
    host_.mailedTitles.clear();
    pane.MailSelectedTemplate();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Das Dokument ist leer.  Soll die Mail trotzdem versandt werden?"});
    EXPECT_EQ(host_.mailedTitles.size(), answer == kv::IDYES ? 1u : 0u);
  }
  EXPECT_EQ(host_.mailedTitles, std::vector<std::string>{"Leer"});
  // Nothing selected: the message, no mail.
  view->SelectItem(nullptr);
  kv::MessageRecorder messages;
  pane.MailSelectedTemplate();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Es ist kein Dokument ausgewählt!"});
}

// The tip appears when the setting is missing or 0 and stays away when it is 1.
TEST_F(SelectionPanesTest, DesignGeneratorTipUnlessTheUserDeclinedIt) {
  CSelWizardGroupWnd pane(&host_);
  struct Case {
    int warning;  // -1: not set
    bool tip;
  };
  // The unset case has to come first, because the later rows write the setting and do not remove
  // it again.
  for (const Case& c : {Case{-1, true}, Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.warning);
    if (c.warning >= 0) kv::SettingsStore::Instance().WriteProfileInt("Settings", "wizard_warning", c.warning);
    // The first pass creates the pane from the skin; the later ones show the existing pane again,
    // so the setting is seen to be read on each showing.
    if (!pane.IsCreated()) {
      ASSERT_NO_FATAL_FAILURE(ShowPane(pane, CSelectionPane::kTplUnitList, "selectwizard"));
    } else {
      pane.Show(true);
    }
    ASSERT_EQ(pane.GetTipWindow() != nullptr, c.tip);
    if (c.tip) EXPECT_TRUE(pane.GetTipWindow()->IsWindowVisible());
    // Hiding the pane takes the tip away.
    pane.Show(false);
    EXPECT_EQ(pane.GetTipWindow(), nullptr);
  }
  // Puts the setting back to a value that lets the tip appear.
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "wizard_warning", 0);
}

// Reads the setting while the dialog is still open, so the value cannot come from closing it with
// OK.
TEST_F(SelectionPanesTest, TheNotesCheckBoxWritesAtOnce) {
  CWizardWarningDlg dialog;
  // Registered before DoModal, which blocks until the callback ends the dialog.
  kv::uitest::WhenModal([&] {
    auto* box = dynamic_cast<CButton*>(dialog.GetDlgItem(CWizardWarningDlg::IDC_DONT_SHOW_AGAIN));
    ASSERT_NE(box, nullptr);
    // Covers switching on, off and on again, so a handler that could only set the value would be
    // noticed.
    for (int check : {1, 0, 1}) {
      box->SetCheck(check);
      // SetCheck changes the box without a notification, so the click message that the handler
      // waits for is sent separately.
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CWizardWarningDlg::IDC_DONT_SHOW_AGAIN, BN_CLICKED),
                         LPARAM(box->GetSafeHwnd()));
      // The default of -1 is neither of the two values, so a setting that was never written would
      // fail the check.
      EXPECT_EQ(kv::SettingsStore::Instance().GetProfileInt("Settings", "wizard_warning", -1), check);
    }
    dialog.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "wizard_warning", 0);
}

// The program links the template manager, so the page hosts it in its area.
TEST(TplTypeManagerPageTest, HostsTheTemplateManagerInItsArea) {
  kv::EnsureUiApplication();
  // Declared before the sheet that refers to it, so the page is destroyed after the sheet.
  CTplTypeManagerPropertyPage page;
  CPropertySheet sheet("Ressourcen Verwaltung");
  sheet.AddPage(&page);
  // Proves that the callback ran. Without it the test would pass even if the sheet had never
  // opened.
  bool checked = false;
  kv::uitest::WhenModal([&] {
    ASSERT_TRUE(page.GetSafeHwnd());
    EXPECT_NE(page.GetManagerWnd(), nullptr);
    EXPECT_NE(page.GetDlgItem(CTplTypeManagerPropertyPage::IDC_MANAGER_AREA), nullptr);
    checked = true;
    // Closes the sheet from within, which lets the DoModal call below return.
    sheet.EndDialog(IDCANCEL);
  });
  sheet.DoModal();
  EXPECT_TRUE(checked);
}

}  // namespace
