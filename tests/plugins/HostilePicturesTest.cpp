// Files whose fields claim far more than their real pixel data holds, of every kind
// (tests/support/HostilePictures.h), through the plug-in host as Kolvane's paths do not
// already read them (tests/albums/PictureBudgetPathsTest.cpp prepares them as a card's photo
// and clipart): a photo's read, whose refusal is told as too large, and the thumbnail of
// "Bild einfügen", each in a child process. Whatever happens, the child's memory stays within
// what an ordinary picture may cost, a metafile's time within two seconds.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <tuple>

#include "foundation/PictureBudget.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace kv::test;
namespace fs = std::filesystem;

struct HostWay {
  const char* name;
  std::function<std::unique_ptr<CPictureInfo>(const std::string& path)> read;
};
void PrintTo(const HostWay& way, std::ostream* out) { *out << way.name; }

const std::vector<HostWay>& HostWays() {
  static const std::vector<HostWay> ways = {
      {"LoadFile at 24 bits",
       [](const std::string& path) {
         std::unique_ptr<CPictureInfo> mask;
         return BuildHost().LoadFile(path, mask, 24);
       }},
      {"thumbnail",
       [](const std::string& path) { return BuildHost().CreateThumbnail(path, CSize(100, 100), RGB(255, 0, 255), 1, 1); }},
  };
  return ways;
}

// What a file of little real data may cost: an ordinary picture and its copy, with what the
// address sanitizer keeps beside every byte (an eighth) and room for the libraries.
double OrdinaryPictureMb() { return double(kv::ProgramPictureRule().ordinaryBytes) * 1.125 / (1 << 20) + 48; }

// One read in a child: whether it gave a picture, was told too large, its growth and time.
struct HostileOutcome {
  bool picture = false;
  bool tooLarge = false;
  double grownMb = 0, cpuSeconds = 0;
};

HostileOutcome ReadInChild(const HostWay& way, const std::string& path) {
  int fds[2];
  HostileOutcome outcome;
  if (pipe(fds) != 0) return outcome;
  const bool finished = RunInChild(
      [&] {
        close(fds[0]);
        const auto picture = way.read(path);
        const char answer[2] = {char(picture != nullptr), char(CExtMgr::LastLoadTooLarge())};
        const bool sent = write(fds[1], answer, 2) == 2;
        close(fds[1]);
        return sent;
      },
      outcome.grownMb, &outcome.cpuSeconds);
  close(fds[1]);
  char answer[2] = {0, 0};
  EXPECT_TRUE(finished) << path << " " << way.name << ": the child died";
  if (read(fds[0], answer, 2) == 2) outcome.picture = answer[0], outcome.tooLarge = answer[1];
  close(fds[0]);
  return outcome;
}

using KindWay = std::tuple<std::string, HostWay>;

class HostilePictures : public ::testing::TestWithParam<KindWay> {};

// A metafile is played within two seconds or not at all; a picture's own reading may take a
// while under the sanitizers (a 16,000 x 16,000 GIF is read whole for its thumbnail).
TEST_P(HostilePictures, AreRefusedOrReadWithinWhatAnOrdinaryPictureCosts) {
  const auto& [name, way] = GetParam();
  const fs::path file = PictureFixtures() / name;
  ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_LT(fs::file_size(file), 12u << 20);
  const HostileOutcome o = ReadInChild(way, file.string());
  EXPECT_LT(o.grownMb, OrdinaryPictureMb());
  EXPECT_LT(o.cpuSeconds, IsMetafileName(name) ? 2.0 : 30.0);
  // A refusal is told as one for the picture's size.
  if (!o.picture && std::string(way.name) != "thumbnail") EXPECT_TRUE(o.tooLarge);
}

std::vector<std::string> HostileNames() {
  std::vector<std::string> names;
  for (const HostilePicture& kind : HostilePictureKinds()) names.push_back(kind.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostilePictures, ::testing::Combine(::testing::ValuesIn(HostileNames()), ::testing::ValuesIn(HostWays())),
                         [](const ::testing::TestParamInfo<KindWay>& info) {
                           return KindWayTestName(std::get<0>(info.param), std::get<1>(info.param).name);
                         });

}  // namespace
