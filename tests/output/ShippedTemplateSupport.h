#pragma once
// The template files staged beside the program, and one of them loaded as a project.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "tests/support/TestPaths.h"

namespace kv::test {

// Every template file of every product below the program folder, in name order.
inline std::vector<std::filesystem::path> ShippedTemplateFiles() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const char* folder : {"Drucksachen", "CD", "Buecher", "Kalender", "Zeitungen"}) {
    const fs::path root = kv::test::BinDir() / folder;
    if (!fs::is_directory(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      if (entry.is_regular_file() &&
          (extension == ".kdt" || extension == ".kbt" || extension == ".kkt" || extension == ".kzt"))
        files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A template file as a new project of its category; null when it does not load.
inline std::unique_ptr<CXmlProject> LoadTemplate(const std::filesystem::path& file) {
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  if (!CXmlProject::ReadFileHeader(file.string(), type, category) || !category) return nullptr;
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  if (!project->Load(file.string(), false, true)) return nullptr;
  return project;
}

}  // namespace kv::test
