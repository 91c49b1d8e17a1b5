#pragma once
// A project type "Karten" of the tests' own: an installed data folder and a user data
// folder, the type archive, a category file with one two-sided A4 category (id 2) and a
// design-paper category (id 7), an object manager that reads them, and the template
// catalogue installed. Templates are made through the project classes themselves.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "tests/document/ProductTestSupport.h"

namespace kv::test {

inline const char* kTestTypeIndex =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n"
    "<Type version=\"1.0\" id=\"1\" name=\"Karten\" tpl_ext=\"kdt\" prj_ext=\"kdp\" tpl_family_ext=\"kdf\" "
    "data_path=\"\\Karten\" blanko_dat_file=\"\\Category.dat\" dp_dat_file=\"\\dp.dat\" "
    "reg_install_key=\"InstKartenTest\"/>\n";

class CatalogueFixture : public ::testing::Test {
 protected:
  // `albums` is the content of the blank-paper category (album elements).
  void MakeType(const std::string& albums = "") {
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "InstKartenTest", 0);
    std::string index = kTestTypeIndex;
    if (typeId_ != 1) index.replace(index.find("id=\"1\""), 6, "id=\"" + std::to_string(typeId_) + "\"");
    WriteTypeArchive(folders_.Installed() / "Types" / "karten.zip", index);
    WriteFile(folders_.Installed() / "Karten" / "Category.dat",
              CategoryFile("<category id=\"2\" name=\"Karte A4\" size_x=\"2100\" size_y=\"2970\" verso=\"true\" " +
                           categoryAttributes_ +
                           ">"
                           "<SHEETS><SHEET id=\"0\" name=\"Karte\"/></SHEETS>" +
                           albums + "</category>"));
    WriteFile(folders_.Installed() / "Karten" / "dp.dat",
              CategoryFile("<category id=\"7\" name=\"Papier\" size_x=\"2100\" size_y=\"2970\">"
                           "<SHEETS><SHEET id=\"0\" name=\"Blatt\"/></SHEETS>" +
                           designAlbums_ + "</category>"));
    kv::templates::InstallTemplateCatalogue();
    manager_ = std::make_unique<CKVObjMgr>(&settings_, folders_.Installed() / "none.ini");
    ASSERT_TRUE(manager_->LoadPrjTypes());
    type_ = manager_->FindPrjType(typeId_);
    ASSERT_NE(type_, nullptr);
    category_ = type_->FindCategoryById(2);
    ASSERT_NE(category_, nullptr);
  }
  void TearDown() override {
    manager_.reset();
    kv::templates::UninstallTemplateCatalogue();
  }
  // The installed file of a relative template path ("\karten\tpl0").
  fs::path InstalledTemplate(const std::string& path) const { return Installed(path + ".kdt"); }
  fs::path Installed(std::string relative) const {
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return folders_.Installed() / "Karten" / relative.substr(relative.front() == '/' ? 1 : 0);
  }
  fs::path User(std::string relative) const {
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return folders_.User() / "Karten" / relative.substr(relative.front() == '/' ? 1 : 0);
  }
  // Writes a template of the category with the subject and title at the installed path.
  void MakeTemplate(const std::string& path, const std::string& subject, const std::string& title = "Vorlage") {
    std::unique_ptr<CXmlProject> project = category_->CreateProject();
    ASSERT_NE(project, nullptr);
    project->SetSubject(subject);
    project->SetTitle(title);
    const fs::path file = InstalledTemplate(path);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(project->SaveAs(file.string(), false, false)) << file;
  }
  // Every installed file with its bytes, to show that nothing wrote to them.
  std::map<fs::path, std::string> InstalledBytes() const {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folders_.Installed()))
      if (entry.is_regular_file()) files[entry.path()] = ReadFile(entry.path());
    return files;
  }
  CTplAlbum* Album(int index = 0) const {
    return dynamic_cast<CTplAlbum*>(category_->GetAlbumList().at(size_t(index)).get());
  }

  // The id of the project type (some tools look for a type by its id).
  int typeId_ = 1;
  // Further attributes of the blank-paper category.
  std::string categoryAttributes_;
  // Album elements of the design-paper category.
  std::string designAlbums_;
  DataFolders folders_;
  TempDir settingsDir_;
  kv::SettingsStore settings_{settingsDir_ / "settings"};
  std::unique_ptr<CKVObjMgr> manager_;
  CPrjType* type_ = nullptr;
  CKVCategory* category_ = nullptr;
};

}  // namespace kv::test

namespace fs = std::filesystem;
