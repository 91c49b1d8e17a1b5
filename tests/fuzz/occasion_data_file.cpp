// Feeds random and mutated occasion data files to the occasion tree reader. A tree that
// reads is written again and must read back to the same file; damaged files leave the tree
// empty, never crash.
#include <cstddef>
#include <cstdint>

#include "FuzzCatalogueSupport.h"
#include "albums/Occasion.h"
#include "foundation/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::fuzz::CatalogueWorld& world = kv::fuzz::Catalogue();
  static const bool archived =
      kv::WriteZipArchive(world.Program() / "Occasions" / "feier.zip",
                          {{"index.xml", "<Type id=\"1\" name=\"Feier\" dat_file=\"feier.xml\"/>"}});
  if (!archived) __builtin_trap();
  // The save writes the user's copy of the data file and nothing else; it goes before each
  // input so that the program's file is read. Only that file is removed: removing the whole
  // folder tree per input cost a sixth of the run.
  static const std::filesystem::path saved =
      world.dir / "data" / kv::AppMaker() / kv::AppProduct() / "Occasions" / "feier.xml";
  std::error_code ec;
  std::filesystem::remove(saved, ec);
  kv::fuzz::WriteCatalogueFile(world.Program() / "Occasions" / "feier.xml",
                               std::string(reinterpret_cast<const char*>(data), size));
  COccasion occasion((world.Program() / "Occasions" / "feier.zip").string(), world.manager.get());
  for (const COccPrjType* type : occasion.GetPrjTypes()) {
    type->GetName();
    for (const COccCategory* category : type->GetCategories()) {
      category->GetName();
      for (const COccTplAlbum* album : category->GetAlbums()) {
        album->FindTplAlbum();
        for (const COccTplFamily* family : album->GetFamilies()) {
          family->GetMasterPath();
          family->GetPageSize();
        }
      }
    }
  }
  if (!world.manager->SavePrjTypesXml(&occasion)) return 0;
  const std::string first = [&] {
    std::ifstream in(saved, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  COccasion back((world.Program() / "Occasions" / "feier.zip").string(), world.manager.get());
  if (back.GetPrjTypes().size() != occasion.GetPrjTypes().size()) __builtin_trap();
  if (!world.manager->SavePrjTypesXml(&back)) __builtin_trap();
  std::ifstream again(saved, std::ios::binary);
  if (std::string(std::istreambuf_iterator<char>(again), {}) != first) __builtin_trap();
  return 0;
}
