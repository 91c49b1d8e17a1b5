// The template-analysis sheet's texts page over a catalogue of 300 templates: a find walk
// (every template opened and its texts collected) beside `unzip -p` of the same archives'
// "index.xml", and a replace run (every template changed and written into the user's copy)
// beside unpacking each archive's "index.xml" and zipping it back in with the command-line
// tools. The tools only move bytes; the walk also reads and writes the pages' objects.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawText.h"
#include "platform/GlobalMemory.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "templates/analysis/AnalyseTemplatesPropSheet.h"
#include "templates/catalogue/TplAlbum.h"
#include "tests/document/ProductTestSupport.h"

namespace {

// The programs keep freed memory for reuse from their start; so does this one.
const bool kHeapKept = (kv::KeepFreedHeapForReuse(), true);

namespace fs = std::filesystem;
namespace an = kv::templates::analysis;

constexpr int kTemplates = 300;

const char* kTypeIndex =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n"
    "<Type version=\"1.0\" id=\"1\" name=\"Karten\" tpl_ext=\"kdt\" prj_ext=\"kdp\" tpl_family_ext=\"kdf\" "
    "data_path=\"\\Karten\" blanko_dat_file=\"\\Category.dat\" dp_dat_file=\"\\dp.dat\" "
    "reg_install_key=\"InstKartenBench\"/>\n";

std::string TemplatePath(int index) { return "\\k\\t" + std::to_string(index); }

// The catalogue: one card category with an album of 300 single templates of six texts
// each, the sheet with its texts page.
struct Catalogue {
  kv::test::DataFolders folders;
  kv::test::TempDir settingsDir;
  kv::SettingsStore settings{settingsDir / "settings"};
  std::unique_ptr<CKVObjMgr> manager;
  CPrjType* type = nullptr;
  std::unique_ptr<CAnalyseTemplatesPropSheet> sheet;
  CATChangeTextPage* page = nullptr;
  kv::MessageRecorder quiet;

  Catalogue() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kv::EnsureUiApplication();
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "InstKartenBench", 0);
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "FontInstallType", -1);
    kv::test::WriteTypeArchive(folders.Installed() / "Types" / "karten.zip", kTypeIndex);
    std::string families;
    for (int i = 0; i < kTemplates; ++i) families += "<family path=\"" + TemplatePath(i) + "\" tpl=\"true\"/>";
    kv::test::WriteFile(folders.Installed() / "Karten" / "Category.dat",
                        kv::test::CategoryFile("<category id=\"2\" name=\"Karte A4\" size_x=\"2100\" size_y=\"2970\" "
                                               "verso=\"true\"><SHEETS><SHEET id=\"0\" name=\"Karte\"/></SHEETS>"
                                               "<album name=\"Grüße\">" +
                                               families + "</album></category>"));
    kv::test::WriteFile(folders.Installed() / "Karten" / "dp.dat",
                        kv::test::CategoryFile("<category id=\"7\" name=\"Papier\" size_x=\"2100\" size_y=\"2970\">"
                                               "<SHEETS><SHEET id=\"0\" name=\"Blatt\"/></SHEETS></category>"));
    kv::templates::InstallTemplateCatalogue();
    manager = std::make_unique<CKVObjMgr>(&settings, folders.Installed() / "none.ini");
    manager->LoadPrjTypes();
    type = manager->FindPrjType(1);
    CKVCategory* category = type ? type->FindCategoryById(2) : nullptr;
    if (!category) return;
    for (int i = 0; i < kTemplates; ++i) {
      std::unique_ptr<CXmlProject> project = category->CreateProject();
      for (int page = 0; project && page < project->GetPageCount(); ++page)
        for (int side = 0; side < project->GetPage(page)->GetSheetCount(); ++side)
          for (int t = 0; t < 3; ++t)
            project->GetPage(page)->GetSheet(side)->AddObject(
                std::make_unique<CDrawText>(CRect(100, 100 + 400 * t, 1900, 400 + 400 * t),
                                            t == 0 ? "Alles Gute zum Geburtstag, Nr. " + std::to_string(i)
                                                   : "Viele Grüße von uns allen"),
                true);
      const fs::path file = folders.Installed() / "Karten" / "k" / ("t" + std::to_string(i) + ".kdt");
      fs::create_directories(file.parent_path());
      if (project) project->SaveAs(file.string(), false, false);
    }
    sheet = std::make_unique<CAnalyseTemplatesPropSheet>(CAnalyseTemplatesPropSheet::kCaption);
    sheet->Create(nullptr, WS_POPUP | WS_CAPTION);
    page = &sheet->GetChangeTextPage();
    sheet->SetActivePage(page);
  }
  ~Catalogue() {
    sheet.reset();
    manager.reset();
    kv::templates::UninstallTemplateCatalogue();
  }
  fs::path InstalledFolder() const { return folders.Installed() / "Karten" / "k"; }
};

Catalogue& Shared() {
  static Catalogue catalogue;
  return catalogue;
}

void FindWalkOver300Templates(benchmark::State& state) {
  Catalogue& c = Shared();
  if (!c.page) return state.SkipWithError("no catalogue");
  size_t texts = 0;
  for (auto _ : state) {
    CATChangeTextPage::FindResult result;
    c.page->FindWalk(c.type, 0, false, result);
    texts = result.Entries().size();
  }
  state.counters["templates"] = double(texts);
}
BENCHMARK(FindWalkOver300Templates)->Unit(benchmark::kMillisecond);

void UnzipIndexOfTheSameArchives(benchmark::State& state) {
  const std::string command = "unzip -p '" + (Shared().InstalledFolder() / "*.kdt").string() + "' index.xml >/dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(UnzipIndexOfTheSameArchives)->Unit(benchmark::kMillisecond);

// Every run changes every template: the pair turns back and forth.
void ReplaceRunOver300Templates(benchmark::State& state) {
  Catalogue& c = Shared();
  if (!c.page) return state.SkipWithError("no catalogue");
  kv::test::TempDir out;
  bool forth = true;
  for (auto _ : state) {
    an::TextReport report;
    report.Open((out / "report.txt").string());
    c.page->ReplaceWalk(c.type, 0, report, {forth ? "Alles Gute" : "Herzlichen Glückwunsch"},
                        {forth ? "Herzlichen Glückwunsch" : "Alles Gute"}, false);
    forth = !forth;
  }
}
BENCHMARK(ReplaceRunOver300Templates)->Unit(benchmark::kMillisecond);

// The tools' floor of the same run: each archive's "index.xml" unpacked and zipped back
// into a copy of the archive.
void UnzipAndZipEachOfTheSameArchives(benchmark::State& state) {
  kv::test::TempDir work;
  const fs::path copies = work / "copies";
  fs::create_directories(copies);
  for (const auto& entry : fs::directory_iterator(Shared().InstalledFolder()))
    fs::copy_file(entry.path(), copies / entry.path().filename());
  const std::string command = "cd '" + copies.string() +
                              "' && for f in *.kdt; do unzip -p \"$f\" index.xml > index.xml && "
                              "zip -q \"$f\" index.xml; done";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(UnzipAndZipEachOfTheSameArchives)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
