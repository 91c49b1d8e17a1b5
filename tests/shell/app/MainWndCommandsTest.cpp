// The main window's navigation between the modes, its project commands and its edit
// commands, over the shipped skin and the shipped templates.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <QPixmap>
#include <QWidget>

#include "albums/BackgroundItems.h"
#include "albums/ImageItems.h"
#include "albums/MatItems.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "albums/ResourceInfoDlg.h"
#include "document/KVCategory.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "media/DiaShowViewer.h"
#include "document/ProjectKinds.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawRect.h"
#include "tables/DrawFolderList.h"
#include "media/DrawPlayList.h"
#include "platform/ui/PropertySheet.h"
#include "pageobjects/PictureOperation.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/Edit.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/UiTest.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/CommandButtons.h"
#include "shell/app/MainWnd.h"
#include "shell/app/SelectionScreens.h"
#include "tests/support/TestPaths.h"
#include "undo/PlacementCommands.h"
#include "shell/commands/MultipagePrjCountDlg.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/editing/PageLayoutWnd.h"
#include "shell/editing/PaintTools.h"
#include "shell/app/PavrinoApp.h"
#include "shell/panes/CategWnd.h"
#include "shell/editing/TemplatesView.h"
#include "templates/catalogue/AddTplFamilyDlg.h"
#include "templates/catalogue/CreateTplMgr.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/PreviewObj.h"
#include "templates/selection/SearchDialog.h"
#include "templates/selection/SelFamilyGroupWnd.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "templates/selection/SelectFamilyView.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectWizardView.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/shell/support/InterfaceTestSkin.h"
#include "tests/shell/support/MainWndFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/SkinControls.h"
#include "ui/XMLAniButton.h"
#include "ui/XMLBitmapButton.h"
#include "platform/Text.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLToolbar.h"
#include "undo/AppearanceCommands.h"
#include "undo/UndoManager.h"

namespace {
namespace fs = std::filesystem;

// The modal dialog of the class once it is active; without one a test failure, and the
// active window (if any) cancelled.
template <class Dialog>
Dialog* WaitForActiveDialog() {
  Dialog* dialog = nullptr;
  kv::uitest::WaitFor([&] { return (dialog = dynamic_cast<Dialog*>(CWnd::GetActiveWindow())) != nullptr; });
  if (!dialog) {
    ADD_FAILURE() << "the expected dialog is not shown";
    if (CWnd* active = CWnd::GetActiveWindow()) active->SendMessage(WM_COMMAND, IDCANCEL, 0);
  }
  return dialog;
}

// What the update handler of a command said.
class RecordingCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    asked = true;
    enabled = on != FALSE;
  }
  bool asked = false;
  bool enabled = false;
};

class MainWndCommandsTest : public kv::test::MainWndFixture {
 protected:
  // The album of one small family, where rendering previews costs little.
  CXmlTplFamily* ShowCovers() { return ShowAlbum(4, "CD-Cover"); }
  CSelFamilyGroupWnd* FamilyPane() const {
    return dynamic_cast<CSelFamilyGroupWnd*>(main_->GetGroupWnd(CMainWnd::kGroupSelFamily));
  }
  CSelectFamilyView* FamilyView() const { return FamilyPane() ? FamilyPane()->GetSelectView() : nullptr; }
  CSelWizardGroupWnd* WizardPane() const {
    return dynamic_cast<CSelWizardGroupWnd*>(main_->GetGroupWnd(CMainWnd::kGroupSelWizard));
  }
  // Authoring mode: the profile says so before the object manager reads it.
  void UseAuthoring() {
    kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", "1");
    objects_.reset();
    objects_ = std::make_unique<CKVObjMgr>(&kv::SettingsStore::Instance(), kv::test::BinDir() / "DefaultSettings.ini");
    objects_->LoadResTypes();
    ASSERT_TRUE(objects_->LoadPrjTypes());
    ASSERT_TRUE(objects_->IsAuthoringMode());
    // Templates are saved with their previews.
    LoadPicturePlugins();
  }
  // Authoring: the CD-cover album's item for a new family chosen, 1010, and the dialog
  // answered with a folder below the type's data and the name. The family pane's family.
  CXmlTplFamily* AddFamilyThroughDialog(const std::string& name) {
    if (!ShowCovers()) return nullptr;
    CSelectTplView* view = TemplateView();
    CPreviewObj* newFamily = view->GetItems().empty() ? nullptr : view->GetItems().front().get();
    if (!newFamily || newFamily->GetObject()) return nullptr;
    view->SelectItem(newFamily);
    kv::uitest::WhenModal([&] {
      auto* dialog = WaitForActiveDialog<CAddTplFamilyDlg>();
      if (!dialog) return;
      dialog->SetChosenFolder((fs::path(dialog->GetRootFolder()) / "Neue Karten").string());
      dialog->GetDlgItem(IDC_TPL_FAMILY_NAME)->SetWindowText(name);
      dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Command(CMainWnd::kNavFamily);
    return FamilyPane() ? FamilyPane()->GetCurrentTplFamily() : nullptr;
  }
  // The family view's item of the template loaded from that path; null for none.
  CPreviewObj* FamilyItemOf(const std::string& path) const {
    if (!FamilyView()) return nullptr;
    for (const auto& item : FamilyView()->GetItems())
      if (auto* project = dynamic_cast<CXmlProject*>(item->GetObject()); project && project->GetOriginalPathName() == path)
        return item.get();
    return nullptr;
  }
  // The file of a template path of the family's type in the user's data.
  fs::path UserTemplateFile(const CXmlTplFamily& family, const std::string& path) const {
    const CPrjType* type = family.GetPrjType();
    return type ? kv::DataFileForWriting(kv::GetPrjTypeFolder(type) + path + "." + type->GetTemplateExtension())
                : fs::path();
  }
  // A modified project of a card category in project editing, with one undo step.
  CXmlProject* ModifiedProjectInEditing() {
    CPrjType* type = objects_->FindPrjType(1);
    CKVCategory* category = type ? type->GetCategories(true).GetAt(0) : nullptr;
    if (!category) return nullptr;
    main_->SetCurrentPrjType(type);
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    CXmlProject* raw = project.get();
    app_.SetCurrentProject(project.release());
    Enter(APPMODE_EDIT_PROJECT);
    raw->SetTitle("geändert");
    undo_.Execute(std::make_unique<UndoRedo::CCrtPageCommand>(raw, 0));
    return raw;
  }

};

TEST_F(MainWndCommandsTest, TransitionsThatStopKeepTheModeAndShowTheButtonOfIt) {
  kv::MessageRecorder messages;
  Enter(APPMODE_SELECT_TYPE);
  Command(CMainWnd::kNavType);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TYPE);
  // The family button from the main screen only shows the main screen's button again.
  Command(CMainWnd::kNavFamily);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TYPE);
  EXPECT_TRUE(Checked(CMainWnd::kNavType));
  EXPECT_TRUE(messages.Texts().empty());

  Enter(APPMODE_SELECT_TEMPLATE);
  TemplateView()->DeleteAllItems();
  Command(CMainWnd::kNavTemplate);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TEMPLATE);
  EXPECT_TRUE(messages.Texts().empty());
  // Nothing selected: the message, and the template button again.
  for (UINT id : {UINT(CMainWnd::kNavProject), UINT(CMainWnd::kNavWizard), UINT(CMainWnd::kNavFamily)}) {
    SCOPED_TRACE(id);
    Command(id);
    EXPECT_EQ(Mode(), APPMODE_SELECT_TEMPLATE);
    EXPECT_TRUE(Checked(CMainWnd::kNavTemplate));
  }
  EXPECT_EQ(messages.Texts(), std::vector<std::string>(3, "Bitte wählen Sie zuerst eine Vorlage aus"));
  EXPECT_EQ(app_.GetCurrentProject(), nullptr);
}

TEST_F(MainWndCommandsTest, ATemplateChosenInTemplateSelectionIsEditedUnmodified) {
  kv::MessageRecorder messages;
  CXmlTplFamily* family = ShowCovers();
  ASSERT_NE(family, nullptr);
  Command(CMainWnd::kNavProject);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  CXmlProject* project = Current();
  ASSERT_NE(project, nullptr);
  EXPECT_FALSE(project->IsModified());
  EXPECT_GT(project->GetPageCount(), 0);
  EXPECT_EQ(project->GetOriginalPathName(), family->IsSingleTemplate() ? family->GetTemplateList().front()
                                                                       : family->GetMasterPath());
  EXPECT_TRUE(Checked(CMainWnd::kNavProject));
  EXPECT_TRUE(messages.Texts().empty());
  kv::uitest::SavePng(kv::uitest::Grab(main_), kv::uitest::ArtefactFolder() / "navigation_template_to_editing.png");
}

TEST_F(MainWndCommandsTest, LeavingProjectEditingAsksAndStopsOnCancelOrAFailedSave) {
  CXmlProject* project = ModifiedProjectInEditing();
  ASSERT_NE(project, nullptr);
  ASSERT_TRUE(undo_.CanUndo());
  kv::MessageRecorder messages;
  const std::string question =
      "Sie wechseln nun in einen anderen Programm-Modus. Dabei gehen alle Änderungen in Ihrem aktuellen Dokument "
      "verloren, wenn Sie es nicht zuvor speichern.\nSoll das Dokument gespeichert werden?";
  const auto stays = [&] {
    EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
    EXPECT_EQ(Current(), project);
    EXPECT_TRUE(project->IsModified());
    EXPECT_TRUE(undo_.CanUndo());
  };
  // Cancel.
  messages.QueueAnswer(IDCANCEL);
  Command(CMainWnd::kNavType);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], question);
  stays();
  // Yes, and the save dialog cancelled.
  messages.QueueAnswer(IDYES);
  kv::uitest::WhenModal([] { kv::uitest::AnswerFileDialog(false); });
  Command(CMainWnd::kNavTemplate);
  stays();
  // Yes, and a target that cannot be written (its folder is a file).
  const fs::path blocked = dir_ / "keinOrdner";
  std::ofstream(blocked) << "Datei";
  messages.QueueAnswer(IDYES);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, (blocked / "Karte.kvp").string()); });
  Command(CMainWnd::kNavFamily);
  stays();
  // The save says why, once.
  ASSERT_GE(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[messages.Texts().size() - 2], question);
  EXPECT_EQ(messages.Texts().back().rfind("Das Projekt \"" + (blocked / "Karte.kvp").string() +
                                              "\" konnte nicht gespeichert werden.",
                                          0),
            0u)
      << messages.Texts().back();
  // Yes, saved: the move goes on and the file opens as the project was.
  const fs::path saved = dir_ / "Karte.kvp";
  messages.QueueAnswer(IDYES);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, saved.string()); });
  Command(CMainWnd::kNavType);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TYPE);
  EXPECT_FALSE(undo_.CanUndo());
  std::unique_ptr<CXmlProject> reopened = CPavrinoApp::LoadProjectFile(saved.string());
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetTitle(), "geändert");
  EXPECT_EQ(reopened->GetPageCount(), project->GetPageCount());
}

TEST_F(MainWndCommandsTest, LeavingProjectEditingWithNoDropsTheHistoryAndTheProject) {
  ASSERT_NE(ModifiedProjectInEditing(), nullptr);
  kv::MessageRecorder messages;
  messages.QueueAnswer(IDNO);
  Command(CMainWnd::kNavType);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TYPE);
  EXPECT_FALSE(undo_.CanUndo());
  EXPECT_EQ(messages.Texts().size(), 1u);
  // The discarded project is gone: closing asks nothing about it.
  EXPECT_EQ(app_.GetCurrentProject(), nullptr);
  EXPECT_TRUE(main_->AskToSaveCurrentProject());
  EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(MainWndCommandsTest, LeavingPictureEditingAsksAndEndsItsHistory) {
  CXmlProject* project = ModifiedProjectInEditing();
  ASSERT_NE(project, nullptr);
  Enter(APPMODE_EDIT_PICTURE);
  ASSERT_TRUE(undo_.CanUndo());
  kv::MessageRecorder messages;
  messages.QueueAnswer(IDCANCEL);
  Command(CMainWnd::kNavType);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  EXPECT_TRUE(undo_.CanUndo());
  messages.QueueAnswer(IDNO);
  Command(CMainWnd::kNavTemplate);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TEMPLATE);
  EXPECT_FALSE(undo_.CanUndo());
  EXPECT_EQ(messages.Texts().size(), 2u);
}

TEST_F(MainWndCommandsTest, OpenFiltersAndOpeningByMode) {
  // Main screen: every type's projects, each pattern once with its semicolon (the types
  // share extensions), two bars at the end.
  std::string patterns = "alle Pavrino Dateien|";
  std::string entries;
  std::set<std::string> listed;
  for (const CPrjType* type : objects_->GetPrjTypeList()) {
    const std::string ext = type->GetProjectExtension();
    if (listed.insert(ext).second) patterns += "*." + ext + ";";
    entries += type->GetName() + " projekte (*." + ext + ")|*." + ext + "|";
  }
  ASSERT_LT(listed.size(), objects_->GetPrjTypeList().size()) << "the shipped types share an extension";
  ASSERT_GE(objects_->GetPrjTypeList().size(), 2u);
  EXPECT_EQ(main_->BuildOpenFilter(APPMODE_SELECT_TYPE), patterns + "|" + entries + "|");

  // A file that does not load changes nothing and is reported.
  CXmlProject* project = ModifiedProjectInEditing();
  ASSERT_NE(project, nullptr);
  Enter(APPMODE_SELECT_TEMPLATE);
  const fs::path junk = dir_ / "kaputt.kvp";
  std::ofstream(junk) << "kein Archiv";
  kv::MessageRecorder messages;
  messages.QueueAnswer(IDNO);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, junk.string()); });
  Command(1050);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TEMPLATE);
  EXPECT_EQ(Current(), project);
  EXPECT_GE(messages.Texts().size(), 2u);  // the save question, then the load's report

  // A saved project opens from the main screen with its category and type.
  const fs::path saved = dir_ / "Offen.kvp";
  ASSERT_TRUE(project->SaveAs(saved.string(), false, false));
  Enter(APPMODE_SELECT_TYPE);
  main_->SetCurrentPrjType(nullptr);
  main_->SetCurrentCategory(nullptr);
  project->SetModified(false);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, saved.string()); });
  Command(1050);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  ASSERT_NE(Current(), nullptr);
  EXPECT_NE(Current(), project);
  EXPECT_EQ(main_->GetCurrentCategory(), Current()->GetCategory());
  ASSERT_NE(main_->GetCurrentCategory(), nullptr);
  EXPECT_EQ(main_->GetCurrentPrjType(), main_->GetCurrentCategory()->GetPrjType());
}

// "Bearbeiten" of the search opens the template found as a new project in project
// editing, the search staying open; a modified project in the editor is asked for first,
// and "Abbrechen" keeps it.
TEST_F(MainWndCommandsTest, BearbeitenOfTheSearchOpensTheFoundTemplateForEditing) {
  LoadPicturePlugins();
  CXmlProject* modified = ModifiedProjectInEditing();
  ASSERT_NE(modified, nullptr);
  ASSERT_NE(ShowCovers(), nullptr);
  kv::MessageRecorder messages;
  messages.QueueAnswer(IDCANCEL);
  std::string found;
  bool stillOpen = false;
  kv::uitest::WhenModal([&] {
    auto* dialog = WaitForActiveDialog<CSearchDialog>();
    if (!dialog) return;
    dialog->GetDlgItem(CSearchDialog::IDC_SEARCH_TEXT)->SetWindowText("Urlaub");
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSearchDialog::IDC_START, BN_CLICKED), 0);
    auto* results = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(CSearchDialog::IDC_RESULTS));
    if (!results || results->GetItemCount() == 0) {
      ADD_FAILURE() << "the search finds no template";
      dialog->EndDialog(IDCANCEL);
      return;
    }
    found = results->GetItemText(0, 0);
    // Cancelled at the question: the modified project stays.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSearchDialog::IDC_EDIT_RESULT, BN_CLICKED), 0);
    EXPECT_EQ(Current(), modified);
    EXPECT_EQ(Mode(), APPMODE_SELECT_TEMPLATE);
    // Not saved: the template comes in its place.
    messages.QueueAnswer(IDNO);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CSearchDialog::IDC_EDIT_RESULT, BN_CLICKED), 0);
    stillOpen = dialog->IsWindowVisible() != FALSE;
    dialog->EndDialog(IDCANCEL);
  });
  Command(kv::shell::kCmdSearch);
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(stillOpen) << "the search closed";
  EXPECT_EQ(messages.Texts().size(), 2u) << "the save question, asked each time";
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  EXPECT_TRUE(Checked(CMainWnd::kNavProject));
  ASSERT_NE(Current(), nullptr);
  EXPECT_NE(Current(), modified);
  EXPECT_EQ(Current()->GetOriginalPathName(), found);
  EXPECT_TRUE(Current()->GetSecondPathName().empty()) << "a template opens as a new project";
}

TEST_F(MainWndCommandsTest, NewAsksForAModifiedProjectAndEntersEditing) {
  Enter(APPMODE_SELECT_TYPE);
  Command(801);
  EXPECT_EQ(app_.GetCurrentProject(), nullptr);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TYPE);

  CXmlProject* project = ModifiedProjectInEditing();
  ASSERT_NE(project, nullptr);
  CKVCategory* category = dynamic_cast<CKVCategory*>(project->GetCategory());
  main_->SetCurrentCategory(category);
  Enter(APPMODE_SELECT_TEMPLATE);
  kv::MessageRecorder messages;
  messages.QueueAnswer(IDCANCEL);
  Command(801);
  EXPECT_EQ(Current(), project);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TEMPLATE);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0].rfind("Sie öffnen nun ein neues Projekt/Dokument.", 0), 0u);
  messages.QueueAnswer(IDNO);
  Command(3008);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  ASSERT_NE(Current(), nullptr);
  EXPECT_NE(Current(), project);
  EXPECT_EQ(Current()->GetCategory(), category);
}

TEST_F(MainWndCommandsTest, NewInEditingKeepsTheProjectOnCancelOrAFailedSaveElseStartsEmpty) {
  CXmlProject* project = ModifiedProjectInEditing();
  ASSERT_NE(project, nullptr);
  CKVCategory* category = dynamic_cast<CKVCategory*>(project->GetCategory());
  main_->SetCurrentCategory(category);
  auto* view = dynamic_cast<CTemplatesView*>(main_->GetModeView(APPMODE_EDIT_PROJECT));
  ASSERT_NE(view, nullptr);
  kv::MessageRecorder messages;
  const auto stays = [&] {
    EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
    EXPECT_EQ(Current(), project);
    EXPECT_TRUE(project->IsModified());
    EXPECT_TRUE(undo_.CanUndo());
  };
  // Yes, and the save dialog cancelled (menu item and toolbar button alike).
  for (UINT id : {801u, 3008u}) {
    SCOPED_TRACE(id);
    messages.QueueAnswer(IDYES);
    bool asked = false;
    kv::uitest::WhenModal([&] { asked = kv::uitest::AnswerFileDialog(false); });
    Command(id);
    EXPECT_TRUE(asked);
    stays();
  }
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[0],
            "Sie erstellen nun ein neues, leeres Dokument. Möchten Sie das aktuelle Dokument zuvor speichern?");
  // Yes, and a target that cannot be written (its folder is a file).
  const fs::path blocked = dir_ / "keinOrdner";
  std::ofstream(blocked) << "Datei";
  messages.QueueAnswer(IDYES);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, (blocked / "Karte.kvp").string()); });
  Command(801);
  stays();
  // The save says why, once.
  ASSERT_EQ(messages.Texts().size(), 4u);
  EXPECT_EQ(messages.Texts().back().rfind("Das Projekt \"" + (blocked / "Karte.kvp").string() +
                                              "\" konnte nicht gespeichert werden.",
                                          0),
            0u)
      << messages.Texts().back();
  // Cancel on the question.
  messages.QueueAnswer(IDCANCEL);
  Command(801);
  stays();
  // Yes and saved: an empty document of the category, no history, nothing selected.
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  ASSERT_NE(sheet, nullptr);
  auto shape = std::make_unique<CDrawRect>(CRect(100, 100, 300, 200));
  CDrawRect* rect = shape.get();
  sheet->AddObject(std::move(shape), true);
  view->SelectDrawObj(rect, false);
  EXPECT_EQ(view->GetSelectedCount(), 1);
  const fs::path saved = dir_ / "VorNeu.kvp";
  messages.QueueAnswer(IDYES);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, saved.string()); });
  Command(3008);
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  ASSERT_NE(Current(), nullptr);
  EXPECT_NE(Current(), project);
  EXPECT_EQ(Current()->GetCategory(), category);
  EXPECT_FALSE(undo_.CanUndo());
  EXPECT_FALSE(undo_.CanRedo());
  EXPECT_EQ(view->GetSelectedCount(), 0);
}

// "Speichern" writes a changed card back to its own file without asking for a name, also
// when the card's photo went missing and the change is a frame put on the photo's grey box.
TEST_F(MainWndCommandsTest, SpeichernWritesACardWithAMissingPhotoToItsOwnFileAfterAFrameWasPutOnIt) {
  kv::test::TempDir dir;
  CPrjType* cards = objects_->FindPrjType(1);
  ASSERT_NE(cards, nullptr);
  const fs::path card = dir / ("Karte." + cards->GetProjectExtension());
  {
    // A card with a photo, saved; then the photo goes.
    auto photo = CPictureInfo::CreateFilled(CSize(60, 40), RGB(200, 30, 30), 24);
    ASSERT_TRUE(photo->SaveBmpFile(dir / "foto.bmp"));
    std::unique_ptr<CXmlProject> made = cards->GetCategories(true).GetAt(0)->CreateProject();
    CXmlSheet* sheet = made->GetCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    const CSize side = sheet->GetSize();
    ASSERT_TRUE(sheet->AddObject(std::make_unique<CDrawPicture>(CRect(side.cx / 5, side.cy / 5, side.cx / 2, side.cy / 2),
                                                                std::make_unique<CPictureKVObj>((dir / "foto.bmp").string())),
                                 true));
    ASSERT_TRUE(made->SaveAs(card.string(), false, false));
  }
  fs::remove(dir / "foto.bmp");
  const std::string written = kv::test::ReadFile(card);
  kv::MessageRecorder messages;
  std::unique_ptr<CXmlProject> project = CPavrinoApp::LoadProjectFile(card.string());
  ASSERT_NE(project, nullptr);
  CXmlProject* opened = project.get();
  app_.SetCurrentProject(project.release());
  undo_.ClearAll();
  Enter(APPMODE_EDIT_PROJECT);
  CTemplatesView* view = CEditTplProjGroupWnd::GetCurrent()->GetTemplatesView();
  ASSERT_NE(view, nullptr);
  CDrawPicture* picture = nullptr;
  for (const auto& object : opened->GetCurrentSheet()->GetObjectList())
    if (auto* found = dynamic_cast<CDrawPicture*>(object.get())) picture = found;
  ASSERT_NE(picture, nullptr);
  view->SelectDrawObj(picture, false);
  opened->SetModified(false);
  view->SetMatToSelectedObject(std::make_unique<CMatKVObj>());
  ASSERT_TRUE(undo_.CanUndo());
  RecordingCmdUI save;
  save.m_nID = 3002;
  static_cast<CWnd*>(main_)->OnCmdMsg(3002, CN_UPDATE_COMMAND_UI, &save, false);
  EXPECT_TRUE(save.asked && save.enabled) << "\"Speichern\" stays grey";
  bool asked = false;
  kv::uitest::WhenModal([&] {
    asked = true;
    if (CWnd* active = CWnd::GetActiveWindow(); active && active != main_) active->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  Command(3002);
  kv::uitest::DropModalActions();
  EXPECT_FALSE(asked) << "\"Speichern\" asked for a name";
  EXPECT_FALSE(opened->IsModified());
  EXPECT_NE(kv::test::ReadFile(card), written) << "the card's own file was not written";
}

TEST_F(MainWndCommandsTest, ThePageLayoutWindowListsABooksPagesAndMovesThemBehindAnEntry) {
  CPrjType* books = objects_->FindPrjType(13);
  ASSERT_NE(books, nullptr);
  CKVCategory* category = books->GetCategories(true).GetAt(0);
  ASSERT_NE(category, nullptr);
  std::unique_ptr<CXmlProject> made = category->CreateProject();
  ASSERT_NE(made, nullptr);
  while (made->GetPageCount() > 0) made->RemovePage(made->GetPage(0));
  std::vector<CXmlPage*> pages;
  for (int i = 0; i < 4; ++i) {
    auto page = std::make_unique<CXmlPage>();
    page->SetUnitId(i == 0 || i == 2 ? 0 : 1);  // the inner page of unit 0 is no title page
    pages.push_back(page.get());
    made->InsertPageAt(std::move(page), i);
  }
  CXmlProject* project = made.get();
  app_.SetCurrentProject(made.release());
  main_->SetCurrentPrjType(books);
  Enter(APPMODE_EDIT_PROJECT);
  project->SetModified(false);
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(group, nullptr);

  Command(900);
  auto* layout = dynamic_cast<CPageLayoutWnd*>(group->GetPageLayoutWnd());
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(layout->IsWindowVisible());
  CXMLListCtrl* list = layout->GetPageList();
  ASSERT_NE(list, nullptr);
  const auto entries = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      LVITEM item{};
      item.mask = LVIF_IMAGE;
      item.iItem = i;
      list->GetItem(&item);
      out.push_back(list->GetItemText(i, 0) + "/" + std::to_string(item.iImage));
    }
    return out;
  };
  EXPECT_EQ(entries(), (std::vector<std::string>{"Titelseite/1", "Seite 2/0", "Seite 3/1", "Seite 4/0"}));
  kv::uitest::Pump();
  kv::uitest::SavePng(kv::uitest::Grab(layout), kv::uitest::ArtefactFolder() / "page_layout_window.png");

  // The title page stays where it is.
  kv::MessageRecorder messages;
  EXPECT_FALSE(layout->BeginDrag(0, CPoint(4, 4)));
  EXPECT_FALSE(layout->IsDragging());
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Die Titelseite kann nicht verschoben werden."}));
  EXPECT_FALSE(project->IsModified());

  // The fourth page dropped just below the second entry follows the second page, which
  // becomes current; the project is modified, so closing asks.
  POINT second{};
  ASSERT_TRUE(list->GetItemPosition(1, &second));
  ASSERT_TRUE(layout->BeginDrag(3, CPoint(second.x + 4, second.y + 60)));
  layout->MoveDraggedPage(CPoint(second.x + 4, second.y + 4));
  EXPECT_EQ(project->GetPage(2), pages[3]);
  EXPECT_EQ(project->GetPage(3), pages[2]);
  EXPECT_EQ(project->GetCurrentPageIndex(), 1);
  EXPECT_TRUE(project->IsModified());
  EXPECT_EQ(list->GetItemData(2), uintptr_t(pages[3]));

  // Dropped with only the title page above it, nothing moves.
  ASSERT_TRUE(layout->BeginDrag(2, CPoint(second.x + 4, second.y + 30)));
  layout->MoveDraggedPage(CPoint(second.x + 4, second.y));
  EXPECT_EQ(project->GetPage(2), pages[3]);
  EXPECT_EQ(project->GetCurrentPageIndex(), 1);

  // Dragged with the mouse, the last entry's page picture follows the pointer with its
  // top-left corner 8 pixels up and left of it, and is gone after the drop, which moves
  // the page behind the second one.
  namespace ut = kv::uitest;
  // Released outside the list, the drag ends without a move.
  EXPECT_NE(CImageList::GetDragWindow(), nullptr);
  ut::MouseUp(ut::ToScreen(layout, CPoint(2, 2)));
  EXPECT_FALSE(layout->IsDragging());
  EXPECT_EQ(CImageList::GetDragWindow(), nullptr);
  EXPECT_EQ(project->GetPage(2), pages[3]);
  CRect lastIcon;
  ASSERT_TRUE(list->GetItemRect(3, &lastIcon, LVIR_ICON));
  const CPoint start = ut::ToScreen(list, lastIcon.CenterPoint());
  ut::MouseDown(start);
  ut::MouseMove(start + CPoint(0, -12), ut::kLeft);
  ASSERT_TRUE(layout->IsDragging());
  QWidget* picture = CImageList::GetDragWindow();
  ASSERT_NE(picture, nullptr);
  const CPoint over = ut::ToScreen(list, CPoint(second.x + 4, second.y + 4));
  ut::MouseMove(over, ut::kLeft);
  ut::Pump();
  EXPECT_TRUE(picture->isVisible());
  EXPECT_EQ(picture->geometry(), QRect(over.x - 8, over.y - 8, 24, 24));
  LVITEM lastItem{};
  lastItem.mask = LVIF_IMAGE;
  lastItem.iItem = 3;
  ASSERT_TRUE(list->GetItem(&lastItem));
  std::vector<uint32_t> icon;
  std::vector<uint8_t> seeThrough;
  ASSERT_TRUE(list->GetImageList(LVSIL_NORMAL)->GetPixels(lastItem.iImage, &icon, &seeThrough));
  const QImage shown = picture->grab().toImage();
  int same = 0, opaque = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const size_t i = size_t(y) * 24 + size_t(x);
      const QRgb px = shown.pixel(x, y);
      EXPECT_EQ(qAlpha(px) == 0, seeThrough[i] != 0) << x << "," << y;
      if (seeThrough[i]) continue;
      ++opaque;
      same += (px & 0xFFFFFFu) == icon[i];
    }
  EXPECT_GT(opaque, 0);
  EXPECT_EQ(same, opaque) << "the entry's picture";
  ut::SavePng(ut::GrabPixels(layout), ut::ArtefactFolder() / "page_layout_dragging.png");
  ut::MouseUp(over);
  ut::Pump();
  EXPECT_FALSE(layout->IsDragging());
  EXPECT_EQ(CImageList::GetDragWindow(), nullptr);
  EXPECT_EQ(project->GetPage(2), pages[2]);
  EXPECT_EQ(project->GetPage(3), pages[3]);

  messages.Clear();
  messages.QueueAnswer(IDCANCEL);
  EXPECT_FALSE(main_->AskToSaveCurrentProject());
  EXPECT_EQ(messages.Texts().size(), 1u);

  Command(900);
  EXPECT_FALSE(layout->IsWindowVisible());
  // Other products have no page-layout window.
  ASSERT_NE(ModifiedProjectInEditing(), nullptr);
  Command(900);
  EXPECT_FALSE(layout->IsWindowVisible());
}

TEST_F(MainWndCommandsTest, UndoAndRedoFollowTheManagerAndDeleteNeedsASelection) {
  CXmlProject* project = ModifiedProjectInEditing();
  ASSERT_NE(project, nullptr);
  const auto state = [&](UINT id) {
    RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(main_, FALSE);
    return ui.asked && ui.enabled;
  };
  EXPECT_TRUE(state(2004));
  EXPECT_FALSE(state(2005));
  Command(2004);
  EXPECT_FALSE(undo_.CanUndo());
  EXPECT_FALSE(state(2004));
  EXPECT_TRUE(state(2005));
  Command(3005);
  EXPECT_TRUE(undo_.CanUndo());

  kv::MessageRecorder messages;
  Enter(APPMODE_SELECT_TEMPLATE);
  TemplateView()->DeleteAllItems();
  Command(2012);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Es ist kein Dokument ausgewählt!"});
}

TEST_F(MainWndCommandsTest, BooksAndNewspapersFromATemplateGetTheChosenNumberOfPages) {
  kv::MessageRecorder messages;
  struct Case {
    int type;
    int count;
    int sheets;    // the project's pages: one per book page, one per two newspaper pages
    int repeated;  // the template page that is repeated (the book's inner page, the newspaper's inner sheet)
  };
  // A book repeats its inner page between its title page and its back cover, a newspaper
  // its inner sheet after its title sheet: the shipped templates come out at exactly the
  // chosen count.
  for (const Case c : {Case{13, 8, 8, 1}, Case{13, 4, 4, 1}, Case{27, 8, 4, 1}, Case{27, 4, 2, 1}}) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.count);
    CXmlTplFamily* family = ShowAlbum(c.type);
    ASSERT_NE(family, nullptr);
    const std::string path = family->IsSingleTemplate() ? family->GetTemplateList().front() : family->GetMasterPath();
    std::unique_ptr<CXmlProject> plain = CPavrinoApp::LoadProjectFile(family->GetFullPath(path));
    ASSERT_NE(plain, nullptr);
    const int templatePages = plain->GetPageCount();
    ASSERT_EQ(templatePages, c.type == 13 ? 3 : 2);
    bool asked = false;
    kv::uitest::WhenModal([&] {
      auto* dialog = WaitForActiveDialog<CMultipagePrjCountDlg>();
      if (!dialog) return;
      asked = true;
      dialog->GetDlgItem(CMultipagePrjCountDlg::IDC_COUNT)->SetWindowText(std::to_string(c.count));
      dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Command(CMainWnd::kNavProject);
    EXPECT_TRUE(asked);
    ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
    ASSERT_NE(Current(), nullptr);
    ASSERT_EQ(Current()->GetPageCount(), c.sheets);
    EXPECT_FALSE(Current()->IsModified());
    // A page's design: the kind and place of each of its objects.
    const auto objects = [](CXmlPage* page) {
      std::vector<std::pair<const CRuntimeClass*, std::array<int, 4>>> design;
      for (int i = 0; const CDrawObj* object = page->GetSheet(0)->GetObjectAt(i); ++i) {
        const CRect& r = object->GetRect();
        design.emplace_back(object->GetRuntimeClass(), std::array<int, 4>{r.left, r.top, r.right, r.bottom});
      }
      return design;
    };
    // The copies stand in the repeated page's place; the template's other pages appear
    // once each, in their order, around them: first the title page or sheet, last the
    // book's back cover.
    const int copies = c.sheets - templatePages + 1;
    for (int i = 0; i < c.sheets; ++i) {
      const int shown = i < c.repeated ? i : i < c.repeated + copies ? c.repeated : i - copies + 1;
      for (int t = 0; t < templatePages; ++t)
        EXPECT_EQ(objects(Current()->GetPage(i)) == objects(plain->GetPage(t)), t == shown) << i << " " << t;
    }
    if (c.type != 13) continue;
    // The page list: the title page, the inner pages numbered on from it, the back cover.
    std::vector<std::string> labels{"Titelseite"};
    for (int i = 1; i + 1 < c.sheets; ++i)
      labels.push_back(kv::Format("Seite %d %s", i + 1, i % 2 ? "links" : "rechts"));
    labels.push_back("Rückseite");
    auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
    ASSERT_NE(group, nullptr);
    CXMLComboBox* pages = group->GetPageCombo();
    ASSERT_NE(pages, nullptr);
    std::vector<std::string> entries;
    for (int i = 0; i < pages->GetCount(); ++i) entries.push_back(pages->GetLBText(i));
    EXPECT_EQ(entries, labels);
  }
}

TEST_F(MainWndCommandsTest, ANewFamilyIsWrittenAndKeptByItsAlbum) {
  ASSERT_NO_FATAL_FAILURE(UseAuthoring());
  CCreateTplMgr creation;
  creation.SetAuthor("Anna Autorin");
  creation.SetCompany("Kartenwerk");
  kv::MessageRecorder messages;
  // The dialog cancelled: template selection stays, with its button.
  ASSERT_NE(ShowCovers(), nullptr);
  TemplateView()->SelectItem(TemplateView()->GetItems().front().get());
  kv::uitest::WhenModal([] {
    if (auto* dialog = WaitForActiveDialog<CAddTplFamilyDlg>()) dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  Command(CMainWnd::kNavFamily);
  EXPECT_EQ(Mode(), APPMODE_SELECT_TEMPLATE);
  EXPECT_TRUE(Checked(CMainWnd::kNavTemplate));

  CXmlTplFamily* family = AddFamilyThroughDialog("Sommer");
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(Mode(), APPMODE_SELECT_FAMILY);
  CTplAlbum* album = main_->GetCurrentTplAlbum();
  EXPECT_EQ(family->GetAlbum(), album);
  EXPECT_EQ(family->GetPath(), "\\neue karten\\Sommer");
  ASSERT_EQ(family->GetTemplateList().size(), 1u);
  const std::string master = family->GetTemplateList().front();
  EXPECT_EQ(master, "\\neue karten\\tpl0");
  EXPECT_EQ(family->GetMasterPath(), master);
  EXPECT_TRUE(fs::exists(UserTemplateFile(*family, master)));
  // The master is the project being edited, with the properties of a new template.
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->GetOriginalPathName(), master);
  EXPECT_EQ(Current()->GetAuthor(), "Anna Autorin");
  EXPECT_EQ(Current()->GetCompany(), "Kartenwerk");
  EXPECT_EQ(Current()->GetTitle(), family->GetPrjType()->GetName() + "/" + album->GetCategory()->GetName() + "/" +
                                       album->GetName());
  EXPECT_EQ(Current()->GetSubject(), album->GetName());
  EXPECT_TRUE(messages.Texts().empty());

  // The next start finds the family in its album, with its master.
  {
    CKVObjMgr fresh(&kv::SettingsStore::Instance(), kv::test::BinDir() / "DefaultSettings.ini");
    fresh.LoadResTypes();
    ASSERT_TRUE(fresh.LoadPrjTypes());
    CXmlTplFamily* reloaded = nullptr;
    if (CPrjType* type = fresh.FindPrjType(family->GetPrjType()->GetId()))
      for (bool blank : {true, false})
        for (CKVCategory* category : type->GetCategories(blank))
          for (const auto& entry : category->GetAlbumList())
            if (auto* other = dynamic_cast<CTplAlbum*>(entry.get()); other && other->GetName() == album->GetName())
              if (CXmlTplFamily* found = other->FindFamilyByPath(family->GetPath())) reloaded = found;
    ASSERT_NE(reloaded, nullptr);
    ASSERT_TRUE(reloaded->Read(false));
    EXPECT_EQ(reloaded->GetName(), "Sommer");
    EXPECT_EQ(reloaded->GetMasterPath(), master);
  }
}

TEST_F(MainWndCommandsTest, TheFamilyMenuDuplicatesATemplateAndMakesItTheMaster) {
  ASSERT_NO_FATAL_FAILURE(UseAuthoring());
  CCreateTplMgr creation;
  creation.SetAuthor("Anna Autorin");
  CXmlTplFamily* family = AddFamilyThroughDialog("Herbst");
  ASSERT_NE(family, nullptr);
  CSelectFamilyView* view = FamilyView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetItems().size(), 1u);
  view->SelectItem(view->GetItems().front().get());
  view->GetSelectedItem()->SetTitle("Vorlage");
  kv::MessageRecorder messages;
  // The menu's commands go from the view to the main window.
  view->SendMessage(WM_COMMAND, CSelectFamilyView::kCmdDuplicate, 0);
  kv::PumpUiEvents();
  ASSERT_EQ(family->GetTemplateList().size(), 2u);
  const std::string copy = family->GetTemplateList()[1];
  EXPECT_EQ(copy, "\\neue karten\\tpl1");
  EXPECT_TRUE(fs::exists(UserTemplateFile(*family, copy)));
  EXPECT_EQ(view->GetItems().size(), 2u);
  CXmlProject stored;
  ASSERT_TRUE(stored.LoadProperties(UserTemplateFile(*family, copy).string()));
  EXPECT_EQ(stored.GetAuthor(), "Anna Autorin");
  const CTplAlbum* album = family->GetAlbum();
  EXPECT_EQ(stored.GetTitle(), family->GetPrjType()->GetName() + "/" + album->GetCategory()->GetName() + "/" +
                                   album->GetName());

  // The copy becomes the master, in the family file as well.
  CPreviewObj* second = FamilyItemOf(copy);
  ASSERT_NE(second, nullptr);
  view->SelectItem(second);
  view->SendMessage(WM_COMMAND, CSelectFamilyView::kCmdMakeMaster, 0);
  kv::PumpUiEvents();
  EXPECT_EQ(family->GetMasterPath(), copy);
  CXmlTplFamily onDisk(family->GetPath(), family->GetAlbum(), false);
  ASSERT_TRUE(onDisk.Read(false));
  EXPECT_EQ(onDisk.GetMasterPath(), copy);
  EXPECT_EQ(onDisk.GetTemplateList().size(), 2u);

  // Without a selected template both ask for one; outside family selection neither acts.
  view->SelectItem(nullptr);
  for (UINT id : {UINT(CSelectFamilyView::kCmdDuplicate), UINT(CSelectFamilyView::kCmdMakeMaster)}) Command(id);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>(2, "Bitte wählen Sie zuerst eine Vorlage aus"));
  Enter(APPMODE_SELECT_TEMPLATE);
  Command(CSelectFamilyView::kCmdDuplicate);
  EXPECT_EQ(family->GetTemplateList().size(), 2u);
  EXPECT_EQ(messages.Texts().size(), 2u);
}

// Authoring: a template edited from its family and saved with "Sichern als" as the
// template type under a bare name becomes a new template of that family, in the user's
// data and in the user's family file, which a fresh catalogue reads. The typed name is the
// new template's title and the user is told where it went. The typed place gets nothing
// and the edited project keeps its own template.
TEST_F(MainWndCommandsTest, SavingAsTheTemplateTypeAddsATemplateToTheFamily) {
  ASSERT_NO_FATAL_FAILURE(UseAuthoring());
  CXmlTplFamily* family = AddFamilyThroughDialog("Winter");
  ASSERT_NE(family, nullptr);
  CSelectFamilyView* view = FamilyView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetItems().size(), 1u);
  view->SelectItem(view->GetItems().front().get());
  Command(CMainWnd::kNavWizard);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  CXmlProject* edited = Current();
  ASSERT_NE(edited, nullptr);
  const std::string master = edited->GetOriginalPathName();
  auto* editing = dynamic_cast<CTemplatesView*>(main_->GetModeView(APPMODE_EDIT_PROJECT));
  ASSERT_NE(editing, nullptr);
  const fs::path typed = fs::temp_directory_path() / "kv-e06-vorlage";
  fs::remove_all(typed);
  fs::create_directories(typed);
  kv::MessageRecorder messages;

  kv::uitest::WhenModal([&] {
    // The dialog's second type is the template type.
    EXPECT_TRUE(kv::uitest::ChooseFileDialogType(2));
    kv::uitest::AnswerFileDialog(true, (typed / "vorlage").string());
  });
  editing->OnFileSaveAs();
  ASSERT_EQ(family->GetTemplateList().size(), 2u);
  const std::string added = family->GetTemplateList()[1];
  EXPECT_EQ(added, "\\neue karten\\tpl1");
  const fs::path written = UserTemplateFile(*family, added);
  EXPECT_TRUE(fs::exists(written));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Die Vorlage \"vorlage\" ist in der Familie \"Winter\" gespeichert:\n" +
                                                       written.string()});
  {
    CKVCategory* category = family->GetCategory();
    ASSERT_NE(category, nullptr);
    std::unique_ptr<CXmlProject> saved = category->CreateEmptyProject();
    ASSERT_TRUE(saved->Load(written.string(), true, false));
    EXPECT_EQ(saved->GetTitle(), "vorlage");
  }
  EXPECT_TRUE(fs::is_empty(typed));
  EXPECT_EQ(edited->GetOriginalPathName(), master);
  CXmlTplFamily onDisk(family->GetPath(), family->GetAlbum(), false);
  ASSERT_TRUE(onDisk.Read(false));
  EXPECT_EQ(onDisk.GetTemplateList(), family->GetTemplateList());

  // The project type's own extension typed with the template type chosen stays a project;
  // the dialog offers the template type chosen the time before, under the name typed then.
  kv::uitest::ShownFileDialog offered;
  kv::uitest::WhenModal([&] {
    kv::uitest::ReadFileDialog(offered);
    kv::uitest::ChooseFileDialogType(2);
    kv::uitest::AnswerFileDialog(true, (typed / ("projekt." + family->GetPrjType()->GetProjectExtension())).string());
  });
  editing->OnFileSaveAs();
  const std::string templateExt = family->GetPrjType()->GetTemplateExtension();
  EXPECT_NE(offered.type.find("(*." + templateExt + ")"), std::string::npos) << offered.type;
  EXPECT_EQ(offered.name, "vorlage." + templateExt);
  EXPECT_TRUE(fs::exists(typed / ("projekt." + family->GetPrjType()->GetProjectExtension())));
  EXPECT_EQ(family->GetTemplateList().size(), 2u);

  // A card has no family among the chosen CD covers: the message says why, nothing is
  // written.
  ASSERT_NE(ModifiedProjectInEditing(), nullptr);
  kv::uitest::WhenModal([&] {
    kv::uitest::ChooseFileDialogType(2);
    kv::uitest::AnswerFileDialog(true, (typed / "karte").string());
  });
  editing->OnFileSaveAs();
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[1].rfind("Die Vorlage kann nicht gespeichert werden", 0), 0u) << messages.Texts()[1];
  EXPECT_EQ(family->GetTemplateList().size(), 2u);
  EXPECT_EQ(std::distance(fs::directory_iterator(typed), fs::directory_iterator()), 1);
  fs::remove_all(typed);
}

// Authoring: right after a template was saved (a new family's first one, a template
// saved as a new one of its family) quitting asks nothing, for nothing would be lost; a
// change made afterwards is asked for.
TEST_F(MainWndCommandsTest, InAuthoringQuittingRightAfterATemplateWasSavedAsksNothing) {
  ASSERT_NO_FATAL_FAILURE(UseAuthoring());
  kv::MessageRecorder messages;
  const auto askedOnQuitting = [&] {
    kv::MessageRecorder question;
    question.QueueAnswer(kv::IDNO);
    EXPECT_TRUE(main_->AskToSaveCurrentProject());
    return !question.Texts().empty();
  };
  CXmlTplFamily* family = AddFamilyThroughDialog("Winter");
  ASSERT_NE(family, nullptr);
  EXPECT_FALSE(askedOnQuitting()) << "after the new family's template was written";
  CSelectFamilyView* view = FamilyView();
  ASSERT_NE(view, nullptr);
  view->SelectItem(view->GetItems().front().get());
  Command(CMainWnd::kNavProject);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  CXmlProject* edited = Current();
  ASSERT_NE(edited, nullptr);
  auto* editing = dynamic_cast<CTemplatesView*>(main_->GetModeView(APPMODE_EDIT_PROJECT));
  ASSERT_NE(editing, nullptr);
  edited->GetCurrentSheet()->AddObject(std::make_unique<CDrawRect>(CRect(10, 10, 100, 100)), true);
  EXPECT_TRUE(askedOnQuitting()) << "an edited template";
  kv::test::TempDir typed;
  kv::uitest::WhenModal([&] {
    EXPECT_TRUE(kv::uitest::ChooseFileDialogType(2));
    kv::uitest::AnswerFileDialog(true, (typed / "vorlage").string());
  });
  editing->OnFileSaveAs();
  ASSERT_EQ(family->GetTemplateList().size(), 2u);
  EXPECT_FALSE(askedOnQuitting()) << "after it was saved as a new template";
  edited->GetCurrentSheet()->AddObject(std::make_unique<CDrawRect>(CRect(10, 110, 100, 200)), true);
  EXPECT_TRUE(askedOnQuitting()) << "changed again";
}

// Outside authoring, a project made from a template and saved with "Zu Eigene- Projekte
// hinzufügen" is listed among the own templates by the name typed, not by the template's
// title; so is a second one saved from it. A title the user gave the project stays.
TEST_F(MainWndCommandsTest, OwnProjectsGoByTheNamesTypedNotByTheTemplatesTitle) {
  LoadPicturePlugins();
  CXmlTplFamily* family = ShowCovers();
  ASSERT_NE(family, nullptr);
  Command(CMainWnd::kNavProject);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  CXmlProject* project = Current();
  ASSERT_NE(project, nullptr);
  const std::string templateTitle = project->GetTitle();
  ASSERT_FALSE(templateTitle.empty()) << "the template has no title to be listed by";
  auto* category = dynamic_cast<CKVCategory*>(project->GetCategory());
  auto* own = category ? dynamic_cast<CTplAlbum*>(category->GetOwnTemplatesAlbum()) : nullptr;
  ASSERT_NE(own, nullptr);
  auto* editing = dynamic_cast<CTemplatesView*>(main_->GetModeView(APPMODE_EDIT_PROJECT));
  ASSERT_NE(editing, nullptr);
  kv::test::TempDir folder;
  const std::string ext = "." + category->GetPrjType()->GetProjectExtension();
  auto saveAsOwn = [&](const std::string& name) {
    kv::uitest::WhenModal([&] {
      EXPECT_TRUE(kv::uitest::ClickShownDialogButton("Zu Eigene- Projekte hinzufügen"));
      kv::uitest::AnswerFileDialog(true, (folder / (name + ext)).string());
    });
    editing->OnFileSaveAs();
  };
  auto listedAs = [&](const std::string& name) {
    for (const auto& listed : own->GetFamilies())
      if (listed->GetMasterPath() == (folder / (name + ext)).string()) return listed->GetName();
    return std::string("<nicht gelistet>");
  };
  saveAsOwn("MeinBrief");
  EXPECT_EQ(listedAs("MeinBrief"), "MeinBrief");
  saveAsOwn("MeinBrief2");
  EXPECT_EQ(listedAs("MeinBrief2"), "MeinBrief2");
  project->SetTitle("Sommerbrief");
  saveAsOwn("Kopie");
  EXPECT_EQ(listedAs("Kopie"), "Sommerbrief");
}

TEST_F(MainWndCommandsTest, DeleteRemovesFromTheListAndTheFilesOnlyOnYes) {
  ASSERT_NO_FATAL_FAILURE(UseAuthoring());
  CXmlTplFamily* family = AddFamilyThroughDialog("Winter");
  ASSERT_NE(family, nullptr);
  CSelectFamilyView* view = FamilyView();
  ASSERT_NE(view, nullptr);
  view->SelectItem(view->GetItems().front().get());
  Command(CSelectFamilyView::kCmdDuplicate);
  ASSERT_EQ(family->GetTemplateList().size(), 2u);
  const std::string first = family->GetTemplateList()[0], second = family->GetTemplateList()[1];
  kv::MessageRecorder messages;
  // Family selection: No keeps the file, Yes deletes it; both leave the family file.
  for (const auto& [answer, path] : {std::pair{IDNO, second}, std::pair{IDYES, first}}) {
    SCOPED_TRACE(path);
    CPreviewObj* item = FamilyItemOf(path);
    ASSERT_NE(item, nullptr);
    view->SelectItem(item);
    messages.QueueAnswer(answer);
    // The menu's "Löschen" and the view's own delete command do the same.
    Command(answer == IDNO ? 2012 : CSelectFamilyView::kCmdDelete);
    EXPECT_EQ(messages.Texts().back(), "Soll die Vorlagendatei von der Festplatte gelöscht werden?");
    CXmlTplFamily onDisk(family->GetPath(), family->GetAlbum(), false);
    ASSERT_TRUE(onDisk.Read(false));
    EXPECT_EQ(std::count(onDisk.GetTemplateList().begin(), onDisk.GetTemplateList().end(), path), 0);
    EXPECT_EQ(fs::exists(UserTemplateFile(*family, path)), answer == IDNO);
  }
  EXPECT_TRUE(view->GetItems().empty());

  // Template selection: the family leaves its album either way; Yes takes its files.
  ASSERT_NE(AddFamilyThroughDialog("Frühling"), nullptr);
  CTplAlbum* album = main_->GetCurrentTplAlbum();
  for (const auto& [answer, name] : {std::pair{IDNO, std::string("Winter")}, std::pair{IDYES, std::string("Frühling")}}) {
    SCOPED_TRACE(name);
    ASSERT_NE(ShowCovers(), nullptr);
    CXmlTplFamily* target = album->FindFamilyByPath("\\neue karten\\" + name);
    ASSERT_NE(target, nullptr);
    const std::string path = target->GetPath();
    const fs::path familyFile = objects_->GetTplFamilyFilePath(path, target->GetPrjType());
    ASSERT_TRUE(fs::exists(familyFile));
    target->Read(false);
    const StringList templates = target->GetTemplateList();
    std::vector<fs::path> files;
    for (const std::string& tpl : templates) files.push_back(UserTemplateFile(*target, tpl));
    CPreviewObj* item = nullptr;
    for (const auto& entry : TemplateView()->GetItems())
      if (entry->GetObject() == target) item = entry.get();
    ASSERT_NE(item, nullptr);
    TemplateView()->SelectItem(item);
    messages.QueueAnswer(answer);
    Command(2012);
    EXPECT_EQ(album->FindFamilyByPath(path), nullptr);
    EXPECT_EQ(fs::exists(familyFile), answer == IDNO);
    for (const fs::path& file : files) EXPECT_EQ(fs::exists(file), answer == IDNO) << file;
    for (const auto& entry : TemplateView()->GetItems()) EXPECT_NE(entry->GetObject(), static_cast<CObject*>(target));
  }
  EXPECT_EQ(FamilyPane()->GetCurrentItem(), nullptr);
}

// "Bearbeiten" > "Vorlagengenerator" in picture editing: the generator gets a copy of the
// card the photo belongs to, as from project editing, and its "Zurück" leads back to the
// card in project editing. Without a card the entry is greyed and does nothing.
TEST_F(MainWndCommandsTest, TheTemplateGeneratorFromPictureEditingGetsTheCard) {
  LoadPicturePlugins();
  ASSERT_NE(CardWithPhoto(), nullptr);
  CXmlProject* card = Current();
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  const auto offered = [&] {
    RecordingCmdUI ui;
    ui.m_nID = 771;
    ui.DoUpdate(main_, FALSE);
    return !ui.asked || ui.enabled;
  };
  EXPECT_TRUE(offered());
  kv::MessageRecorder messages;
  Command(771);
  ASSERT_EQ(Mode(), APPMODE_WIZARD);
  ASSERT_NE(WizardPane()->GetProject(), nullptr);
  EXPECT_NE(WizardPane()->GetProject(), card);
  EXPECT_EQ(WizardPane()->GetProject()->GetPageCount(), card->GetPageCount());
  EXPECT_EQ(Current(), card);
  CCategWnd* back = CCategWnd::OfGroup(*main_, CMainWnd::kGroupSelWizard);
  ASSERT_NE(back, nullptr);
  back->SendMessage(WM_COMMAND, CCategWnd::kCmdBack, 0);
  kv::PumpUiEvents();
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  EXPECT_EQ(Current(), card);
  EXPECT_TRUE(messages.Texts().empty());

  app_.SetCurrentProject(nullptr);
  Enter(APPMODE_EDIT_PICTURE);
  EXPECT_FALSE(offered());
  Command(771);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PICTURE);
}

TEST_F(MainWndCommandsTest, TheWizardFromFamilySelection) {
  kv::MessageRecorder messages;
  ASSERT_NE(ShowCovers(), nullptr);
  Command(CMainWnd::kNavFamily);
  ASSERT_EQ(Mode(), APPMODE_SELECT_FAMILY);
  CSelectFamilyView* view = FamilyView();
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->GetItems().empty());
  view->SelectItem(view->GetItems().front().get());
  CXmlProject* selected = view->GetSelectedItem();
  ASSERT_NE(selected, nullptr);
  // 892: a copy of the selected template goes to the wizard.
  Command(892);
  EXPECT_EQ(Mode(), APPMODE_WIZARD);
  ASSERT_NE(WizardPane()->GetProject(), nullptr);
  EXPECT_NE(WizardPane()->GetProject(), selected);
  EXPECT_EQ(WizardPane()->GetProject()->GetPageCount(), selected->GetPageCount());
  EXPECT_EQ(WizardPane()->GetProject()->GetOriginalPathName(), selected->GetOriginalPathName());
  // Without a selection: the message, and family selection stays.
  Enter(APPMODE_SELECT_FAMILY);
  view->SelectItem(nullptr);
  Command(892);
  EXPECT_EQ(Mode(), APPMODE_SELECT_FAMILY);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte wählen Sie zuerst eine Vorlage aus"});
}

TEST_F(MainWndCommandsTest, InAuthoringTheWizardButtonEditsTheSelectedTemplate) {
  ASSERT_NO_FATAL_FAILURE(UseAuthoring());
  ASSERT_NE(ShowCovers(), nullptr);
  // The first family, not the item for a new one.
  CPreviewObj* family = nullptr;
  for (const auto& item : TemplateView()->GetItems())
    if (!family && dynamic_cast<CXmlTplFamily*>(item->GetObject())) family = item.get();
  ASSERT_NE(family, nullptr);
  TemplateView()->SelectItem(family);
  Command(CMainWnd::kNavFamily);
  ASSERT_EQ(Mode(), APPMODE_SELECT_FAMILY);
  CSelectFamilyView* view = FamilyView();
  ASSERT_FALSE(view->GetItems().empty());
  view->SelectItem(view->GetItems().front().get());
  const std::string path = view->GetSelectedItem()->GetOriginalPathName();
  Command(CMainWnd::kNavWizard);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->GetOriginalPathName(), path);
  EXPECT_EQ(WizardPane()->GetProject(), nullptr);
}

TEST_F(MainWndCommandsTest, TheChosenVariantGoesIntoTheEditedProject) {
  ASSERT_NE(ShowCovers(), nullptr);
  Command(CMainWnd::kNavWizard);
  ASSERT_EQ(Mode(), APPMODE_WIZARD);
  CSelWizardGroupWnd* wizard = WizardPane();
  ASSERT_NE(wizard->GetProject(), nullptr);
  CSelectWizardView* view = wizard->GetSelectView();
  ASSERT_NE(view, nullptr);
  CResType background(6, "Hintergrund", 0);
  std::vector<std::unique_ptr<CBackgroundKVObj>> items;
  std::vector<CKVObj*> list;
  for (const char* url : {"/grund0.jpg", "/grund1.jpg"}) {
    items.push_back(std::make_unique<CBackgroundKVObj>(url));
    list.push_back(items.back().get());
  }
  view->StopFilling();
  ASSERT_TRUE(view->ShowVariants(wizard->GetProject(), 0, {nullptr, &background}, list));
  ASSERT_EQ(view->GetItems().size(), 3u);
  view->SelectItem(view->GetItems()[2].get());
  Command(CMainWnd::kNavProject);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  ASSERT_NE(Current(), nullptr);
  EXPECT_FALSE(Current()->IsModified());
  EXPECT_EQ(wizard->GetProject(), nullptr);
  const CXmlSheet* side = Current()->GetPage(0) ? Current()->GetPage(0)->GetSheet(0) : nullptr;
  ASSERT_NE(side, nullptr);
  auto* drawn = dynamic_cast<CDrawBackground*>(side->GetBackground());
  ASSERT_NE(drawn, nullptr);
  ASSERT_NE(drawn->GetItem(), nullptr);
  EXPECT_EQ(drawn->GetItem()->GetItemUrl(), "/grund1.jpg");
}

// The count is even from 4 to 100: the up-down control steps by 2 from the count shown,
// typed too; a count is typed a digit at a time without a word, and checked when the box
// is left for another control or "Erstellen" is pressed: an odd count goes to the even one
// in the direction it was changed, one out of range is reported and brought into it.
TEST(MultipagePrjCountDlg, TheCountStaysEvenFromFourToAHundred) {
  kv::EnsureUiApplication();
  CBookProject book;
  CMultipagePrjCountDlg dialog(&book);
  kv::MessageRecorder messages;
  std::string prompt;
  std::vector<std::string> counts;
  bool created = false;
  struct Left {
    const char* typed;
    const char* shown;
    size_t messages;
  };
  const auto run = [&] {
    CWnd* edit = nullptr;
    ASSERT_TRUE(kv::uitest::WaitFor([&] { return (edit = dialog.GetSafeHwnd() ? dialog.GetDlgItem(1234) : nullptr); }));
    prompt = dialog.GetDlgItem(1358)->GetWindowText();
    counts.push_back(edit->GetWindowText());
    CWnd* spin = dialog.GetDlgItem(1538);
    CRect rect;
    spin->GetClientRect(&rect);
    const auto spinOnce = [&](bool up) {
      kv::uitest::Click(spin, CPoint(rect.Width() / 2, up ? 2 : rect.Height() - 2));
      kv::uitest::Pump();
      counts.push_back(edit->GetWindowText());
    };
    for (int up : {1, 1, 0, 0, 0}) spinOnce(up);
    const auto type = [&](const char* digits, bool note = false) {
      dialog.GotoDlgCtrl(edit);
      edit->SendMessage(EM_SETSEL, 0, -1);
      for (const char* digit = digits; *digit; ++digit) {
        kv::uitest::Type(std::string(1, *digit));
        if (note) counts.push_back(edit->GetWindowText());
      }
    };
    // Typed digit by digit, nothing is refused on the way; the arrow steps from what shows.
    type("10", true);
    EXPECT_TRUE(messages.Texts().empty());
    spinOnce(true);
    for (const Left& c : {Left{"7", "6", 0}, Left{"98", "98", 0}, Left{"99", "100", 0}, Left{"101", "100", 1},
                          Left{"3", "4", 1}}) {
      const size_t before = messages.Texts().size();
      type(c.typed);
      kv::uitest::Key(VK_TAB);
      EXPECT_EQ(edit->GetWindowText(), c.shown) << c.typed;
      EXPECT_EQ(messages.Texts().size() - before, c.messages) << c.typed;
    }
    // "Erstellen" with a count typed and not yet checked: it is checked first.
    type("15");
    kv::uitest::Key(VK_RETURN);
    created = true;
  };
  kv::uitest::WhenModal([&] {
    run();
    if (!created) dialog.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(prompt, "Wieviele Seiten möchten Sie anlegen?");
  EXPECT_EQ(counts, (std::vector<std::string>{"4", "6", "8", "6", "4", "4", "1", "10", "12"}));
  EXPECT_EQ(dialog.GetPageCount(), 16);
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[0], "Geben Sie eine ganze Zahl zwischen 4 und 100 ein.");
}

TEST_F(MainWndCommandsTest, ResettingTheBackgroundsEffectsIsOneUndoStep) {
  CXmlProject* project = ModifiedProjectInEditing();
  ASSERT_NE(project, nullptr);
  CXmlSheet* sheet = project->GetCurrentSheet();
  ASSERT_NE(sheet, nullptr);
  auto background = std::make_unique<CDrawBackground>();
  CPictureOperationList effects;
  effects.push_back(std::make_unique<CPictureOperationCrop>(CRect(0, 0, 20, 20)));
  background->SetOperations(effects);
  auto* raw = background.get();
  sheet->SetBackground(std::move(background));
  const size_t steps = undo_.GetUndoCount();
  Command(32823);
  EXPECT_TRUE(raw->GetOperations().empty());
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
  undo_.Undo(1);
  EXPECT_EQ(raw->GetOperations().size(), 1u);
  // Nothing to take off: no step.
  undo_.Redo(1);
  Command(32823);
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
}

// "Details" of the side's design paper: the button of the lower bar is enabled only on a
// side with a design paper and opens "Design Papier Info" with the paper's product line.
TEST_F(MainWndCommandsTest, DetailsOfTheDesignPaperShowItsProductLine) {
  CXmlProject* project = EditCard();
  ASSERT_NE(project, nullptr);
  // A project from a template, not blank paper, shows the button.
  main_->SetBlankoMode(false);
  CXmlSheet* side = project->GetCurrentSheet();
  ASSERT_NE(side, nullptr);
  auto* pane = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(pane, nullptr);
  auto button = [&] {
    pane->Refresh();
    kv::uitest::Pump();
    CXMLToolbar* lower = pane->GetLowerToolbar();
    return lower ? lower->FindChildById(CEditTplProjGroupWnd::kDesignPaperInfo) : nullptr;
  };
  auto opened = [&] {
    bool shown = false;
    kv::uitest::WhenModal([&] {
      auto* dialog = WaitForActiveDialog<CResourceInfoDlg>();
      if (!dialog) return;
      shown = true;
      EXPECT_EQ(dialog->GetWindowText(), "Design Papier Info");
      EXPECT_EQ(dialog->GetDlgItemText(int(IDC_DPINFO_MAKER)), "Kolvane Papierwerk");
      EXPECT_EQ(dialog->GetDlgItemText(int(IDC_DPINFO_ORDER_NUMBER)), "KV 100.01");
      EXPECT_EQ(dialog->GetDlgItemText(int(IDC_RESINFO_DESCRIPTION)),
                "Kariertes Briefpapier in zartem Blau für Notizen, Listen und Briefe.");
      EXPECT_EQ(dialog->GetDlgItemText(int(IDC_DPINFO_NAME)), "karo");
      dialog->EndDialog(IDOK);
    });
    Command(CEditTplProjGroupWnd::kDesignPaperInfo);
    kv::uitest::DropModalActions();
    return shown;
  };
  // A plain picture background: the button stays disabled and the command shows nothing.
  auto photo = std::make_unique<CBackgroundKVObj>();
  photo->SetUrl("\\bilder\\papier.jpg");
  side->SetBackground(std::make_unique<CDrawBackground>(std::move(photo)));
  ASSERT_NE(button(), nullptr);
  EXPECT_TRUE(button()->IsWindowVisible());
  EXPECT_FALSE(button()->IsWindowEnabled());
  EXPECT_FALSE(opened());

  auto paper = std::make_unique<CDPBackgroundKVObj>();
  paper->SetUrl("\\bilder\\karo.bmp");
  paper->SetTitle("Karo");
  side->SetBackground(std::make_unique<CDrawBackground>(std::move(paper)));
  EXPECT_TRUE(button()->IsWindowEnabled());
  EXPECT_TRUE(opened());
}

}  // namespace

namespace {

// The details of a photo (template 596) offer "Vollbild-Ansicht", which shows the photo in
// the slide show over the whole screen; Escape closes it again.
TEST_F(MainWndCommandsTest, TheDetailsOfAPhotoOpenItsFullScreenView) {
  auto photo = std::make_unique<CPictureKVObj>((kv::test::Fixtures() / "eigenes_foto.jpg").string());
  photo->SetPersistent(false);
  CResourceInfoDlg dialog(photo.get(), IDD_RESOURCE_INFO, main_);
  ASSERT_TRUE(dialog.Create(IDD_RESOURCE_INFO, main_));
  CWnd* button = dialog.GetDlgItem(int(IDC_RESINFO_FULL_SCREEN));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->GetStyle() & WS_VISIBLE);
  auto shownViewer = [&]() -> CDiaShowViewer* {
    for (CWnd* w = main_->GetWindow(GW_HWNDFIRST); w; w = w->GetWindow(GW_HWNDNEXT))
      if (auto* viewer = dynamic_cast<CDiaShowViewer*>(w); viewer && viewer->IsWindowVisible()) return viewer;
    return nullptr;
  };
  ASSERT_EQ(shownViewer(), nullptr);
  button->SendMessage(BM_CLICK);
  kv::PumpUiEvents();
  CDiaShowViewer* viewer = shownViewer();
  ASSERT_NE(viewer, nullptr) << "no full-screen view";
  EXPECT_EQ(viewer->GetCurrentItem(), photo.get());
  viewer->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  kv::PumpUiEvents();
  EXPECT_EQ(shownViewer(), nullptr);
  dialog.DestroyWindow();
}

}  // namespace

namespace {

// Ctrl+S, the key that "&Sichern" names, saves the changed card to its file wherever the
// keyboard is: on the page, in the zoom box of the toolbar, on the main window; an
// unchanged card is not written again.
TEST_F(MainWndCommandsTest, CtrlSSavesTheChangedProjectFromThePageAndFromThePanes) {
  CXmlProject* card = EditCard();
  ASSERT_NE(card, nullptr);
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(group, nullptr);
  const fs::path file = dir_ / "Karte.kkp";
  card->SetSecondPathName(file.string());
  const struct {
    const char* where;
    CWnd* focus;
  } places[] = {{"page", group->GetTemplatesView()}, {"zoom box", group->GetZoomCombo()}, {"main window", main_}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.where);
    ASSERT_NE(place.focus, nullptr);
    fs::remove(file);
    card->SetModified(true);
    place.focus->SetFocus();
    kv::PumpUiEvents();
    kv::uitest::Key('S', kv::uitest::kCtrl);
    kv::PumpUiEvents();
    EXPECT_TRUE(fs::exists(file)) << "Ctrl+S wrote nothing";
    EXPECT_FALSE(card->IsModified());
  }
  // Unchanged: the command is disabled and nothing is written.
  fs::remove(file);
  group->GetTemplatesView()->SetFocus();
  kv::uitest::Key('S', kv::uitest::kCtrl);
  kv::PumpUiEvents();
  EXPECT_FALSE(fs::exists(file));
}

// The list tools follow the project type through a run: a calendar edited first shows the
// buttons of track list and folder list disabled (greyed, as the skin has no picture of
// its own for that), and a CD cover edited next offers them again: a click makes the
// tool current and a drag over the side makes a track list and a folder list.
TEST_F(MainWndCommandsTest, TheListToolsFollowTheProjectTypeThroughARun) {
  auto edit = [&](int typeId) -> CXmlProject* {
    CPrjType* type = objects_->FindPrjType(typeId);
    if (!type) return nullptr;
    CKVCategory* category = nullptr;
    for (bool blank : {true, false})
      for (CKVCategory* each : type->GetCategories(blank))
        if (!category) category = each;
    if (!category) return nullptr;
    // As the type screen and the category window choose them.
    main_->SetCurrentPrjType(type);
    main_->SetCurrentCategory(category);
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    CXmlProject* raw = project.get();
    app_.SetCurrentProject(project.release());
    Enter(APPMODE_EDIT_PROJECT);
    return raw;
  };
  ASSERT_NE(edit(12), nullptr) << "the calendar type is shipped";
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(group, nullptr);
  group->ShowDrawToolWnd();
  CDrawToolWnd* tools = group->GetDrawToolWnd();
  ASSERT_NE(tools, nullptr);
  CWnd* tracks = tools->FindChildById(CDrawToolWnd::kBtnTypeFirst);
  CWnd* folders = tools->FindChildById(CDrawToolWnd::kBtnTypeSecond);
  ASSERT_TRUE(tracks && folders);
  kv::PumpUiEvents();
  EXPECT_FALSE(tracks->IsWindowEnabled());
  EXPECT_FALSE(folders->IsWindowEnabled());
  const kv::uitest::Picture disabledLook = kv::uitest::Grab(tracks);

  Command(CMainWnd::kNavType);
  CXmlProject* cover = edit(4);
  ASSERT_NE(cover, nullptr);
  kv::PumpUiEvents();
  ASSERT_EQ(group->GetDrawToolWnd(), tools) << "the tool window of the run stays";
  EXPECT_TRUE(tracks->IsWindowEnabled());
  EXPECT_TRUE(folders->IsWindowEnabled());
  const kv::uitest::Picture enabledLook = kv::uitest::Grab(tracks);
  ASSERT_TRUE(disabledLook.Valid() && enabledLook.Valid());
  EXPECT_NE(disabledLook.pixels, enabledLook.pixels) << "a disabled list tool looks like an enabled one";

  CTemplatesView* view = group->GetTemplatesView();
  ASSERT_NE(view, nullptr);
  CRect client;
  view->GetClientRect(&client);
  const struct {
    CWnd* button;
    int tool;
    const CRuntimeClass* made;
  } lists[] = {{tracks, CDrawTool::kPlayListTool, RUNTIME_CLASS(CDrawPlayList)},
               {folders, CDrawTool::kFolderListTool, RUNTIME_CLASS(CDrawFolderList)}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.tool);
    CRect inside;
    list.button->GetClientRect(&inside);
    kv::uitest::Click(list.button, inside.CenterPoint());
    kv::PumpUiEvents();
    ASSERT_EQ(CDrawTool::GetCurrentToolId(), list.tool);
    // The new list's sheet opens at once; OK keeps the list.
    bool sheetShown = false;
    kv::uitest::WhenModal([&] {
      CPropertySheet* sheet = nullptr;
      for (CWnd* w = main_->GetWindow(GW_HWNDFIRST); w && !sheet; w = w->GetWindow(GW_HWNDNEXT))
        if (auto* shown = dynamic_cast<CPropertySheet*>(w); shown && shown->IsModal() && shown->IsWindowVisible())
          sheet = shown;
      sheetShown = sheet != nullptr;
      if (sheet) sheet->PressButton(PSBTN_OK);
    });
    const CPoint from = client.CenterPoint() - CPoint(60, 60), to = client.CenterPoint() + CPoint(60, 60);
    kv::uitest::MouseDown(kv::uitest::ToScreen(view, from));
    kv::uitest::MouseMove(kv::uitest::ToScreen(view, from + CPoint(10, 10)), kv::uitest::kLeft);
    kv::uitest::MouseMove(kv::uitest::ToScreen(view, to), kv::uitest::kLeft);
    kv::uitest::MouseUp(kv::uitest::ToScreen(view, to));
    kv::PumpUiEvents();
    kv::uitest::DropModalActions();
    EXPECT_TRUE(sheetShown);
    bool made = false;
    for (const auto& object : cover->GetCurrentSheet()->GetObjectList()) made = made || object->IsKindOf(list.made);
    EXPECT_TRUE(made) << "no list on the cover";
    Command(2501);
  }
}

// The draw-tool window follows the tools: after the eye dropper took a colour, the paint
// bucket's button is the pressed one and "Füllfarbe" shows the colour; a colour chosen
// through "Füllfarbe" shows there too.
TEST_F(MainWndCommandsTest, TheDrawToolWindowShowsTheCurrentToolAndTheBucketsColour) {
  ASSERT_NE(EditCard(), nullptr);
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(group, nullptr);
  group->ShowDrawToolWnd();
  CDrawToolWnd* tools = group->GetDrawToolWnd();
  ASSERT_NE(tools, nullptr);
  auto* dropper = dynamic_cast<CXMLRadioButton*>(tools->FindChildById(2510));
  auto* bucket = dynamic_cast<CXMLRadioButton*>(tools->FindChildById(CDrawToolWnd::kBtnBucket));
  auto* swatch = dynamic_cast<CXMLColorBitmapButton*>(tools->FindChildById(CDrawToolWnd::kBtnBucketColor));
  ASSERT_TRUE(dropper && bucket && swatch);
  // The user presses the eye dropper; it reports a colour to the view.
  dropper->Select();
  Command(2510);
  const COLORREF taken = RGB(12, 140, 70);
  CTemplatesView* view = group->GetTemplatesView();
  ASSERT_NE(view, nullptr);
  view->SendMessage(CTemplatesView::kMsgEyeDropperColor, 0, LPARAM(taken));
  kv::PumpUiEvents();
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), int(CDrawTool::kPaintBucketTool));
  EXPECT_EQ(bucket->GetCheck(), 1);
  EXPECT_EQ(dropper->GetCheck(), 0);
  EXPECT_EQ(swatch->GetColor(), taken);
  // "Füllfarbe" with the colour dialog.
  const COLORREF chosen = RGB(200, 30, 90);
  kv::uitest::WhenModal([&] { kv::uitest::AnswerColorDialog(true, chosen); });
  Command(CDrawToolWnd::kBtnBucketColor);
  kv::uitest::DropModalActions();
  auto* tool = dynamic_cast<CPaintBucketTool*>(CDrawTool::FindTool(CDrawTool::kPaintBucketTool));
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetFillColor(), chosen);
  EXPECT_EQ(swatch->GetColor(), chosen);
  // Back to the select tool: its button is pressed.
  Command(2501);
  EXPECT_EQ(dynamic_cast<CXMLRadioButton*>(tools->FindChildById(CDrawToolWnd::kBtnSelect))->GetCheck(), 1);
  EXPECT_EQ(bucket->GetCheck(), 0);
}

}  // namespace

namespace {

// The tool windows of project editing on a card: placed where an earlier, larger window had
// them (beyond this window's right edge) and on the card, they come up inside the main
// window and beside the card's sheet where the view shows it; so too after the window was
// maximised and restored; and they go with the window when it moves.
TEST_F(MainWndCommandsTest, ToolWindowsLieInsideTheWindowAndBesideTheSheet) {
  CEditProjModuleSettings* settings = intf_->GetEditProjModuleSettings();
  ASSERT_NE(settings, nullptr);
  settings->SetDrawToolPos(CPoint(1200, 120));
  settings->SetAlignToolPos(CPoint(500, 300));
  ASSERT_NE(EditCard(), nullptr);
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(group, nullptr);
  group->ShowDrawToolWnd();
  group->ShowAlignToolWnd();
  kv::PumpUiEvents();
  const auto toolWindows = [&] { return std::vector<CWnd*>{group->GetDrawToolWnd(), group->GetAlignToolWnd()}; };
  const auto lieWell = [&](const char* when) {
    SCOPED_TRACE(when);
    CRect window;
    main_->GetWindowRect(&window);
    const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    CTemplatesView* view = group->GetTemplatesView();
    ASSERT_TRUE(view && CTemplatesView::GetCurrentPage());
    CRect client;
    view->GetClientRect(&client);
    CRect sheet(view->GetPageOrigin(), CTemplatesView::GetCurrentPage()->GetSize());
    view->DocToClientRect(sheet);
    ASSERT_TRUE(sheet.IntersectRect(sheet, client));
    view->ClientToScreen(&sheet);
    for (CWnd* tool : toolWindows()) {
      ASSERT_TRUE(tool && tool->IsWindowVisible());
      CRect rect, both;
      tool->GetWindowRect(&rect);
      both.IntersectRect(rect, window);
      EXPECT_EQ(both, rect) << "outside the main window";
      both.IntersectRect(rect, screen);
      EXPECT_EQ(both, rect) << "outside the screen";
      EXPECT_FALSE(both.IntersectRect(rect, sheet)) << "on the sheet";
    }
  };
  lieWell("opened");
  Command(CMainWnd::kCmdMaximize);
  lieWell("maximised");
  Command(CMainWnd::kCmdRestore);
  lieWell("restored");

  std::vector<CPoint> before;
  for (CWnd* tool : toolWindows()) {
    CRect rect;
    tool->GetWindowRect(&rect);
    before.push_back(rect.TopLeft());
  }
  CRect window;
  main_->GetWindowRect(&window);
  main_->SetWindowPos(nullptr, window.left - 10, window.top - 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  kv::PumpUiEvents();
  for (size_t i = 0; i < before.size(); ++i) {
    CRect rect;
    toolWindows()[i]->GetWindowRect(&rect);
    EXPECT_EQ(rect.TopLeft(), before[i] + CPoint(-10, -10)) << i;
  }
}

// "Speichern" on the toolbar of project editing shows disabled while the card is unchanged,
// and a click on it then does nothing; once the card changed, the same click saves (the
// new card asks where).
TEST_F(MainWndCommandsTest, ADisabledToolbarButtonRunsNothingWhenClicked) {
  CXmlProject* card = EditCard();
  ASSERT_NE(card, nullptr);
  card->SetModified(false);
  auto* group = dynamic_cast<CEditTplProjGroupWnd*>(main_->GetEditTplProjGroupWnd());
  ASSERT_NE(group, nullptr);
  CXMLToolbar* toolbar = group->GetMainToolbar();
  ASSERT_NE(toolbar, nullptr);
  CWnd* save = toolbar->FindChildById(CEditTplProjGroupWnd::kBtnSave);
  ASSERT_NE(save, nullptr);
  auto clickAsked = [&] {
    bool asked = false;
    kv::uitest::WhenModal([&] {
      asked = true;
      kv::uitest::AnswerFileDialog(false);
      if (CWnd* active = CWnd::GetActiveWindow(); active && active != main_) active->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    CRect client;
    save->GetClientRect(&client);
    kv::uitest::Click(save, client.CenterPoint());
    kv::PumpUiEvents();
    kv::uitest::DropModalActions();
    return asked;
  };
  group->UpdateToolbar();
  kv::shell::UpdateCommandButtons(*main_);
  ASSERT_FALSE(save->IsWindowEnabled());
  EXPECT_FALSE(clickAsked()) << "the disabled button saved";
  card->SetModified(true);
  group->UpdateToolbar();
  kv::shell::UpdateCommandButtons(*main_);
  ASSERT_TRUE(save->IsWindowEnabled());
  EXPECT_TRUE(clickAsked()) << "the enabled button did not save";
}

}  // namespace

