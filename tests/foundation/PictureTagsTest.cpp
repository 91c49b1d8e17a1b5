// The camera facts of a photo, read from our own fixtures (tools/make_exif_photo.py).
#include "foundation/PictureTags.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

const std::filesystem::path kFixtures(kv::test::Fixtures());

TEST(PictureTags, APhotosFactsComeInTheListsOrder) {
  const std::vector<kv::PictureTag> tags = kv::ReadPictureTags(kFixtures / "exif_foto.jpg");
  ASSERT_EQ(tags.size(), 9u);
  for (size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(tags[i].type, kv::kPictureTagOrder[i]);
  EXPECT_EQ(tags[0].text, "2026:07:14 19:45:03");
  EXPECT_EQ(tags[1].text, "Sonnenuntergang am Hafen");
  EXPECT_EQ(tags[2].text, "Kolvane Kamerawerk");
  EXPECT_EQ(tags[3].text, "KV-100 Zoom");
  EXPECT_EQ(tags[4].text, "0230");
  EXPECT_EQ(tags[5].numerator, 1);
  EXPECT_EQ(tags[5].denominator, 125);
  EXPECT_TRUE(tags[6].flashFired);  // 0x19: fired in automatic mode
  EXPECT_EQ(tags[7].numerator, 35);
  EXPECT_EQ(tags[7].denominator, 2);
  EXPECT_EQ(tags[8].numerator, 7);
  EXPECT_EQ(tags[8].denominator, 1);

  // The same from the bytes, as the fuzz target reads them.
  const std::string bytes = kv::test::ReadFile(kFixtures / "exif_foto.jpg");
  EXPECT_EQ(kv::ReadPictureTags(bytes.data(), bytes.size()).size(), 9u);
}

TEST(PictureTags, ZeroDenominatorsLongTextsAndMissingTags) {
  const std::vector<kv::PictureTag> tags = kv::ReadPictureTags(kFixtures / "exif_grenzfaelle.jpg");
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[0].type, kv::kPictureTagDescription);
  // 1030 bytes with an "ä" across the limit: cut before it.
  EXPECT_EQ(tags[0].text, std::string(1022, 'x'));
  EXPECT_EQ(tags[1].type, kv::kPictureTagExposure);
  EXPECT_EQ(tags[1].denominator, 0);
  EXPECT_EQ(tags[2].type, kv::kPictureTagFlash);
  EXPECT_FALSE(tags[2].flashFired);
  EXPECT_EQ(tags[3].type, kv::kPictureTagFocalLength);
  EXPECT_EQ(tags[3].numerator, 0);
}

TEST(PictureTags, FilesWithoutTagsGiveNone) {
  EXPECT_TRUE(kv::ReadPictureTags(kFixtures / "eigenes_foto.jpg").empty());
  EXPECT_TRUE(kv::ReadPictureTags(kFixtures / "eigenes_foto.png").empty());
  EXPECT_TRUE(kv::ReadPictureTags(kFixtures / "fehlt.jpg").empty());
  EXPECT_TRUE(kv::ReadPictureTags(nullptr, 10).empty());
  // A photo cut off before its tags end keeps none of the tags beyond the cut.
  const std::string bytes = kv::test::ReadFile(kFixtures / "exif_foto.jpg");
  EXPECT_TRUE(kv::ReadPictureTags(bytes.data(), 30).empty());
}

}  // namespace
