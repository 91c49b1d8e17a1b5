// Transparent pictures loaded from files and module resources through the plug-in host.
#include <gtest/gtest.h>

#include "foundation/TransPicture.h"
#include "tests/plugins/PluginTestSupport.h"

namespace kv::test {
namespace {

// A PNG whose first six columns are clear and the rest opaque.
#define RGBA_LEFT_CLEAR                                   \
  "im = Image.open(src).convert('RGBA')\n"                \
  "px = im.load()\n"                                      \
  "for y in range(im.height):\n"                          \
  "  for x in range(6): px[x, y] = px[x, y][:3] + (0,)\n"

class TransPictureLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    BuildHost();
    WriteFile(dir / "source.ppm", SourcePpm());
    ASSERT_TRUE(RunPillow(RGBA_LEFT_CLEAR "im.save(dst)", dir / "source.ppm", dir / "clear.png"));
    ASSERT_TRUE(RunPillow("Image.open(src).save(dst)", dir / "source.ppm", dir / "plain.png"));
  }
  TempDir dir;
};

TEST_F(TransPictureLoadTest, FileWithTransparencyGivesImageAndMask) {
  CTransPicture picture;
  ASSERT_TRUE(picture.Load((dir / "clear.png").string()));
  ASSERT_TRUE(picture.IsValid());
  EXPECT_EQ(picture.GetWidth(), kSourceWidth);
  EXPECT_EQ(picture.m_pMask->GetWidth(), kSourceWidth);
  const auto mask = PixelsOf(*picture.m_pMask);
  EXPECT_EQ(mask[0], 0u);                    // clear: black
  EXPECT_EQ(mask[kSourceWidth - 1], 0xFFFFFFu);  // opaque: white

  // Without transparency the image comes alone: loaded, yet not usable as a whole.
  ASSERT_TRUE(picture.Load((dir / "plain.png").string()));
  EXPECT_TRUE(picture.m_pImage);
  EXPECT_FALSE(picture.IsValid());

  EXPECT_FALSE(picture.Load((dir / "missing.png").string()));
  EXPECT_FALSE(picture.m_pImage);
}

TEST_F(TransPictureLoadTest, ModuleResourcesAreFoundByTypeAndName) {
  fs::create_directories(dir / "module" / "res");
  fs::copy_file(dir / "clear.png", dir / "module" / "res" / "logo.png");
  WriteFile(dir / "module" / "res" / "junk.png", "not a picture");
  CTransPicture picture;
  EXPECT_TRUE(picture.LoadFromResource(dir / "module", "PNG", "LOGO"));
  EXPECT_TRUE(picture.IsValid());
  // A resource the plug-in cannot read still counts as found.
  EXPECT_TRUE(picture.LoadFromResource(dir / "module", "PNG", "junk"));
  EXPECT_FALSE(picture.m_pImage);
  EXPECT_FALSE(picture.LoadFromResource(dir / "module", "PNG", "absent"));
  EXPECT_FALSE(picture.LoadFromResource(dir / "module", "PNG", "../clear"));
}

}  // namespace
}  // namespace kv::test
