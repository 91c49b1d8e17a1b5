// How fast, and with how much memory, the loaders users reach refuse hostile files: a
// project, an album and a skin whose index holds an entity declaration (2 GB once
// expanded), 200,000 attributes on one element, or 50 MB; an MP3 file whose tag holds
// 60 MB of small frames; a deflated TIFF of 17,000 x 17,000 black pixels (under 1 MB) as
// the picture reader, the thumbnails and the poster program meet it; and how a card that
// claims gigabytes saves. Each case runs in a
// child process; "peak_MB" is how far the child's resident memory grew while it ran.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "albums/KVObjMgr.h"
#include "albums/TextAlbum.h"
#include "document/XmlProject.h"
#include "media/MP3Info.h"
#include "foundation/ZipArchive.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Wnd.h"
#include "plugins/metlane/Metlane.h"
#include "plugins/pixlane/Pixlane.h"
#include "poster/program/PosterPicture.h"
#include "shell/app/InterfaceMgr.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/media/Id3Fixtures.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/HostileXml.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/ZeroEntryArchive.h"
#include "ui/Skin.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("kv_hostile_bench_" + std::to_string(getpid()));
    fs::create_directories(p / "skins");
    return p;
  }();
  return folder;
}

// Runs `refuse` in a child; true when the child's load failed as it should. `peakMb` gets
// how far the child's resident memory rose above what it had at the start.
template <typename Fn>
bool RefuseInChild(Fn refuse, double& peakMb) {
  return kv::test::RunInChild(refuse, peakMb);
}

void Run(benchmark::State& state, const std::function<bool()>& refuse) {
  double peak = 0;
  for (auto _ : state)
    if (!RefuseInChild(refuse, peak)) state.SkipWithError("the file was not refused");
  state.counters["peak_MB"] = peak;
}

const kv::test::HostileXml& Hostile(int index, const std::string& root) {
  static std::map<std::string, std::vector<kv::test::HostileXml>> made;
  if (!made.count(root)) made[root] = kv::test::HostileIndexes(root);
  return made[root][size_t(index)];
}

void BM_ProjectOpen(benchmark::State& state) {
  const auto& hostile = Hostile(int(state.range(0)), "XMLProject");
  state.SetLabel(hostile.what);
  const fs::path path = Folder() / "hostile.kvp";
  kv::WriteZipArchive(path, {{"index.xml", hostile.text}});
  Run(state, [&] {
    kv::MessageRecorder quiet;
    CXmlProject project;
    return !project.Load(path.string(), true, true);
  });
}
BENCHMARK(BM_ProjectOpen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the limits still let through: an index just within the element and attribute
// bound, which parses (and then names no project type this installation knows).
void BM_ProjectOpenLargestAccepted(benchmark::State& state) {
  const std::string piece = "<e a=\"1\"/>";
  const std::string index = "<XMLProject>" + kv::test::RepeatText(piece, 249000) + "</XMLProject>";
  const fs::path path = Folder() / "largest.kvp";
  kv::WriteZipArchive(path, {{"index.xml", index}});
  double peak = 0;
  for (auto _ : state)
    RefuseInChild(
        [&] {
          kv::MessageRecorder quiet;
          CXmlProject project;
          return !project.Load(path.string(), true, true);
        },
        peak);
  state.counters["peak_MB"] = peak;
  state.SetLabel(std::to_string(index.size() >> 20) + " MB, 498,000 elements and attributes");
}
BENCHMARK(BM_ProjectOpenLargestAccepted)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AlbumThroughObjectManager(benchmark::State& state) {
  const auto& hostile = Hostile(int(state.range(0)), "ALBUM");
  state.SetLabel(hostile.what);
  kv::WriteZipArchive(Folder() / "album0.zip", {{"index.xml", hostile.text}});
  Run(state, [&] {
    kv::MessageRecorder quiet;
    kv::SettingsStore settings(Folder() / "settings");
    CKVObjMgr mgr(&settings);
    CKVTextAlbum album;
    album.SetTypeFolder(Folder());
    album.SetFileName("\\album0.zip");
    return !mgr.LoadAlbumObjects(&album, nullptr, nullptr);
  });
}
BENCHMARK(BM_AlbumThroughObjectManager)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SkinThroughInterfaceManager(benchmark::State& state) {
  const auto& hostile = Hostile(int(state.range(0)), "skin");
  state.SetLabel(hostile.what);
  kv::WriteZipArchive(Folder() / "skins" / "hostile.zip", {{"index.xml", hostile.text}});
  Run(state, [&] {
    kv::MessageRecorder quiet;
    kv::SetProgramFolder(Folder());
    CSkinMgr skins;
    skins.SetSkinDataPath("\\skins");
    skins.SetCurrentSkinName("hostile");
    if (!skins.LoadSkins() || !skins.SelectCurrentSkin()) return false;
    CInterfaceMgr intf;
    return !intf.LoadSkinIndex();
  });
}
BENCHMARK(BM_SkinThroughInterfaceManager)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The track list's reading of an MP3 file whose tag is 60 MB of small comment frames: the
// artist at its start is read, the title behind the frames is not.
void BM_Mp3WithAHugeTag(benchmark::State& state) {
  const fs::path path = Folder() / "notizen.mp3";
  const std::string tag = kv::test::Id3Tag({kv::test::Id3TextFrame("TPE1", "Künstlerin"), kv::test::SmallFrames(2'700'000),
                                            kv::test::Id3TextFrame("TIT2", "Ganz hinten")});
  kv::WriteFileAtomically(path, tag + kv::test::SilentStream(300));
  state.SetLabel(std::to_string(tag.size() >> 20) + " MB of tag");
  Run(state, [&] {
    CMP3Info info;
    return info.Read(path.string()) && info.GetArtist() == "Künstlerin" && info.GetTitle().empty();
  });
}
BENCHMARK(BM_Mp3WithAHugeTag)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- A TIFF whose pixels are far larger than its file --------------------------------------

// 17,000 x 17,000 black RGB pixels, deflated by libtiff: in strips of 16 rows (0.8 MB), or
// in one strip of all the rows.
fs::path ZeroTiff(uint32_t rowsPerStrip) {
  constexpr uint32_t kSide = 17000;
  const fs::path path = Folder() / ("zeros-" + std::to_string(rowsPerStrip) + ".tif");
  if (fs::exists(path)) return path;
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return path;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
  TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 9);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  const std::vector<uint8_t> row(size_t(kSide) * 3, 0);
  for (uint32_t y = 0; y < kSide; ++y) TIFFWriteScanline(tif, const_cast<uint8_t*>(row.data()), y, 0);
  TIFFClose(tif);
  return path;
}

// Runs `act` on the TIFF in a child; `act` says whether the outcome was the expected one.
void RunOnTiff(benchmark::State& state, const std::function<bool(const fs::path&)>& act, const char* expected) {
  const fs::path file = ZeroTiff(uint32_t(state.range(0)));
  state.SetLabel(std::to_string(fs::file_size(file) >> 10) + " KB, " + std::to_string(state.range(0)) +
                 " rows per strip, " + expected);
  double peak = 0;
  for (auto _ : state)
    if (!RefuseInChild([&] { return act(file); }, peak)) state.SkipWithError("not as expected");
  state.counters["peak_MB"] = peak;
}

// `use` on the file's bytes as the raster plug-in reads them.
bool OnBytes(const fs::path& file, const std::function<bool(kv::pixlane::Bytes)>& use) {
  kv::pixlane::FileBytes bytes;
  return kv::pixlane::ReadPictureFile(file.string(), bytes) && use(bytes.View());
}

// The picture reader as a card's photo or the picture dialog meets the file: a load at the
// file's own depth, and a thumbnail of 96 x 96. Both are within the pixel limit, but its
// pixels would take a thousand times its file: both refuse it from its header.
void BM_TiffPictureLoad(benchmark::State& state) {
  RunOnTiff(
      state,
      [](const fs::path& file) {
        return OnBytes(file, [](kv::pixlane::Bytes bytes) {
          return kv::pixlane::LoadPicture(bytes, kv::pixlane::LoadMode::File, 0).picture == nullptr;
        });
      },
      "refused");
}
BENCHMARK(BM_TiffPictureLoad)->Arg(16)->Arg(17000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TiffThumbnail(benchmark::State& state) {
  RunOnTiff(
      state,
      [](const fs::path& file) {
        return OnBytes(file, [](kv::pixlane::Bytes bytes) {
          return kv::pixlane::MakeThumbnail(bytes, CSize(96, 96), RGB(255, 255, 255), true, true) == nullptr;
        });
      },
      "refused");
}
BENCHMARK(BM_TiffThumbnail)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

// The poster program's reading: the picture's 1.2 GB at 32 bits pass its limit of 1 GB.
void BM_TiffTessalyOpen(benchmark::State& state) {
  RunOnTiff(
      state,
      [](const fs::path& file) {
        QImage image;
        return kv::poster::ReadPictureFile(file.string(), image) != kv::poster::PictureRead::Read;
      },
      "refused");
}
BENCHMARK(BM_TiffTessalyOpen)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- saving hostile projects ---------------------------------------------------------

// A card (a project of a test category) that carries, beside its own entries, six entries
// of 500 MB of zeros each: 3 MB as a file. It is opened and saved with a changed title.
void BM_SaveCardWithHugeZeroEntries(benchmark::State& state) {
  kv::test::TestCategory category(1, false);
  const fs::path path = Folder() / "karte.kvp";
  {
    CXmlProject project(&category);
    project.SetTitle("Alt");
    if (!project.SaveAs(path.string(), false, false)) return state.SkipWithError("no card");
  }
  std::string index;
  kv::ZipReader(path).ReadEntry("index.xml", index, 1 << 20);
  std::vector<kv::test::StoredZipEntry> entries{kv::test::PlainZipEntry("index.xml", index)};
  for (int i = 0; i < 6; ++i) entries.push_back(kv::test::ZeroZipEntry("extra/nullen" + std::to_string(i), 500));
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kv::test::WriteStoredZip(path, entries);
    state.ResumeTiming();
    const bool saved = kv::test::RunInChild(
        [&] {
          kv::MessageRecorder quiet;
          CXmlProject project(&category);
          if (!project.Load(path.string(), false, true)) return false;
          project.SetTitle("Neu");
          return project.Save(false, false);
        },
        peak);
    if (!saved) state.SkipWithError("the card was not saved");
  }
  state.counters["peak_MB"] = peak;
  state.SetLabel(std::to_string(fs::file_size(path) >> 10) + " KB of file, 3,000 MB of entries");
}
BENCHMARK(BM_SaveCardWithHugeZeroEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- pictures: small pixel data of huge pictures, and ordinary large pictures ----------

// The small files of huge pictures (16,000 to 17,000 pixels a side, kilobytes of pixel
// data), made here; then the files the build wrote for the tests (tests/support/
// MakePictureFixtures.cpp): the files of every hostile kind (tests/support/HostilePictures.h,
// metafiles apart) and the ordinary large pictures (a clean scanned page of 12,000 x 9,000, a
// flat poster of 9,000 x 12,000, a camera's photo of 100 megapixels and a panorama of 26,000 x
// 4,000).
const char* const kHugeNames[] = {"fax.tif", "grey.tif", "page.png", "padded.jpg", "padded.png"};

std::vector<std::string> PictureNames() {
  std::vector<std::string> names(std::begin(kHugeNames), std::end(kHugeNames));
  for (const kv::test::PictureFileKind& kind : kv::test::PictureFileKinds())
    if (!kv::test::IsMetafileName(kind.name)) names.push_back(kind.name);
  return names;
}
const std::vector<std::string> kPictureNames = PictureNames();

fs::path PicturePath(const std::string& name) {
  static const fs::path huge = [] {
    const fs::path p = Folder() / "pictures";
    fs::create_directories(p);
    if (kv::test::WriteHugePictureFiles(p).size() != std::size(kHugeNames))
      std::fprintf(stderr, "the pictures could not be made\n");
    return p;
  }();
  for (const char* made : kHugeNames)
    if (name == made) return huge / name;
  return kv::test::PictureFixtures() / name;
}

// The ways a picture file is met: the reader at the file's depth (the picture dialog's
// preview), at 24 bits (a card's photo), a thumbnail of 96 x 96 (the dialog's list), and
// the poster program's reading into its own image.
enum PictureWay { kReader, kPhoto, kThumbnail, kTessaly };
const char* const kWayNames[] = {"reader", "photo at 24 bits", "thumbnail", "Tessaly"};

bool MeetPicture(const fs::path& file, int way) {
  if (way == kTessaly) {
    QImage image;
    return kv::poster::ReadPictureFile(file.string(), image) == kv::poster::PictureRead::Read;
  }
  return OnBytes(file, [way](kv::pixlane::Bytes bytes) {
    if (way == kThumbnail)
      return kv::pixlane::MakeThumbnail(bytes, CSize(96, 96), RGB(255, 255, 255), true, true) != nullptr;
    return kv::pixlane::LoadPicture(bytes, kv::pixlane::LoadMode::File, way == kPhoto ? 24 : 0).picture != nullptr;
  });
}

// Each case once in a child: wall time, `cpu_s` the child's processor time over all its
// threads, `peak_MB` how far its resident memory grew; the label gives the file's size
// and whether the picture was read or refused.
void BM_LargePicture(benchmark::State& state) {
  const std::string& name = kPictureNames[size_t(state.range(0))];
  const int way = int(state.range(1));
  const fs::path file = PicturePath(name);
  double peak = 0, cpu = 0;
  bool read = false;
  for (auto _ : state) read = kv::test::RunInChild([&] { return MeetPicture(file, way); }, peak, &cpu);
  state.counters["peak_MB"] = peak;
  state.counters["cpu_s"] = cpu;
  std::error_code ec;
  state.SetLabel(name + " (" + std::to_string(fs::file_size(file, ec) >> 10) + " KB), " + kWayNames[way] +
                 ": " + (read ? "read" : "refused"));
}
BENCHMARK(BM_LargePicture)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kPictureNames.size()) - 1, 1),
                   {kReader, kPhoto, kThumbnail, kTessaly}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A metafile of 100,000 rectangles (2.4 MB as an enhanced metafile, 1.4 MB as a Windows
// one), loaded as the plug-in loads a clipart (picture and mask at 800 x 800) and as a
// thumbnail of 100 x 100, once in a child each: time, processor time and peak.
void BM_MetafileRecords(benchmark::State& state) {
  const char* name = state.range(0) ? "records.wmf" : "records.emf";
  const bool thumbnail = state.range(1) != 0;
  const fs::path file = PicturePath(name);
  double peak = 0, cpu = 0;
  bool read = false;
  for (auto _ : state)
    read = kv::test::RunInChild(
        [&] {
          const auto size = kv::metlane::MetafileSizeOfFile(file.string());
          if (!size) return false;
          if (thumbnail)
            return kv::metlane::MakeThumbnail(file.string(), *size, CSize(100, 100), RGB(255, 255, 255)) != nullptr;
          return kv::metlane::RenderFile(file.string(), *size, kv::metlane::MaskKind::Shape).picture != nullptr;
        },
        peak, &cpu);
  state.counters["peak_MB"] = peak;
  state.counters["cpu_s"] = cpu;
  std::error_code ec;
  state.SetLabel(std::string(name) + " (" + std::to_string(fs::file_size(file, ec) >> 10) + " KB), " +
                 (thumbnail ? "thumbnail" : "clipart") + ": " + (read ? "read" : "refused"));
}
BENCHMARK(BM_MetafileRecords)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- further cases --------------------------------------------------------------------
// Cases of other hostile files go here, each a function of its own run in a child as above.

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  kv::EnsureUiApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  return 0;
}
