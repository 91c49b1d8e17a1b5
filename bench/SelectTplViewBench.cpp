// Filling the template view with an album of 24 families of the shipped greeting cards,
// each rendered as a preview of its master template and shown at once.
//
// Build optimised and run from the build tree (offscreen, no display needed):
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_SelectTplViewBench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Wnd.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/SelectTplView.h"
#include "tests/support/TestPaths.h"
#include "tests/templates/SelectionTestSupport.h"

namespace {
namespace fs = std::filesystem;

// Catalogue, album and windows are all built before the timing loop, so a measured pass covers
// only StopFilling and ShowAlbum.
void BM_FillTemplateViewWith24Families(benchmark::State& state) {
  kv::EnsureUiApplication();
  char folderName[] = "/tmp/kv-bench-XXXXXX";
  // mkdtemp replaces the X's in place, so the template has to be a writable array, not a pointer
  // to a literal.
  const fs::path scratch = ::mkdtemp(folderName);
  kv::SetProgramFolder(kv::test::BinDir());
  ::setenv("XDG_DATA_HOME", (scratch / "user").c_str(), 1);
  kv::MessageRecorder quiet;
  {
    // The inner block makes the settings, manager, host and window go out of scope before the
    // catalogue is uninstalled and the scratch folder deleted.
    kv::SettingsStore settings(scratch / "settings");
    kv::templates::InstallTemplateCatalogue();
    CKVObjMgr manager(&settings, kv::test::BinDir() / "DefaultSettings.ini");
    manager.LoadResTypes();
    manager.LoadPrjTypes();
    CTplAlbum* album = nullptr;
    CKVCategory* category = nullptr;
    // Each category overwrites album, with null when the name is absent or the cast fails, so the
    // break is what keeps a match and its category together.
    if (CPrjType* type = manager.FindPrjType(1))
      for (CKVCategory* c : type->GetCategories(true))
        if ((album = dynamic_cast<CTplAlbum*>(c->FindAlbumByName("Grußkarten")))) {
          category = c;
          break;
        }
    // Also guards the modulo below, which would divide by zero with no shipped families.
    if (!album || album->GetFamilies().empty()) {
      state.SkipWithError("the shipped greeting cards are not staged");
      return;
    }
    // The shipped families again and again, up to 24.
    std::vector<std::pair<std::string, bool>> shipped;
    for (const auto& family : album->GetFamilies()) shipped.emplace_back(family->GetPath(), family->IsSingleTemplate());
    // With 5 shipped families, i runs from 5 to 23 and takes entries 0 to 4 in turn, adding 19;
    // with 24 or more nothing is added.
    for (size_t i = album->GetFamilies().size(); i < 24; ++i)
      album->AttachFamily(
          new CXmlTplFamily(shipped[i % shipped.size()].first, album, shipped[i % shipped.size()].second));

    kv::test::RecordingSelectionHost host;
    host.category = category;
    host.type = category->GetPrjType();
    CWnd main;
    main.CreateEx(0, nullptr, "Haupt", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1280, 900), nullptr, 0);
    host.main = &main;
    auto* view = new CSelectTplView(&host);
    view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1260, 880), &main, 50);
    for (auto _ : state) {
      view->StopFilling();
      view->ShowAlbum(album, 0, false);
    }
    // Read while the window still exists; it shows how many items the last pass left in the view.
    state.counters["items"] = double(view->GetItems().size());
    main.DestroyWindow();
    kv::PumpUiEvents();
  }
  kv::templates::UninstallTemplateCatalogue();
  fs::remove_all(scratch);
}
BENCHMARK(BM_FillTemplateViewWith24Families)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
