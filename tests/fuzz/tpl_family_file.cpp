// Feeds random and mutated template family files to the family reader. Whatever reads is
// written again and must read back to the same folder, name and templates; damaged files
// must fail quietly, never crash or allocate without bound.
#include <cstddef>
#include <cstdint>

#include "FuzzCatalogueSupport.h"
#include "templates/catalogue/XmlTplFamily.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::fuzz::CatalogueWorld& world = kv::fuzz::Catalogue();
  std::error_code ec;
  std::filesystem::remove_all(world.dir / "data", ec);
  kv::fuzz::WriteCatalogueFile(world.Program() / "Karten" / "fam.kdf",
                               std::string(reinterpret_cast<const char*>(data), size));
  CXmlTplFamily family("\\fam", world.album, false);
  const int counted = family.GetTemplateCount();
  if (!family.Read(false)) return 0;
  // A template listed twice is taken once.
  if (family.GetLoadedCount() > counted) __builtin_trap();
  family.GetFullPath(family.GetMasterPath());
  family.MakeNewTemplatePath();
  if (!family.Write()) return 0;
  CXmlTplFamily back("\\fam", world.album, false);
  if (!back.Read(false)) __builtin_trap();
  if (back.GetName() != family.GetName() || back.GetFolder() != family.GetFolder() ||
      back.GetTemplateList() != family.GetTemplateList())
    __builtin_trap();
  return 0;
}
