/*
 * Builds a small catalogue on disk and loads it once per process, on the first call of
 * Catalogue(). SetUpCatalogue redirects the folders and the message presenter first, then writes
 * the type archive and category file, and only then lets the object manager read them. The
 * resulting CatalogueWorld is shared by every later call, so changes one input makes to it are
 * still there for the next.
 */
#pragma once
// Shared set-up of the template catalogue's fuzz targets: a program folder and user
// folders of their own holding one project type "Karten" (id 1, folder "\Karten") with a
// category of id 2 and an album "Grüße", an object manager that reads it, the catalogue
// installed, and message boxes that go nowhere.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "templates/catalogue/TplAlbum.h"

namespace kv::fuzz {

class CatalogueSilentMessages : public kv::MessagePresenter {
 public:
  int Show(const kv::MessageRequest& request) override { return kv::DefaultAnswer(request.type); }
};

struct CatalogueWorld {
  std::filesystem::path dir;
  std::unique_ptr<kv::SettingsStore> settings;
  std::unique_ptr<CKVObjMgr> manager;
  // These three are found through the manager and never freed here; do not use them once the
  // manager is gone.
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  CTplAlbum* album = nullptr;

  std::filesystem::path Program() const { return dir / "program"; }

  CatalogueWorld() = default;
  CatalogueWorld(const CatalogueWorld&) = delete;
  CatalogueWorld& operator=(const CatalogueWorld&) = delete;
  ~CatalogueWorld() {
    // The manager holds a raw pointer to the settings and was loaded from files in dir, so it goes
    // before both. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    manager.reset();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

inline void WriteCatalogueFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void SetUpCatalogue(CatalogueWorld& w) {
  // The process id keeps fuzzers running side by side out of each other's folders.
  w.dir = std::filesystem::temp_directory_path() / ("kv-fuzz-catalogue-" + std::to_string(::getpid()));
  for (const char* sub : {"program", "data", "config"}) std::filesystem::create_directories(w.dir / sub);
  ::setenv("XDG_DATA_HOME", (w.dir / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (w.dir / "config").c_str(), 1);
  kv::SetProgramFolder(w.dir / "program");
  static CatalogueSilentMessages silent;
  kv::SetMessagePresenter(&silent);
  // The same key is named as reg_install_key in the index.xml below, so the two must change
  // together.
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "InstKartenFuzz", 0);
  std::filesystem::create_directories(w.Program() / "Types");
  kv::WriteZipArchive(w.Program() / "Types" / "karten.zip",
                      {{"index.xml",
                        "<Type id=\"1\" name=\"Karten\" tpl_ext=\"kdt\" prj_ext=\"kdp\" tpl_family_ext=\"kdf\" "
                        "data_path=\"\\Karten\" blanko_dat_file=\"\\Category.dat\" "
                        "reg_install_key=\"InstKartenFuzz\"/>"}});
  // The path follows from the type's data_path and blanko_dat_file: "\Karten" plus "\Category.dat"
  // gives Karten/Category.dat below the program folder.
  WriteCatalogueFile(w.Program() / "Karten" / "Category.dat",
                     "<categories><category id=\"2\" name=\"Karte\" size_x=\"2100\" size_y=\"2970\">"
                     "<SHEETS><SHEET id=\"0\" name=\"Karte\"/></SHEETS><album name=\"Gr&#252;&#223;e\"/>"
                     "</category></categories>");
  kv::templates::InstallTemplateCatalogue();
  w.settings = std::make_unique<kv::SettingsStore>(w.dir / "config" / "fuzz-settings");
  w.manager = std::make_unique<CKVObjMgr>(w.settings.get(), w.Program() / "none.ini");
  w.manager->LoadPrjTypes();
  w.type = w.manager->FindPrjType(1);
  w.category = w.type ? w.type->FindCategoryById(2) : nullptr;
  if (w.category && !w.category->GetAlbumList().empty())
    w.album = dynamic_cast<CTplAlbum*>(w.category->GetAlbumList().front().get());
  // One check covers the whole chain: a missing type, category or album, or a first album of
  // another class, leaves album null. Stopping here keeps a broken set-up from passing as a quiet
  // run.
  if (!w.album) __builtin_trap();
  std::filesystem::create_directories(w.Program() / "Occasions");
}

inline CatalogueWorld& Catalogue() {
  static CatalogueWorld world;
  // Initialised after world, which is filled in place because it cannot be copied; the comma
  // expression only turns the void call into a value.
  static const bool ready = (SetUpCatalogue(world), true);
  (void)ready;
  return world;
}

}  // namespace kv::fuzz
