// Named bitmap resources read from a skin archive or a folder laid out like one.
#include <gtest/gtest.h>
#include <zip.h>

#include "foundation/BmpRes.h"
#include "foundation/ResourceSource.h"
#include "tests/foundation/PictureTestSupport.h"

namespace kv::test {
namespace {

// The bytes are copied into a string of their own, because View() only looks into a memory block
// held by a local of this function.
std::string BmpFile(const CPictureInfo& picture) {
  int size = 0;
  const auto memory = picture.CreateGlobalBmpFile(&size);
  return std::string(memory.View());
}

// A bitmap file whose header claims far more rows than the file holds.
std::string DamagedBmpFile() {
  auto picture = MakePicture24(4, 4, [](int, int) { return RGB(1, 2, 3); });
  std::string file = BmpFile(*picture);
  const int32_t height = 40000;
  // The file header takes 14 bytes, and the height sits 8 bytes into the info header, after its
  // size and width. At 12 bytes a row, 40000 rows would need 480000 bytes, while the file holds 4
  // rows, 48 bytes.
  std::memcpy(file.data() + 14 + 8, &height, 4);
  return file;
}

class BmpResTest : public testing::Test {
 protected:
  void SetUp() override {
    // Five pixels of three bytes make 15, so each row carries a padding byte, and a loader that
    // forgets the padding shifts the later rows. The largest products, 4 * 40 and 2 * 80, are both
    // 160 and fit a byte.
    picture = MakePicture24(5, 3, [](int x, int y) { return RGB(uint8_t(x * 40), uint8_t(y * 80), 7); });
    // This makes root as well on the way to Skin, so it has to come before the files are written.
    fs::create_directories(root / "Skin");
    WriteFile(root / "month.bmp", BmpFile(*picture));
    WriteFile(root / "Skin" / "Title.BMP", BmpFile(*picture));
    WriteFile(root / "broken.bmp", DamagedBmpFile());
    // Lies beside root, not in it: a real, readable bitmap that a folder source on root must still
    // not hand out.
    WriteFile(dir / "outside.bmp", BmpFile(*picture));
  }

  // Must stay declared before root, which is built from it; members are initialised in the order
  // of their declaration.
  TempDir dir;
  const fs::path root = dir / "data";
  std::unique_ptr<CPictureInfo> picture;
};

TEST_F(BmpResTest, LoadsBaseAndExtensionFromAFolder) {
  FolderResourceSource folder(root);
  CBmpRes res("month", "month", "bmp");
  // Before a load there is no picture object at all. After a failed load there is one, but it is
  // not valid, so callers have to tell the two apart.
  EXPECT_EQ(res.GetPicture(), nullptr);
  EXPECT_TRUE(res.Load(folder));
  ASSERT_TRUE(res.GetPicture());
  EXPECT_TRUE(res.GetPicture()->IsEqual(*picture));

  // Loading again replaces the picture; the first one is deleted (the leak check sees it).
  const CPictureInfo* first = res.GetPicture();
  EXPECT_TRUE(res.Load(folder));
  // Only the address is compared: the object behind first is gone by now and must not be used.
  EXPECT_NE(res.GetPicture(), first);
  EXPECT_TRUE(res.GetPicture()->IsValid());

  CBmpRes mixedCase("title", "skin/title", "bmp");  // letter case ignored where the exact name is absent
  mixedCase.Load(folder);
  EXPECT_TRUE(mixedCase.GetPicture()->IsValid());

  CBmpRes never("x", "never", "bmp");  // destroyed without a load
}

TEST_F(BmpResTest, MissingDamagedAndOutsideEntriesLeaveAnEmptyPicture) {
  FolderResourceSource folder(root);
  // The last two names lead to bitmaps that do exist, one above root and one given by its absolute
  // path, so an empty picture there means the name was refused, not that the file was absent.
  for (const auto& [base, ext] : std::vector<std::pair<std::string, std::string>>{
           {"missing", "bmp"}, {"broken", "bmp"}, {"../outside", "bmp"}, {(root / "month").string(), "bmp"}}) {
    CBmpRes res("id", base, ext);
    // Load returns true even when nothing usable was found; the failure shows only in IsValid().
    EXPECT_TRUE(res.Load(folder)) << base;
    ASSERT_TRUE(res.GetPicture()) << base;
    EXPECT_FALSE(res.GetPicture()->IsValid()) << base;
  }
  CBmpRes closed("id", "month", "bmp");
  EXPECT_TRUE(closed.Load(FolderResourceSource(root / "no such folder")));
  EXPECT_FALSE(closed.GetPicture()->IsValid());
}

TEST_F(BmpResTest, LoadsFromAZipArchive) {
  const fs::path path = dir / "skin.zip";
  int error = 0;
  zip_t* writer = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_TRUE(writer);
  // Both strings must live until zip_close: zip_source_buffer keeps just the pointer, and the
  // archive is written out when it is closed.
  const std::string good = BmpFile(*picture), bad = DamagedBmpFile();
  zip_file_add(writer, "images/Month.bmp", zip_source_buffer(writer, good.data(), good.size(), 0), 0);
  zip_file_add(writer, "broken.bmp", zip_source_buffer(writer, bad.data(), bad.size(), 0), 0);
  ASSERT_EQ(zip_close(writer), 0);

  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  ASSERT_TRUE(archive);
  ZipResourceSource source(archive);
  // The entry is stored as images/Month.bmp, so finding it under images/month shows that letter
  // case is ignored in archives too.
  CBmpRes month("month", "images/month", "bmp"), broken("broken", "broken", "bmp");
  EXPECT_TRUE(month.Load(source));
  EXPECT_TRUE(month.GetPicture()->IsEqual(*picture));
  EXPECT_TRUE(broken.Load(source));
  EXPECT_FALSE(broken.GetPicture()->IsValid());
  zip_close(archive);

  CBmpRes closed("month", "images/month", "bmp");
  EXPECT_TRUE(closed.Load(ZipResourceSource(nullptr)));
  EXPECT_FALSE(closed.GetPicture()->IsValid());
}

TEST_F(BmpResTest, LookupByIdentifierIgnoresLetterCase) {
  FolderResourceSource folder(root);
  std::vector<std::unique_ptr<CBmpRes>> list;
  list.push_back(std::make_unique<CBmpRes>("Monat", "month", "bmp"));
  // Differs from the first identifier in letter case only, so a search for either spelling fits
  // both entries and the order of the list decides.
  list.push_back(std::make_unique<CBmpRes>("MONAT", "skin/title", "bmp"));
  list.push_back(std::make_unique<CBmpRes>("Übersicht", "skin/title", "bmp"));
  for (auto& res : list) res->Load(folder);
  EXPECT_EQ(FindBmpResPicture(list, "monat"), list[0]->GetPicture());  // the first match
  // The capital and small umlaut are different two-byte sequences in UTF-8, so folding ASCII
  // letters alone would not find this entry.
  EXPECT_EQ(FindBmpResPicture(list, "übersicht"), list[2]->GetPicture());
  EXPECT_EQ(FindBmpResPicture(list, "none"), nullptr);
  list[0]->SetId("other");
  EXPECT_EQ(list[0]->GetId(), "other");
  // With the first entry renamed, the same search moves on to the second one.
  EXPECT_EQ(FindBmpResPicture(list, "Monat"), list[1]->GetPicture());
}

}  // namespace
}  // namespace kv::test
