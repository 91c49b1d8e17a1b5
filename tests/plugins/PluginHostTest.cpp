// The plug-in host: finding and binding plug-ins, routing by extension, the dialog
// filters, and plug-ins that cannot be used.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "foundation/ExtMgr.h"
#include "foundation/Log.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

using kv::test::TempDir;
namespace fs = std::filesystem;

// The order counts: the tests compare whole vectors, and the open filter lists its entries in this
// same order, so "bmp" must stay first to match GetFirstOpenExtension.
const std::vector<std::string> kReadable = {"bmp", "jpg", "jpeg", "pcx", "png", "gif", "ico", "cur", "tif"};
// Differs from the readable list in two ways: "ico" is absent because icons are only read, and
// "cur" comes after "tif", which is why the last save description is the cursor one.
const std::vector<std::string> kWritable = {"bmp", "jpg", "jpeg", "pcx", "png", "gif", "tif", "cur"};

const fs::path kPixlane = kv::test::BinDir() / "plugins" / "pixlane.phl";
const fs::path kStubs = kv::test::PluginStubs();

// A program folder whose "plugins" folder holds the given plug-in files.
struct ProgramFolder {
  TempDir dir;
  // The folder must exist before the links are made. Each link keeps the plug-in's own file name,
  // since the host picks files by extension and sorts them by name; two plug-ins with the same
  // file name would make create_symlink throw. Tests declare this folder before their CExtMgr, so
  // the host is destroyed first, while the links still exist.
  explicit ProgramFolder(const std::vector<fs::path>& plugins) {
    fs::create_directories(dir / "plugins");
    for (const auto& p : plugins) fs::create_symlink(p, dir / "plugins" / p.filename());
  }
  fs::path Plugins() const { return dir / "plugins"; }
};

TEST(PluginHost, FindsPixlaneInTheBuildsPluginFolder) {
  CExtMgr host;
  // Constructing a host is enough to register it as the global one; no plug-in has to be loaded
  // for that.
  EXPECT_EQ(g_pExtMgr, &host);
  host.LoadPlugins(kv::test::BinDir());
  CPluginExt* pixlane = host.FindOpenPlugin("bmp");
  ASSERT_NE(pixlane, nullptr);
  EXPECT_EQ(pixlane->GetPath().filename(), "pixlane.phl");
  EXPECT_EQ(pixlane->GetOpenExtensions(), kReadable);
  EXPECT_EQ(pixlane->GetSaveExtensions(), kWritable);
  // Descriptions run parallel to the extensions, one for each, so "JPEG Dateien" appears twice:
  // once for "jpg" and once for "jpeg".
  EXPECT_EQ(pixlane->GetOpenDescriptions(),
            (std::vector<std::string>{"bitmap Dateien", "JPEG Dateien", "JPEG Dateien", "pcx Dateien", "png Dateien",
                                      "GIF Dateien", "icons Dateien", "cursors Dateien", "TIFF Dateien"}));
  EXPECT_EQ(pixlane->GetSaveDescriptions().back(), "Cursor Dateien");
  EXPECT_EQ(host.FindOpenPlugin("cmp"), nullptr) << "the imaging library's own format cannot be read here";
}

// The inner braces end the host's life before the check, so the null pointer seen afterwards is
// the destructor's work.
TEST(PluginHost, HostIsUnregisteredWhenDeleted) {
  { CExtMgr host; }
  EXPECT_EQ(g_pExtMgr, nullptr);
}

// The filter strings are compared to the character because a file dialog splits them at the bars.
// Each entry is a description with its pattern in brackets, a bar, the bare pattern and a bar; one
// more bar closes the list. With true, a collective entry comes first, in which every pattern,
// even the first, is preceded by "; ".
TEST(PluginHost, FiltersAreSpelledExactly) {
  ProgramFolder folder({kPixlane});
  CExtMgr host;
  host.LoadPlugins(folder.dir.Path());
  EXPECT_EQ(host.GetOpenFilter(true),
            "Alle Grafiken |; *.bmp; *.jpg; *.jpeg; *.pcx; *.png; *.gif; *.ico; *.cur; *.tif|"
            "bitmap Dateien (*.bmp)|*.bmp|JPEG Dateien (*.jpg)|*.jpg|JPEG Dateien (*.jpeg)|*.jpeg|"
            "pcx Dateien (*.pcx)|*.pcx|png Dateien (*.png)|*.png|GIF Dateien (*.gif)|*.gif|"
            "icons Dateien (*.ico)|*.ico|cursors Dateien (*.cur)|*.cur|TIFF Dateien (*.tif)|*.tif||");
  EXPECT_EQ(host.GetOpenFilter(false),
            "bitmap Dateien (*.bmp)|*.bmp|JPEG Dateien (*.jpg)|*.jpg|JPEG Dateien (*.jpeg)|*.jpeg|"
            "pcx Dateien (*.pcx)|*.pcx|png Dateien (*.png)|*.png|GIF Dateien (*.gif)|*.gif|"
            "icons Dateien (*.ico)|*.ico|cursors Dateien (*.cur)|*.cur|TIFF Dateien (*.tif)|*.tif||");
  EXPECT_EQ(host.GetSaveFilter(false),
            "bitmap Dateien (*.bmp)|*.bmp|JPEG Dateien (*.jpg)|*.jpg|JPEG Dateien (*.jpeg)|*.jpeg|"
            "pcx Dateien (*.pcx)|*.pcx|png Dateien (*.png)|*.png|GIF Dateien (*.gif)|*.gif|"
            "TIFF Dateien (*.tif)|*.tif|Cursor Dateien (*.cur)|*.cur||");
  // The first 59 characters are the 15 of "Alle Grafiken |", the 43 of the six patterns from bmp
  // to gif with their leading "; ", and one more semicolon. Up to there the save filter matches
  // the open filter; after it the two lists part.
  EXPECT_EQ(host.GetSaveFilter(true).substr(0, 59), "Alle Grafiken |; *.bmp; *.jpg; *.jpeg; *.pcx; *.png; *.gif;");
  EXPECT_EQ(host.GetFirstOpenExtension(), "bmp");
  EXPECT_EQ(host.GetFirstSaveExtension(), "bmp");

  std::vector<std::string> list;
  host.GetOpenExtensions(list);
  EXPECT_EQ(list, kReadable);
  // Emptied so that the size below counts descriptions alone, whether the call appends to the list
  // or replaces it.
  list.clear();
  host.GetSaveDescriptions(list);
  EXPECT_EQ(list.size(), kWritable.size());
}

TEST(PluginHost, WithoutPluginsEverythingAnswersItsDefault) {
  TempDir empty;  // no "plugins" folder at all
  CExtMgr host;
  host.LoadPlugins(empty.Path());
  EXPECT_TRUE(host.GetPlugins().empty());
  // This is the usual layout with nothing in it: "Alle Grafiken |", no patterns, the bar that ends
  // the collective entry and the bar that ends the list. Without the collective entry only the
  // closing bar remains, as the next check shows.
  EXPECT_EQ(host.GetOpenFilter(true), "Alle Grafiken |||");
  EXPECT_EQ(host.GetOpenFilter(false), "|");
  EXPECT_EQ(host.GetSaveFilter(true), "Alle Grafiken |||");
  EXPECT_EQ(host.GetFirstOpenExtension(), "");
  std::unique_ptr<CPictureInfo> mask;
  EXPECT_EQ(host.LoadFile("a.bmp", mask), nullptr);
  auto picture = kv::test::MakePicture24(2, 2, [](int, int) { return RGB(1, 2, 3); });
  // The two ways of saving answer differently when no plug-in serves the extension: -1 for a file,
  // 0 for memory. Callers that test for one value must not expect it from the other.
  EXPECT_EQ(host.SaveFile(picture.get(), (empty / "a.bmp").string(), 0, 0), -1);
  kv::GlobalMemory data;
  unsigned long size = 0;
  EXPECT_EQ(host.SaveFileInMemory(picture.get(), "bmp", 0, 2, data, size), 0);
  EXPECT_EQ(host.CountColorsUsedInFile("a.bmp"), 0);
  EXPECT_FALSE(host.ExtensionHasQuality("jpg"));
}

TEST(PluginHost, RoutesByExtensionWhateverTheLetterCase) {
  CExtMgr& host = kv::test::BuildHost();
  TempDir dir;
  // The largest values are 5 * 40 = 200 and 3 * 60 = 180, so the casts to a byte never wrap.
  auto picture = kv::test::MakePicture24(6, 4, [](int x, int y) { return RGB(uint8_t(x * 40), uint8_t(y * 60), 7); });
  const std::string upper = (dir / "PHOTO.JPG").string();
  ASSERT_EQ(host.SaveFile(picture.get(), upper, 0, 2), 1);
  // The same plug-in object must come back, not merely one that can do the same, so the pointers
  // are compared.
  EXPECT_EQ(host.FindOpenPlugin("JPG"), host.FindOpenPlugin("jpg"));
  EXPECT_TRUE(host.CanOpenExtension("PNG"));
  EXPECT_FALSE(host.CanOpenExtension("xyz"));
  std::unique_ptr<CPictureInfo> mask;
  auto loaded = host.LoadFile(upper, mask);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetWidth(), 6);
  EXPECT_EQ(mask, nullptr);
  EXPECT_TRUE(host.ExtensionHasQuality("JPEG"));
  EXPECT_FALSE(host.ExtensionHasQuality("png"));
  EXPECT_NE(host.CreateThumbnail(upper, CSize(3, 3), RGB(0, 0, 0), 1, 1), nullptr);
}

TEST(PluginHost, UnknownExtensionsAreServedByNobody) {
  CExtMgr& host = kv::test::BuildHost();
  TempDir dir;
  auto picture = kv::test::MakePicture24(2, 2, [](int, int) { return RGB(9, 9, 9); });
  EXPECT_EQ(host.SaveFile(picture.get(), (dir / "a.xyz").string(), 0, 0), -1);
  EXPECT_EQ(host.SaveFile(picture.get(), (dir / "noextension").string(), 0, 0), -1);
  // A null picture gives 0 even though "bmp" can be written, which keeps it apart from the -1 for
  // an extension nobody serves.
  EXPECT_EQ(host.SaveFile(nullptr, (dir / "a.bmp").string(), 0, 0), 0);
  EXPECT_EQ(host.SaveFile(picture.get(), (dir / "a.ico").string(), 0, 0), -1) << "icons are only read";
  EXPECT_FALSE(fs::exists(dir / "a.xyz"));
  std::unique_ptr<CPictureInfo> mask;
  EXPECT_EQ(host.LoadFile((dir / "a.xyz").string(), mask), nullptr);
  EXPECT_EQ(mask, nullptr);
  // "ico" has a plug-in for opening, so this shows that the lookups for opening and saving use
  // separate lists.
  EXPECT_EQ(host.FindSavePlugin("ico"), nullptr);
  kv::GlobalMemory data;
  unsigned long size = 0;
  EXPECT_EQ(host.SaveFileInMemory(picture.get(), "ico", 0, 2, data, size), 0);
  EXPECT_EQ(host.SaveFileInMemory(nullptr, "bmp", 0, 2, data, size), 0);
  std::vector<CColorDepth> depths;
  host.GetColorDepthsForExtension(depths, "xyz");
  EXPECT_TRUE(depths.empty());
}

// A picture path that names a named pipe (a card sent to the user can hold one): both
// plug-ins answer at once that there is no picture, as for a missing file.
TEST(PluginHost, ANamedPipeIsNoPictureForEitherPlugin) {
  CExtMgr& host = kv::test::BuildHost();
  TempDir dir;
  // "wmf" is not among Pixlane's extensions, so the three names together reach both plug-ins.
  for (const char* name : {"foto.png", "foto.jpg", "bild.wmf"}) {
    SCOPED_TRACE(name);
    // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
    // does here. A plug-in that opened it would therefore hang the test rather than fail an
    // expectation.
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
    std::unique_ptr<CPictureInfo> mask;
    EXPECT_EQ(host.LoadFile((dir / name).string(), mask), nullptr);
    EXPECT_EQ(host.CreateThumbnail((dir / name).string(), CSize(10, 10), 0, 0, 0), nullptr);
  }
}

// The letter case is kept, as "JPG" shows, so ignoring case is left to the lookups that take the
// extension. A name with no dot and a name ending in one both give an empty string.
TEST(PluginHost, FileExtensionIsTheTextAfterTheLastDot) {
  EXPECT_EQ(CExtMgr::GetFileExtension("/a/b/photo"), "");
  EXPECT_EQ(CExtMgr::GetFileExtension("/a/b/photo.tar.gz"), "gz");
  EXPECT_EQ(CExtMgr::GetFileExtension("/a/b/photo."), "");
  EXPECT_EQ(CExtMgr::GetFileExtension("Bild.JPG"), "JPG");
}

TEST(PluginHost, UnusablePluginsAreSkippedWithALogLine) {
  // This second folder serves as the program folder while the test runs; the plug-ins are loaded
  // from the other one, whose path is passed to LoadPlugins directly.
  TempDir programFolder;
  ProgramFolder folder({kPixlane, kStubs / "refuses.phl", kStubs / "bare.phl", kStubs / "readonly.phl"});
  kv::test::WriteFile(folder.Plugins() / "garbage.phl", "this is no shared library");
  // A directory with the plug-in suffix and a file with another suffix must both be left out of
  // the list, unlike the garbage file, which is listed but not loaded.
  fs::create_directories(folder.Plugins() / "folder.phl");
  kv::test::WriteFile(folder.Plugins() / "notes.txt", "ignored");

  // The program folder and the log settings belong to the whole process, so the old folder is
  // remembered here and put back at the end for the tests that follow.
  const fs::path oldProgramFolder = kv::ProgramFolder();
  kv::SetProgramFolder(programFolder.Path());
  kv::ResetLogForTesting();
  kv::SetLogCommandLine({"kolvane", "-log"});
  {
    // The host lives in its own block so that it is destroyed, and has logged whatever it will,
    // before the log is read.
    CExtMgr host;
    host.LoadPlugins(folder.dir.Path());
    // Every file is kept, in name order, usable or not.
    std::vector<std::string> names;
    for (const auto& p : host.GetPlugins()) names.push_back(p->GetPath().filename().string());
    // The checks below use these positions: 0 bare, 1 garbage, 2 pixlane, 3 readonly, 4 refuses.
    // Adding a plug-in to the folder can shift them.
    EXPECT_EQ(names, (std::vector<std::string>{"bare.phl", "garbage.phl", "pixlane.phl", "readonly.phl",
                                               "refuses.phl"}));
    EXPECT_FALSE(host.GetPlugins()[1]->IsLoaded());
    EXPECT_TRUE(host.GetPlugins()[4]->IsLoaded()) << "a refusing library stays loaded until the end";
    EXPECT_TRUE(host.GetPlugins()[4]->GetOpenExtensions().empty());

    // The others go on working; the reading-only plug-in serves its own format, and the
    // plug-in found first keeps "jpg".
    EXPECT_EQ(host.FindOpenPlugin("jpg"), host.GetPlugins()[2].get());
    EXPECT_EQ(host.FindOpenPlugin("XYZ"), host.GetPlugins()[3].get());
    // The file does not exist; 7 is the stub's own answer and proves that the call reached it,
    // since an unserved extension would give 0.
    EXPECT_EQ(host.CountColorsUsedInFile("a.xyz"), 7);
    EXPECT_EQ(host.FindOpenPlugin("zzz"), nullptr);
    EXPECT_EQ(host.FindSavePlugin("xyz"), nullptr);
    // Entries follow plug-in order and duplicates stay: "jpg" appears again at the end with the
    // stub's description, although opening a "jpg" goes to Pixlane.
    EXPECT_EQ(host.GetOpenFilter(false),
              "bitmap Dateien (*.bmp)|*.bmp|JPEG Dateien (*.jpg)|*.jpg|JPEG Dateien (*.jpeg)|*.jpeg|"
              "pcx Dateien (*.pcx)|*.pcx|png Dateien (*.png)|*.png|GIF Dateien (*.gif)|*.gif|"
              "icons Dateien (*.ico)|*.ico|cursors Dateien (*.cur)|*.cur|TIFF Dateien (*.tif)|*.tif|"
              "xyz Dateien (*.xyz)|*.xyz|Fremde JPEG Dateien (*.jpg)|*.jpg||");

    // Missing exports answer the defaults.
    CPluginExt* readonly = host.GetPlugins()[3].get();
    auto picture = kv::test::MakePicture24(2, 2, [](int, int) { return RGB(9, 9, 9); });
    // These calls go to the plug-in object directly, past the host's routing, so they show what a
    // loaded library answers for a function it lacks.
    EXPECT_EQ(readonly->SaveFile(picture.get(), "x.xyz", 0, 0), -1);
    kv::GlobalMemory data;
    unsigned long size = 0;
    EXPECT_EQ(readonly->SaveFileInMemory(picture.get(), "xyz", 0, 2, data, size), -1);
    EXPECT_EQ(readonly->CountColorsUsed(&data, 0, "xyz"), 0);
    EXPECT_FALSE(readonly->ExtensionHasQuality("xyz"));
    CPluginExt* garbage = host.GetPlugins()[1].get();
    // A library that never loaded answers 0, whereas the loaded one without the function answered
    // -1.
    EXPECT_EQ(garbage->SaveFile(picture.get(), "x.bmp", 0, 0), 0);
  }
  // The log has to be read before the reset and before the program folder is restored, while the
  // path still belongs to this test's settings.
  const std::string log = kv::test::ReadFile(kv::LogFilePath());
  kv::ResetLogForTesting();
  kv::SetProgramFolder(oldProgramFolder);
  for (const char* name : {"garbage.phl", "bare.phl", "refuses.phl", "readonly.phl"})
    EXPECT_NE(log.find(name), std::string::npos) << name << " not in the log:\n" << log;
  // A plug-in that loads completely leaves no line. The stub that only reads is named in the log
  // even though it serves its format, because it lacks functions.
  EXPECT_EQ(log.find("pixlane.phl"), std::string::npos) << log;
}

}  // namespace

namespace {

// A plug-in cut off in the middle (an interrupted copy) is refused before it is loaded, and the
// others serve as before.
TEST(PluginHost, ACutOffPluginIsSkippedAndTheOthersLoad) {
  ProgramFolder folder({kPixlane});
  const std::string metlane = kv::test::ReadFile(kv::test::BinDir() / "plugins" / "metlane.phl");
  // If the file had 20000 bytes or fewer, the shortened copy would be complete and the test would
  // prove nothing.
  ASSERT_GT(metlane.size(), 20000u);
  kv::test::WriteFile(folder.Plugins() / "metlane.phl", metlane.substr(0, 20000));
  CExtMgr host;
  host.LoadPlugins(folder.dir.Path());
  ASSERT_EQ(host.GetPlugins().size(), 2u);
  // "metlane.phl" sorts before "pixlane.phl", so the cut-off file is at position 0. It stays in
  // the list, merely not loaded.
  EXPECT_FALSE(host.GetPlugins()[0]->IsLoaded());
  EXPECT_TRUE(host.GetPlugins()[1]->IsLoaded());
  EXPECT_EQ(host.FindOpenPlugin("png"), host.GetPlugins()[1].get());
}

TEST(PluginHost, ThrowingPluginIsAFailureNeverACrash) {
  ProgramFolder folder({kStubs / "throws.phl"});
  CExtMgr host;
  host.LoadPlugins(folder.dir.Path());
  // Makes sure the stub really serves "thr"; otherwise the null results below could come from
  // there being no plug-in at all.
  ASSERT_NE(host.FindOpenPlugin("thr"), nullptr);
  std::unique_ptr<CPictureInfo> mask;
  EXPECT_EQ(host.LoadFile("a.thr", mask), nullptr);
  EXPECT_EQ(host.LoadFileAs("a.thr", "thr", mask, 24), nullptr);
  EXPECT_EQ(host.CreateThumbnail("a.thr", CSize(10, 10), 0, 1, 1), nullptr);
  kv::GlobalMemory data = kv::GlobalMemory::CopyOf(std::string("xx"));
  EXPECT_EQ(host.LoadFromMemory(&data, 2, "thr", mask), nullptr);
  EXPECT_EQ(mask, nullptr);
  auto picture = kv::test::MakePicture24(2, 2, [](int, int) { return RGB(9, 9, 9); });
  EXPECT_NE(host.SaveFile(picture.get(), "a.thr", 24, 2), 1);
  unsigned long size = 0;
  EXPECT_NE(host.SaveFileInMemory(picture.get(), "thr", 24, 2, data, size), 1);
  // A count that fails with an exception is -1, which callers can tell from the 0 given when no
  // plug-in serves the extension.
  EXPECT_EQ(host.CountColorsUsedInFile("a.thr"), -1);
  EXPECT_EQ(host.CountColorsUsed(&data, 2, "thr"), -1);
  std::vector<CColorDepth> depths;
  host.GetColorDepthsForExtension(depths, "thr");
  EXPECT_TRUE(depths.empty());
  EXPECT_FALSE(host.ExtensionHasQuality("thr"));
}

}  // namespace

namespace {

TEST(PluginHost, MessagesOfAPluginReachTheProgramsPresenter) {
  // The recorder has to exist before the plug-ins are loaded, because the stub's message arrives
  // without any picture being opened. The comparison also requires that it arrives exactly once
  // and with its umlauts intact.
  kv::MessageRecorder messages;
  ProgramFolder folder({kStubs / "speaks.phl"});
  CExtMgr host;
  host.LoadPlugins(folder.dir.Path());
  ASSERT_NE(host.FindOpenPlugin("spk"), nullptr);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Grüße aus dem Plug-in"});
}

// The plug-ins use the program's shared libraries instead of copies of their own and show
// the host only the contract's functions and the two the host asks for beside it (why a
// load failed, and the flag that stops loads).
TEST(PluginHost, PluginsLinkTheProgramsLibrariesAndExportOnlyTheContract) {
  const std::vector<std::string> contract = {
      "CountColorsUsed", "CountColorsUsedInFile", "CreateThumbnailForFile", "ExtensionHasQuality",
      "GetColorDepthsForExtension", "GetOpenExtensionsAvailable", "GetSaveExtensionsAvailable", "LoadFile",
      "LoadFileAs", "LoadFromMemory", "LoadLibraries", "SaveFile", "SaveFileInMemory", "SaveFileInMemoryAsInt",
      "SaveTransPicture", "GetLastLoadError", "SetLoadCancelFlag"};
  for (const fs::path& module : {kPixlane, kv::test::BinDir() / "plugins" / "metlane.phl"}) {
    SCOPED_TRACE(module.filename().string());
    int status = 0;
    // readelf lists the libraries a module needs with their names in square brackets, so searching
    // with the brackets matches a whole name and not part of a longer one.
    const std::string needed = kv::test::RunCommand("readelf -d '" + module.string() + "'", &status);
    ASSERT_EQ(status, 0);
    // The pictures they hand over live in the program's picture library.
    EXPECT_NE(needed.find("[libkv_picture.so]"), std::string::npos) << needed;
    EXPECT_NE(needed.find("[libkv_platform.so]"), std::string::npos) << needed;
    const std::string names =
        kv::test::RunCommand("nm -D --defined-only '" + module.string() + "' | awk '{print $3}'", &status);
    ASSERT_EQ(status, 0);
    std::istringstream lines(names);
    int exported = 0;
    for (std::string name; std::getline(lines, name);) {
      if (name.empty()) continue;
      ++exported;
      // The check runs one way: every exported name must be in the list, but a plug-in need not
      // export all 17.
      EXPECT_NE(std::find(contract.begin(), contract.end(), name), contract.end()) << name;
    }
    // The loop would accept an empty list of names, so this lower bound makes the test fail when
    // nothing was listed.
    EXPECT_GE(exported, 10);
    // The settings store and the message presenter are the program's, not copies in the plug-in.
    const std::string all = kv::test::RunCommand("nm -C --defined-only '" + module.string() + "' 2>&1", &status);
    EXPECT_EQ(all.find("kv::SettingsStore::Instance"), std::string::npos);
    EXPECT_EQ(all.find("kv::SetMessagePresenter"), std::string::npos);
  }
}

}  // namespace
