// The hostile files of every kind (tests/support/HostilePictures.h) as Kolvane meets them:
// as a card's photo (the side prepared as the editor shows it: the photo item read at 24
// bits, as an album item reads itself, and its displayed image made from a copy) and as a
// clipart on the card (read at its own depth, as the picture dialog's preview reads it). Each in a child process: the file is refused or read, and the
// child's memory stays within what an ordinary picture may cost, its time within seconds.
// The ordinary large pictures are read as photos.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <cstdio>
#include <string>

#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "document/XmlSheet.h"
#include "foundation/PictureBudget.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/HostilePictures.h"

namespace {

namespace fs = std::filesystem;

using kv::test::ItemAt;

class PictureBudgetPathsTest : public kv::test::AlbumObjectFixture {
 protected:
  PictureBudgetPathsTest() : AlbumObjectFixture({"Picture", "Clipart"}) {}

  // The way in, run in a child; true when the picture was shown (or false when refused),
  // with the child's growth and processor time.
  struct Outcome {
    bool shown = false;
    double grownMb = 0, cpuSeconds = 0;
    bool finished = false;
  };
  Outcome InChild(const std::function<bool()>& way) {
    Outcome o;
    int fds[2];
    if (pipe(fds) != 0) return o;
    o.finished = kv::test::RunInChild(
        [&] {
          close(fds[0]);
          const char shown = char(way());
          const bool sent = write(fds[1], &shown, 1) == 1;
          close(fds[1]);
          return sent;
        },
        o.grownMb, &o.cpuSeconds);
    close(fds[1]);
    char shown = 0;
    if (read(fds[0], &shown, 1) == 1) o.shown = shown;
    close(fds[0]);
    return o;
  }

  // The ways in (public: the test names them by member pointer).
 public:
  // The photo on a card's side, prepared as the editor shows it; a clipart likewise.
  bool CardPhoto(const std::string& path) {
    return OnCard(std::make_unique<CDrawPicture>(CRect(0, 0, 400, 300), ItemAt<CPictureKVObj>(path)),
                  [](const CDrawPicture& photo) { return photo.HasDisplayedImage(); });
  }
  bool CardClipart(const std::string& path) {
    return OnCard(std::make_unique<CDrawClipart>(CRect(0, 0, 400, 300), ItemAt<CClipartKVObj>(path)),
                  [](const CDrawClipart& clipart) { return clipart.IsReady(); });
  }
  template <class Object, class Shown>
  bool OnCard(std::unique_ptr<Object> object, Shown shown) {
    auto project = Project(1);
    const Object* placed = object.get();
    project->GetSheet(0)->AddObject(std::move(object), true);
    project->SetCurrentPage(0);
    return shown(*placed);
  }
};

// What a file of little real data may cost: an ordinary picture and its copy, with what the
// address sanitizer keeps beside every byte (an eighth) and room for the libraries.
double OrdinaryPictureCostMb() { return double(kv::ProgramPictureRule().ordinaryBytes) * 1.125 / (1 << 20) + 64; }

class HostilePicturePaths : public PictureBudgetPathsTest,
                            public ::testing::WithParamInterface<kv::test::HostilePicture> {};

// A metafile is played within two seconds or not at all; a picture read at its own depth
// may take a while under the sanitizers.
TEST_P(HostilePicturePaths, StayWithinAnOrdinaryPictureInEveryPath) {
  const kv::test::HostilePicture& kind = GetParam();
  const std::string name = kind.name, path = (dir_ / name).string();
  ASSERT_TRUE(kv::test::WriteBytes(path, kind.make()));
  const bool metafile = name.ends_with(".emf") || name.ends_with(".wmf");
  const struct {
    const char* name;
    bool (PictureBudgetPathsTest::*way)(const std::string&);
  } ways[] = {{"card photo", &PictureBudgetPathsTest::CardPhoto}, {"clipart", &PictureBudgetPathsTest::CardClipart}};
  for (const auto& way : ways) {
    const Outcome o = InChild([&] { return (this->*way.way)(path); });
    EXPECT_TRUE(o.finished) << way.name;
    EXPECT_LT(o.grownMb, OrdinaryPictureCostMb()) << way.name;
    EXPECT_LT(o.cpuSeconds, metafile ? 2.0 : 60.0) << way.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostilePicturePaths, ::testing::ValuesIn(kv::test::HostilePictureKinds()),
                         [](const ::testing::TestParamInfo<kv::test::HostilePicture>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(PictureBudgetPathsTest, OrdinaryLargePicturesAreShownAsPhotos) {
  const std::vector<std::string> names = kv::test::WriteOrdinaryLargePictures(dir_.Path());
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) {
    const Outcome o = InChild([&] { return CardPhoto((dir_ / name).string()); });
    EXPECT_TRUE(o.shown) << name;
    EXPECT_LT(o.grownMb, OrdinaryPictureCostMb()) << name;
    std::printf("%s as a card's photo: %.0f MB, %.1f s\n", name.c_str(), o.grownMb, o.cpuSeconds);
  }
}

}  // namespace
