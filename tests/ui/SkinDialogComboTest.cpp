// The test skin's skinned dialog (one child of each kind) and its combo boxes, the zoom
// box among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiTest.h"
#include "tests/ui/SkinBarsTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Skin.h"
#include "ui/SkinControls.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLDialog.h"
#include "ui/XMLEdit.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLSpinButton.h"
#include "ui/XMLToolbar.h"
#include "ui/ZoomComboBox.h"

namespace {

using kv::test::RecordingParent;


// The parent window records the messages that the controls send up, so the tests can check what
// leaves a dialog or a combo box and what does not. Each test opens the window it needs, the
// dialog or the combo window, and destroys it before TearDown takes the parent away.
class SkinDialogComboTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    kv::RegisterSkinnedControls();
    ASSERT_NO_FATAL_FAILURE(kv::test::OpenStagedSkin(mgr_, "TEST", doc_));
    MakeParent(parent_);
  }
  void TearDown() override {
    // The registered function and the zoom source are static and outlive a test. The function may
    // hold a reference to a local of the test, so it has to go before another test runs.
    CXMLDialog::UnregisterButtonFunction("TestFunction");
    CZoomComboBox::SetCurrentZoomSource(nullptr);
    if (parent_.GetSafeHwnd()) parent_.DestroyWindow();
    UiFixture::TearDown();
  }
  // The dialog class "DLG_TEST", modeless over the recording window.
  void OpenDialog() {
    XmlElement node = kv::test::SkinWindowClass(doc_, "CLASS", "DLG_TEST");
    ASSERT_TRUE(node);
    // The skin node must be set before Create, which takes size, caption and children from it.
    dialog_.SetSkinNode(node);
    ASSERT_TRUE(dialog_.Create(CXMLDialog::IDD, &parent_));
    kv::uitest::Pump();
  }
  // The window class "viewwnd" with its combo boxes, inside the recording window.
  CXMLDibWnd* OpenComboWindow() {
    XmlElement node = kv::test::SkinWindowClass(doc_, "class", "viewwnd");
    // The window object deletes itself with its window, so the tests call DestroyWindow and not
    // delete.
    auto* wnd = new CXMLDibWnd;
    wnd->SetSkinNode(node);
    wnd->SetSize(320, 240);
    // An ASSERT_ works just in functions that return void, so this helper has to use EXPECT_.
    EXPECT_TRUE(wnd->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &parent_, 77));
    kv::uitest::Pump();
    return wnd;
  }

  CSkinMgr mgr_;
  XmlDocument doc_;
  RecordingParent parent_;
  // Declared after the parent, so that it is destroyed before it.
  CXMLDialog dialog_{nullptr};
};

TEST_F(SkinDialogComboTest, DialogTakesItsLookFromTheSkinAndBuildsOneControlPerTag) {
  OpenDialog();
  EXPECT_EQ(dialog_.GetWindowText(), "Testdialog");
  CRect client;
  dialog_.GetClientRect(&client);
  EXPECT_EQ(client.Size(), CSize(240, 160));
  EXPECT_EQ(dialog_.GetStyle() & WS_CAPTION, 0u);

  const std::vector<CWnd*> children = dialog_.GetChildList();
  std::vector<int> ids;
  for (CWnd* c : children) ids.push_back(c->GetDlgCtrlID());
  // Document order; "button" builds nothing.
  ASSERT_EQ(children.size(), 9u);
  EXPECT_NE(dynamic_cast<CXMLBitmapButton*>(children[0]), nullptr);
  EXPECT_NE(dynamic_cast<CXMLSpinButton*>(children[4]), nullptr);
  EXPECT_NE(dynamic_cast<CXMLDibWnd*>(children[5]), nullptr);
  EXPECT_NE(dynamic_cast<CXMLDialog*>(children[6]), nullptr);
  EXPECT_NE(dynamic_cast<CXMLListCtrl*>(children[7]), nullptr);
  EXPECT_NE(dynamic_cast<CXMLEdit*>(children[8]), nullptr);
  EXPECT_EQ(dialog_.GetDlgItem(26), nullptr);
  EXPECT_EQ(dialog_.GetToolTipCtrl().GetToolCount(), 1);

  // Every free point drags the dialog.
  const CPoint free = kv::uitest::ToScreen(&dialog_, CPoint(200, 140));
  EXPECT_EQ(dialog_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(free.x, free.y)), LRESULT(HTCAPTION));

  // The height starts at 0, so the 17 can come from the dialog's answer alone.
  MEASUREITEMSTRUCT measure{ODT_LISTVIEW, 24, 0, 0, 0, 0};
  dialog_.SendMessage(WM_MEASUREITEM, 24, LPARAM(&measure));
  EXPECT_EQ(measure.itemHeight, 17u);
  dialog_.DestroyWindow();
}

TEST_F(SkinDialogComboTest, ButtonCommandsFrom1000To8000CallTheNamedFunction) {
  std::vector<CXMLDialog*> calls;
  CXMLDialog::RegisterButtonFunction("TestFunction", [&calls](CPavrinoApp*, CXMLDialog* d) { calls.push_back(d); });
  OpenDialog();
  struct Case {
    WPARAM id;
    size_t callsAfter;
  } cases[] = {{1000, 1}, {8000, 2}, {999, 2}, {8001, 2}, {1001, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    dialog_.SendMessage(WM_COMMAND, c.id, 0);
    EXPECT_EQ(calls.size(), c.callsAfter);
  }
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], &dialog_);
  // A real click on the button reaches it the same way (the nested dialog, a pop-up at
  // the same place, moves aside first).
  for (CWnd* c : dialog_.GetChildList())
    if (dynamic_cast<CXMLDialog*>(c)) c->MoveWindow(600, 600, 60, 40);
  dialog_.ShowWindow(SW_SHOW);
  kv::uitest::Pump();
  kv::uitest::Click(dialog_.GetDlgItem(1000), CPoint(5, 5));
  kv::uitest::Pump();
  // The two calls from the loop and the one from the click make three.
  EXPECT_EQ(calls.size(), 3u);
  dialog_.DestroyWindow();
}

TEST_F(SkinDialogComboTest, NestedDialogIsListedOnceAndLeavesWhenDestroyed) {
  OpenDialog();
  auto nestedCount = [this] {
    int n = 0;
    // The comparison counts as 1 for a dialog and 0 for other windows, so a dialog entered twice
    // in the list would give 2.
    for (CWnd* c : dialog_.GetChildList()) n += dynamic_cast<CXMLDialog*>(c) != nullptr;
    return n;
  };
  EXPECT_EQ(nestedCount(), 1);
  CXMLDialog* nested = nullptr;
  for (CWnd* c : dialog_.GetChildList())
    if (auto* d = dynamic_cast<CXMLDialog*>(c)) nested = d;
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetWindowText(), "Innen");
  nested->DestroyWindow();
  kv::uitest::Pump();
  EXPECT_EQ(nestedCount(), 0);
  // Of the nine children one is gone; a destroyed window left in the list would be a dangling
  // pointer.
  EXPECT_EQ(dialog_.GetChildList().size(), 8u);
  dialog_.DestroyWindow();
}

TEST_F(SkinDialogComboTest, TitleTrueGivesTheDialogACaptionBar) {
  XmlDocument doc;
  // The document is kept in a local of the test, so it lives as long as the element taken from it.
  XmlElement node = kv::test::ParseSkinXml(R"(<dialog caption="Mit Titel" width="120" height="90" title="true"/>)", doc);
  CXMLDialog titled(&parent_);
  titled.SetSkinNode(node);
  ASSERT_TRUE(titled.Create(CXMLDialog::IDD, &parent_));
  // WS_CAPTION consists of two style bits, so the test compares the whole mask; a plain border
  // would already make the result nonzero.
  EXPECT_EQ(titled.GetStyle() & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(titled.GetWindowText(), "Mit Titel");
  titled.DestroyWindow();
}

TEST_F(SkinDialogComboTest, DialogWithoutSkinStaysTheEmptyTemplate) {
  CXMLDialog plain(&parent_);
  ASSERT_TRUE(plain.Create(CXMLDialog::IDD, &parent_));
  EXPECT_TRUE(plain.GetChildList().empty());
  CRect client;
  plain.GetClientRect(&client);
  // The template's size is in dialog units. MapDialogRect turns them into pixels with the dialog's
  // font, so the comparison doesn't depend on the font of the machine.
  CRect units(0, 0, 70, 50);
  plain.MapDialogRect(&units);
  EXPECT_EQ(client.Size(), units.Size());
  plain.DestroyWindow();
}

TEST_F(SkinDialogComboTest, ComboBoxesKeepTheSkinsRectangleFontAndItemHeight) {
  CXMLDibWnd* wnd = OpenComboWindow();
  auto* zoom = dynamic_cast<CZoomComboBox*>(wnd->FindChildById(410));
  auto* plain = dynamic_cast<CXMLComboBox*>(wnd->FindChildById(411));
  auto* hidden = dynamic_cast<CXMLComboBox*>(wnd->FindChildById(412));
  ASSERT_NE(zoom, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(dynamic_cast<CZoomComboBox*>(plain), nullptr);
  EXPECT_FALSE(hidden->IsWindowVisible());
  EXPECT_TRUE(plain->IsWindowVisible());
  // A box without a font in its skin answers null, while the other one must also have its font set
  // in the window itself.
  EXPECT_EQ(zoom->GetSkinFont(), nullptr);
  ASSERT_NE(plain->GetSkinFont(), nullptr);
  EXPECT_EQ(plain->GetFont(), plain->GetSkinFont());
  CRect r;
  plain->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 80);
  // The height is asked for row 0, so the list needs entries first.
  plain->AddString("eins");
  plain->AddString("zwei");
  EXPECT_EQ(plain->GetItemHeight(0), CXMLComboBox::kItemHeightPx);
  // A size message changes nothing.
  plain->SendMessage(WM_SIZE, 0, MAKELPARAM(100, 10));
  plain->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 80);
  wnd->DestroyWindow();
}

TEST_F(SkinDialogComboTest, ConfirmedSelectionIsSentOnlyToASetNotifyWindow) {
  CXMLDibWnd* wnd = OpenComboWindow();
  auto* combo = dynamic_cast<CXMLComboBox*>(wnd->FindChildById(411));
  ASSERT_NE(combo, nullptr);
  combo->AddString("eins");
  combo->AddString("zwei");
  combo->SetCurSel(1);
  // A combo box reports to its parent, so the message goes to the window around it, which has to
  // pass it back to the box. Without a notify window nothing may reach the recording parent.
  wnd->SendMessage(WM_COMMAND, MAKEWPARAM(411, CBN_SELENDOK), LPARAM(combo->GetSafeHwnd()));
  EXPECT_TRUE(parent_.Only(WM_XMLCOMBO_NOTIFY).empty());
  combo->SetNotifyWnd(&parent_);
  wnd->SendMessage(WM_COMMAND, MAKEWPARAM(411, CBN_SELENDOK), LPARAM(combo->GetSafeHwnd()));
  const auto told = parent_.Only(WM_XMLCOMBO_NOTIFY);
  ASSERT_EQ(told.size(), 1u);
  // This is the index in the list, counted from 0; the box's handle in lParam tells the receiver
  // which box it was.
  EXPECT_EQ(told[0].wParam, 1u);
  EXPECT_EQ(told[0].lParam, LPARAM(combo->GetSafeHwnd()));
  wnd->DestroyWindow();
}

// Adds a filled zoom box that reports to the recording parent. Its two kinds of request differ in
// wParam: a list choice sends its position plus one, and typed text sends 0 with the percentage in
// lParam.
class ZoomBoxTest : public SkinDialogComboTest {
 protected:
  void SetUp() override {
    SkinDialogComboTest::SetUp();
    wnd_ = OpenComboWindow();
    zoom_ = dynamic_cast<CZoomComboBox*>(wnd_->FindChildById(410));
    ASSERT_NE(zoom_, nullptr);
    const char* entries[] = {"Beste Ansicht", "10 %", "20 %", "30 %", "40 %", "50 %", "60 %", "70 %",
                             "80 %", "90 %", "100 %", "110 %", "120 %", "130 %", "140 %", "150 %"};
    // AddString answers the place where the entry landed, so the number is attached to the right
    // entry. The loop bound must match the number of entries above.
    for (int i = 0; i < 16; ++i) zoom_->SetItemData(zoom_->AddString(entries[i]), uintptr_t(i));
    zoom_->SetNotifyWnd(&parent_);
    // There is no entry for 75, so a "75 %" in the box can come from this source alone.
    CZoomComboBox::SetCurrentZoomSource([] { return 75; });
  }
  void TearDown() override {
    if (wnd_ && wnd_->GetSafeHwnd()) wnd_->DestroyWindow();
    SkinDialogComboTest::TearDown();
  }
  std::vector<kv::test::Told> Requests() const { return parent_.Only(WM_ZOOM_REQUEST); }
  void TypeAndEnter(const std::string& text) {
    // Emptied first, so that the typed text does not join what the former input left there.
    zoom_->SetWindowText("");
    zoom_->SetFocus();
    kv::uitest::Type(text);
    // The text goes in as key strokes and not through SetWindowText, because it is the handling of
    // Return that sends the request.
    kv::uitest::Key(VK_RETURN);
    kv::uitest::Pump();
  }

  CXMLDibWnd* wnd_ = nullptr;
  CZoomComboBox* zoom_ = nullptr;
};

TEST_F(ZoomBoxTest, ListChoicesSendTheirPositionPlusOne) {
  // Position 0 sends 1 and position 10, the entry "100 %", sends 11. The added one keeps 0 free
  // for typed values.
  for (int index : {0, 10}) {
    zoom_->SetCurSel(index);
    wnd_->SendMessage(WM_COMMAND, MAKEWPARAM(410, CBN_SELENDOK), LPARAM(zoom_->GetSafeHwnd()));
  }
  const auto told = Requests();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].wParam, 1u);
  EXPECT_EQ(told[0].lParam, 0);
  EXPECT_EQ(told[1].wParam, 11u);
  // The zoom box sends its own message in place of the general one, not both.
  EXPECT_TRUE(parent_.Only(WM_XMLCOMBO_NOTIFY).empty());
}

TEST_F(ZoomBoxTest, TypedZoomIsSentWhenItLiesBetween1And1000) {
  TypeAndEnter("250");
  auto told = Requests();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 0u);
  EXPECT_EQ(told[0].lParam, 250);
  EXPECT_EQ(zoom_->GetWindowText(), "250 %");

  // One value lies below the range, one is no number, one lies above the range and one is too
  // large for 64 bits. None adds a request to the one from "250", and the box goes back to the
  // current zoom.
  for (const char* bad : {"0", "abc", "1500", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    TypeAndEnter(bad);
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(zoom_->GetWindowText(), "75 %");
  }
  // Other keys edit as usual.
  zoom_->SetWindowText("");
  zoom_->SetFocus();
  kv::uitest::Type("x5");
  kv::uitest::Pump();
  // Without Return the text is not checked, so even "x5" stays as typed.
  EXPECT_EQ(zoom_->GetWindowText(), "x5");
  EXPECT_EQ(Requests().size(), 1u);
}

// The zoom box on a toolbar, as the main window's: the focus, the typing and Return in it
// ask the bound window for the zoom and reach the toolbar's parent as no command of the
// box's id (the main window's minimise shares it).
TEST_F(SkinDialogComboTest, AToolbarsZoomBoxSendsItsParentNoCommand) {
  auto* bar = new CXMLToolbar;
  // The node is the one the combo window uses, so the same box 410 now sits on a toolbar.
  bar->SetSkinNode(kv::test::SkinWindowClass(doc_, "class", "viewwnd"));
  bar->SetSize(320, 240);
  ASSERT_TRUE(bar->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &parent_, 78));
  kv::uitest::Pump();
  auto* zoom = dynamic_cast<CZoomComboBox*>(bar->FindChildById(410));
  ASSERT_NE(zoom, nullptr);
  zoom->SetNotifyWnd(&parent_);
  // Focus and typing make a combo box send WM_COMMAND to its parent as well. The bar has to keep
  // these to itself, while the request goes straight to the notify window.
  zoom->SetFocus();
  kv::uitest::Key('A', kv::uitest::kCtrl);
  kv::uitest::Type("100");
  kv::uitest::Key(VK_RETURN);
  kv::uitest::Pump();
  EXPECT_EQ(parent_.Only(WM_ZOOM_REQUEST).size(), 1u);
  EXPECT_TRUE(parent_.Only(WM_COMMAND).empty());
  // The bar's buttons still hand their clicks on.
  bar->SendMessage(WM_COMMAND, 5000, 0);
  // The list was empty just before, so the one entry is the message with id 5000.
  EXPECT_EQ(parent_.Only(WM_COMMAND).size(), 1u);
  bar->DestroyWindow();
}

}  // namespace
