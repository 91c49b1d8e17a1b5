// The hostile files of every kind (tests/support/HostilePictures.h) and the ordinary large
// pictures as Kolvane's album items meet them: as a card's photo (the side prepared as the
// editor shows it: the photo item read at 24 bits and its displayed image made from a copy),
// as a clipart on the card (read at its own depth, with its mask), and as an item of the photo
// album (its thumbnail made from the file, then its data read). Each in a child process: the
// file is refused or read, and the child's memory stays within what an ordinary picture may
// cost, its time within seconds. The ordinary large pictures are read in every way.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <cstdio>
#include <string>
#include <tuple>

#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "document/XmlSheet.h"
#include "foundation/PictureBudget.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/TestPaths.h"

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
  // The file added to the photo album as a user adds it (the item and its thumbnail made
  // from the file), then the item's data loaded as a page takes it; true when both came.
  bool AlbumItem(const std::string& path) {
    std::unique_ptr<CKVObj> item(mgr_->CreateObjFromFile(mgr_->FindResType(0), false, true, path));
    return item && item->IsThumbnailLoaded() && item->LoadData() && item->IsDataLoaded();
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

// The ways Kolvane reads a picture file of an album item: as a card's photo, as a clipart,
// and as the photo album's item a user adds the file to (its thumbnail, then its data).
struct ItemWay {
  const char* name;
  bool (PictureBudgetPathsTest::*way)(const std::string&);
};
const ItemWay kItemWays[] = {{"card photo", &PictureBudgetPathsTest::CardPhoto},
                             {"clipart", &PictureBudgetPathsTest::CardClipart},
                             {"album item", &PictureBudgetPathsTest::AlbumItem}};
void PrintTo(const ItemWay& way, std::ostream* out) { *out << way.name; }

using KindWay = std::tuple<kv::test::PictureFileKind, ItemWay>;

class PictureFilePaths : public PictureBudgetPathsTest, public ::testing::WithParamInterface<KindWay> {};

// Each file the build wrote (hostile kinds and ordinary large pictures), one way each, in a
// child: a hostile file is refused or read within what an ordinary picture may cost, a
// metafile within two seconds or not at all (a picture read at its own depth may take a
// while under the sanitizers); an ordinary large picture is read and shown within it.
TEST_P(PictureFilePaths, StayWithinAnOrdinaryPicture) {
  const kv::test::PictureFileKind& kind = std::get<0>(GetParam());
  const ItemWay& way = std::get<1>(GetParam());
  // The file in a folder of the user's own, as a photo is added from there (a file inside
  // the program's folders is named relative to them).
  ASSERT_TRUE(kv::test::LinkPictureFixture(kind.name, dir_ / "Bilder")) << kind.name;
  const std::string path = (dir_ / "Bilder" / kind.name).string();
  const Outcome o = InChild([&] { return (this->*way.way)(path); });
  EXPECT_TRUE(o.finished);
  EXPECT_LT(o.grownMb, OrdinaryPictureCostMb());
  EXPECT_LT(o.cpuSeconds, kv::test::IsMetafileName(kind.name) ? 2.0 : 60.0);
  if (kind.ordinary) EXPECT_TRUE(o.shown);
  std::printf("%s as %s: %s, %.0f MB, %.1f s\n", kind.name.c_str(), way.name, o.shown ? "shown" : "refused",
              o.grownMb, o.cpuSeconds);
}

INSTANTIATE_TEST_SUITE_P(Files, PictureFilePaths,
                         ::testing::Combine(::testing::ValuesIn(kv::test::PictureFileKinds()),
                                            ::testing::ValuesIn(kItemWays)),
                         [](const ::testing::TestParamInfo<KindWay>& info) {
                           return kv::test::KindWayTestName(std::get<0>(info.param).name, std::get<1>(info.param).name);
                         });

}  // namespace
