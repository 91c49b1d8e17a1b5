// Icons of the program's resources: found like the bitmap resources (the user's copy
// first), checked before use, and shown by top-level windows through their class or
// their own icon.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Paths.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::test::FillInPaths;
using kv::test::RunCommand;
using kv::test::TempDir;
using kv::test::WriteFile;

constexpr COLORREF kBackdrop = RGB(255, 0, 255);

class IconTest : public testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    ASSERT_TRUE(kv::test::HaveCommand("convert"));
    savedProgramFolder_ = kv::ProgramFolder();
    kv::SetProgramFolder(installed_.Path());
    fs::create_directories(installed_ / "res");
  }
  void TearDown() override {
    kv::SetProgramFolder(savedProgramFolder_);
    fs::remove_all(kv::UserDataFolder() / "res");
  }

  // A PNG of the given size: its left half opaque red, the rest transparent.
  static void MakePng(const fs::path& file, int width, int height) {
    fs::create_directories(file.parent_path());
    int status = -1;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string half = std::to_string(width / 2 - 1) + "," + std::to_string(height - 1);
    RunCommand(FillInPaths("convert -size " + size + " xc:none -fill red -draw 'rectangle 0,0 " + half +
                               "' PNG32:'DST' 2>&1",
                           "", file.string()),
               &status);
    ASSERT_EQ(status, 0);
  }
  static fs::path UserRes(const std::string& file) { return kv::UserDataFolder() / "res" / file; }
  fs::path InstalledRes(const std::string& file) const { return installed_ / "res" / file; }

  TempDir installed_;
  fs::path savedProgramFolder_;
};

TEST_F(IconTest, LoadsTheUsersCopyFirstAndSharesTheHandle) {
  MakePng(InstalledRes("Mark.png"), 32, 32);
  MakePng(InstalledRes("Shipped.png"), 16, 16);
  MakePng(UserRes("Mark.png"), 48, 24);

  HICON mark = kv::LoadIconResource("Mark");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(kv::LoadIconResource("Mark"), mark);
  // Letter case of the file name does not matter, as for the bitmaps.
  EXPECT_EQ(kv::LoadIconResource("mark"), mark);
  HICON shipped = kv::LoadIconResource("Shipped");
  ASSERT_NE(shipped, nullptr);
  EXPECT_NE(shipped, mark);

  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "icon", WS_POPUP, 0, 0, 100, 80, nullptr, 0));
  wnd.SetIcon(mark, TRUE);
  // The user's 48x24 copy, not the installed 32x32 one.
  const kv::uitest::Picture shown = kv::uitest::ShownWindowIcon(&wnd, kBackdrop);
  ASSERT_TRUE(shown.Valid());
  EXPECT_EQ(shown.width, 48);
  EXPECT_EQ(shown.height, 24);
  wnd.DestroyWindow();
}

TEST_F(IconTest, MissingDamagedOrUnsafeResourcesGiveNoIcon) {
  MakePng(InstalledRes("Good.png"), 32, 32);
  const std::string good = kv::test::ReadFile(InstalledRes("Good.png"));
  WriteFile(UserRes("Truncated.png"), good.substr(0, good.size() / 2));
  WriteFile(UserRes("Header.png"), good.substr(0, 40));
  WriteFile(UserRes("Empty.png"), "");
  WriteFile(UserRes("Text.png"), "not a picture at all, only text");
  // A picture of another format under the icon's name.
  int status = -1;
  RunCommand(FillInPaths("convert -size 16x16 xc:blue BMP3:'DST' 2>&1", "", UserRes("Bitmap.png").string()),
             &status);
  ASSERT_EQ(status, 0);
  MakePng(UserRes("Huge.png"), 4000, 2);
  MakePng(installed_ / "Outside.png", 16, 16);

  ASSERT_NE(kv::LoadIconResource("Good"), nullptr);
  for (const char* name : {"Missing", "Truncated", "Header", "Empty", "Text", "Bitmap", "Huge", "", "../Outside",
                           "res/Good", "..Good"})
    EXPECT_EQ(kv::LoadIconResource(name), nullptr) << '"' << name << '"';
}

TEST_F(IconTest, TopLevelWindowsShowTheirClassIconUnlessTheyHaveTheirOwn) {
  MakePng(UserRes("ClassIcon.png"), 40, 20);
  MakePng(UserRes("OwnIcon.png"), 64, 64);
  HICON classIcon = kv::LoadIconResource("ClassIcon");
  HICON ownIcon = kv::LoadIconResource("OwnIcon");
  ASSERT_NE(classIcon, nullptr);
  ASSERT_NE(ownIcon, nullptr);

  const char* withIcon = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(IDC_ARROW), RGB(1, 2, 3), classIcon);
  EXPECT_STREQ(AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(IDC_ARROW), RGB(1, 2, 3), classIcon), withIcon);
  EXPECT_STRNE(AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(IDC_ARROW), RGB(1, 2, 3)), withIcon);

  CWnd top, plain;
  ASSERT_TRUE(top.CreateEx(WS_EX_APPWINDOW, withIcon, "top", WS_POPUP | WS_SYSMENU, 0, 0, 200, 100, nullptr, 0));
  ASSERT_TRUE(plain.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "plain", WS_POPUP, 0, 0, 50, 50, nullptr, 0));
  top.ShowWindow(SW_SHOWNORMAL);

  kv::uitest::Picture shown = kv::uitest::ShownWindowIcon(&top, kBackdrop);
  ASSERT_TRUE(shown.Valid());
  EXPECT_EQ(shown.width, 40);
  EXPECT_EQ(shown.height, 20);
  // Drawn as the file has it: opaque on the left, see-through on the right.
  EXPECT_EQ(shown.At(5, 10), RGB(255, 0, 0));
  EXPECT_EQ(shown.At(35, 10), kBackdrop);
  EXPECT_EQ(top.GetIcon(TRUE), nullptr);
  EXPECT_FALSE(kv::uitest::ShownWindowIcon(&plain).Valid());

  // Its own icon wins over the class's; taking it away shows the class's again.
  EXPECT_EQ(top.SetIcon(ownIcon, TRUE), nullptr);
  EXPECT_EQ(top.GetIcon(TRUE), ownIcon);
  EXPECT_EQ(top.GetIcon(FALSE), nullptr);
  EXPECT_EQ(kv::uitest::ShownWindowIcon(&top).width, 64);
  EXPECT_EQ(top.SetIcon(nullptr, TRUE), ownIcon);
  EXPECT_EQ(kv::uitest::ShownWindowIcon(&top).width, 40);

  // A child window has no icon of its own to show.
  CWnd child;
  ASSERT_TRUE(child.CreateEx(0, withIcon, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top.GetSafeHwnd(), 1));
  EXPECT_FALSE(kv::uitest::ShownWindowIcon(&child).Valid());
  top.DestroyWindow();
  plain.DestroyWindow();
}

}  // namespace
