// Ordinary large pictures with an alpha channel (12,000 x 9,000 RGBA of 8 and 16 bits a
// sample) are shown as a card's photo, each in a child process
// whose memory stays within what an ordinary picture may cost in Kolvane.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "albums/ImageItems.h"
#include "document/XmlSheet.h"
#include "foundation/PictureBudget.h"
#include "pageobjects/DrawPicture.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/LargePictures.h"

namespace {

class AlphaLargePhotoTest : public kv::test::AlbumObjectFixture {
 protected:
  AlphaLargePhotoTest() : AlbumObjectFixture({"Picture"}) {}

  // The photo on a card's side, prepared as the editor shows it.
  bool ShownAsCardPhoto(const std::string& path) {
    auto photo = std::make_unique<CDrawPicture>(CRect(0, 0, 400, 300), kv::test::ItemAt<CPictureKVObj>(path));
    const CDrawPicture* placed = photo.get();
    auto project = Project(1);
    project->GetSheet(0)->AddObject(std::move(photo), true);
    project->SetCurrentPage(0);
    return placed->HasDisplayedImage();
  }
};

TEST_F(AlphaLargePhotoTest, TransparentPicturesOf108MegapixelsAreShownAsPhotos) {
  const std::vector<std::string> names = kv::test::WriteOrdinaryAlphaPictures(dir_.Path());
  ASSERT_EQ(names.size(), 2u);
  // An ordinary picture and its copy, with what the address sanitizer keeps beside every
  // byte (an eighth) and room for the libraries.
  const double boundMb = double(kv::ProgramPictureRule().ordinaryBytes) * 1.125 / (1 << 20) + 64;
  for (const std::string& name : names) {
    double grownMb = 0, cpuSeconds = 0;
    const bool shown = kv::test::RunInChild([&] { return ShownAsCardPhoto((dir_ / name).string()); }, grownMb,
                                            &cpuSeconds);
    EXPECT_TRUE(shown) << name;
    EXPECT_LT(grownMb, boundMb) << name;
    std::printf("%s as a card's photo: %.0f MB (bound %.0f MB), %.1f s\n", name.c_str(), grownMb, boundMb, cpuSeconds);
  }
}

}  // namespace
