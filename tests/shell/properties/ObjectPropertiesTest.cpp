// The properties of the selected object: the double click, Alt+Enter and "Eigenschaften..."
// open the dialog of its kind, OK turns what changed into one undo step, Cancel leaves
// no trace; and the dialogs' own edge cases, driven offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "albums/ClipartItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/OutlineInfoDlg.h"
#include "albums/ResType.h"
#include "albums/OutlineItems.h"
#include "albums/UserMgr.h"
#include "editor/TextContent.h"
#include "editor/TextInfo.h"
#include "pageobjects/CounterItem.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "shell/sheets/NotShownWarning.h"
#include "pageobjects/IntCounter.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ShellRun.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/properties/ClipartInfoDlg.h"
#include "shell/properties/DrawPictureInfoDlg.h"
#include "shell/properties/FFTextPropertiesDlg.h"
#include "shell/properties/FontPropertiesDlg.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/properties/RectInfoDlg.h"
#include "shell/properties/TextObjectFormatDlg.h"
#include "shell/properties/UserDataInfoDlg.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "pageobjects/Geometry.h"
#include "tables/DrawTable.h"
#include "tables/DrawTablePropertiesDlg.h"
#include "undo/CommandGroup.h"
#include "undo/PlacementCommands.h"
#include "undo/TextCommands.h"
#include "undo/UserDataCommands.h"

namespace {

namespace fs = std::filesystem;

using namespace kv::uitest;

// The result is null when no dialog is shown and also when the shown one is of another kind, so a
// check against null tests the kind of dialog as well.
template <class Dialog>
Dialog* ShownPropertiesDlg() {
  return dynamic_cast<Dialog*>(kv::test::ShownModalDialog());
}

// A missing control gives an empty vector; a check of the size then fails instead of the test
// crashing.
std::vector<std::string> PropListTexts(CWnd* dialog, UINT id) {
  auto* list = static_cast<CComboBox*>(dialog->GetDlgItem(int(id)));
  std::vector<std::string> texts;
  for (int i = 0; list && i < list->GetCount(); ++i) texts.push_back(list->GetLBText(i));
  return texts;
}

// The selection set by program raises no notification, so CBN_SELCHANGE is sent afterwards;
// without it the dialog would not apply the choice.
void PropChoose(CDialog& dialog, UINT id, int index) {
  auto* list = static_cast<CComboBox*>(dialog.GetDlgItem(int(id)));
  ASSERT_NE(list, nullptr);
  list->SetCurSel(index);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list->m_hWnd));
}

void PropClick(CDialog& dialog, UINT id) { Click(dialog.GetDlgItem(int(id)), CPoint(4, 4)); }

// The control must exist: the pointer is used unchecked.
bool PropEnabled(CDialog& dialog, UINT id) { return dialog.GetDlgItem(int(id))->IsWindowEnabled(); }

// What the update question of a menu item answers.
class EnabledProbe : public CCmdUI {
 public:
  // Takes the answer that would otherwise reach a menu item. The flag starts as false, and one
  // probe can be asked several times, since each answer replaces the last.
  void Enable(BOOL on) override { enabled = on != FALSE; }
  bool enabled = false;
};

class ObjectPropertiesTest : public kv::test::EditingViewFixture {
 protected:
  // The pointer is taken before the sheet becomes the owner and stays good as long as the object
  // is on the sheet. The frame spans 100 to 400 by 100 to 200, so a double click at (200, 150)
  // hits it.
  CDrawText* AddText(const std::string& text) {
    auto object = std::make_unique<CDrawText>(CRect(100, 100, 400, 200), text);
    CDrawText* raw = object.get();
    Sheet()->AddObject(std::move(object), true);
    return raw;
  }
  // The second argument false selects the object alone; true adds it to what is selected, as the
  // test with two objects does.
  void SelectOnly(CDrawObj* object) {
    view_->ClearSelection();
    view_->SelectDrawObj(object, false);
  }
  // New steps go to the tail of the undo list, so this is the one the next undo takes back.
  const UndoRedo::CCommand* LastCommand() const { return undo_.GetUndoList().GetTail(); }
};

// ---- the way in

TEST_F(ObjectPropertiesTest, ADoubleClickedPlaceholderTextTakesTheWordsAsOneStep) {
  // The words, the placeholder state and the alignment are three changes made in one dialog. They
  // have to come back with a single undo, and the redo has to restore them together.
  CDrawText* text = AddText("Hier");
  text->SetPlaceholder(true);
  const int align = text->GetHAlign();
  // Declared outside the callback and empty at first, so that the check after the double click
  // also fails when no dialog opened at all.
  std::string caption;
  WhenModal([&] {
    auto* dialog = ShownPropertiesDlg<CFontPropertiesDlg>();
    ASSERT_NE(dialog, nullptr);
    caption = dialog->GetWindowText();
    EXPECT_EQ(dialog->GetDlgItemText(IDC_TEXTFMT_TEXT), "Hier");
    auto* edit = static_cast<CEdit*>(dialog->GetDlgItem(IDC_TEXTFMT_TEXT));
    edit->SetFocus();
    // Selects the whole text, so that what is typed replaces "Hier" instead of being added to it.
    edit->SetSel(0, -1);
    Type("Hallo Welt");
    PropChoose(*dialog, IDC_TEXTFMT_HALIGN, 2);
    EXPECT_EQ(text->GetHAlign(), 2) << "the dialog edits the object live";
    dialog->EndDialog(IDOK);
  });
  // The callback is registered before this, because the double click opens a modal dialog and the
  // test can't go on until that is closed.
  DoubleClick(Screen(At(200, 150)));
  Pump();
  EXPECT_EQ(caption, "Text-Eigenschaften");
  std::string now;
  text->GetPlainText(now);
  EXPECT_EQ(now, "Hallo Welt");
  EXPECT_FALSE(text->IsPlaceholder());
  EXPECT_EQ(text->GetHAlign(), 2);
  // Counted after the dialog's step was added, so one undo has to bring the count to steps - 1.
  const unsigned steps = undo_.GetUndoCount();
  view_->OnEditUndo();
  text->GetPlainText(now);
  EXPECT_EQ(now, "Hier") << "one step takes the text, the placeholder state and the alignment back";
  EXPECT_TRUE(text->IsPlaceholder());
  EXPECT_EQ(text->GetHAlign(), align);
  EXPECT_EQ(undo_.GetUndoCount(), steps - 1);
  view_->OnEditRedo();
  text->GetPlainText(now);
  EXPECT_EQ(now, "Hallo Welt");
  EXPECT_FALSE(text->IsPlaceholder());
}

// The dialog changes the object live, so Cancel has to put back what was already applied, and OK
// has to compare before and after to find out whether there is a step to add.
TEST_F(ObjectPropertiesTest, OkWithoutAChangeAndCancelAfterChangesLeaveNoStep) {
  CDrawText* text = AddText("Haus");
  SelectOnly(text);
  // Counted after the object was added, so that only what the dialogs do is measured.
  const unsigned steps = undo_.GetUndoCount();
  WhenModal([] { ShownPropertiesDlg<CFontPropertiesDlg>()->EndDialog(IDOK); });
  view_->OnObjectProperties();
  EXPECT_EQ(undo_.GetUndoCount(), steps);

  // A copy, not the pointer: the dialog changes the object's own font, and a pointer into it would
  // show the changed values.
  const LOGFONT before = *text->GetLogFont();
  WhenModal([&] {
    auto* dialog = ShownPropertiesDlg<CFontPropertiesDlg>();
    PropClick(*dialog, IDC_TEXTFMT_BOLD);
    PropClick(*dialog, IDC_TEXTFMT_SHADOW);
    auto* edit = static_cast<CEdit*>(dialog->GetDlgItem(IDC_TEXTFMT_TEXT));
    edit->SetFocus();
    edit->SetSel(0, -1);
    Type("Maus");
    dialog->EndDialog(IDCANCEL);
  });
  view_->OnObjectProperties();
  EXPECT_EQ(undo_.GetUndoCount(), steps);
  std::string now;
  text->GetPlainText(now);
  EXPECT_EQ(now, "Haus");
  // The weight stands for the click on bold, the effect for the click on shadow; both were on the
  // object while the dialog was open.
  EXPECT_EQ(text->GetLogFont()->lfWeight, before.lfWeight);
  EXPECT_EQ(text->GetTextEffect(), 0);
}

TEST_F(ObjectPropertiesTest, OnlyACountersFontGivesOneFontCommand) {
  auto counter = std::make_unique<CDrawCounter>(CRect(100, 100, 300, 150), std::make_unique<CIntCounter>());
  CDrawCounter* raw = counter.get();
  Sheet()->AddObject(std::move(counter), true);
  SelectOnly(raw);
  const bool wasBold = raw->IsBold();
  WhenModal([] {
    // The cast accepts a dialog derived from CTextObjectFormatDlg as well, so it checks the family
    // of the dialog and not its exact class.
    auto* dialog = ShownPropertiesDlg<CTextObjectFormatDlg>();
    ASSERT_NE(dialog, nullptr);
    PropClick(*dialog, IDC_TEXTFMT_BOLD);
    dialog->EndDialog(IDOK);
  });
  const unsigned steps = undo_.GetUndoCount();
  view_->OnObjectProperties();
  // An ASSERT, because the next line looks at the newest command, which would be some earlier step
  // if none had been added.
  ASSERT_EQ(undo_.GetUndoCount(), steps + 1);
  EXPECT_NE(dynamic_cast<const UndoRedo::CLogfontCommand*>(LastCommand()), nullptr) << "a single command, no group";
  view_->OnEditUndo();
  EXPECT_EQ(raw->IsBold(), wasBold);
}

// A text pasted from a word processor carries its manual line breaks as vertical tabs and
// its page breaks as form feeds: they break the line of a text frame and become blanks in
// a round text, which has one line.
TEST_F(ObjectPropertiesTest, PastedVerticalTabsAndFormFeedsBreakTheLine) {
  CDrawText* text = AddText("Hier");
  auto round = std::make_unique<CDrawRoundText>(CRect(500, 100, 700, 300), "Rund");
  CDrawRoundText* roundText = round.get();
  Sheet()->AddObject(std::move(round), true);
  // Takes a CWnd so that the dialogs of both kinds fit. A null from the cast in ShownPropertiesDlg
  // stays null in the conversion and is caught by the first check.
  const auto pasteInto = [](CWnd* dialog) {
    ASSERT_NE(dialog, nullptr);
    auto* edit = static_cast<CEdit*>(dialog->GetDlgItem(IDC_TEXTFMT_TEXT));
    edit->SetFocus();
    edit->SetSel(0, -1);
    // Has to come before Ctrl+V. The text goes through the clipboard because the edit field treats
    // pasted text as a whole, control characters included.
    SetClipboardText("Herzlichen\vGlückwunsch\fzum Fest");
    Key('V', kCtrl);
    static_cast<CDialog*>(dialog)->EndDialog(IDOK);
  };
  SelectOnly(text);
  WhenModal([&] { pasteInto(ShownPropertiesDlg<CFontPropertiesDlg>()); });
  view_->OnObjectProperties();
  SelectOnly(roundText);
  WhenModal([&] { pasteInto(ShownPropertiesDlg<CFFTextPropertiesDlg>()); });
  view_->OnObjectProperties();
  std::string frame, circle;
  text->GetPlainText(frame);
  roundText->GetPlainText(circle);
  // The same paste gives two results: the frame turns \v and \f into line breaks, the round text
  // turns them into blanks. The words themselves stay untouched in both.
  EXPECT_EQ(frame, "Herzlichen\nGlückwunsch\nzum Fest");
  EXPECT_EQ(circle, "Herzlichen Glückwunsch zum Fest");
}

// A text pasted into a frame too low for it: the user is told at once how many lines do
// not show, as the lists that do not fit their page tell it; a text that fits says nothing.
TEST_F(ObjectPropertiesTest, ATextLongerThanItsFrameIsToldWhenTheDialogCloses) {
  CDrawText* text = AddText("Hier");
  // Each call selects the object, opens its dialog, replaces the whole text by the clipboard's and
  // ends with OK, so the two pastes below differ in their words alone.
  const auto paste = [&](const std::string& words) {
    SelectOnly(text);
    WhenModal([&] {
      auto* dialog = ShownPropertiesDlg<CFontPropertiesDlg>();
      ASSERT_NE(dialog, nullptr);
      auto* edit = static_cast<CEdit*>(dialog->GetDlgItem(IDC_TEXTFMT_TEXT));
      edit->SetFocus();
      edit->SetSel(0, -1);
      SetClipboardText(words);
      Key('V', kCtrl);
      dialog->EndDialog(IDOK);
    });
    view_->OnObjectProperties();
  };
  // Must exist before the first paste, since the message comes up while OnObjectProperties is
  // still running.
  kv::MessageRecorder messages;
  // The frame is 10 mm high: one line of the default font.
  paste("Eins\nZwei\nDrei\nVier");
  // The numbers in the message rest on this: 4 lines of which 1 shows leave 3 that don't fit. An
  // ASSERT, so that another default font fails here and not in the long text below.
  ASSERT_EQ(text->CountLines().shown, 1);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                  "Von den 4 Zeilen des Textes passen 3 Zeilen nicht mehr in den Rahmen; sie werden "
                                  "nicht gezeigt und nicht gedruckt. Ziehen Sie den Rahmen größer, wählen Sie eine "
                                  "kleinere Schrift oder kürzen Sie den Text."});
  // Without this the message of the first paste would still be there and the check for an empty
  // list would fail.
  messages.Clear();
  paste("Eins");
  EXPECT_TRUE(messages.Texts().empty());
  // With one line left over the sentence needs the singular, "passt 1 Zeile" and "sie wird"
  // instead of "passen" and "sie werden", so it is checked directly without a dialog.
  EXPECT_EQ(kv::shell::TextLinesNotShownMessage(2, 1),
            "Von den 2 Zeilen des Textes passt 1 Zeile nicht mehr in den Rahmen; sie wird nicht gezeigt und nicht "
            "gedruckt. Ziehen Sie den Rahmen größer, wählen Sie eine kleinere Schrift oder kürzen Sie den Text.");
}

// The round text is selected first and the shape is added to the selection, so the round text is
// the head, whose dialog Alt+Enter must open.
TEST_F(ObjectPropertiesTest, ARoundTextOpensItsOwnDialogAndAltEnterWorksOnTheHead) {
  auto round = std::make_unique<CDrawRoundText>(CRect(100, 100, 300, 300), "Rund");
  CDrawRoundText* raw = round.get();
  Sheet()->AddObject(std::move(round), true);
  CDrawRect* shape = AddShape(CRect(400, 100, 500, 200));
  SelectOnly(raw);
  view_->SelectDrawObj(shape, true);

  // Two selected: the menu item is off, Alt+Enter still opens the head's dialog.
  EnabledProbe probe;
  // The probe asks the view the same question a menu item asks before it is shown. It is asked
  // again at the end with one object selected, when the answer must be yes.
  probe.m_nID = CTemplatesView::kCmdProperties;
  probe.DoUpdate(view_, TRUE);
  EXPECT_FALSE(probe.enabled);
  std::string caption;
  WhenModal([&] {
    auto* dialog = ShownPropertiesDlg<CFFTextPropertiesDlg>();
    ASSERT_NE(dialog, nullptr);
    caption = dialog->GetWindowText();
    PropClick(*dialog, IDC_ROUNDTEXT_ORIENTATION);
    dialog->EndDialog(IDOK);
  });
  // The keys go to the window with the focus, which has to be the view for Enter and Alt+Enter to
  // mean anything here.
  view_->SetFocus();
  Key(VK_RETURN);  // Enter alone opens nothing
  Pump();
  // Still empty, so no dialog came up. The callback registered above goes on waiting and serves
  // the Alt+Enter below.
  EXPECT_TRUE(caption.empty());
  // Read before the dialog opens: the click in the callback turns the orientation over, and the
  // check below compares with this value.
  const bool orientation = raw->GetOrientation();
  Key(VK_RETURN, kAlt);
  Pump();
  EXPECT_EQ(caption, "Rund Text-Eigenschaften");
  EXPECT_NE(raw->GetOrientation(), orientation);
  EXPECT_NE(dynamic_cast<const UndoRedo::CRoundTextOrientationCommand*>(LastCommand()), nullptr);
  // The keyboard is the view's again: the next Alt+Enter opens the dialog at once.
  caption.clear();
  WhenModal([&] {
    auto* dialog = ShownPropertiesDlg<CFFTextPropertiesDlg>();
    ASSERT_NE(dialog, nullptr);
    caption = dialog->GetWindowText();
    dialog->EndDialog(IDCANCEL);
  });
  Key(VK_RETURN, kAlt);
  Pump();
  EXPECT_EQ(caption, "Rund Text-Eigenschaften");

  // With the shape selected alone the menu item is on again, so it was the number of objects that
  // turned it off.
  SelectOnly(shape);
  probe.DoUpdate(view_, TRUE);
  EXPECT_TRUE(probe.enabled);
}

// Angles are stored in tenths of a degree, while the dialog shows the unit the user chose. OK must
// compare what was shown with what is in the field now, or looking at an object would round its
// angle.
TEST_F(ObjectPropertiesTest, ShapesComparedInTheUsersUnitAndPolygonsNeverTurn) {
  // Nothing hands this object to the dialog, which shows its unit all the same. Keep it in scope
  // for as long as dialogs are opened.
  CInterfaceMgr interface;
  interface.SetRotationUnit(CInterfaceMgr::kRotationDegree);
  CDrawRect* shape = AddShape(CRect(100, 100, 300, 200));
  // 45.5 degrees, an angle the whole degrees of the dialog can't show: the field says 45.
  shape->SetAngle(455);
  SelectOnly(shape);
  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CRectInfoDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDlgItemText(IDC_RECTINFO_ROTATION), "45");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_RECTINFO_UNIT), "( 1 Einheit = 1° )");
    dialog->EndDialog(IDOK);
  });
  const unsigned steps = undo_.GetUndoCount();
  view_->OnObjectProperties();
  // Writing the 45 of the field back would make 450 of 455 and add a step that nobody asked for.
  EXPECT_EQ(shape->GetAngle(), 455) << "OK without a change keeps the tenths the unit cannot show";
  EXPECT_EQ(undo_.GetUndoCount(), steps);

  // Changing the rotation and the contour width is one step.
  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CRectInfoDlg>();
    dialog->SetDlgItemText(IDC_RECTINFO_ROTATION, "90");
    dialog->SetDlgItemText(IDC_RECTINFO_WIDTH, "7");
    // Presses the real OK button, so the way from the button to the end of the dialog is covered
    // too, not just EndDialog.
    PropClick(*dialog, IDOK);
  });
  view_->OnObjectProperties();
  // The typed 90 degrees are stored as 90 * 10 = 900 tenths.
  EXPECT_EQ(shape->GetAngle(), 900);
  EXPECT_EQ(shape->GetBorderWidth(), 7);
  // Two properties changed, yet the count rises by one: a single undo has to take both back.
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
  view_->OnEditUndo();
  EXPECT_EQ(shape->GetAngle(), 455);

  auto polygon = std::make_unique<CDrawPoly>(CRect(400, 300, 500, 400));
  CDrawPoly* rawPolygon = polygon.get();
  Sheet()->AddObject(std::move(polygon), true);
  SelectOnly(rawPolygon);
  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CRectInfoDlg>();
    EXPECT_FALSE(PropEnabled(*dialog, IDC_RECTINFO_ROTATION));
    EXPECT_TRUE(PropEnabled(*dialog, IDC_RECTINFO_NO_FILL));
    // A program can set the text of a disabled field, which a user can't. OK must still leave the
    // polygon's angle alone, as the 0 below shows.
    dialog->SetDlgItemText(IDC_RECTINFO_ROTATION, "90");
    dialog->EndDialog(IDOK);
  });
  view_->OnObjectProperties();
  EXPECT_EQ(rawPolygon->GetAngle(), 0);
}

// Photos have two ways in that differ: OnObjectProperties, the way of the double click, opens
// nothing here, and OnProperties, the way of the command, opens the dialog.
TEST_F(ObjectPropertiesTest, APhotosRotationIsOneStepFromTheCommandAndTheDoubleClickOpensNoDialog) {
  CInterfaceMgr interface;
  interface.SetRotationUnit(CInterfaceMgr::kRotationDegree);
  // A photo without an item: the dialog has to open all the same and leave the texts about the
  // item empty.
  auto photo = std::make_unique<CDrawPicture>(CRect(100, 100, 300, 300), nullptr);
  CDrawPicture* picture = photo.get();
  Sheet()->AddObject(std::move(photo), true);
  picture->SetAngle(455);
  SelectOnly(picture);
  // The double click hands the photo to the main window's picture editing, which this
  // view has none of: no dialog opens.
  view_->OnObjectProperties();
  // Registered after the call above on purpose: the callback waits for the first dialog that
  // opens, and that has to be the one of OnProperties.
  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CDrawPictureInfoDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "Foto Info");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_PICINFO_ROTATION), "45");
    EXPECT_EQ(dialog->GetDlgItemText(1580), "( 1 Einheit = 1° )");
    EXPECT_EQ(dialog->GetDlgItemText(1054), "") << "no item, no texts";
    EXPECT_EQ(dialog->GetDlgItemText(1058), "");
    dialog->EndDialog(IDOK);
  });
  const unsigned steps = undo_.GetUndoCount();
  view_->OnProperties();
  EXPECT_EQ(undo_.GetUndoCount(), steps);
  // The field shows 45 for the 455 tenths; OK without a change must not turn them into 450.
  EXPECT_EQ(picture->GetAngle(), 455);
  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CDrawPictureInfoDlg>();
    dialog->SetDlgItemText(IDC_PICINFO_ROTATION, "90");
    dialog->EndDialog(IDOK);
  });
  view_->OnProperties();
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
  // The rotation was the one thing changed, so the step is the bare rotation command and not a
  // group around it.
  EXPECT_NE(dynamic_cast<const UndoRedo::CRotationCommand*>(LastCommand()), nullptr);
}

TEST_F(ObjectPropertiesTest, ACompositeUserFieldsSeparatorIsPartOfTheOneStep) {
  CUserMgr users(nullptr);
  users.CreateUserDataItems();
  auto field = std::make_unique<CDrawUserData>(CRect(100, 100, 500, 160), 27);  // title, first and last name
  CDrawUserData* raw = field.get();
  Sheet()->AddObject(std::move(field), true);
  // Set on the object directly, before the dialog and without an undo step, so the undo below has
  // a known value to return to.
  raw->SetSeparator(",");
  SelectOnly(raw);
  const int effect = raw->GetTextEffect();
  std::string shown;
  WhenModal([&] {
    auto* dialog = ShownPropertiesDlg<CUserDataInfoDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->GetDlgItem(IDC_USERDATA_SEPARATOR_LABEL)->IsWindowVisible());
    auto* list = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_USERDATA_SEPARATOR));
    ASSERT_TRUE(list->IsWindowVisible());
    // Without a selection the index is -1 and there is no text to ask for. The variable then stays
    // empty and the check for "," after the dialog fails.
    if (list->GetCurSel() >= 0) shown = list->GetLBText(list->GetCurSel());
    const std::vector<std::string> separators = PropListTexts(dialog, IDC_USERDATA_SEPARATOR);
    // The entry is looked up by its text, so the test doesn't depend on the order of the
    // separators in the list.
    const auto dash = std::find(separators.begin(), separators.end(), "-");
    ASSERT_NE(dash, separators.end());
    PropChoose(*dialog, IDC_USERDATA_SEPARATOR, int(dash - separators.begin()));
    PropClick(*dialog, IDC_TEXTFMT_SHADOW);
    dialog->EndDialog(IDOK);
  });
  // Counted before the dialog opens; the separator and the shadow together may add just one.
  const unsigned steps = undo_.GetUndoCount();
  view_->OnObjectProperties();
  EXPECT_EQ(shown, ",");
  EXPECT_EQ(raw->GetSeparator(), "-");
  EXPECT_EQ(raw->GetTextEffect(), 1);
  ASSERT_EQ(undo_.GetUndoCount(), steps + 1);
  // Two properties changed, so the step has to be a group. The loop below counts the separator's
  // commands in it and lets others pass, so the group may also hold what the effect needs.
  const auto* group = dynamic_cast<const UndoRedo::CCommandGroup*>(LastCommand());
  ASSERT_NE(group, nullptr);
  int separatorCommands = 0;
  for (int i = 0; i < group->GetCommands().GetCount(); ++i)
    if (dynamic_cast<const UndoRedo::CUserDataSeparatorCommand*>(group->GetCommands().GetAt(i))) ++separatorCommands;
  EXPECT_EQ(separatorCommands, 1);
  view_->OnEditUndo();
  EXPECT_EQ(raw->GetSeparator(), ",") << "the separator goes back with the rest";
  EXPECT_EQ(raw->GetTextEffect(), effect);
  view_->OnEditRedo();
  EXPECT_EQ(raw->GetSeparator(), "-");
}

// A clipart of a shipped album, as a project file names it (its reference only), gets that
// album's name as its category and the album item's title as its description.
TEST_F(ObjectPropertiesTest, TheClipartDialogNamesTheAlbumOfAShippedClipartAsItsCategory) {
  if (!fs::exists(kv::test::BinDir() / "DefaultSettings.ini")) GTEST_SKIP() << "data not staged";
  // The member is set before the constructor's body runs, so it keeps the old folder and not the
  // new one. The destructor puts it back even when an ASSERT leaves the test early; otherwise the
  // folder would stay changed for later tests.
  struct ProgramFolder {
    fs::path before = kv::ProgramFolder();
    ProgramFolder() { kv::SetProgramFolder(kv::test::BinDir()); }
    ~ProgramFolder() { kv::SetProgramFolder(before); }
  } program;
  // The settings go to a folder of their own, so the test starts without stored settings. The
  // order of these declarations matters: the manager goes first at the end, then the store it
  // uses, then the folder.
  kv::test::TempDir settingsDir;
  kv::SettingsStore settings(settingsDir / "settings");
  CKVObjMgr objects(&settings, kv::test::BinDir() / "DefaultSettings.ini");
  ASSERT_TRUE(objects.LoadResTypes());
  CResType* type = objects.FindResType(3);
  ASSERT_TRUE(type && !type->GetAlbumList().empty());
  CKVAlbum* album = type->GetAlbumList().back();
  ASSERT_TRUE(objects.LoadAlbumObjects(album, nullptr, nullptr));
  // GetLastObj below needs at least one item in the album.
  ASSERT_GT(album->GetObjCount(), 0);
  ASSERT_FALSE(album->GetTitle().empty());
  // A copy, because the second pass deletes the album's items, and the title is still needed for
  // comparison then.
  const std::string listedTitle = album->GetLastObj()->GetTitle();
  ASSERT_FALSE(listedTitle.empty());
  auto item = std::make_unique<CClipartKVObj>();
  item->SetPersistent(false);
  // The picture is made in memory and has nothing to do with the album. What ties the clipart to
  // the album is its URL together with the folder of its type.
  item->GetPicture().m_pImage = kv::test::FilledPicture(40, 20, RGB(200, 0, 0));
  item->GetPicture().m_pMask = kv::test::FilledPicture(40, 20, RGB(255, 255, 255));
  item->SetUrl(album->GetLastObj()->GetUrl());
  item->SetRelativePath(true);
  item->SetTypeFolder(type->FolderPath().string());
  auto object = std::make_unique<CDrawClipart>(CRect(100, 100, 300, 200), std::move(item));
  CDrawClipart* clipart = object.get();
  Sheet()->AddObject(std::move(object), true);
  SelectOnly(clipart);
  // Once with the album's items loaded, once with the album read from its archive.
  for (bool loaded : {true, false}) {
    SCOPED_TRACE(loaded);
    // The order of the two passes matters: the first one needs the items loaded above, and nothing
    // loads them again after this branch has dropped them.
    if (!loaded) {
      objects.ForgetAlbum(album);
      album->DeleteObjects();
    }
    std::string category, description;
    WhenModal([&] {
      auto* dialog = ShownPropertiesDlg<CClipartInfoDlg>();
      ASSERT_NE(dialog, nullptr);
      category = dialog->GetDlgItemText(IDC_CLIPINFO_CATEGORY);
      description = dialog->GetDlgItemText(IDC_CLIPINFO_TITLE);
      dialog->EndDialog(IDCANCEL);
    });
    view_->OnObjectProperties();
    // Both passes expect the same two texts, so the dialog may not depend on the album being in
    // memory.
    EXPECT_EQ(category, album->GetTitle());
    EXPECT_EQ(description, listedTitle);
  }
}

// A file name too long for its line shows its start and its end with dots between, on the
// one line the field has (blanks in the middle: the end shows only with the dots there).
TEST_F(ObjectPropertiesTest, TheClipartDialogShowsTheEndOfALongFileName) {
  auto item = std::make_unique<CClipartKVObj>();
  item->SetPersistent(false);
  item->GetPicture().m_pImage = kv::test::FilledPicture(40, 20, RGB(200, 0, 0));
  item->GetPicture().m_pMask = kv::test::FilledPicture(40, 20, RGB(255, 255, 255));
  // Broad letters at both ends and 80 blanks between them: ink in the last quarter of the field
  // must come from the end of the name and can't be the middle of a name cut off at the right.
  item->SetUrl("\\bilder\\album4\\WWWWWW" + std::string(80, ' ') + "MMMMMM.png");
  item->SetRelativePath(true);
  item->SetTypeFolder("/daten/Clipart");
  auto object = std::make_unique<CDrawClipart>(CRect(100, 100, 300, 200), std::move(item));
  CDrawClipart* clipart = object.get();
  Sheet()->AddObject(std::move(object), true);
  SelectOnly(clipart);
  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CClipartInfoDlg>();
    ASSERT_NE(dialog, nullptr);
    CWnd* field = dialog->GetDlgItem(IDC_CLIPINFO_FILE);
    // Lets the dialog paint before its picture is taken.
    Pump();
    const Picture picture = Grab(field);
    // The bottom right pixel is taken as the background, and whatever differs from it counts as
    // ink, so the test needs no fixed colour.
    const COLORREF ground = picture.At(picture.width - 1, picture.height - 1);
    int inkAtStart = 0, inkAtEnd = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        if (picture.At(x, y) == ground) continue;
        // Only the outer quarters count: in a field 200 wide that is x below 50 and x from 150 on.
        // The dots between them are ignored.
        if (x < picture.width / 4) ++inkAtStart;
        if (x >= picture.width * 3 / 4) ++inkAtEnd;
      }
    EXPECT_GT(inkAtStart, 0);
    EXPECT_GT(inkAtEnd, 0) << "the end of the name shows at the field's right";
    dialog->EndDialog(IDCANCEL);
  });
  view_->OnObjectProperties();
}

// Four rounds with the same clipart: OK without a change by a double click, OK with a fixed
// position, then a real change of the angle and its undo.
TEST_F(ObjectPropertiesTest, TheClipartDialogInTheUsersUnitAndAFixedPositionKeepsTheRotation) {
  CInterfaceMgr interface;
  interface.SetRotationUnit(CInterfaceMgr::kRotationDegree);
  auto item = std::make_unique<CClipartKVObj>();
  item->SetPersistent(false);
  item->GetPicture().m_pImage = kv::test::FilledPicture(40, 20, RGB(200, 0, 0));
  item->GetPicture().m_pMask = kv::test::FilledPicture(40, 20, RGB(255, 255, 255));
  // An album's reference, relative to the cliparts' folder.
  item->SetUrl("\\bilder\\album4\\eheringe.png");
  item->SetRelativePath(true);
  item->SetTypeFolder("/daten/Clipart");
  auto object = std::make_unique<CDrawClipart>(CRect(100, 100, 300, 200), std::move(item));
  CDrawClipart* clipart = object.get();
  Sheet()->AddObject(std::move(object), true);
  clipart->SetAngle(455);
  SelectOnly(clipart);
  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CClipartInfoDlg>();
    ASSERT_NE(dialog, nullptr);
    // The URL has backslashes and folders in it; the field shows just the part behind the last
    // one.
    EXPECT_EQ(dialog->GetDlgItemText(IDC_CLIPINFO_FILE), "eheringe.png");
    EXPECT_EQ(dialog->GetDlgItemText(IDC_CLIPINFO_ROTATION), "45");
    EXPECT_EQ(dialog->GetDlgItemText(1580), "( 1 Einheit = 1° )");
    int lower = -1;
    int upper = -1;
    static_cast<CSpinButtonCtrl*>(dialog->GetDlgItem(IDC_CLIPINFO_ROTATION_SPIN))->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    // The range follows the unit: in whole degrees a full turn ends at 359, before it begins again
    // at 0.
    EXPECT_EQ(upper, 359);
    // The style bit is what tells a field that can be edited from one that can't; the second round
    // below expects it to be set.
    EXPECT_EQ(dialog->GetDlgItem(IDC_CLIPINFO_ROTATION)->GetStyle() & ES_READONLY, 0u);
    dialog->EndDialog(IDOK);
  });
  const unsigned steps = undo_.GetUndoCount();
  DoubleClick(Screen(At(200, 150)));
  Pump();
  EXPECT_EQ(undo_.GetUndoCount(), steps) << "OK without a change";
  EXPECT_EQ(clipart->GetAngle(), 455);

  // A fixed position makes the rotation field read-only and turns its arrows off. The angle of 455
  // still shows as 45, and OK may not write that back.
  clipart->SetFixedObjRect(true);
  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CClipartInfoDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->GetDlgItem(IDC_CLIPINFO_ROTATION)->GetStyle() & ES_READONLY, 0u);
    EXPECT_FALSE(PropEnabled(*dialog, IDC_CLIPINFO_ROTATION_SPIN));
    dialog->EndDialog(IDOK);
  });
  view_->OnObjectProperties();
  EXPECT_EQ(undo_.GetUndoCount(), steps);

  clipart->SetFixedObjRect(false);
  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CClipartInfoDlg>();
    dialog->SetDlgItemText(IDC_CLIPINFO_ROTATION, "90");
    dialog->EndDialog(IDOK);
  });
  view_->OnObjectProperties();
  // 90 degrees in the field are 900 tenths in the object; the undo has to return to 455, not to
  // the 450 that the field had shown.
  EXPECT_EQ(clipart->GetAngle(), 900);
  ASSERT_EQ(undo_.GetUndoCount(), steps + 1);
  EXPECT_NE(dynamic_cast<const UndoRedo::CRotationCommand*>(LastCommand()), nullptr);
  view_->OnEditUndo();
  EXPECT_EQ(clipart->GetAngle(), 455);
}

TEST_F(ObjectPropertiesTest, AnOutlinesDialogOnlyShowsAndAddsNoStep) {
  auto item = std::make_unique<COutlineKVObj>();
  item->SetPersistent(false);
  item->SetImage(CPictureInfo::CreateFilled(CSize(40, 20), 0xFFFFFF, 8));
  auto object = std::make_unique<CDrawOutline>(CRect(100, 100, 300, 200), std::move(item));
  CDrawOutline* outline = object.get();
  Sheet()->AddObject(std::move(object), true);
  SelectOnly(outline);
  // Without this flag the test would also pass if no dialog came up, since the count of steps
  // would be unchanged then too.
  bool opened = false;
  WhenModal([&] {
    auto* dialog = ShownPropertiesDlg<COutlineInfoDlg>();
    ASSERT_NE(dialog, nullptr);
    opened = true;
    dialog->EndDialog(IDOK);
  });
  const unsigned steps = undo_.GetUndoCount();
  view_->OnObjectProperties();
  EXPECT_TRUE(opened);
  EXPECT_EQ(undo_.GetUndoCount(), steps);
}

// OK without a change, and Cancel, leave the side as unmodified as it was: no step and
// no save question for a dialog that was only looked at.
TEST_F(ObjectPropertiesTest, ADialogEndedWithoutAChangeLeavesTheSideUnmodified) {
  // Built ahead of the list, because the clipart takes over a finished item with its picture and
  // mask.
  auto clipartItem = std::make_unique<CClipartKVObj>();
  clipartItem->SetPersistent(false);
  clipartItem->GetPicture().m_pImage = kv::test::FilledPicture(40, 20, RGB(200, 0, 0));
  clipartItem->GetPicture().m_pMask = kv::test::FilledPicture(40, 20, RGB(255, 255, 255));
  std::vector<std::pair<const char*, std::unique_ptr<CDrawObj>>> kinds;
  kinds.emplace_back("text", std::make_unique<CDrawText>(CRect(100, 100, 400, 200), "Haus"));
  kinds.emplace_back("round text", std::make_unique<CDrawRoundText>(CRect(100, 100, 300, 300), "Rund"));
  kinds.emplace_back("user field", std::make_unique<CDrawUserData>(CRect(100, 100, 400, 160)));
  kinds.emplace_back("counter",
                     std::make_unique<CDrawCounter>(CRect(100, 100, 300, 150), std::make_unique<CIntCounter>()));
  kinds.emplace_back("page number", std::make_unique<CDrawSheetCounter>(CRect(100, 100, 300, 150)));
  kinds.emplace_back("shape", std::make_unique<CDrawRect>(CRect(100, 100, 300, 200)));
  kinds.emplace_back("clipart", std::make_unique<CDrawClipart>(CRect(100, 100, 300, 200), std::move(clipartItem)));
  kinds.emplace_back("photo", std::make_unique<CDrawPicture>(CRect(100, 100, 300, 300), nullptr));
  // The objects stay on the sheet from one round to the next and lie over one another. The dialog
  // still belongs to the right one, because it is opened for the selection and not by a click.
  for (auto& entry : kinds) {
    const char* kind = entry.first;
    // Taken before the move in the next line, which leaves the entry's pointer empty.
    CDrawObj* object = entry.second.get();
    ASSERT_TRUE(Sheet()->AddObject(std::move(entry.second), true)) << kind;
    // An angle that isn't 0, so that a dialog which writes back a lost or rounded rotation shows
    // up as a step or as a modified side.
    object->SetAngle(455);
    SelectOnly(object);
    for (const int ending : {IDOK, IDCANCEL}) {
      // Cleared right before the dialog opens, because the setup above may have marked the side.
      Sheet()->SetModified(false);
      const unsigned steps = undo_.GetUndoCount();
      bool opened = false;
      WhenModal([&] {
        CDialog* dialog = kv::test::ShownModalDialog();
        ASSERT_NE(dialog, nullptr) << kind;
        opened = true;
        dialog->EndDialog(ending);
      });
      view_->OnProperties();
      EXPECT_TRUE(opened) << kind;
      // The label of the unexpected step goes into the failure message. It is asked for only when
      // a step was added, since otherwise the newest command has nothing to do with the dialog.
      EXPECT_EQ(undo_.GetUndoCount(), steps)
          << kind << " " << ending << ": " << (undo_.GetUndoCount() > steps ? LastCommand()->GetLabel() : "");
      EXPECT_FALSE(Sheet()->IsModified()) << kind << " " << ending;
    }
    // A side that was modified before stays so.
    Sheet()->SetModified(true);
    WhenModal([] { kv::test::ShownModalDialog()->EndDialog(IDOK); });
    view_->OnProperties();
    EXPECT_TRUE(Sheet()->IsModified()) << kind;
    // A change marks the side (the rotation field is 1123 in every one of these dialogs).
    Sheet()->SetModified(false);
    WhenModal([] {
      CDialog* dialog = kv::test::ShownModalDialog();
      dialog->SetDlgItemText(IDC_TEXTFMT_ROTATION, "90");
      dialog->EndDialog(IDOK);
    });
    view_->OnProperties();
    // No unit is chosen in this test, and the typed 90 is stored as 90. In the tests that set
    // degrees the same text gives 900.
    EXPECT_EQ(object->GetAngle(), 90) << kind;
    EXPECT_TRUE(Sheet()->IsModified()) << kind;
  }
}

// ---- the dialogs

TEST_F(ObjectPropertiesTest, TheTextDialogsSizesEffectsAndIgnoredOk) {
  // The object is on no sheet and the dialog is run directly, so this test sees the dialog's own
  // work, without the undo steps the view adds.
  CDrawText text(CRect(0, 0, 300, 100), "Text");
  LOGFONT font = *text.GetLogFont();
  font.lfHeight = -353;  // 100 points
  text.SetLogFont(&font);
  CFontPropertiesDlg big(&text, text.GetTextContent(), text.GetTextInfo(), view_);
  WhenModal([&] {
    const std::vector<std::string> sizes = PropListTexts(&big, IDC_TEXTFMT_SIZE);
    EXPECT_EQ(sizes.size(), 16u) << "above 72 nothing is inserted";
    EXPECT_EQ(static_cast<CComboBox*>(big.GetDlgItem(IDC_TEXTFMT_SIZE))->GetWindowText(), "100");
    // Letters give the height 0.
    auto* size = static_cast<CComboBox*>(big.GetDlgItem(IDC_TEXTFMT_SIZE));
    size->SetWindowText("ab");
    // Sent by hand, because this notification reports a user's typing and the text was set by
    // program.
    big.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEXTFMT_SIZE, CBN_EDITCHANGE), LPARAM(size->m_hWnd));
    EXPECT_EQ(text.GetLogFont()->lfHeight, 0);
    // "Tiefgestellt" after "Hochgestellt" keeps the other groups.
    PropClick(big, IDC_TEXTFMT_SHADOW);
    PropClick(big, IDC_TEXTFMT_STRIKE);
    PropClick(big, IDC_TEXTFMT_SUPERSCRIPT);
    PropClick(big, IDC_TEXTFMT_SUBSCRIPT);
    // The shadow is 1, the strike 0x20 and the lowered text 0x40. The raised text clicked before
    // is gone, because the two exclude each other, while the other groups are kept: together 0x61.
    EXPECT_EQ(text.GetTextEffect(), 1 | 0x20 | 0x40);
    // With "Vorschau" off the rotation still reaches the object.
    PropClick(big, IDC_TEXTFMT_PREVIEW);
    big.SetDlgItemText(IDC_TEXTFMT_ROTATION, "300");
    EXPECT_EQ(text.GetAngle(), 300);
    // While the colour picker's dialog is open Return does not close.
    big.SetIgnoreOk(true);
    // Gives the focus to the list of fonts, so that Return is pressed inside the dialog and would
    // normally mean OK.
    big.GetDlgItem(IDC_TEXTFMT_FACE)->SetFocus();
    Key(VK_RETURN);
    Pump();
    EXPECT_TRUE(big.IsWindowVisible());
    big.SetIgnoreOk(false);
    big.EndDialog(IDCANCEL);
  });
  big.DoModal();

  // 4.6 mm / 25.4 * 72 = 13 points, a size between two entries of the list.
  font.lfHeight = -46;  // 13 points
  text.SetLogFont(&font);
  CFontPropertiesDlg odd(&text, text.GetTextContent(), text.GetTextInfo(), view_);
  WhenModal([&] {
    const std::vector<std::string> sizes = PropListTexts(&odd, IDC_TEXTFMT_SIZE);
    // The 16 sizes of the list and the object's own one. That goes in at index 5, between 12 and
    // 14, so the list stays sorted.
    ASSERT_EQ(sizes.size(), 17u);
    EXPECT_EQ(sizes[4], "12");
    EXPECT_EQ(sizes[5], "13");
    EXPECT_EQ(sizes[6], "14");
    odd.EndDialog(IDCANCEL);
  });
  odd.DoModal();
}

TEST_F(ObjectPropertiesTest, TheShapeDialogForLinesAndTheEffectRadio) {
  CDrawRect line(CRect(0, 0, 100, 0));
  // A line has no area and this dialog doesn't turn it, so the controls for filling and rotation
  // must be off; the width of the line is what remains.
  line.SetKind(CDrawRect::Line);
  CRectInfoDlg lineDialog(&line, view_);
  WhenModal([&] {
    for (UINT id : {IDC_RECTINFO_NO_FILL, IDC_RECTINFO_PLAIN_FILL, IDC_RECTINFO_EFFECT_FILL, IDC_RECTINFO_FILL_COLOR,
                    IDC_RECTINFO_CHOOSE_EFFECT, IDC_RECTINFO_ROTATION})
      EXPECT_FALSE(PropEnabled(lineDialog, id)) << id;
    EXPECT_TRUE(PropEnabled(lineDialog, IDC_RECTINFO_WIDTH));
    lineDialog.EndDialog(IDCANCEL);
  });
  lineDialog.DoModal();

  CDrawRect shape(CRect(0, 0, 100, 100));
  shape.SetFill(true);
  shape.SetFillEffect(CFillEffectData(2, RGB(1, 2, 3), RGB(4, 5, 6)));
  CRectInfoDlg dialog(&shape, view_);
  WhenModal([&] {
    // The shape came with an effect, so its radio button has to be on before anything is clicked.
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_RECTINFO_EFFECT_FILL), UINT(BST_CHECKED));
    PropClick(dialog, IDC_RECTINFO_PLAIN_FILL);
    // The values are asked of the dialog, not of the shape: the type is 0 with the plain filling
    // and 1 once the effect is chosen again.
    EXPECT_EQ(dialog.GetFillEffectType(), 0);
    PropClick(dialog, IDC_RECTINFO_EFFECT_FILL);
    EXPECT_EQ(dialog.GetFillEffectType(), 1);
    // The eye droppers take turns; a picked colour goes to the active one only.
    PropClick(dialog, IDC_RECTINFO_LINE_DROPPER);
    EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kEyeDropperTool);
    // The message doesn't say which eye dropper it is for, so the dialog has to send the colour to
    // the one that is on, here the line's.
    dialog.SendMessage(WM_EYEDROPPER_COLOR, 0, LPARAM(RGB(9, 9, 9)));
    EXPECT_EQ(dialog.GetLineColor(), RGB(9, 9, 9));
    EXPECT_NE(dialog.GetFillColor(), RGB(9, 9, 9));
    PropClick(dialog, IDC_RECTINFO_NO_FILL);
    // Without a filling the choice between plain and effect has no meaning, so its buttons go off.
    EXPECT_FALSE(PropEnabled(dialog, IDC_RECTINFO_PLAIN_FILL));
    dialog.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.IsNoFill());
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool) << "closing gives the tool back";
}

TEST_F(ObjectPropertiesTest, TheRoundTextAndUserFieldDialogsSizeLists) {
  // About 20 points finds its entry; 85 points finds no larger one and is not inserted.
  for (const int height : {-71, -300}) {
    CDrawRoundText round(CRect(0, 0, 200, 200), "Rund");
    // 7.1 mm are about 20 points, 30 mm about 85. In both cases the list keeps its 16 entries.
    round.SetFontHeight(height);
    CFFTextPropertiesDlg dialog(&round, view_);
    WhenModal([&] {
      EXPECT_EQ(PropListTexts(&dialog, IDC_TEXTFMT_SIZE).size(), 16u) << height;
      auto* size = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_TEXTFMT_SIZE));
      size->SetWindowText("100");
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEXTFMT_SIZE, CBN_EDITCHANGE), LPARAM(size->m_hWnd));
      // 100 points are 100 / 72 * 254 = 352.8 tenths of a millimetre, rounded to 353. The minus
      // sign marks the height of the characters in a LOGFONT.
      EXPECT_EQ(round.GetLogFont()->lfHeight, -353);
      dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
  }

  CDrawUserData field(CRect(0, 0, 300, 60));
  // 6 mm are 17 points, which is not in the list and goes in at index 7.
  field.SetFontHeight(-60);
  field.SetTextEffect(0x20 | 2);
  CUserDataInfoDlg dialog(&field, view_);
  WhenModal([&] {
    EXPECT_EQ(dialog.GetWindowText(), "Attribut Info");
    const std::vector<std::string> sizes = PropListTexts(&dialog, IDC_TEXTFMT_SIZE);
    ASSERT_EQ(sizes.size(), 17u);
    EXPECT_EQ(sizes[7], "17");
    EXPECT_FALSE(dialog.GetDlgItem(IDC_USERDATA_SEPARATOR)->IsWindowVisible()) << "no composite item";
    PropClick(dialog, IDC_TEXTFMT_SHADOW);
    // The field started with 0x20 | 2, and the shadow leaves 1 alone: this dialog keeps neither of
    // the old bits, unlike the text dialog above.
    EXPECT_EQ(field.GetTextEffect(), 1);
    PropClick(dialog, IDC_TEXTFMT_PREVIEW);
    dialog.SetDlgItemText(IDC_TEXTFMT_ROTATION, "120");
    PropClick(dialog, IDC_TEXTFMT_FITTED);
    EXPECT_EQ(field.GetAngle(), 120) << "rotation and \"Angepasst\" apply without \"Vorschau\" too";
    EXPECT_TRUE(field.IsJustified());
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
}

TEST_F(ObjectPropertiesTest, RorevuveeStartsTheShippedHoroscopeProgramInItsFolder) {
  CKVObjMgr objects;
  app_.LoadAppSettings();  // a fresh profile: the shipped default "\\rorevuve"
  std::string started;
  // Takes the place of the real start of a program and notes what would have run. Answering
  // kShellStarted lets the dialog go on as after a successful start.
  kv::SetShellRunHandlersForTesting({{}, [&](const std::string& program, const std::string& argument) {
                                       started = program;
                                       EXPECT_TRUE(argument.empty());
                                       return kv::kShellStarted;
                                     }});
  CDrawText text(CRect(0, 0, 300, 100), "Text");
  CFontPropertiesDlg dialog(&text, text.GetTextContent(), text.GetTextInfo(), view_);
  WhenModal([&] {
    EXPECT_TRUE(dialog.GetDlgItem(IDC_FONTPROP_HOROSCOPE)->IsWindowVisible());
    PropClick(dialog, IDC_FONTPROP_HOROSCOPE);
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  // The handler refers to a local variable, so it has to be taken out before the test returns; a
  // later start of a program would otherwise write to a string that is gone.
  kv::SetShellRunHandlersForTesting({});
  // Compared as paths and not as strings, so the way the separators are written doesn't decide the
  // result.
  EXPECT_EQ(std::filesystem::path(started), kv::InstalledDataFolder() / "rorevuve");
}

}  // namespace

// A table's dialog changes it in place; OK turns cells, rows, angle and frame into one
// undo step, Cancel puts everything back.
TEST_F(ObjectPropertiesTest, ATablesDialogIsOneUndoStepWithItsAngleAndFrameAndCancelRestores) {
  // Two rows share a height of 234 - 100 = 134, so one row is 67 high; the height after the third
  // row is derived from that below.
  auto owned = std::make_unique<CDrawTable>(CRect(100, 100, 1640, 234), 2, 2);
  CDrawTable* table = owned.get();
  Sheet()->AddObject(std::move(owned), true);
  SelectOnly(table);
  // Goes through the table at every call, so it holds no pointer to a cell that adding, undoing or
  // redoing a row could make stale.
  const auto cellText = [&](int r, int c) { return table->GetContent()->GetCell(r, c)->GetText(); };
  const auto rows = [&] {
    int n = 0;
    table->GetRowCount(n);
    return n;
  };

  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CDrawTablePropertiesDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "Tabellen-Eigenschaften");
    CGridCtrl& grid = dialog->GetGrid();
    // The grid has a heading row and a heading column, so grid cell (3, 1) is row 2, column 0 of
    // the table. That row doesn't exist yet: writing into the line below the last one adds it.
    ASSERT_TRUE(grid.EditCell(3, 1));
    grid.GetEditor()->SetWindowText("neu");
    // Ends the editing and takes the text over. The dialog is ended right after this, so the text
    // must have reached the grid by then.
    grid.EndEditing(true);
    dialog->SetDlgItemText(IDC_TABLE_ANGLE, "900");
    dialog->EndDialog(IDCANCEL);
  });
  // Cleared after the table was added, so that the flag shows what the cancelled dialog leaves
  // behind.
  Sheet()->SetModified(false);
  view_->OnObjectProperties();
  EXPECT_FALSE(Sheet()->IsModified()) << "a cancelled dialog leaves the side unchanged";
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(table->GetAngle(), 0);
  // The new row had made the frame higher, so Cancel has to restore the rectangle as well as the
  // rows and the angle.
  EXPECT_EQ(table->GetRect(), CRect(100, 100, 1640, 234));

  // Read after the cancelled dialog and before the next one, so it is the text the undo has to
  // bring back.
  const std::string original = cellText(0, 1);
  const unsigned steps = undo_.GetUndoCount();
  WhenModal([] {
    auto* dialog = ShownPropertiesDlg<CDrawTablePropertiesDlg>();
    ASSERT_NE(dialog, nullptr);
    CGridCtrl& grid = dialog->GetGrid();
    // Grid cell (1, 2) is row 0, column 1 of the table, because the headings take index 0 in both
    // directions.
    ASSERT_TRUE(grid.EditCell(1, 2));
    grid.GetEditor()->SetWindowText("Hallo");
    grid.EndEditing(true);
    ASSERT_TRUE(grid.EditCell(3, 1));
    grid.GetEditor()->SetWindowText("neu");
    grid.EndEditing(true);
    dialog->SetDlgItemText(IDC_TABLE_ANGLE, "900");
    dialog->EndDialog(IDOK);
  });
  view_->OnObjectProperties();
  // Two cells, a new row, the angle and the frame, and still just one step.
  ASSERT_EQ(undo_.GetUndoCount(), steps + 1);
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(cellText(0, 1), "Hallo");
  EXPECT_EQ(cellText(2, 0), "neu");
  EXPECT_EQ(table->GetAngle(), 900);
  // Three rows of 67 make 201: the added row makes the table higher instead of squeezing the rows
  // into the old frame.
  EXPECT_EQ(kv::Normalized(table->GetRect()).Height(), 201);
  view_->OnEditUndo();
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(cellText(0, 1), original);
  EXPECT_EQ(table->GetAngle(), 0);
  // The frame has to go back together with the rows; two rows in a frame 201 high would no longer
  // have their old height.
  EXPECT_EQ(table->GetRect(), CRect(100, 100, 1640, 234));
  view_->OnEditRedo();
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(table->GetAngle(), 900);
}
