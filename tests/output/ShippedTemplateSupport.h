#pragma once
// The template files staged beside the program, and one of them loaded as a project; the
// shipped data as the program finds it, and "PDF Datei..." as the program has it.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PdfExport.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "foundation/ExtMgr.h"
#include "output/PDFExportDlg.h"
#include "platform/Settings.h"
#include "templates/catalogue/TplAlbum.h"
#include "tests/document/ProductTestSupport.h"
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

// The data staged beside the program as the program finds it, for the life of the object:
// the data folders, the template catalogue and an object manager that reads the default
// settings into `settings`; what it loads (project types, occasions) is the caller's choice.
class ShippedData {
 public:
  explicit ShippedData(kv::SettingsStore& settings) : folders_(BinDir()) {
    kv::templates::InstallTemplateCatalogue();
    manager_ = std::make_unique<CKVObjMgr>(&settings, BinDir() / "DefaultSettings.ini");
  }
  ~ShippedData() {
    manager_.reset();
    kv::templates::UninstallTemplateCatalogue();
  }
  ShippedData(const ShippedData&) = delete;
  ShippedData& operator=(const ShippedData&) = delete;
  CKVObjMgr* Manager() const { return manager_.get(); }
  const DataFolders& Folders() const { return folders_; }

 private:
  DataFolders folders_;
  std::unique_ptr<CKVObjMgr> manager_;
};

// "PDF Datei..." while the object lives: the picture plug-ins beside the program (the
// sides go into the file as JPEG pictures) and the PDF writer.
class PdfExportReady {
 public:
  PdfExportReady() {
    host_.LoadPlugins(BinDir());
    kv::SetPdfImageWriter(&WritePdfImagePages);
  }
  ~PdfExportReady() { kv::SetPdfImageWriter({}); }
  PdfExportReady(const PdfExportReady&) = delete;
  PdfExportReady& operator=(const PdfExportReady&) = delete;

 private:
  CExtMgr host_;
};

}  // namespace kv::test
