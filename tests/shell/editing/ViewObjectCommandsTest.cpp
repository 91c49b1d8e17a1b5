// The editing view's object commands: deleting with the "Entfernen" choices, grouping,
// turning, mirroring and the object flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/MatItems.h"
#include "albums/PageItemSource.h"
#include "albums/ResType.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Wnd.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/properties/FillEffectsDlg.h"
#include "shell/properties/ObjBlendingDlg.h"
#include "shell/properties/ObjShadowDlg.h"
#include "shell/properties/RectInfoDlg.h"
#include "shell/properties/RemoveDialogs.h"
#include "tables/DrawTable.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestPaths.h"
#include "undo/CommandGroup.h"
#include "undo/ItemCommands.h"

namespace {

namespace fs = std::filesystem;

using Ids = CRemoveDlgBase;

// Fixture for the tests below. The commands act on view_ and leave their steps in undo_. Select
// empties undo_, so an undo count in a test covers just what happened since the last Select, and
// Undo cannot reach back past it.
class ViewObjectCommandsTest : public kv::test::EditingViewFixture {
 protected:
  void SetUp() override {
    EditingViewFixture::SetUp();
    intf_.SetAppMode(APPMODE_EDIT_PROJECT);
  }
  // Selects in the order given, which matters to the tests: the selection's kind follows the first
  // object, while turning acts on the last. Clearing undo_ comes last, so that the next count
  // starts from 0.
  void Select(std::initializer_list<CDrawObj*> objects) {
    view_->ClearSelection();
    for (CDrawObj* object : objects) view_->SelectDrawObj(object, true);
    undo_.ClearAll();
  }
  // Moves the object onto the sheet and hands back a plain pointer for the checks. The pointer is
  // taken before the move because the unique_ptr is empty afterwards.
  template <class Kind>
  Kind* Add(std::unique_ptr<Kind> object) {
    Kind* raw = object.get();
    Sheet()->AddObject(std::move(object), true);
    return raw;
  }
  // Runs the delete; `act` works on the dialog it opens, which then gets `answer`.
  // Answers whether a dialog was shown.
  bool DeleteWith(const std::function<void(CDialog&)>& act, int answer = IDOK) {
    bool shown = false;
    bool deleting = true;
    // Queued before the delete starts, because a modal dialog does not return to this function
    // until it is closed. The lambda works on locals by reference, so it has to run before this
    // function returns.
    kv::uitest::WhenModal([&] {
      CDialog* dialog = kv::test::ShownModalDialog();
      if (!dialog) return;
      if (!deleting) {
        dialog->EndDialog(IDCANCEL);
        return;
      }
      shown = true;
      if (act) act(*dialog);
      // The answer is sent as a button click rather than through EndDialog, so the dialog's own OK
      // or Cancel handling runs and its choices are taken over as they would be for a user.
      dialog->SendMessage(WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED));
    });
    view_->DeleteSelection();
    deleting = false;
    // No dialog came: the waiting work must not outlive this call.
    if (!shown) CDeleteTextDlg(true).DoModal();
    return shown;
  }
  static void Click(CDialog& dialog, int id) { dialog.GetDlgItem(id)->SendMessage(BM_CLICK); }
  // Number of commands in the newest undo step. A step that is not a command group gives -1, not
  // 1, so a check for a size also proves that the commands were grouped.
  int LastStepSize() const {
    auto* group = dynamic_cast<const UndoRedo::CCommandGroup*>(undo_.GetUndoList().GetTail());
    return group ? group->GetCommands().GetCount() : -1;
  }

  CInterfaceMgr intf_;
};

// Takes one sheet through four deletions: a plain shape, a photo with a mat, a table with a mat
// and two objects together. Undo puts the very same objects back, which is why the raw pointers
// can be used again in later parts.
TEST_F(ViewObjectCommandsTest, DeletingAsksPerKindAndRemovesOnlyWhatWasChosen) {
  kv::MessageRecorder messages;
  CDrawRect* shape = AddShape(CRect(100, 100, 300, 200));
  Select({shape});
  // The answer has to be queued first, since the question is asked and answered inside
  // DeleteSelection.
  messages.QueueAnswer(kv::IDNO);
  view_->DeleteSelection();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Objekt entfernen ?"}));
  EXPECT_EQ(Sheet()->GetObjectIndex(shape), 0);
  // Answering no leaves no step at all, not even an empty one.
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
  messages.QueueAnswer(kv::IDYES);
  view_->DeleteSelection();
  // A negative index means that the object is no longer on the sheet.
  EXPECT_LT(Sheet()->GetObjectIndex(shape), 0);
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  undo_.Undo(1);
  // Index 0 again: undo restores the place in the stacking order as well as the object.
  EXPECT_EQ(Sheet()->GetObjectIndex(shape), 0);

  // A photo with a mat: only "Rahmen entfernen" (checked at the start) takes the mat; the
  // photo stays and stays selected.
  auto* picture = Add(std::make_unique<CDrawPicture>(CRect(400, 100, 600, 300), nullptr));
  picture->SetMat(std::make_unique<CMatKVObj>());
  Select({picture});
  // -1 is neither checked nor unchecked, so the comparisons below also fail if the callback never
  // ran.
  int frameChecked = -1;
  int objectChecked = -1;
  int stencilEnabled = -1;
  EXPECT_TRUE(DeleteWith([&](CDialog& dialog) {
    frameChecked = int(dialog.IsDlgButtonChecked(Ids::IDC_REMOVE_FRAME));
    objectChecked = int(dialog.IsDlgButtonChecked(Ids::IDC_REMOVE_OBJECT));
    stencilEnabled = dialog.GetDlgItem(Ids::IDC_REMOVE_STENCIL)->IsWindowEnabled();
    EXPECT_EQ(dialog.GetWindowText(), "Entfernen");
  }));
  EXPECT_EQ(frameChecked, 1);
  EXPECT_EQ(objectChecked, 0);
  // The photo was given a mat but no stencil, so there is nothing for that box to remove and it is
  // disabled.
  EXPECT_EQ(stencilEnabled, 0);
  EXPECT_FALSE(picture->HasMat());
  EXPECT_GE(Sheet()->GetObjectIndex(picture), 0);
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{picture}));
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  // The mat comes back onto the same photo, so the Cancel case that follows starts with a mat
  // present.
  undo_.Undo(1);
  EXPECT_TRUE(picture->HasMat());
  // Cancel removes nothing.
  Select({picture});
  EXPECT_TRUE(DeleteWith(nullptr, IDCANCEL));
  EXPECT_TRUE(picture->HasMat());
  EXPECT_EQ(undo_.GetUndoCount(), 0u);

  // A table with only "Rahmen entfernen": the mat goes and the table leaves the selection;
  // undo selects it again.
  auto* table = Add(std::make_unique<CDrawTable>(CRect(100, 400, 500, 700), 3, 3));
  // Do() is called on the command directly, so putting the mat on does not pass through undo_. The
  // only step the test can undo later is the delete.
  UndoRedo::CMatCommand(table, std::make_unique<CMatKVObj>()).Do();
  ASSERT_TRUE(table->HasFrameItem());
  Select({table});
  // With no `act` the dialog is confirmed exactly as it opened. For a table that has a mat this
  // means the mat is removed and the table itself is kept.
  EXPECT_TRUE(DeleteWith(nullptr));
  EXPECT_FALSE(table->HasFrameItem());
  EXPECT_GE(Sheet()->GetObjectIndex(table), 0);
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  undo_.Undo(1);
  EXPECT_TRUE(table->HasFrameItem());
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{table}));

  // Two objects: one question, one step.
  Select({shape, picture});
  // The recorder still holds the questions asked about the single shape, and the next check
  // compares the whole list of texts.
  messages.Clear();
  messages.QueueAnswer(kv::IDYES);
  view_->DeleteSelection();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Objekte entfernen ?"}));
  EXPECT_LT(Sheet()->GetObjectIndex(shape), 0);
  EXPECT_LT(Sheet()->GetObjectIndex(picture), 0);
  // Both objects go in a single step, so one undo would bring back the pair.
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
}

// "Bild einfügen" with a whole picture file too large to open (one colour over 16,000
// pixels a side in less than a megabyte): the frame stays as it was, nothing is done that
// could be undone, and the user is told why.
TEST_F(ViewObjectCommandsTest, APictureTooLargeToOpenIsNotPutInAndTheUserIsToldWhy) {
  // Declared first and therefore destroyed last, after the objects that may still use files in the
  // directory.
  kv::test::TempDir dir;
  CExtMgr plugins;
  plugins.LoadPlugins(kv::test::BinDir());
  const fs::path flat = dir / "flach.png";
  // 16000 by 16000 is 256 million pixels, or 768 million bytes at three bytes a pixel. A single
  // colour packs so well that the file itself stays small, so its size on disk says nothing about
  // the memory needed.
  ASSERT_TRUE(kv::test::WriteFlatPng(flat, 16000, 16000));
  auto* picture = Add(std::make_unique<CDrawPicture>(CRect(100, 100, 400, 300), nullptr));
  Select({picture});
  kv::MessageRecorder messages;
  auto item = std::make_unique<CPictureKVObj>(flat.string());
  item->SetPersistent(false);
  EXPECT_FALSE(view_->SetPictureKVObjToSelectedObject(std::move(item)));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Das Bild ist zu groß, um es zu öffnen."});
  // The frame was empty before and must still be empty: the refused item is not left in it half
  // set.
  EXPECT_EQ(picture->GetItem(), nullptr);
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
}

// A shipped mat from "Fotorahmen" put on a photo the way the album pane puts it there
// stays with the photo through saving and reading the project, and "Löschen" then offers
// "Rahmen entfernen".
TEST_F(ViewObjectCommandsTest, AShippedMatOnAPhotoSurvivesSavingAndReadingAndCanBeRemoved) {
  kv::test::TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CExtMgr plugins;
  plugins.LoadPlugins(kv::test::BinDir());
  std::vector<std::string> extensions;
  plugins.GetOpenExtensions(extensions);
  // The object manager is given pointers to the settings and the plug-ins. Both are declared
  // before it, so they outlive it when the test ends.
  CKVObjMgr objects(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  objects.SetExtMgr(&plugins);
  // The shipped types answer for the products, after the object manager.
  kv::test::ShippedTypes shipped;
  ASSERT_FALSE(shipped.Categories().empty()) << "the data are staged by the build target kv_data";
  // The project made from the shipped category goes before the types do.
  struct Leave {
    CPavrinoApp& app;
    // Runs on every way out of the test, including a failed ASSERT, which returns early. `leave`
    // is declared after `shipped` and `objects`, so it is destroyed before them and the global
    // item source and the project are reset while both still exist.
    ~Leave() {
      kv::SetAlbumItemSource(nullptr);
      app.SetCurrentProject(nullptr);
    }
  } leave{app_};
  ASSERT_TRUE(objects.LoadResTypes());
  kv::SetAlbumItemSource(&kv::albums::PageItemSource::Instance());
  // Gives the first item of the first album of a type, or null if the type is not found, has no
  // albums, fails to load or turns out empty. The album must be loaded before its list is read.
  // The pointer still belongs to the album, so callers clone the item.
  auto firstItem = [&](int type) -> CKVObj* {
    CResType* resType = objects.FindResType(type);
    if (!resType || resType->GetAlbumList().empty()) return nullptr;
    CKVAlbum* album = resType->GetAlbumList().front();
    if (!objects.LoadAlbumObjects(album, nullptr, nullptr) || album->GetObjList().empty()) return nullptr;
    return album->GetObjList().front();
  };
  // Type 0 has to yield a photo and type 2 a mat. An item of another kind becomes null in the cast
  // and stops the test at the ASSERT below, before it is used.
  auto* photo = dynamic_cast<CPictureKVObj*>(firstItem(0));
  auto* mat = dynamic_cast<CMatKVObj*>(firstItem(2));
  ASSERT_TRUE(photo && mat);
  // Kept as text, so that the mat read back from the file can be compared with the one from the
  // album.
  const std::string matUrl = mat->GetUrl();

  // release() gives up the unique_ptr's ownership, so from here the project is reached through
  // app_, and `leave` puts null in its place at the end.
  app_.SetCurrentProject(shipped.Categories().front()->CreateProject().release());
  // The picture gets its own clone, because a unique_ptr to the album's item would make two owners
  // of one object. Clone returns a more general type, and the cast back is sound since `photo` was
  // already checked by dynamic_cast.
  auto* picture = Add(std::make_unique<CDrawPicture>(CRect(100, 100, 400, 300),
                                                     std::unique_ptr<CPictureKVObj>(static_cast<CPictureKVObj*>(photo->Clone()))));
  Select({picture});
  ASSERT_TRUE(view_->SetMatToSelectedObject(std::unique_ptr<CMatKVObj>(static_cast<CMatKVObj*>(mat->Clone()))));
  ASSERT_TRUE(picture->HasMat());
  const fs::path saved = dir / ("Fotorahmen." + shipped.Categories().front()->GetPrjType()->GetProjectExtension());
  auto* project = dynamic_cast<CXmlProject*>(view_->GetProject());
  ASSERT_NE(project, nullptr);
  ASSERT_TRUE(project->SaveAs(saved.string(), false, false));

  // Created only after saving, so any text it holds comes from reading the file back.
  kv::MessageRecorder messages;
  std::unique_ptr<CXmlProject> read = CPavrinoApp::LoadProjectFile(saved.string());
  ASSERT_NE(read, nullptr);
  // With the picture plug-ins the photo and its mat load without a question.
  if (!extensions.empty()) EXPECT_TRUE(messages.Texts().empty());
  // The selection holds plain pointers to objects of the project about to be replaced, and the
  // undo steps refer to them too. Both are emptied before the new project takes over.
  view_->ClearSelection();
  undo_.ClearAll();
  app_.SetCurrentProject(read.release());
  ASSERT_EQ(Sheet()->GetObjectList().size(), 1u);
  auto* back = dynamic_cast<CDrawPicture*>(Sheet()->GetObjectList().front().get());
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->HasMat()) << "the mat is read with the photo";
  // Having some mat is not enough: the address stored in the project has to lead back to the same
  // album item.
  EXPECT_EQ(back->GetMatItem()->GetItemUrl(), matUrl);
  Select({back});
  int frameEnabled = -1;
  int frameChecked = -1;
  EXPECT_TRUE(DeleteWith([&](CDialog& dialog) {
    frameEnabled = dialog.GetDlgItem(Ids::IDC_REMOVE_FRAME)->IsWindowEnabled();
    frameChecked = int(dialog.IsDlgButtonChecked(Ids::IDC_REMOVE_FRAME));
  }));
  EXPECT_EQ(frameEnabled, 1);
  EXPECT_EQ(frameChecked, 1);
  EXPECT_FALSE(back->HasMat());
  EXPECT_GE(Sheet()->GetObjectIndex(back), 0);
  undo_.Undo(1);
  EXPECT_TRUE(back->HasMat());
}

// First an empty side, where the delete opens no dialog and records nothing, then a side with both
// a background and a border.
TEST_F(ViewObjectCommandsTest, DeletingWithNothingSelectedOffersTheSidesBackgroundAndBorder) {
  view_->ClearSelection();
  EXPECT_FALSE(DeleteWith(nullptr));
  EXPECT_EQ(undo_.GetUndoCount(), 0u);

  Sheet()->SetBackground(std::make_unique<CDrawBackground>());
  Sheet()->SetFrame(std::make_unique<CQFFrameKVObj>());
  bool bothChecked = false;
  EXPECT_TRUE(DeleteWith([&](CDialog& dialog) {
    // Read before OK is sent. Both boxes start checked, so confirming without a click removes
    // both.
    bothChecked = dialog.IsDlgButtonChecked(Ids::IDC_REMOVE_BACKGROUND) &&
                  dialog.IsDlgButtonChecked(Ids::IDC_REMOVE_CARD_BORDER);
  }));
  EXPECT_TRUE(bothChecked);
  EXPECT_FALSE(Sheet()->HasBackground());
  EXPECT_FALSE(Sheet()->HasFrame());
  // Background and border leave together in one step, and the single undo below has to restore
  // both.
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  undo_.Undo(1);
  EXPECT_TRUE(Sheet()->HasBackground());
  EXPECT_TRUE(Sheet()->HasFrame());
}

// The six dialogs: initial check and enable states, and what clicks change.
TEST_F(ViewObjectCommandsTest, RemoveDialogsStartAndToggleAsTheirObjectAllows) {
  // State of one check box. The same type holds what is expected and what was seen in the dialog.
  struct Box {
    int id;
    int checked;
    bool enabled;
  };
  // The clicks are made in the order listed, and `expected` describes the boxes after the last
  // one. `make` is a function so that each case builds a fresh dialog when its turn comes.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CDialog>()> make;
    std::vector<int> clicks;
    std::vector<Box> expected;
  };
  // Checking the object box disables the boxes for its parts, since they go with it. Take the
  // photo whose stencil was cleared: stencil goes to 0, the object box goes to 1 and disables both
  // parts, then goes back to 0. The mat box is enabled again with its check, while the stencil box
  // stays at 0 and disabled. Text and user field dialogs end with the mat box at 0, and the
  // table's mat box is enabled even without a mat.
  const Case cases[] = {
      {"clipart without mat", [] { return std::make_unique<CDeleteClipartDlg>(false); }, {},
       {{Ids::IDC_REMOVE_OBJECT, 1, true}, {Ids::IDC_REMOVE_FRAME, 0, false}}},
      {"clipart with mat", [] { return std::make_unique<CDeleteClipartDlg>(true); }, {},
       {{Ids::IDC_REMOVE_OBJECT, 0, true}, {Ids::IDC_REMOVE_FRAME, 1, true}}},
      {"clipart with mat, object checked", [] { return std::make_unique<CDeleteClipartDlg>(true); },
       {Ids::IDC_REMOVE_OBJECT},
       {{Ids::IDC_REMOVE_OBJECT, 1, true}, {Ids::IDC_REMOVE_FRAME, 1, false}}},
      {"clipart with mat, object checked and cleared", [] { return std::make_unique<CDeleteClipartDlg>(true); },
       {Ids::IDC_REMOVE_OBJECT, Ids::IDC_REMOVE_OBJECT},
       {{Ids::IDC_REMOVE_OBJECT, 0, true}, {Ids::IDC_REMOVE_FRAME, 1, true}}},
      {"photo without stencil and mat", [] { return std::make_unique<CDeleteImageDlg>(false, false); }, {},
       {{Ids::IDC_REMOVE_OBJECT, 1, true}, {Ids::IDC_REMOVE_STENCIL, 0, false}, {Ids::IDC_REMOVE_FRAME, 0, false}}},
      {"photo with both, object checked", [] { return std::make_unique<CDeleteImageDlg>(true, true); },
       {Ids::IDC_REMOVE_OBJECT},
       {{Ids::IDC_REMOVE_OBJECT, 1, true}, {Ids::IDC_REMOVE_STENCIL, 1, false}, {Ids::IDC_REMOVE_FRAME, 1, false}}},
      {"photo: a cleared stencil stays disabled after the object box",
       [] { return std::make_unique<CDeleteImageDlg>(true, true); },
       {Ids::IDC_REMOVE_STENCIL, Ids::IDC_REMOVE_OBJECT, Ids::IDC_REMOVE_OBJECT},
       {{Ids::IDC_REMOVE_OBJECT, 0, true}, {Ids::IDC_REMOVE_STENCIL, 0, false}, {Ids::IDC_REMOVE_FRAME, 1, true}}},
      {"text without mat: the object box cannot be cleared", [] { return std::make_unique<CDeleteTextDlg>(false); },
       {Ids::IDC_REMOVE_OBJECT},
       {{Ids::IDC_REMOVE_OBJECT, 1, true}, {Ids::IDC_REMOVE_FRAME, 0, false}}},
      {"text with mat", [] { return std::make_unique<CDeleteTextDlg>(true); }, {},
       {{Ids::IDC_REMOVE_OBJECT, 0, true}, {Ids::IDC_REMOVE_FRAME, 0, true}}},
      {"user field with mat, object checked", [] { return std::make_unique<CDeleteUserDataDlg>(true); },
       {Ids::IDC_REMOVE_OBJECT},
       {{Ids::IDC_REMOVE_OBJECT, 1, true}, {Ids::IDC_REMOVE_FRAME, 0, false}}},
      {"table without mat", [] { return std::make_unique<CDeleteTableDlg>(false); }, {},
       {{Ids::IDC_REMOVE_OBJECT, 1, true}, {Ids::IDC_REMOVE_FRAME, 0, true}}},
      {"table without mat, object cleared", [] { return std::make_unique<CDeleteTableDlg>(false); },
       {Ids::IDC_REMOVE_OBJECT, Ids::IDC_REMOVE_FRAME},
       {{Ids::IDC_REMOVE_OBJECT, 0, true}, {Ids::IDC_REMOVE_FRAME, 1, true}}},
      {"background and border, background cleared",
       [] { return std::make_unique<CDeleteBackgroundDlg>(true, true); }, {Ids::IDC_REMOVE_BACKGROUND},
       {{Ids::IDC_REMOVE_BACKGROUND, 0, true}, {Ids::IDC_REMOVE_CARD_BORDER, 1, true}}},
  };
  for (const Case& c : cases) {
    // Adds the case name to any failure inside the loop, as the checks themselves show only a box
    // id.
    SCOPED_TRACE(c.name);
    std::unique_ptr<CDialog> dialog = c.make();
    std::vector<Box> seen;
    kv::uitest::WhenModal([&] {
      CDialog* shown = kv::test::ShownModalDialog();
      if (!shown) return;
      // All clicks come before any box is read, because a click on one box can change the state of
      // another.
      for (int id : c.clicks) Click(*shown, id);
      for (const Box& box : c.expected)
        seen.push_back({box.id, int(shown->IsDlgButtonChecked(box.id)),
                        shown->GetDlgItem(box.id)->IsWindowEnabled() != FALSE});
      shown->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    EXPECT_EQ(dialog->DoModal(), IDOK);
    // Must stop the test here: the loop below indexes both lists by the same i. If the callback
    // never ran, `seen` is empty and this catches it.
    ASSERT_EQ(seen.size(), c.expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].checked, c.expected[i].checked) << "box " << c.expected[i].id;
      EXPECT_EQ(seen[i].enabled, c.expected[i].enabled) << "box " << c.expected[i].id;
    }
  }
  // A text with a mat and nothing checked reports nothing to remove.
  CDeleteTextDlg text(true);
  kv::uitest::WhenModal([] {
    if (CDialog* shown = kv::test::ShownModalDialog()) shown->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  // OK is accepted even with no box checked. The getters are read after the dialog has closed, so
  // the caller learns from them that there is nothing to do.
  ASSERT_EQ(text.DoModal(), IDOK);
  EXPECT_FALSE(text.GetRemoveObject());
  EXPECT_EQ(text.GetRemoveFrame(), 0);
}

// The kind of the selection is the kind of its head, the object the commands act on (a
// photo from the album pane goes into a photo frame selected first, shapes after it or not).
TEST_F(ViewObjectCommandsTest, TheSelectionsKindIsThatOfItsFirstObject) {
  CDrawRect* shape = AddShape(CRect(100, 100, 300, 200));
  auto* frame = Add(std::make_unique<CDrawPicture>(CRect(400, 100, 600, 300), nullptr));
  view_->ClearSelection();
  // An empty selection has no first object, so it is of no kind and the answer is false.
  EXPECT_FALSE(view_->IsSelectionKindOf(RUNTIME_CLASS(CDrawPicture)));
  Select({frame, shape});
  EXPECT_TRUE(view_->IsSelectionKindOf(RUNTIME_CLASS(CDrawPicture)));
  EXPECT_FALSE(view_->IsSelectionKindOf(RUNTIME_CLASS(CDrawRect)));
  // Base classes count as well: a CDrawPicture at the head is also a CDrawObj.
  EXPECT_TRUE(view_->IsSelectionKindOf(RUNTIME_CLASS(CDrawObj)));
  Select({shape, frame});
  EXPECT_FALSE(view_->IsSelectionKindOf(RUNTIME_CLASS(CDrawPicture)));
  EXPECT_TRUE(view_->IsSelectionKindOf(RUNTIME_CLASS(CDrawRect)));
}

TEST_F(ViewObjectCommandsTest, GroupingKeepsTheStackingOrderAndRefusesWhatItCannotGroup) {
  CDrawRect* back = AddShape(CRect(100, 100, 300, 200));
  CDrawRect* front = AddShape(CRect(400, 100, 600, 300));
  // Selected front first on purpose. If the group took the order of selection, `front` would be
  // member 0; the checks below want `back` there, as on the sheet.
  Select({front, back});
  view_->OnObjectGroup();
  ASSERT_EQ(view_->GetSelectedCount(), 1);
  auto* group = dynamic_cast<CDrawGroup*>(view_->GetFirstSelected());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetObjectCount(), 2u);
  EXPECT_EQ(group->GetObjectList()[0].get(), back);
  EXPECT_EQ(group->GetObjectList()[1].get(), front);
  // The smallest rectangle around both members: left 100 and top 100 from `back`, right 600 and
  // bottom 300 from `front`.
  EXPECT_EQ(group->GetRect(), CRect(100, 100, 600, 300));
  // The members have moved from the sheet's list into the group, which is now the only entry.
  EXPECT_EQ(Sheet()->GetObjectList().size(), 1u);
  EXPECT_EQ(undo_.GetUndoCount(), 1u);

  // Ungrouping gives the members back in their place, one step, undone as one.
  view_->OnObjectUngroup();
  ASSERT_EQ(Sheet()->GetObjectList().size(), 2u);
  EXPECT_EQ(Sheet()->GetObjectIndex(back), 0);
  EXPECT_EQ(Sheet()->GetObjectIndex(front), 1);
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  // The first undo takes back the ungrouping, leaving one group on the sheet. The second takes
  // back the grouping, leaving the two shapes in their old order.
  undo_.Undo(1);
  EXPECT_EQ(Sheet()->GetObjectList().size(), 1u);
  undo_.Undo(1);
  EXPECT_EQ(Sheet()->GetObjectList().size(), 2u);
  EXPECT_EQ(Sheet()->GetObjectIndex(back), 0);

  // One object and two for ungrouping only beep; a polygon is refused with a message.
  const int beeps = kv::BeepCount();
  Select({back});
  view_->OnObjectGroup();
  Select({back, front});
  view_->OnObjectUngroup();
  // The beep count is a running total, so only the difference counts: one beep for grouping a
  // single object and one for ungrouping two loose shapes.
  EXPECT_EQ(kv::BeepCount(), beeps + 2);
  kv::MessageRecorder messages;
  auto* polygon = Add(std::make_unique<CDrawPoly>(CRect(0, 0, 100, 100)));
  Select({back, polygon});
  view_->OnObjectGroup();
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{"Es können keine Gruppen erstellt werden, die Polygone enthalten !"}));
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
  // Too small a member: nothing happens.
  CDrawRect* tiny = AddShape(CRect(700, 100, 710, 105));
  // The tiny shape is 10 by 5. It is refused without a step, and the sheet keeps its four objects:
  // two shapes, the polygon and this one.
  Select({back, tiny});
  view_->OnObjectGroup();
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
  EXPECT_EQ(Sheet()->GetObjectList().size(), 4u);
}

// The order of the setup matters. The content is prepared before the generator is used, a puzzle
// is generated and made current, and Rebuild then works from it, so that the crossword has hint
// and definition tables to select.
TEST_F(ViewObjectCommandsTest, SelectAllTakesACrosswordsTwoTablesInsteadOfTheCrossword) {
  CDrawRect* shape = AddShape(CRect(100, 100, 300, 200));
  auto crossword = std::make_unique<CDrawCrosswords>(CRect(0, 300, 1000, 1300));
  ASSERT_TRUE(crossword->PrepareContent());
  CCrosswordsObject* generator = crossword->GetGenerator();
  generator->AddItem("Antwort", "Frage");
  // Generate reports through this reference which table to use, and that number is then made the
  // current one.
  int index = -1;
  ASSERT_TRUE(generator->Generate(index));
  generator->SetCurrentTable(index);
  ASSERT_TRUE(crossword->Rebuild(false));
  CDrawCrosswords* raw = Add(std::move(crossword));
  view_->ClearSelection();
  view_->SelectAll();
  // The two tables stand in the crossword's place, hints before definitions, after the shape that
  // lies below them.
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{shape, raw->GetHintsTable(), raw->GetDefsTable()}));
  EXPECT_FALSE(view_->IsSelected(raw));
}

TEST_F(ViewObjectCommandsTest, TurningMirroringAndFlagsAreOneStepOnTheLastSelected) {
  CDrawRect* first = AddShape(CRect(100, 100, 300, 200));
  auto* clipart = Add(std::make_unique<CDrawClipart>(CRect(400, 100, 600, 300), nullptr));
  Select({first, clipart});
  view_->OnRotateRight90();
  // Angles are in tenths of a degree and grow to the left: a quarter turn right from 0 is 3600 -
  // 900 = 2700, the same as three left turns of 900 each. The shape selected first keeps angle 0.
  EXPECT_EQ(clipart->GetAngle(), 2700);
  EXPECT_EQ(first->GetAngle(), 0);
  view_->OnRotateNone();
  for (int i = 0; i < 3; ++i) view_->OnRotateLeft90();
  EXPECT_EQ(clipart->GetAngle(), 2700);
  // Each command is its own step: one right turn, one reset and three left turns make 5.
  EXPECT_EQ(undo_.GetUndoCount(), 5u);

  // A last object that cannot turn: the message and nothing else.
  kv::MessageRecorder messages;
  auto* group = Add(std::make_unique<CDrawGroup>(CRect(0, 0, 50, 50)));
  Select({clipart, group});
  view_->OnRotate180();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Das gewählte Objekt kann nicht gedreht werden!"}));
  // The clipart is selected too and could turn, but the last object decides, so nothing is turned.
  EXPECT_EQ(undo_.GetUndoCount(), 0u);

  // Mirroring: only photos and cliparts; "nicht gespiegelt" takes both ways in one step.
  auto* text = Add(std::make_unique<CDrawText>(CRect(100, 400, 500, 500)));
  Select({text});
  messages.Clear();
  view_->OnMirrorHorizontal();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Nur Fotos und Cliparts können gespiegelt werden!"}));
  view_->OnMirrorNone();
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
  Select({clipart});
  view_->OnMirrorHorizontal();
  view_->OnMirrorVertical();
  EXPECT_TRUE(clipart->IsMirroredH() && clipart->IsMirroredV());
  view_->OnMirrorNone();
  EXPECT_FALSE(clipart->IsMirroredH() || clipart->IsMirroredV());
  // Horizontal, vertical and the reset give three steps. The reset is a group of two commands, one
  // for each direction, so one undo would restore both.
  EXPECT_EQ(undo_.GetUndoCount(), 3u);
  EXPECT_EQ(LastStepSize(), 2);

  // The guide flag toggles back; the object stays on top.
  Select({first});
  view_->OnObjectAlwaysOnTop();
  EXPECT_TRUE(first->IsGuide());
  view_->OnObjectAlwaysOnTop();
  EXPECT_FALSE(first->IsGuide());
  // The object was the lowest on the sheet when the flag was first set. Clearing the flag does not
  // send it back down: with four objects on the sheet it ends at index 3.
  EXPECT_EQ(Sheet()->GetObjectIndex(first), int(Sheet()->GetObjectList().size()) - 1);
  EXPECT_EQ(undo_.GetUndoCount(), 2u);

  // Locking and the effects reset.
  view_->OnFixPosition();
  EXPECT_TRUE(first->IsPositionFixed());
  undo_.Undo(1);
  EXPECT_FALSE(first->IsPositionFixed());
  const int beeps = kv::BeepCount();
  view_->OnResetEffects();
  EXPECT_EQ(kv::BeepCount(), beeps + 1);
}

// Sends command ids through OnCmdMsg instead of calling the handlers, so it checks that each id is
// tied to the right one. The other tests cover the details of most of these commands.
TEST_F(ViewObjectCommandsTest, CommandsReachTheViewThroughItsCommandTable) {
  CDrawRect* shape = AddShape(CRect(100, 100, 300, 200));
  CDrawRect* other = AddShape(CRect(400, 100, 600, 300));
  Select({shape, other});
  // The alignment window's group button, then its ungroup button.
  view_->OnCmdMsg(3514, CN_COMMAND, nullptr, false);
  ASSERT_EQ(Sheet()->GetObjectList().size(), 1u);
  // Works without a new Select because grouping leaves the new group selected. Ungrouping leaves
  // nothing selected, so the shape has to be selected again before it is turned.
  view_->OnCmdMsg(3515, CN_COMMAND, nullptr, false);
  ASSERT_EQ(Sheet()->GetObjectList().size(), 2u);
  // The buttons 3519 (right) and the menu's 32973 ("um 90° rechtsrum") turn alike.
  Select({shape});
  view_->OnCmdMsg(3519, CN_COMMAND, nullptr, false);
  EXPECT_EQ(shape->GetAngle(), 2700);
  view_->OnCmdMsg(32973, CN_COMMAND, nullptr, false);
  // Two right turns through two different ids add up: 0 to 2700, then 2700 to 1800.
  EXPECT_EQ(shape->GetAngle(), 1800);
  // "Duplizieren": the copies lie 20 right and below and are alone selected.
  view_->OnCmdMsg(32822, CN_COMMAND, nullptr, false);
  ASSERT_EQ(Sheet()->GetObjectList().size(), 3u);
  // New objects go to the end of the list, so the copy is found at the back, on top of the others.
  CDrawObj* copy = Sheet()->GetObjectList().back().get();
  EXPECT_EQ(copy->GetRect(), CRect(120, 120, 320, 220));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{copy}));
}

// Runs a dialog, lets `act` work on it and confirms it.
template <class Dialog>
void RunAndConfirm(Dialog& dialog, const std::function<void(Dialog&)>& act) {
  // Queued before DoModal, which returns only when the dialog is closed. `act` gets the typed
  // dialog passed in, not whichever one is showing, so it can use that class's own methods.
  // Capturing by reference works because the callback runs while DoModal is still on the stack.
  kv::uitest::WhenModal([&] {
    act(dialog);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

// The shadow starts switched off on the shape, yet the dialog opens with its box checked, so a
// plain OK turns the shadow on. Undoing the one step has to switch it off again.
TEST_F(ViewObjectCommandsTest, ShadowDialogOpensShownAndOkRecordsSevenCommandsInOneStep) {
  CDrawRect* shape = AddShape(CRect(100, 100, 400, 300));
  shape->SetShadowShow(false);
  shape->SetShadowCustom(true);
  Select({shape});
  bool showChecked = false;
  kv::uitest::WhenModal([&] {
    CDialog* dialog = kv::test::ShownModalDialog();
    if (!dialog) return;
    showChecked = dialog->IsDlgButtonChecked(CObjShadowDlg::IDC_SHADOW_SHOW) != 0;
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  // The command opens the dialog and returns after it has closed, so the results can be checked
  // straight away.
  view_->OnCmdMsg(3523, CN_COMMAND, nullptr, false);
  EXPECT_TRUE(showChecked);
  EXPECT_TRUE(shape->IsShadowShown());
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  EXPECT_EQ(LastStepSize(), 7);
  undo_.Undo(1);
  EXPECT_FALSE(shape->IsShadowShown());
}

// The angle runs clockwise from straight up: 90 moves the shadow to the right and 0 moves it up,
// where y is negative. The preview shrinks the distance by its scale in percent, so at a scale of
// 40 a distance of 25 would show as 25 * 40 / 100 = 10.
TEST_F(ViewObjectCommandsTest, ShadowDialogPreviewFollowsAngleDistanceAndOwnSettings) {
  CDrawRect* shape = AddShape(CRect(100, 100, 400, 300));
  shape->SetShadowCustom(true);
  shape->SetShadowAngle(90);
  shape->SetShadowDistance(25);
  CObjShadowDlg dialog(shape);
  CPoint right, up;
  int scale = 0;
  int distance = 0;
  bool previewShown = false;
  RunAndConfirm<CObjShadowDlg>(dialog, [&](CObjShadowDlg& d) {
    previewShown = d.Preview().GetPreviewPicture() != nullptr;
    scale = d.Preview().GetScale();
    right = d.Preview().GetShadowOffset();
    d.SetDlgItemText(CObjShadowDlg::IDC_SHADOW_ANGLE, "0");
    // Read directly after the text was set, without closing or confirming: the preview follows
    // each change in the field.
    up = d.Preview().GetShadowOffset();
    // Beyond the range: the largest distance.
    d.SetDlgItemText(CObjShadowDlg::IDC_SHADOW_DISTANCE, "300");
    // The field itself is read back, showing that 300 is replaced by 200 in the dialog at once and
    // not just in the value returned after OK.
    distance = int(d.GetDlgItemInt(CObjShadowDlg::IDC_SHADOW_DISTANCE));
  });
  EXPECT_TRUE(previewShown);
  EXPECT_EQ(right, CPoint(25 * scale / 100, 0));
  EXPECT_EQ(up, CPoint(0, -25 * scale / 100));
  EXPECT_EQ(distance, 200);
  EXPECT_EQ(dialog.GetDistance(), 200);
  EXPECT_EQ(dialog.GetAngle(), 0);
  EXPECT_EQ(dialog.GetCustom(), 1);

  // Without own settings every setting is off and the result keeps custom 0.
  shape->SetShadowCustom(false);
  CObjShadowDlg global(shape);
  // Starts as true, the opposite of what is expected, so the check also fails if the callback did
  // not run.
  bool angleEnabled = true;
  RunAndConfirm<CObjShadowDlg>(global, [&](CObjShadowDlg& d) {
    angleEnabled = d.GetDlgItem(CObjShadowDlg::IDC_SHADOW_ANGLE)->IsWindowEnabled() != FALSE;
  });
  EXPECT_FALSE(angleEnabled);
  EXPECT_EQ(global.GetCustom(), 0);
}

// The blur is rebuilt when the slider has been left alone for a while, not on each move. The test
// supplies its own clock and calls the timer handler by hand, so no real waiting is involved.
TEST_F(ViewObjectCommandsTest, ShadowSizeSliderRebuildsTheBlurOnceItRests) {
  CDrawRect* shape = AddShape(CRect(100, 100, 400, 300));
  shape->SetShadowCustom(true);
  uint32_t now = 1000;
  // The clock is set on the class, not on one dialog, and the function refers to the local `now`.
  // It has to be taken out again before this test ends.
  CObjShadowDlg::SetClock([&now] { return now; });
  CObjShadowDlg dialog(shape);
  int builds = -1;
  int afterRest = -1;
  int afterLate = -1;
  RunAndConfirm<CObjShadowDlg>(dialog, [&](CObjShadowDlg& d) {
    // Asking for the image forces the first build, so the count taken next is a settled starting
    // point.
    d.Preview().GetShadowImage();
    builds = d.Preview().GetShadowBuildCount();
    CWnd* slider = d.GetDlgItem(CObjShadowDlg::IDC_SHADOW_SIZE_SLIDER);
    // Three moves at 1000, 1050 and 1100, each followed by a timer tick 50 later. None of these
    // gaps is long enough to count as rest.
    for (int pos : {10, 20, 30}) {
      slider->SendMessage(TBM_SETPOS, TRUE, pos);
      // TBM_SETPOS moves the thumb without telling the parent window, so the scroll message a real
      // drag would cause is sent separately.
      d.SendMessage(WM_HSCROLL, SB_THUMBTRACK, LPARAM(slider->GetSafeHwnd()));
      now += 50;
      d.OnTimer(1);
    }
    // The clock goes from 1150 to 1351, and this tick causes one build for all three moves
    // together.
    now += 201;
    d.OnTimer(1);
    afterRest = d.Preview().GetShadowBuildCount();
    // Much more time passes without a new move. Nothing is waiting to be rebuilt, so the count
    // must not rise.
    now += 1000;
    d.OnTimer(1);
    afterLate = d.Preview().GetShadowBuildCount();
  });
  CObjShadowDlg::SetClock(nullptr);
  EXPECT_EQ(afterRest, builds + 1);
  EXPECT_EQ(afterLate, afterRest);
  EXPECT_EQ(dialog.GetSize(), 30);
}

TEST_F(ViewObjectCommandsTest, TransparencyDialogPreviewsAndRecordsItsThreeValues) {
  CDrawRect* shape = AddShape(CRect(100, 100, 400, 300));
  shape->SetFillColor(RGB(255, 0, 0));
  shape->SetBlendingEnable(true);
  shape->SetBlendingMode(0);
  shape->SetBlendingPercent(50);
  Select({shape});
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  // Reads the middle pixel of a picture with three bytes a pixel, stored blue, green, red, hence
  // the reversed order for RGB. Rows are stepped by GetBytesPerLine because a row may be longer
  // than its pixels.
  auto centreOf = [](const CPictureInfo& picture) {
    const uint8_t* p = picture.GetBits() + ptrdiff_t(picture.GetHeight() / 2) * picture.GetBytesPerLine() +
                       ptrdiff_t(picture.GetWidth() / 2) * 3;
    return RGB(p[2], p[1], p[0]);
  };
  COLORREF blended = 0, opaque = 0;
  int typed = -1;
  kv::uitest::WhenModal([&] {
    auto* d = dynamic_cast<CObjBlendingDlg*>(kv::test::ShownModalDialog());
    if (!d) return;
    blended = centreOf(*d->Preview().RenderPreview());
    // The box starts checked because the shape has blending on, so this click switches blending
    // off and the next preview shows the plain fill.
    d->GetDlgItem(CObjBlendingDlg::IDC_BLENDING_ENABLE)->SendMessage(BM_CLICK);
    opaque = centreOf(*d->Preview().RenderPreview());
    d->SetDlgItemText(CObjBlendingDlg::IDC_BLENDING_PERCENT, "150");
    // 150 is beyond the range, and the field already shows 100 before OK.
    typed = int(d->GetDlgItemInt(CObjBlendingDlg::IDC_BLENDING_PERCENT));
    d->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  view_->OnCmdMsg(3524, CN_COMMAND, nullptr, false);
  EXPECT_EQ(opaque, RGB(255, 0, 0));
  // At 50 percent the centre must be a mixture: neither the pure red of the shape nor the dialog's
  // face colour behind it.
  EXPECT_NE(blended, opaque);
  EXPECT_NE(blended, face);
  EXPECT_EQ(typed, 100);
  EXPECT_FALSE(shape->IsBlendingEnabled());
  EXPECT_EQ(shape->GetBlendingPercent(), 100);
  // The switch, the mode and the percentage are recorded together. The percentage is stored even
  // though blending was switched off.
  EXPECT_EQ(LastStepSize(), 3);
}

// The picture is fitted into the box less a twentieth; a picture of print resolution in a
// small box keeps that proportion, and a small picture is never enlarged.
TEST(ObjBlendingPreviewSize, FillsTheBoxLessAMarginAndNeverEnlarges) {
  // For 2400 by 1200 in 312 by 98, the usable height is 98 * 95 / 100 = 93 in whole numbers, and
  // the width follows as 2400 * 93 / 1200 = 186. A 100 by 50 picture already fits and stays as it
  // is. A picture with a side of 0 gives an empty size.
  struct Case {
    CSize client, picture, expected;
  } cases[] = {
      {{100, 100}, {1500, 1500}, {95, 95}},
      {{312, 98}, {2400, 1200}, {186, 93}},
      {{312, 98}, {100, 50}, {100, 50}},
      {{312, 98}, {0, 50}, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CObjBlendingCtrl::PreviewSizeFor(c.client, c.picture), c.expected)
        << c.picture.cx << "x" << c.picture.cy << " in " << c.client.cx << "x" << c.client.cy;
}

TEST_F(ViewObjectCommandsTest, TheTransparencyPreviewOfALargeObjectFillsItsBox) {
  CDrawRect* shape = AddShape(CRect(100, 100, 1900, 1300));
  shape->SetFillColor(RGB(0, 0, 255));
  Select({shape});
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  CRect box, drawn;
  kv::uitest::WhenModal([&] {
    auto* d = dynamic_cast<CObjBlendingDlg*>(kv::test::ShownModalDialog());
    if (!d) return;
    const std::unique_ptr<CPictureInfo> preview = d->Preview().RenderPreview();
    box = CRect(0, 0, preview->GetWidth(), preview->GetHeight());
    // Starts inside out, with left and top at the far edges and right and bottom at 0, so that the
    // first drawn pixel sets all four sides. If nothing is drawn, the height stays negative and
    // the check at the end fails.
    drawn = CRect(box.right, box.bottom, 0, 0);
    for (int32_t y = 0; y < preview->GetHeight(); ++y)
      for (int32_t x = 0; x < preview->GetWidth(); ++x) {
        const uint8_t* p = preview->GetBits() + ptrdiff_t(y) * preview->GetBytesPerLine() + ptrdiff_t(x) * 3;
        // The face colour counts as empty background. The fill is blue, so the object's pixels can
        // be told apart from it.
        if (RGB(p[2], p[1], p[0]) == face) continue;
        // x + 1 and y + 1 because right and bottom lie one past the last pixel, which makes
        // Height() the number of rows covered.
        drawn = CRect(std::min(drawn.left, x), std::min(drawn.top, y), std::max(drawn.right, x + 1),
                      std::max(drawn.bottom, y + 1));
      }
    d->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  view_->OnCmdMsg(3524, CN_COMMAND, nullptr, false);
  // Needed before the comparison below: with a box height of 0 it would hold even with nothing
  // drawn.
  ASSERT_GT(box.Height(), 20);
  // Wider than its box is high: the object spans nine tenths of the box's height at least.
  EXPECT_GE(drawn.Height() * 10, box.Height() * 9) << drawn.Width() << "x" << drawn.Height() << " in "
                                                    << box.Width() << "x" << box.Height();
}

// The first half drives the effects dialog alone, for its preview and the two eye droppers. The
// second opens it from the shape dialog and checks that the chosen kind comes back.
TEST_F(ViewObjectCommandsTest, FillEffectsDialogPreviewsAndItsEyeDroppersTakeTurns) {
  const COLORREF blue = RGB(0, 0, 255);
  CFillEffectsDlg plain(0, RGB(255, 0, 0), blue);
  int selected = 5;
  bool onlySecondColour = false;
  int toolWhileActive = -1;
  bool firstAfterSecond = true;
  RunAndConfirm<CFillEffectsDlg>(plain, [&](CFillEffectsDlg& d) {
    // Type 0 has no entry in the list, so the combo box reports -1, its value for no selection.
    selected = int(d.SendDlgItemMessage(CFillEffectsDlg::IDC_FILLFX_KIND, CB_GETCURSEL));
    auto preview = d.RenderPreview();
    const uint8_t* bits = preview->GetBits();
    onlySecondColour = true;
    for (int y = 0; y < preview->GetHeight(); ++y)
      for (int x = 0; x < preview->GetWidth(); ++x) {
        const uint8_t* p = bits + ptrdiff_t(y) * preview->GetBytesPerLine() + 3 * x;
        // Stays true only if no pixel differs, so a single one in another colour is enough to fail
        // the check.
        onlySecondColour = onlySecondColour && RGB(p[2], p[1], p[0]) == blue;
      }
    // A colour arriving while no dropper is active changes nothing.
    d.SendMessage(CTemplatesView::kMsgEyeDropperColor, 0, LPARAM(RGB(0, 255, 0)));
    kv::uitest::Click(d.GetDlgItem(CFillEffectsDlg::IDC_FILLFX_DROPPER1), CPoint(4, 4));
    toolWhileActive = CDrawTool::GetCurrentToolId();
    // Clicking the second dropper while the first is active hands the turn over: the first must
    // switch itself off, and the next colour goes to the second colour.
    kv::uitest::Click(d.GetDlgItem(CFillEffectsDlg::IDC_FILLFX_DROPPER2), CPoint(4, 4));
    firstAfterSecond = d.IsDropper1Active();
    d.SendMessage(CTemplatesView::kMsgEyeDropperColor, 0, LPARAM(RGB(0, 255, 0)));
    kv::uitest::Click(d.GetDlgItem(CFillEffectsDlg::IDC_FILLFX_DROPPER2), CPoint(4, 4));
  });
  EXPECT_EQ(selected, -1);
  EXPECT_TRUE(onlySecondColour);
  EXPECT_EQ(toolWhileActive, CDrawTool::kEyeDropperTool);
  EXPECT_FALSE(firstAfterSecond);
  // The current tool is kept by CDrawTool itself and not by the dialog, so an eye dropper left
  // active would carry over into whatever runs next.
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);
  // Still the colour given at the start. The green sent while no dropper was active was ignored,
  // and the first dropper lost its turn before a colour came.
  EXPECT_EQ(plain.GetColor1(), RGB(255, 0, 0));
  EXPECT_EQ(plain.GetColor2(), RGB(0, 255, 0));
  EXPECT_EQ(plain.GetType(), 0);

  // The shape dialog's "Auswählen..." opens it and takes its kind back.
  CDrawRect shape(CRect(0, 0, 100, 100));
  shape.SetFill(true);
  shape.SetFillEffect(CFillEffectData(1, RGB(1, 2, 3), RGB(4, 5, 6)));
  CRectInfoDlg dialog(&shape, view_);
  bool chooseEnabled = false;
  // Two dialogs are nested here. The outer callback runs in the shape dialog and queues the inner
  // one before clicking the button, because that click does not return until the effects dialog
  // has closed. Only then is the shape dialog ended.
  kv::uitest::WhenModal([&] {
    chooseEnabled = dialog.GetDlgItem(IDC_RECTINFO_CHOOSE_EFFECT)->IsWindowEnabled() != FALSE;
    kv::uitest::WhenModal([] {
      CDialog* effects = kv::test::ShownModalDialog();
      if (!effects || !dynamic_cast<CFillEffectsDlg*>(effects)) return;
      effects->SendDlgItemMessage(CFillEffectsDlg::IDC_FILLFX_KIND, CB_SETCURSEL, 1);
      // CB_SETCURSEL changes the entry without notifying the parent, so the selection message a
      // user's choice would cause is sent by hand.
      effects->SendMessage(WM_COMMAND, MAKEWPARAM(CFillEffectsDlg::IDC_FILLFX_KIND, CBN_SELCHANGE));
      effects->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    dialog.GetDlgItem(IDC_RECTINFO_CHOOSE_EFFECT)->SendMessage(BM_CLICK);
    dialog.EndDialog(IDOK);
  });
  dialog.DoModal();
  EXPECT_TRUE(chooseEnabled);
  // List entries count from 0 and effect types from 1, so entry 1 is type 2. The shape started
  // with type 1, which shows that the new choice was taken over.
  EXPECT_EQ(dialog.GetFillEffectType(), 2);
}

TEST_F(ViewObjectCommandsTest, AShapeDraggedPastItsOppositeCornerIsStoredNormalised) {
  CDrawRect* shape = AddShape(CRect(100, 100, 300, 200));
  Select({shape});
  // Drags the top left corner past the fixed corner at (300, 200). Taken literally the rectangle
  // would run from (400, 300) back to (300, 200); it is stored with the sides swapped, so left
  // stays below right and top below bottom.
  Drag(At(100, 100), At(400, 300));
  EXPECT_EQ(shape->GetRect(), CRect(300, 200, 400, 300));
  undo_.Undo(1);
  EXPECT_EQ(shape->GetRect(), CRect(100, 100, 300, 200));
}

}  // namespace
