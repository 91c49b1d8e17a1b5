// The photo item: its photo read on demand and forced anew, parked in a memory-manager
// block and read back, refusing blocks too small or damaged, and its reference form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "albums/ImageItems.h"
#include "albums/KVObjMgr.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/Archive.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"

namespace {

using kv::test::FilledPicture;
using kv::test::PictureBytes;

// The photo lives in memory only. No URL is set here, so a test that needs one, such as the
// reference form, calls SetUrl itself.
std::unique_ptr<CPictureKVObj> HeldPhoto(int width, int height) {
  auto item = std::make_unique<CPictureKVObj>();
  item->SetPersistent(false);
  item->SetImage(FilledPicture(width, height, RGB(10, 200, 30)));
  return item;
}

class PhotoItemTest : public kv::test::AlbumObjectFixture {
 protected:
  PhotoItemTest() : AlbumObjectFixture({"Picture"}) {}
};

TEST_F(PhotoItemTest, APhotoIsReadOnceUnlessForced) {
  const auto file = dir_ / "foto.bmp";
  kv::test::WriteBmpFile(file, *FilledPicture(40, 30, RGB(255, 0, 0)));
  CPictureKVObj item;
  item.SetPersistent(false);
  item.SetOwner(mgr_.get());
  item.SetUrl(file.string());
  ASSERT_TRUE(item.LoadPicture(false));
  EXPECT_EQ(item.GetWidth(), 40);
  // The same path now holds a picture of another size. A width of 40 after the unforced call can
  // only come from the photo already held, and 50 after the forced one only from a new read.
  kv::test::WriteBmpFile(file, *FilledPicture(50, 20, RGB(0, 0, 255)));
  ASSERT_TRUE(item.LoadPicture(false));
  EXPECT_EQ(item.GetImage()->GetWidth(), 40) << "a loaded photo is not read again";
  ASSERT_TRUE(item.LoadPicture(true));
  EXPECT_EQ(item.GetWidth(), 50);
  EXPECT_EQ(item.GetHeight(), 20);
  // A file the plug-ins cannot read leaves the photo as it was.
  kv::test::WriteFile(file, "kein Bild");
  EXPECT_FALSE(item.LoadPicture(true));
  ASSERT_NE(item.GetImage(), nullptr);
  EXPECT_EQ(item.GetImage()->GetWidth(), 50);
}

TEST_F(PhotoItemTest, ParkingGivesTheSameBytesAndRefusesBadBlocks) {
  std::unique_ptr<CPictureKVObj> item = HeldPhoto(40, 30);
  // Taken before parking, because SaveToPool leaves the item without its image and nothing would
  // be left to compare with.
  const std::string bytes = PictureBytes(*item->GetImage());
  const uint64_t length = bytes.size();
  // Handle 0 makes SaveToPool allocate the block and hand its number back; a handle that is
  // already set, as further down, names a block to write into.
  uint32_t handle = 0;
  uint64_t offset = 0;
  ASSERT_TRUE(item->SaveToPool(handle, offset));
  // The block is a four-byte length followed by the picture bytes, and the offset moves past both.
  EXPECT_EQ(offset, length + 4);
  EXPECT_EQ(item->GetImage(), nullptr);
  EXPECT_EQ(pool_.GetSize(handle), length + 4);
  CPictureKVObj back;
  uint64_t readAt = 0;
  ASSERT_TRUE(back.LoadFromPool(handle, readAt));
  EXPECT_EQ(readAt, length + 4);
  EXPECT_EQ(PictureBytes(*back.GetImage()), bytes);

  // A given block too small: nothing written, handle and offset unchanged.
  const uint32_t small = pool_.Alloc(length, false);
  uint32_t given = small;
  uint64_t at = 0;
  EXPECT_FALSE(back.SaveToPool(given, at));
  EXPECT_EQ(given, small);
  EXPECT_EQ(at, 0u);
  ASSERT_NE(back.GetImage(), nullptr);
  // No photo: nothing allocated.
  CPictureKVObj empty;
  uint32_t none = 0;
  uint64_t noneAt = 0;
  EXPECT_FALSE(empty.SaveToPool(none, noneAt));
  EXPECT_EQ(none, 0u);

  // A stored length beyond the block's end, and bytes that are no picture, are refused.
  const int32_t tooLong = int32_t(length + 100);
  ASSERT_TRUE(pool_.Write(handle, &tooLong, 4, 0));
  CPictureKVObj damaged;
  uint64_t damagedAt = 0;
  EXPECT_FALSE(damaged.LoadFromPool(handle, damagedAt));
  EXPECT_EQ(damagedAt, 0u);
  const int32_t fits = int32_t(length);
  const std::string noise(size_t(length), 'x');
  // The length is right again, so this refusal can only come from the content.
  ASSERT_TRUE(pool_.Write(handle, &fits, 4, 0));
  ASSERT_TRUE(pool_.Write(handle, noise.data(), noise.size(), 4));
  EXPECT_FALSE(damaged.LoadFromPool(handle, damagedAt));
  EXPECT_EQ(damagedAt, 0u);
  EXPECT_EQ(damaged.GetImage(), nullptr);
  // Loading does not free the block, and the refused save did not take over the small one, so the
  // test releases both.
  pool_.Free(handle);
  pool_.Free(small);
}

TEST_F(PhotoItemTest, TheReferenceFormCarriesTheUrlAndThePhotoWhenAsked) {
  std::unique_ptr<CPictureKVObj> item = HeldPhoto(12, 8);
  item->SetUrl("/fotos/strand.jpg");
  std::string plain;
  {
    // The inner block ends the archive before the string is compared, so the result does not
    // depend on when the archive hands over its bytes.
    CArchive out(&plain);
    item->SerializeRef(out, false);
  }
  std::string expected;
  {
    CArchive out(&expected);
    // Without the photo the form is the number 1 and the URL, compared byte for byte.
    out << int32_t(1) << std::string("/fotos/strand.jpg");
  }
  EXPECT_EQ(plain, expected);

  std::string full;
  {
    CArchive out(&full);
    item->SerializeRef(out, true);
  }
  CPictureKVObj read;
  CArchive in(full);
  read.SerializeRef(in, true);
  EXPECT_EQ(read.GetUrl(), "/fotos/strand.jpg");
  ASSERT_NE(read.GetImage(), nullptr);
  EXPECT_EQ(PictureBytes(*read.GetImage()), PictureBytes(*item->GetImage()));
}

}  // namespace
