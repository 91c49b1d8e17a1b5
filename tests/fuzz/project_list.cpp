// Feeds random and mutated project lists ("prjmgr.dat") to the title manager's list. The
// text "%DIR%" in the input stands for this run's folder, which holds one readable
// project ("projekt.kdp"). Whatever is read must be written and read back to the same
// entries; a list that is no list must be kept aside and replaced by an empty one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/KVCategory.h"
#include "document/PrjMgr.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"

namespace {

namespace fs = std::filesystem;

struct RunFolder {
  fs::path path = fs::temp_directory_path() / ("kv-fuzz-prjlist-" + std::to_string(::getpid()));
  RunFolder() { fs::create_directories(path); }
  ~RunFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& Folder() {
  static const RunFolder folder;
  return folder.path;
}

// One installed project type with one category, and a saved project of it.
class FuzzServices : public kv::ProductServices {
 public:
  FuzzServices() {
    type_.SetId(4);
    type_.SetName("CD");
    category_ = new CKVCategory("Etikett");
    category_->SetId(3);
    category_->SetPrjType(&type_);
    type_.GetBlankoCategories().AddTail(category_);
    kv::SetProductServices(this);
    std::unique_ptr<CXmlProject> project = category_->CreateProject();
    project->SaveAs((Folder() / "projekt.kdp").string(), false, false);
  }
  CPrjType* FindPrjType(int id) const override { return id == 4 ? const_cast<CPrjType*>(&type_) : nullptr; }

 private:
  CPrjType type_;
  CKVCategory* category_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder messages;
  static FuzzServices services;
  messages.Clear();
  std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t at = text.find("%DIR%"); at != std::string::npos; at = text.find("%DIR%", at))
    text.replace(at, 5, Folder().string());
  const fs::path list = Folder() / "prjmgr.dat";
  const fs::path kept = Folder() / "prjmgr.dat.bak";
  std::error_code ec;
  fs::remove(kept, ec);
  {
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    if (!out) return 0;
  }

  size_t entries = 0;
  {
    CPrjMgr manager(list.string());
    if (fs::exists(kept) && !manager.GetEntries().empty()) __builtin_trap();
    if (manager.GetProjects(0, {})->size() > manager.GetEntries().size()) __builtin_trap();
    manager.GetProjects(1, {"a", "Ä"});
    if (!manager.AddProject((Folder() / "projekt.kdp").string(), true)) __builtin_trap();
    entries = manager.GetEntries().size();
  }
  CPrjMgr reloaded(list.string());
  if (reloaded.GetEntries().size() != entries || fs::exists(Folder() / "prjmgr.dat.bak.bak")) __builtin_trap();
  return 0;
}
