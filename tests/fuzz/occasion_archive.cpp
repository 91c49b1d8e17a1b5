// Feeds random and mutated occasion archives to the occasion reader. The first byte
// chooses the form: the raw bytes as the archive, or an archive whose "index.xml" is the
// rest beside a preview entry made of the same bytes. What loads is saved into the user's
// copy and must load again with the same description.
#include <cstddef>
#include <cstdint>

#include "FuzzCatalogueSupport.h"
#include "albums/Occasion.h"
#include "foundation/PictureInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  kv::fuzz::CatalogueWorld& world = kv::fuzz::Catalogue();
  std::error_code ec;
  std::filesystem::remove_all(world.dir / "data", ec);
  const std::filesystem::path path = world.Program() / "Occasions" / "anlass.zip";
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    kv::fuzz::WriteCatalogueFile(path, rest);
  } else {
    std::filesystem::create_directories(path.parent_path());
    if (!kv::WriteZipArchive(path, {{"index.xml", rest}, {"preview_u.bmp", rest}, {"preview_df.bmp", "BM"}})) return 0;
  }
  COccasion occasion(path.string(), world.manager.get());
  for (const bool selected : {false, true})
    for (const bool hover : {false, true})
      if (const CPictureInfo* picture = occasion.GetPreview(selected, hover)) picture->GetWidth();
  std::unique_ptr<COccasion> copy = occasion.Clone();
  if (copy->GetKeywords() != occasion.GetKeywords()) __builtin_trap();
  if (occasion.GetId() == -1 && occasion.GetName().empty()) return 0;
  if (!occasion.Save()) return 0;
  COccasion back(occasion.GetPath(), world.manager.get());
  if (back.GetName() != occasion.GetName() || back.GetKeywords() != occasion.GetKeywords() ||
      back.GetId() != occasion.GetId() || back.GetDatFile() != occasion.GetDatFile())
    __builtin_trap();
  return 0;
}
