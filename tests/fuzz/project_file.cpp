// Feeds random and mutated project files to the project reader. The first byte chooses the
// form: the raw bytes as the project archive, or an archive whose "index.xml" is the rest.
// Whatever loads is written again and read back. Damaged files must fail with a message,
// never crash, allocate without bound or change the project they are loaded into.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "document/XmlProjectFile.h"
#include "foundation/Xml.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzScratchFiles.h"

namespace {

// A folder of this run's own, removed when the run ends.
struct RunFolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("kv-fuzz-project-" + std::to_string(::getpid()));
  RunFolder() { std::filesystem::create_directories(path); }
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::filesystem::path& Folder() {
  static const RunFolder folder;
  return folder.path;
}

// One installed project type (id 1) with a category of id 3 named "Karte", so files that
// name them get past the kind check.
class FuzzServices : public kv::ProductServices {
 public:
  FuzzServices() {
    type_.SetId(1);
    type_.SetName("Karten");
    auto* category = new CKVCategory("Karte");
    category->SetId(3);
    category->SetPrjType(&type_);
    type_.GetBlankoCategories().AddTail(category);
    kv::SetProductServices(this);
  }
  CPrjType* FindPrjType(int id) const override { return id == 1 ? const_cast<CPrjType*>(&type_) : nullptr; }

 private:
  CPrjType type_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder messages;
  static FuzzServices services;
  messages.Clear();
  if (size < 1) return 0;
  const std::string path = (Folder() / "projekt.kvp").string();
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    if (!kv::fuzz::WriteScratchFile(path, rest)) return 0;
  } else if (!kv::fuzz::WriteScratchZip(path, {{"index.xml", rest}, {"thumb.jpg", rest.substr(0, 64)}})) {
    return 0;
  }

  CXmlProject project;
  project.SetTitle("vorher");
  if (!project.Load(path, false, true)) {
    // A failed load leaves the project as it was.
    if (project.GetTitle() != "vorher" || project.GetPageCount() != 0 || !project.GetPathName().empty()) __builtin_trap();
  } else {
    project.Initialize(0, -1, nullptr);
    std::string index;
    if (kv::BuildProjectIndex(project, true, index)) {
      const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(index);
      XmlDocument doc = LoadXmlDocumentFromMemory(block, index.size());
      if (!GetRootElement(doc)) __builtin_trap();
    }
  }
  CXmlProject listed;
  listed.LoadProperties(path);
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  CXmlProject::ReadFileHeader(path, type, category);
  return 0;
}
