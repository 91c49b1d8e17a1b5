// The folder list: the folders of a real tree with shared icons, and the parent deciding
// whether a double-clicked folder opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/ui/UiTest.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/FolderListCtrl.h"

namespace {

using namespace kv::uitest;
namespace fs = std::filesystem;
using kv::shell::FolderItem;

// A parent that answers FLN_OPENFOLDER with `accept` and keeps what it was told.
class FolderParent : public kv::test::RecordingParent {
 public:
  // Zero refuses the open, so a test has to set 1 before the list may change folder.
  LRESULT accept = 0;
  std::vector<std::pair<std::string, std::string>> asked;  // folder path, item path

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    // Answers here and returns before the base class sees the message, so this notification is
    // kept in `asked` alone. `code` has to be tested before the cast below, since other WM_NOTIFY
    // senders pass other structures behind the same NMHDR start.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == FLN_OPENFOLDER) {
      const auto* notify = reinterpret_cast<const structFolderNotify*>(l);
      // The paths go into strings of its own, so a test can compare them after the notification
      // has returned and the pointers in it may be stale.
      asked.emplace_back(notify->folder->path, notify->item->path);
      return accept;
    }
    return RecordingParent::WindowProc(message, w, l);
  }
};

class FolderListTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    MakeParent(parent_);
    root_ = kv::test::SandboxRoot() / "folderlist";
    // Leftovers of a run that broke off before TearDown would show up as extra rows.
    fs::remove_all(root_);
    // "Leer" is created last but expected second, so the listing cannot pass by keeping creation
    // order. "Bilder/Urlaub" makes two levels, of which only "Bilder" may appear when the root is
    // opened.
    for (const char* folder : {"Bilder/Urlaub", "Musik", "Zeug", "Leer"}) fs::create_directories(root_ / folder);
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_LIST | LVS_SINGLESEL, CRect(0, 0, 300, 250), &parent_, 41));
  }
  void TearDown() override {
    list_.DestroyWindow();
    fs::remove_all(root_);
    UiFixture::TearDown();
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_.GetItemCount(); ++i) out.push_back(list_.GetItemText(i, 0));
    return out;
  }
  // Builds the item from the path alone: the name shown is its last component, so root_ / "Bilder"
  // gives "Bilder".
  FolderItem Item(const fs::path& path) const { return FolderItem{path.string(), path.filename().string(), 0}; }

  FolderParent parent_;
  CFolderListCtrl list_;
  fs::path root_;
};

TEST_F(FolderListTest, ListsTheSubfoldersWithOneSharedFolderImage) {
  ASSERT_TRUE(list_.OpenFolder(Item(root_)));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Bilder", "Leer", "Musik", "Zeug"}));
  ASSERT_NE(list_.GetCurrentFolder(), nullptr);
  EXPECT_EQ(list_.GetCurrentFolder()->path, root_.string());
  std::set<int> images;
  for (int i = 0; i < list_.GetItemCount(); ++i) {
    // `stateMask` limits the returned state to the overlay bits, so selection or focus on a row
    // cannot disturb the check below. `iImage` starts at -1, which is no valid image index.
    LVITEM item{LVIF_IMAGE | LVIF_STATE, i, 0, 0, LVIS_OVERLAYMASK, nullptr, 0, -1, 0, 0};
    ASSERT_TRUE(list_.GetItem(&item));
    images.insert(item.iImage);
    EXPECT_EQ(item.state & LVIS_OVERLAYMASK, 0u);
  }
  // The set folds equal indexes together: four rows with the same icon leave one entry.
  EXPECT_EQ(images.size(), 1u);
  // The four predefined pictures and at most the one folder icon.
  const int count = list_.GetIconCache().GetImageCount();
  EXPECT_GE(count, 4);
  EXPECT_LE(count, 5);
  // Opening a second folder must reuse the cached folder icon, so the count stays exactly what it
  // was and does not grow per folder or per row.
  ASSERT_TRUE(list_.OpenFolder(Item(root_ / "Bilder")));
  EXPECT_EQ(list_.GetIconCache().GetImageCount(), count);

  // A folder without folders opens empty; one that cannot be read changes nothing.
  ASSERT_TRUE(list_.OpenFolder(Item(root_ / "Leer")));
  EXPECT_EQ(list_.GetItemCount(), 0);
  EXPECT_EQ(list_.GetCurrentFolder()->path, (root_ / "Leer").string());
  EXPECT_FALSE(list_.OpenFolder(Item(root_ / "fehlt")));
  EXPECT_EQ(list_.GetCurrentFolder()->path, (root_ / "Leer").string());
}

TEST_F(FolderListTest, ADoubleClickOpensTheFolderOnlyWhenTheParentAgrees) {
  ASSERT_TRUE(list_.OpenFolder(Item(root_)));
  CRect bilder;
  // Row 0 is "Bilder" by the sorted order. The rectangle is in the list's client coordinates,
  // hence the ToScreen call before each click.
  list_.GetItemRect(0, &bilder, LVIR_BOUNDS);

  parent_.accept = 0;
  DoubleClick(ToScreen(&list_, bilder.CenterPoint()));
  Pump();
  ASSERT_EQ(parent_.asked.size(), 1u);
  // The first path is the folder being shown, the second the row that was clicked. After the
  // refusal the list still shows that same folder with its four rows.
  EXPECT_EQ(parent_.asked[0], std::make_pair(root_.string(), (root_ / "Bilder").string()));
  EXPECT_EQ(list_.GetCurrentFolder()->path, root_.string());
  EXPECT_EQ(list_.GetItemCount(), 4);

  parent_.accept = 1;
  // The rectangle measured earlier still fits, because the refused click left the rows as they
  // were. After a successful open it would have to be measured again.
  DoubleClick(ToScreen(&list_, bilder.CenterPoint()));
  Pump();
  ASSERT_EQ(parent_.asked.size(), 2u);
  EXPECT_EQ(list_.GetCurrentFolder()->path, (root_ / "Bilder").string());
  EXPECT_EQ(Shown(), std::vector<std::string>{"Urlaub"});
}

}  // namespace
