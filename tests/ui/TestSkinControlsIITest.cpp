// The test skin's control window holds one of each bar, slider, static and list.
#include "tests/ui/SkinControlsFixture.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLProgressCtrl.h"
#include "ui/XMLScrollBar.h"
#include "ui/XMLSliderWnd.h"
#include "ui/XMLStatic.h"

namespace {

// Looks up the children 230 to 235 of the fixture's window by id and checks with dynamic_cast that
// each has the expected class. It then fills both lists, selects a row, moves the progress bar and
// saves a picture of the window.
class TestSkinControlsIITest : public kv::test::SkinControlsFixture {};

TEST_F(TestSkinControlsIITest, ControlWindowHoldsEachKind) {
  EXPECT_NE(dynamic_cast<CXMLStatic*>(wnd_->FindChildById(230)), nullptr);
  EXPECT_NE(dynamic_cast<CXMLProgressCtrl*>(wnd_->FindChildById(231)), nullptr);
  EXPECT_NE(dynamic_cast<CXMLScrollBar*>(wnd_->FindChildById(232)), nullptr);
  EXPECT_NE(dynamic_cast<CXMLSliderWnd*>(wnd_->FindChildById(233)), nullptr);
  auto* list = dynamic_cast<CXMLListCtrl*>(wnd_->FindChildById(234));
  // ASSERT ends the test here, because the insertions below would dereference a null list.
  ASSERT_NE(list, nullptr);
  auto* multi = dynamic_cast<CXMLMultiListCtrl*>(wnd_->FindChildById(235));
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->GetStateCount(), 2u);
  list->InsertItem(0, "Eins");
  list->InsertItem(1, "Zwei");
  list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  multi->InsertItem(0, "Normal");
  multi->SetItemData(0, uintptr_t(new CXMLListRow{0, 0}));
  multi->InsertItem(1, "Kursiv");
  multi->SetItemData(1, uintptr_t(new CXMLListRow{1, 0}));
  dynamic_cast<CXMLProgressCtrl*>(wnd_->FindChildById(231))->SetPos(40);
  wnd_->InvalidateAll(TRUE);
  // The pump handles the pending repaint, so it has to run before the picture is taken.
  kv::uitest::Pump();
  SavePicture(wnd_, "test_skin_controls_2");
}

}  // namespace
