/*
 * Checks that changes to category and album lists reach the XML file those lists belong to, and
 * that the results tell whether the write succeeded. The fixture sets up a type archive and two
 * category files as installed data, loads them through CPrjType, and then looks for the written
 * copies in the user folder. Tests compare the order in memory with the names read back from disk.
 * A blocked path shows the failing case, where the change in memory stands although the call
 * answers false.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProductTestSupport.h"
#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/PrjType.h"
#include "foundation/Xml.h"
#include "platform/MessageBox.h"

using kv::test::CategoryFile;
using kv::test::DataFolders;
using kv::test::WriteFile;

namespace {

// A type "Karten" with the blank-paper categories beta, Alpha, alpha (ids 1 to 3) and
// the design-paper category Papier (id 4), each blank-paper one with albums x, y, z.
class CategoryLists : public testing::Test {
 protected:
  void SetUp() override {
    kv::test::WriteTypeArchive(
        folders_.Installed() / "Types" / "karten.zip",
        "<Type id=\"1\" data_path=\"\\Karten\" blanko_dat_file=\"\\Category.dat\" dp_dat_file=\"\\dp.dat\"/>");
    const std::string albums = "<album name=\"x\"/><album name=\"y\"/><album name=\"z\"/>";
    WriteFile(
        folders_.Installed() / "Karten" / "Category.dat",
        CategoryFile("<category id=\"1\" name=\"beta\">" + albums + "</category><category id=\"2\" name=\"Alpha\">" +
                     albums + "</category><category id=\"3\" name=\"alpha\">" + albums + "</category>"));
    WriteFile(folders_.Installed() / "Karten" / "dp.dat", CategoryFile("<category id=\"4\" name=\"Papier\"/>"));
    // The archive and both category files must be in place before the type is loaded from them.
    // The count stops a test early if they were not read.
    type_ = std::make_unique<CPrjType>((folders_.Installed() / "Types" / "karten.zip").string());
    ASSERT_EQ(type_->GetBlankoCategories().GetCount(), 3);
  }

  CKVCategoryList& Blanko() { return type_->GetBlankoCategories(); }
  CKVCategory* Category(int id) { return type_->FindCategoryById(id); }
  std::filesystem::path Written(const char* name = "Category.dat") { return folders_.User() / "Karten" / name; }

  // Names in list order, and the names the written file holds.
  static std::string Names(const CKVCategoryList& list) {
    std::string names;
    for (CKVCategory* category : list) names += (names.empty() ? "" : ",") + category->GetName();
    return names;
  }
  // Loads the file from disk on every call, so it shows what was really written and not what the
  // list holds.
  std::string WrittenNames(const char* name = "Category.dat") {
    std::string names;
    XmlCollection categories = GetChildren(GetRootElement(LoadXmlDocument(Written(name).string())));
    for (long i = 0; i < GetChildCount(categories); ++i) {
      std::string text;
      GetAttribute(GetChildItem(categories, i), "name", text);
      names += (names.empty() ? "" : ",") + text;
    }
    return names;
  }
  // The index is the category's place in the written file, not its id. Children with other tags
  // are passed over.
  std::string WrittenAlbums(int categoryIndex) {
    std::string names;
    XmlCollection categories = GetChildren(GetRootElement(LoadXmlDocument(Written().string())));
    XmlCollection children = GetChildren(GetChildItem(categories, categoryIndex));
    for (long i = 0; i < GetChildCount(children); ++i) {
      std::string text;
      if (GetTagName(GetChildItem(children, i)) == "album" && GetAttribute(GetChildItem(children, i), "name", text))
        names += (names.empty() ? "" : ",") + text;
    }
    return names;
  }
  // Makes every write of the category file fail: a folder stands where it goes.
  void BlockWrites(const char* name = "Category.dat") {
    // The file has to go first, since no folder can be created under a name that a file holds. The
    // inner folder keeps the blocking one from being empty, so it cannot simply be removed or
    // replaced.
    std::filesystem::remove(Written(name));
    std::filesystem::create_directories(Written(name) / "blocked");
  }

  // Members are destroyed in reverse order, so the type goes first, while the folders and the
  // message recorder still exist.
  DataFolders folders_;
  kv::MessageRecorder messages_;
  std::unique_ptr<CPrjType> type_;
};

}  // namespace

TEST_F(CategoryLists, SortByNameWritesTheFileEvenWhenNothingMoves) {
  // This sort leaves the order as it was, and the installed file is not in the user folder, so the
  // names read back prove that a write took place.
  Blanko().Sort(2, true);
  EXPECT_EQ(Names(Blanko()), "beta,Alpha,alpha");
  EXPECT_EQ(WrittenNames(), "beta,Alpha,alpha");
  Blanko().Sort(1, true);
  EXPECT_EQ(Names(Blanko()), "Alpha,alpha,beta");
  EXPECT_EQ(WrittenNames(), "Alpha,alpha,beta");
  kv::test::ExpectWellFormedXml(Written());

  // This list is empty and belongs to no type; the test asks no more than that sorting it returns.
  CKVCategoryList empty;
  empty.Sort(1, true);
}

TEST_F(CategoryLists, MovesWriteTheFileAndReportTheWrite) {
  // Moves past either end, and a move of a category from the other list, answer false and write
  // nothing, so no file appears in the user folder.
  EXPECT_FALSE(Blanko().MoveUp(Category(1)));
  EXPECT_FALSE(Blanko().MoveToTop(Category(1)));
  EXPECT_FALSE(Blanko().MoveDown(Category(3)));
  EXPECT_FALSE(Blanko().MoveToBottom(Category(3)));
  EXPECT_FALSE(Blanko().MoveUp(Category(4)));
  EXPECT_FALSE(std::filesystem::exists(Written()));

  EXPECT_TRUE(Blanko().MoveDown(Category(1)));
  EXPECT_EQ(WrittenNames(), "Alpha,beta,alpha");
  EXPECT_TRUE(Blanko().MoveToBottom(Category(2)));
  EXPECT_EQ(WrittenNames(), "beta,alpha,Alpha");
  // From beta,alpha,Alpha, moving id 3 up gives alpha,beta,Alpha, and moving id 2 to the top gives
  // Alpha,alpha,beta.
  EXPECT_TRUE(Blanko().MoveUp(Category(3)));
  EXPECT_TRUE(Blanko().MoveToTop(Category(2)));
  EXPECT_EQ(WrittenNames(), "Alpha,alpha,beta");
  // The result is -1 when the first category stands before the second, 1 when it stands after it,
  // and 0 when one of them is not in this list.
  EXPECT_EQ(Blanko().ComparePositions(Category(2), Category(1)), -1);
  EXPECT_EQ(Blanko().ComparePositions(Category(1), Category(2)), 1);
  EXPECT_EQ(Blanko().ComparePositions(Category(4), Category(2)), 0);

  // A move whose file cannot be written says so; the order has changed all the same.
  BlockWrites();
  EXPECT_FALSE(Blanko().MoveDown(Category(2)));
  EXPECT_EQ(Names(Blanko()), "alpha,Alpha,beta");
}

TEST_F(CategoryLists, AlbumMovesAndChangesWriteTheFileOfTheirCategory) {
  CKVCategory* alpha = Category(2);
  // This is a reference to the live list, so each index below means the position after all earlier
  // moves.
  const auto& albums = alpha->GetAlbumList();
  EXPECT_FALSE(alpha->MoveAlbumUp(albums[0].get()));
  EXPECT_TRUE(alpha->MoveAlbumToBottom(albums[0].get()));
  EXPECT_EQ(WrittenAlbums(1), "y,z,x");
  // From y,z,x the album at 2 is x, and moving it up gives y,x,z. Then z is at 2 and goes to the
  // top: z,y,x. Moving the first one down ends at y,z,x again.
  EXPECT_TRUE(alpha->MoveAlbumUp(albums[2].get()));
  EXPECT_TRUE(alpha->MoveAlbumToTop(albums[2].get()));
  EXPECT_TRUE(alpha->MoveAlbumDown(albums[0].get()));
  EXPECT_EQ(WrittenAlbums(1), "y,z,x");
  alpha->SortAlbums(1, false);
  EXPECT_EQ(WrittenAlbums(1), "z,y,x");
  EXPECT_TRUE(alpha->AddAlbumByName("neu", true));
  EXPECT_TRUE(alpha->RenameAlbum(albums[3].get(), "Neu und anders", true));
  EXPECT_EQ(WrittenAlbums(1), "z,y,x,Neu und anders");
  EXPECT_TRUE(alpha->RemoveAlbum(albums[0].get(), false, true));
  EXPECT_EQ(WrittenAlbums(1), "y,x,Neu und anders");

  BlockWrites();
  EXPECT_FALSE(alpha->MoveAlbumDown(albums[0].get()));
  EXPECT_FALSE(alpha->RenameAlbum(albums[0].get(), "w", true));
  EXPECT_FALSE(alpha->AddAlbum(kv::CreateTemplateAlbum("v", nullptr), true));
  // Three albums were left, and the fourth is the one just added: it stays in the list although
  // its write failed.
  EXPECT_EQ(alpha->GetAlbumList().size(), 4u);

  // A category of the design-paper list writes that list's file.
  CKVCategory* paper = Category(4);
  // Category.dat is still blocked here, so a true result also shows that this write went to the
  // other file.
  EXPECT_TRUE(paper->AddAlbumByName("a", true));
  EXPECT_TRUE(paper->AddAlbumByName("b", true));
  EXPECT_TRUE(paper->MoveAlbumUp(paper->GetAlbumList()[1].get()));
  EXPECT_EQ(WrittenNames("dp.dat"), "Papier");
}

TEST_F(CategoryLists, RemovingACategoryWritesTheListItWasIn) {
  // Removing null counts as done and answers true.
  EXPECT_TRUE(Blanko().RemoveCategory(nullptr, false, true));
  EXPECT_FALSE(Blanko().RemoveCategory(Category(4), false, true));
  // The last argument asks for the write. Without it the category is removed, as the names below
  // show, but the result is false, because it reports the write and not the removal.
  EXPECT_FALSE(Blanko().RemoveCategory(Category(1), false, false));
  EXPECT_FALSE(std::filesystem::exists(Written()));
  EXPECT_EQ(Names(Blanko()), "Alpha,alpha");
  EXPECT_TRUE(Blanko().RemoveCategory(Category(2), true, true));
  EXPECT_EQ(WrittenNames(), "alpha");
  BlockWrites();
  EXPECT_FALSE(Blanko().RemoveCategory(Category(3), false, true));
  EXPECT_TRUE(Blanko().IsEmpty());
  EXPECT_TRUE(type_->GetDesignPaperCategories().RemoveCategory(Category(4), false, true));
  EXPECT_EQ(WrittenNames("dp.dat"), "");
}

TEST_F(CategoryLists, ListThatOnlyPointsLeavesItsCategoriesAlive) {
  {
    // With false the list does not own its entries. If it did, leaving this block would destroy
    // categories that still belong to the type's list.
    CKVCategoryList pointing(false);
    for (CKVCategory* category : Blanko()) pointing.AddTail(category);
    EXPECT_FALSE(pointing.RemoveCategory(Category(1), false, false));
    EXPECT_EQ(pointing.GetCount(), 2);
    EXPECT_EQ(pointing.GetTemplateCount(), 0);
  }
  EXPECT_EQ(Names(Blanko()), "beta,Alpha,alpha");
}
