// The folder combo box: the permanent tree, unfolding a path below it, and the parent
// deciding whether a picked folder stays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ui/UiTest.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/FolderComboboxEx.h"

namespace {

using namespace kv::uitest;
namespace fs = std::filesystem;

constexpr UINT kComboId = 42;

// A parent that answers FCBN_SELECTFOLDER with `accept` and keeps the folders it was asked.
class ComboParent : public kv::test::RecordingParent {
 public:
  LRESULT accept = 0;
  std::vector<std::string> asked;

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == FCBN_SELECTFOLDER) {
      asked.push_back(reinterpret_cast<const structFolderNotify*>(l)->item->path);
      return accept;
    }
    return RecordingParent::WindowProc(message, w, l);
  }
};

class FolderComboTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    home_ = kv::test::SandboxRoot() / "combohome";
    fs::remove_all(home_);
    for (const char* folder : {"Desktop/Projekte", "Bilder/Urlaub/Meer", "Musik"}) fs::create_directories(home_ / folder);
    const char* home = std::getenv("HOME");
    savedHome_ = home ? home : "";
    setenv("HOME", home_.c_str(), 1);
    MakeParent(parent_);
    ASSERT_TRUE(combo_.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 250, 300), &parent_, kComboId));
  }
  void TearDown() override {
    combo_.DestroyWindow();
    setenv("HOME", savedHome_.c_str(), 1);
    fs::remove_all(home_);
    UiFixture::TearDown();
  }
  // "text/indent" of every item.
  std::vector<std::string> Items() const {
    std::vector<std::string> out;
    for (int i = 0; i < combo_.GetCount(); ++i) out.push_back(combo_.GetLBText(i) + "/" + std::to_string(combo_.GetIndent(i)));
    return out;
  }
  int IndexOf(const std::string& text) const {
    for (int i = 0; i < combo_.GetCount(); ++i)
      if (combo_.GetLBText(i) == text) return i;
    return -1;
  }
  // As when the user picks item `index`.
  void Pick(int index) {
    combo_.SetCurSel(index);
    parent_.SendMessage(WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), LPARAM(combo_.GetSafeHwnd()));
  }

  fs::path home_;
  std::string savedHome_;
  ComboParent parent_;
  CFolderComboboxEx combo_;
};

TEST_F(FolderComboTest, UnfoldsAPathBelowThePermanentItemsAndDropsItAgain) {
  const std::vector<std::string> permanent = Items();
  ASSERT_GE(permanent.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(permanent.begin(), permanent.begin() + 4),
            (std::vector<std::string>{"Desktop/0", "Projekte/1", "combohome/1", "Computer/1"}));
  EXPECT_EQ(permanent[4], "//2");  // the root volume below "Computer"

  ASSERT_TRUE(combo_.SelectPath((home_ / "Bilder" / "Urlaub").string()));
  std::vector<std::string> unfolded = permanent;
  unfolded.insert(unfolded.begin() + 3, {"Bilder/2", "Urlaub/3"});
  EXPECT_EQ(Items(), unfolded);
  EXPECT_EQ(combo_.GetCurSel(), 4);
  EXPECT_EQ(combo_.GetLastAcceptedSelection(), 4);
  ASSERT_NE(combo_.GetFolderItem(4), nullptr);
  EXPECT_FALSE(combo_.GetFolderItem(4)->permanent);
  EXPECT_EQ(combo_.GetFolderItem(4)->parent->path, (home_ / "Bilder").string());

  // A deeper path keeps what is unfolded already and adds only the rest.
  ASSERT_TRUE(combo_.SelectPath((home_ / "Bilder" / "Urlaub" / "Meer").string()));
  unfolded.insert(unfolded.begin() + 5, "Meer/4");
  EXPECT_EQ(Items(), unfolded);

  // The folder list opens a child of the selected folder right below it.
  combo_.SetCurSel(IndexOf("Bilder"));
  ASSERT_TRUE(combo_.OpenChild(kv::shell::FolderItem{(home_ / "Bilder" / "Urlaub").string(), "Urlaub", 0}));
  EXPECT_EQ(combo_.GetLBText(combo_.GetCurSel()), "Urlaub");
  EXPECT_EQ(combo_.GetCurSel(), 4);

  // An accepted ancestor drops the temporary items after it, never the permanent ones.
  parent_.accept = 1;
  Pick(IndexOf("Bilder"));
  EXPECT_EQ(parent_.asked, std::vector<std::string>{(home_ / "Bilder").string()});
  unfolded = permanent;
  unfolded.insert(unfolded.begin() + 3, "Bilder/2");
  EXPECT_EQ(Items(), unfolded);
  Pick(IndexOf("combohome"));
  EXPECT_EQ(Items(), permanent);
  // The icons are shared: the predefined pictures and at most the one folder icon.
  EXPECT_LE(combo_.GetIconCache().GetImageCount(), 5);
}

TEST_F(FolderComboTest, ARefusedPickGoesBackToTheLastAcceptedOne) {
  parent_.accept = 0;
  Pick(IndexOf("combohome"));
  EXPECT_EQ(combo_.GetCurSel(), -1);  // nothing accepted yet
  ASSERT_TRUE(combo_.SelectPath((home_ / "Musik").string()));
  const int musik = combo_.GetCurSel();
  EXPECT_EQ(combo_.GetLBText(musik), "Musik");
  Pick(IndexOf("Projekte"));
  EXPECT_EQ(combo_.GetCurSel(), musik);
  EXPECT_EQ(parent_.asked.size(), 2u);
  // The desktop asks nothing and stays selected.
  Pick(0);
  EXPECT_EQ(parent_.asked.size(), 2u);
  EXPECT_EQ(combo_.GetCurSel(), 0);
  EXPECT_EQ(combo_.GetLastAcceptedSelection(), musik);
  EXPECT_FALSE(combo_.SelectPath("relativ"));
}

}  // namespace
