/*
 * Checks a picture store that keeps one entry per distinct content with a use count, and the
 * holders that either own a private picture or use an entry of such a store. Project stands
 * between them and passes a holder's requests on to its list. Linking a holder moves its picture
 * into the store, unlinking gives it a copy of its own. Each test declares the project before its
 * holders, so they are destroyed first and can still hand their uses back.
 */
#include <gtest/gtest.h>

#include "editor/LinkedPictureInfo.h"
#include "editor/MUPictureInfoList.h"
#include "platform/Archive.h"

namespace {

// Equal arguments give equal bytes in separate objects, which is what the store compares.
std::unique_ptr<CPictureInfo> Picture(COLORREF color, int width = 4) {
  return CPictureInfo::CreateFilled(CSize(width, 3), color, 24);
}

// A project's store as the holders see it.
class Project : public kv::SharedPictureHost {
 public:
  // Ownership goes to the store. The returned pointer stays the store's and may be an older entry
  // with the same bytes, so the caller must go on with it and not with the picture handed in.
  CPictureInfo* AddSharedPicture(std::unique_ptr<CPictureInfo> picture) override {
    return store.AddPicture(std::move(picture));
  }
  bool RemoveSharedPicture(const CPictureInfo* picture) override { return store.RemovePicture(picture); }
  CMUPictureInfoList store;
};

}  // namespace

TEST(MUPictureInfoList, IdenticalPicturesShareOneEntry) {
  CMUPictureInfoList list;
  auto a = Picture(0x123456);
  CPictureInfo* first = list.AddPicture(std::move(a));
  CPictureInfo* second = list.AddPicture(Picture(0x123456));
  EXPECT_EQ(first, second);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetUseCount(first), 2);

  // One byte of difference makes a second entry.
  auto other = Picture(0x123456);
  // Flips one bit while the picture is still private; changing an entry inside the store would
  // change it for all its users.
  other->GetBits()[0] ^= 1;
  CPictureInfo* third = list.AddPicture(std::move(other));
  EXPECT_NE(third, first);
  EXPECT_EQ(list.GetCount(), 2);

  // Removing goes by bytes; a stranger changes nothing.
  auto probe = Picture(0x123456);
  // Removing an unknown picture or null also returns true, so the result does not tell whether a
  // use was given back.
  EXPECT_TRUE(list.RemovePicture(Picture(0x654321).get()));
  EXPECT_TRUE(list.RemovePicture(nullptr));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_TRUE(list.RemovePicture(probe.get()));
  EXPECT_EQ(list.GetUseCount(first), 1);
  // The use count went from 2 to 1 with the first removal; this one ends it and the entry is
  // dropped. From here on the pointer first must not be followed.
  EXPECT_TRUE(list.RemovePicture(probe.get()));
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetEntries().front().picture.get(), third);
}

TEST(MUPictureInfoList, PictureWithoutDataIsNotTaken) {
  CMUPictureInfoList list;
  EXPECT_EQ(list.AddPicture(nullptr), nullptr);
  // A picture object that holds no data is refused like null, so the list has no empty entries.
  EXPECT_EQ(list.AddPicture(std::make_unique<CPictureInfo>()), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(LinkedPictureInfo, LinkingSharesAndUnlinkingLeavesAPrivateCopy) {
  Project project;
  CLinkedPictureInfo a, b;
  a.SetPicture(Picture(0xFF));
  b.SetPicture(Picture(0xFF));
  EXPECT_FALSE(a.IsLinked());

  a.SetStore(&project);
  // Both private pictures have the same bytes, so the second link finds the first one's entry: one
  // entry, two uses, one shared pointer.
  b.SetStore(&project);
  EXPECT_TRUE(a.IsLinked());
  EXPECT_EQ(a.GetStore(), &project);
  EXPECT_EQ(a.GetPicture(), b.GetPicture());
  EXPECT_EQ(project.store.GetCount(), 1);
  EXPECT_EQ(project.store.GetUseCount(a.GetPicture()), 2);

  // The holder gets a copy before its use goes back, and the count falls from 2 to 1.
  b.SetStore(nullptr);
  EXPECT_FALSE(b.IsLinked());
  ASSERT_NE(b.GetPicture(), nullptr);
  EXPECT_NE(b.GetPicture(), a.GetPicture());
  EXPECT_TRUE(b.GetPicture()->IsEqual(*a.GetPicture()));
  EXPECT_EQ(project.store.GetUseCount(a.GetPicture()), 1);

  a.SetStore(nullptr);
  // The last use is gone and with it the entry, while the holder keeps a picture of its own.
  EXPECT_EQ(project.store.GetCount(), 0);
  ASSERT_NE(a.GetPicture(), nullptr);
}

TEST(LinkedPictureInfo, SetPictureStaysInTheStore) {
  Project project;
  CLinkedPictureInfo holder;
  holder.SetStore(&project);  // linked without picture
  EXPECT_TRUE(holder.IsLinked());
  EXPECT_EQ(holder.GetPicture(), nullptr);
  holder.SetPicture(Picture(0x10));
  EXPECT_TRUE(holder.IsLinked());
  EXPECT_EQ(project.store.GetCount(), 1);
  // The new picture is added and the old use given back, so the count stays at 1 instead of
  // growing to 2.
  holder.SetPicture(Picture(0x20));
  EXPECT_EQ(project.store.GetCount(), 1);  // the old entry went with its last user
  EXPECT_TRUE(holder.GetPicture()->IsEqual(*Picture(0x20)));
  holder.SetPicture(std::make_unique<CPictureInfo>());  // no data: no picture
  EXPECT_EQ(holder.GetPicture(), nullptr);
  EXPECT_EQ(project.store.GetCount(), 0);
}

TEST(LinkedPictureInfo, DetachAndCopy) {
  Project project;
  {
    CLinkedPictureInfo holder;
    holder.SetPicture(Picture(0x30));
    holder.SetStore(&project);
    CLinkedPictureInfo copy;
    // Copying a linked holder copies the link: no second picture is made, the entry just gains a
    // use.
    copy.CopyFrom(holder);
    EXPECT_TRUE(copy.IsLinked());
    EXPECT_EQ(copy.GetPicture(), holder.GetPicture());
    EXPECT_EQ(project.store.GetUseCount(holder.GetPicture()), 2);

    // The caller becomes owner of the returned picture. The holder's use goes back, leaving the
    // copy as the single user of the entry.
    std::unique_ptr<CPictureInfo> taken = holder.DetachPicture();
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(holder.IsLinked());  // stays linked without picture
    EXPECT_EQ(holder.GetPicture(), nullptr);
    EXPECT_EQ(project.store.GetUseCount(copy.GetPicture()), 1);

    CLinkedPictureInfo privateCopy;
    privateCopy.CopyFrom(copy);
    // Unlinking first makes the next CopyFrom start from a private picture, which has to be
    // duplicated because two holders cannot own one object.
    privateCopy.SetStore(nullptr);
    CLinkedPictureInfo fromPrivate;
    fromPrivate.CopyFrom(privateCopy);
    EXPECT_FALSE(fromPrivate.IsLinked());
    ASSERT_NE(fromPrivate.GetPicture(), nullptr);
    EXPECT_NE(fromPrivate.GetPicture(), privateCopy.GetPicture());
    EXPECT_EQ(fromPrivate.DetachPicture().get() != nullptr, true);
    EXPECT_EQ(fromPrivate.GetPicture(), nullptr);
  }
  // Destroyed holders handed their uses back.
  EXPECT_EQ(project.store.GetCount(), 0);
}

TEST(LinkedPictureInfo, ArchiveForms) {
  CLinkedPictureInfo holder;
  holder.SetPicture(Picture(0x40, 5));
  std::string bytes;
  {
    // The block ends the writing archive before its bytes are read.
    CArchive out(&bytes);
    holder.Serialize(out);
  }
  CLinkedPictureInfo loaded;
  {
    CArchive in(bytes);
    loaded.Serialize(in);
  }
  ASSERT_NE(loaded.GetPicture(), nullptr);
  EXPECT_TRUE(loaded.GetPicture()->IsEqual(*holder.GetPicture()));

  auto ints = [](std::initializer_list<int32_t> values) {
    std::string b;
    CArchive ar(&b);
    for (int32_t v : values) ar << v;
    return b;
  };
  // Flag 1 with size 0: a picture without data.
  const std::string empty = ints({1, 0});
  CLinkedPictureInfo none;
  CArchive inEmpty(empty);
  none.Serialize(inEmpty);
  // Unlike SetPicture, which turns a picture without data into null, loading yields an object that
  // is not valid. Users have to check both.
  ASSERT_NE(none.GetPicture(), nullptr);
  EXPECT_FALSE(none.GetPicture()->IsValid());

  // A size beyond the data is refused and the holder keeps its picture.
  const std::string lying = ints({1, 0x7FFFFFF0, 1, 2});
  CArchive inLying(lying);
  // The size claims 0x7FFFFFF0 bytes while 8 follow. The check must come before the old picture is
  // given up.
  EXPECT_THROW(loaded.Serialize(inLying), kv::ArchiveError);
  EXPECT_TRUE(loaded.GetPicture()->IsEqual(*holder.GetPicture()));
}
