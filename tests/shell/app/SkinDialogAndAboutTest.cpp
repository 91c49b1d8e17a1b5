// The interface manager's skinned dialogs and views, and the about box it makes from a
// skin's "DLG_ABOUT" class.
#include <gtest/gtest.h>

#include <string>

#include "platform/MessageBox.h"
#include "platform/ui/UiTest.h"
#include "photo/PictureView.h"
#include "shell/app/AboutDlg.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/PageLayoutView.h"
#include "shell/editing/TemplatesView.h"
#include "shell/app/PavrinoApp.h"
#include "tests/shell/support/InterfaceTestSkin.h"
#include "tests/support/TestPaths.h"
#include "ui/XMLDialog.h"
#include "ui/XMLScrollView.h"

namespace {

// Only the about box takes the width; the two other classes stay at 100 by 80. DLG_ABOUT and
// DLG_OTHER are both "custom", so a test can tell that the about box is chosen by its class name
// and not by its type.
std::string DialogSkin(int aboutWidth) {
  return R"(<?xml version="1.0"?>
<skin>
  <wndclasses>
    <dialog CLASS="DLG_TEST" type="dialog" width="100" height="80"/>
    <dialog CLASS="DLG_OTHER" type="custom" width="100" height="80"/>
    <dialog CLASS="DLG_ABOUT" type="custom" caption="Info" width=")" +
         std::to_string(aboutWidth) + R"(" height="120">
      <ZONES><z0><unit type="color" src="8388608" parentsize="true"/></z0></ZONES>
    </dialog>
  </wndclasses>
</skin>)";
}

class SkinDialogAndAboutTest : public kv::test::SkinFixture {};

TEST_F(SkinDialogAndAboutTest, DialogClassesMakeTheDialogOfTheirType) {
  WriteSkin("Dialoge", DialogSkin(300));
  ASSERT_TRUE(Start("Dialoge"));
  // Must exist before the first lookup that fails, so that the message is recorded.
  kv::MessageRecorder messages;

  std::unique_ptr<CXMLDialog> plain(intf_->CreateSkinDialog("DLG_TEST", nullptr));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<CAboutDlg*>(plain.get()), nullptr);
  // The skin node is already attached when the dialog is handed over, before any window is shown.
  EXPECT_TRUE(plain->GetSkinNode());
  std::unique_ptr<CXMLDialog> about(intf_->CreateSkinDialog("dlg_about", nullptr));
  EXPECT_EQ(about, nullptr);  // the class name is matched exactly
  about.reset(intf_->CreateSkinDialog("DLG_ABOUT", nullptr));
  EXPECT_NE(dynamic_cast<CAboutDlg*>(about.get()), nullptr);
  // This class is found, but "custom" makes no dialog. The result is null without a message, which
  // is why the list below has a single entry.
  EXPECT_EQ(intf_->CreateSkinDialog("DLG_OTHER", nullptr), nullptr);
  // The names are matched exactly; the interface manager's own tests show the message.
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Class dlg_about not found in current skin"}));
}

// A type of its own, so that the cast in the test proves that the registered factory made the
// view.
class NamedTestView : public CXMLScrollView {};

TEST_F(SkinDialogAndAboutTest, ViewsAreMadeByTheirRegisteredNameIgnoringCase) {
  WriteSkin("Dialoge", DialogSkin(300));
  ASSERT_TRUE(Start("Dialoge"));
  // Checked before registering, so that the later success can only come from the factory added on
  // the next line.
  EXPECT_EQ(intf_->CreateViewByName("testview"), nullptr);
  CInterfaceMgr::RegisterView("TestView", [] { return new NamedTestView; });
  std::unique_ptr<CXMLScrollView> view(intf_->CreateViewByName("TESTVIEW"));
  EXPECT_NE(dynamic_cast<NamedTestView*>(view.get()), nullptr);
  std::unique_ptr<CXMLScrollView> editing(intf_->CreateViewByName("TemplatesView"));
  EXPECT_NE(dynamic_cast<CTemplatesView*>(editing.get()), nullptr);
  std::unique_ptr<CXMLScrollView> photo(intf_->CreateViewByName("PictureView"));
  EXPECT_NE(dynamic_cast<CPictureView*>(photo.get()), nullptr);
  std::unique_ptr<CXMLScrollView> pages(intf_->CreateViewByName("PageLayout"));
  EXPECT_NE(dynamic_cast<CPageLayoutView*>(pages.get()), nullptr);
  // Removal ignores case as well: the name was registered as "TestView". The lookup after it shows
  // that the entry is gone.
  CInterfaceMgr::UnregisterView("testview");
  EXPECT_EQ(intf_->CreateViewByName("testview"), nullptr);
}

// Bounding box of the pixels added, with right and bottom one past the last pixel. It starts
// inside out, so the first Add sets all four sides: Add(5, 7) gives left 5, top 7, right 6, bottom
// 8.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
  // Testing one axis is enough, because Add moves both. After any Add, right is at least left + 1.
  bool Empty() const { return right < left; }
  void Add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + 1);
    bottom = std::max(bottom, y + 1);
  }
};

TEST_F(SkinDialogAndAboutTest, AboutBoxShowsTheVersionTopRightAndClosesOnAPress) {
  ASSERT_EQ(CPavrinoApp::GetProgramVersion(), "4.0");
  // 300 leaves room for the text and 20 hardly any; the narrow box only has to open, close and
  // keep its right margin clear.
  for (int width : {300, 20}) {
    SCOPED_TRACE(width);
    // The same skin is rewritten and started again in each pass, so that the new width is the one
    // loaded.
    WriteSkin("Info", DialogSkin(width));
    ASSERT_TRUE(Start("Info"));
    kv::uitest::Picture picture;
    CRect client;
    // Set up before DoModal, which blocks until the box closes; the lambda runs in between. Its
    // results leave through the captured picture and client, and an ASSERT inside it ends only the
    // lambda.
    kv::uitest::WhenModal([&] {
      auto* box = dynamic_cast<CAboutDlg*>(CWnd::GetActiveWindow());
      ASSERT_NE(box, nullptr);
      box->GetClientRect(&client);
      // Paints at once, so that the grabbed pixels show the finished box.
      box->RedrawWindow();
      picture = kv::uitest::GrabPixels(box);
      // The picture is taken before this press because the press closes the box. At width 20 the
      // point is (10, 100), still inside the 120 pixel height.
      kv::uitest::MouseDown(kv::uitest::ToScreen(box, CPoint(client.Width() / 2, 100)));
      kv::uitest::MouseUp(kv::uitest::ToScreen(box, CPoint(client.Width() / 2, 100)));
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDCANCEL);
    ASSERT_TRUE(picture.Valid());
    EXPECT_EQ(client.Width(), width);

    // The skin's colour 8388608 is 128 * 65536, blue 128 with no red or green. It is too dark for
    // the bright test and too blue for the dark one, so the background enters neither box.
    Box bright, dark;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const COLORREF c = picture.At(x, y);
        if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200) bright.Add(x, y);
        if (GetRValue(c) < 40 && GetGValue(c) < 40 && GetBValue(c) < 40) dark.Add(x, y);
      }
    // Whatever the width, nothing white lies in the last 16 pixels.
    if (!bright.Empty()) EXPECT_LE(bright.right, width - 16 + 1);
    if (width < 100) continue;
    ASSERT_FALSE(bright.Empty());
    ASSERT_FALSE(dark.Empty());
    EXPECT_GE(bright.top, 24);
    // Together with the limit above, this holds the right edge at width 300 between 271 and 285.
    EXPECT_GT(bright.right, width - 30);
    // The black copy lies one pixel left and one below.
    EXPECT_NEAR(dark.left, bright.left - 1, 1);
    EXPECT_NEAR(dark.bottom, bright.bottom + 1, 1);
  }
}

TEST_F(SkinDialogAndAboutTest, DefaultSkinsAboutBoxIsCentredWithItsPictureAndVersion) {
  // No skin is written in this test, so the folder has to be set before Start looks for the
  // shipped one.
  kv::SetProgramFolder(kv::test::BinDir());
  ASSERT_TRUE(Start("standard"));
  CRect window, work;
  kv::uitest::Picture picture;
  kv::uitest::WhenModal([&] {
    auto* box = dynamic_cast<CAboutDlg*>(CWnd::GetActiveWindow());
    ASSERT_NE(box, nullptr);
    box->GetWindowRect(&window);
    // The work area is taken at the window's own centre, so the comparison uses the screen the box
    // opened on.
    work = GetWorkAreaAt(window.CenterPoint());
    box->RedrawWindow();
    picture = kv::uitest::GrabPixels(box);
    // Ends with IDOK, unlike the IDCANCEL of a mouse press, so the result shows that this call
    // closed the box.
    box->EndDialog(IDOK);
  });
  CAboutDlg about;
  EXPECT_EQ(about.DoModal(), IDOK);
  ASSERT_TRUE(picture.Valid());
  EXPECT_EQ(CSize(picture.width, picture.height), CSize(440, 260));
  // One pixel of tolerance covers the rounding when an odd difference is halved.
  EXPECT_NEAR(window.CenterPoint().x, work.CenterPoint().x, 1);
  EXPECT_NEAR(window.CenterPoint().y, work.CenterPoint().y, 1);
  // The skin's picture (its dark wash) under white version text in the top right.
  const COLORREF corner = picture.At(439, 2);
  EXPECT_LT(GetRValue(corner), 80);
  int white = 0;
  for (int y = 20; y < 45; ++y)
    for (int x = 380; x < 424; ++x) {
      const COLORREF c = picture.At(x, y);
      // The condition adds 1 for a nearly white pixel and 0 otherwise.
      white += GetRValue(c) > 230 && GetGValue(c) > 230 && GetBValue(c) > 230;
    }
  EXPECT_GT(white, 3);
}

TEST_F(SkinDialogAndAboutTest, AboutBoxWithoutItsClassIsReported) {
  WriteSkin("Leer", R"(<?xml version="1.0"?><skin><wndclasses/></skin>)");
  ASSERT_TRUE(Start("Leer"));
  kv::MessageRecorder messages;
  // Constructing the box needs no class; the lookup fails in DoModal, which returns -1 without a
  // modal loop, so no WhenModal is needed.
  CAboutDlg about;
  EXPECT_EQ(about.DoModal(), -1);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Class DLG_ABOUT not found in current skin"}));
}

}  // namespace
