#pragma once
// Helpers of the project-file tests: the shipped project types as the installation's
// types, sides filled with shapes and polygons, and the project's content as text for
// comparing a saved project with the one loaded back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "ProductTestSupport.h"
#include "albums/ImageItems.h"
#include "document/CategoryKinds.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/User.h"
#include "document/XmlProject.h"
#include "document/XmlProjectFile.h"
#include "document/XmlSheet.h"
#include "foundation/ZipArchive.h"
#include "pageobjects/DrawPicture.h"
#include "tests/support/TestPaths.h"

namespace kv::test {

// The type archives staged beside the program, answered by id as the installed types.
class ShippedTypes : public ProductServices {
 public:
  ShippedTypes() : folders_(kv::test::BinDir()) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kv::test::BinDir() / "Types", ec)) {
      if (entry.path().extension() != ".zip") continue;
      std::unique_ptr<CPrjType> type = CreatePrjType(entry.path().string());
      if (type) types_[type->GetId()] = std::move(type);
    }
    SetProductServices(this);
  }
  ~ShippedTypes() override { SetProductServices(nullptr); }
  CPrjType* FindPrjType(int id) const override {
    const auto found = types_.find(id);
    return found == types_.end() ? nullptr : found->second.get();
  }
  // Every category of every type, blank paper first.
  std::vector<CKVCategory*> Categories() const {
    std::vector<CKVCategory*> all;
    for (const auto& [id, type] : types_)
      for (bool blanko : {true, false})
        for (int i = 0; i < type->GetCategories(blanko).GetCount(); ++i) all.push_back(type->GetCategories(blanko).GetAt(i));
    return all;
  }

 private:
  DataFolders folders_;
  std::map<int, std::unique_ptr<CPrjType>> types_;
};

// A card of the first shipped category whose side shows the photo file `photo` in a
// picture object, saved as "Fotokarte" in `folder`: its path, empty when the types are not
// staged or the card could not be saved.
inline fs::path SavePhotoCard(const fs::path& folder, const fs::path& photo) {
  ShippedTypes shipped;
  if (shipped.Categories().empty()) return {};
  CKVCategory* category = shipped.Categories().front();
  const fs::path path = folder / ("Fotokarte." + category->GetPrjType()->GetProjectExtension());
  std::unique_ptr<CXmlProject> card = category->CreateProject();
  CXmlSheet* sheet = card ? card->GetCurrentSheet() : nullptr;
  if (!sheet) return {};
  const CSize side = sheet->GetSize();
  auto picture = std::make_unique<CDrawPicture>(CRect(side.cx / 5, side.cy / 5, side.cx / 2, side.cy / 2),
                                                std::make_unique<CPictureKVObj>(photo.string()));
  if (!sheet->AddObject(std::move(picture), true) || !card->SaveAs(path.string(), false, false)) return {};
  return path;
}

// Every shape kind and a polygon, two of them sharing a gradient.
inline const char* ShapesSideText() {
  return R"(<page><background color="15790320"/><objects>
<object type="rectangle" borderWidth="2" brushColor="255" fill="true"><position left="10" top="10" right="110" bottom="60" angle="300"/><fill_effect id="2" color1="255" color2="16711680"/></object>
<object type="RoundRectangle" borderWidth="0" fill="false"><position left="120" top="10" right="220" bottom="60"/><properties roundnessX="30" roundnessY="16"/></object>
<object type="ellipse"><position left="10" top="70" right="110" bottom="120"/></object>
<object type="line" borderWidth="5"><position left="300" top="200" right="120" bottom="70"/></object>
<object type="polygon" borderWidth="0" brushColor="255" fill="true"><position left="100" top="200" right="300" bottom="390"/><fill_effect id="2" color1="255" color2="16711680"/><properties><points count="3" alloc_count="10" fillmode="1"><point x="100" y="200"/><point x="300" y="200"/><point x="200" y="390"/></points></properties></object>
</objects></page>)";
}

inline void FillWithShapes(CXmlProject& project) {
  for (const auto& page : project.GetPageList()) {
    for (int i = 0; i < page->GetSheetCount(); ++i) {
      XmlDocument keep;
      const GlobalMemory block = GlobalMemory::CopyOf(std::string(ShapesSideText()));
      keep = LoadXmlDocumentFromMemory(block, block.Size());
      page->GetSheet(i)->ReadXml(GetRootElement(keep));
    }
  }
}

// Everything a project file holds, as one text: properties, category, user and sides.
inline std::string ProjectContent(const CXmlProject& project) {
  XmlScratch scratch;
  std::string text = project.GetTitle() + "|" + project.GetSubject() + "|" + project.GetAuthor() + "|" +
                     project.GetCompany() + "|" + project.GetKeywords() + "|" + project.GetComments() + "|" +
                     project.GetVersion() + "|" + project.GetPreviewFileName() + "." + project.GetPreviewExtension();
  if (const auto* category = dynamic_cast<const CKVCategory*>(project.GetCategory()))
    text += "|category " + category->GetName();
  if (const CUser* user = project.GetUser())
    for (int i = 0; i < user->GetFieldList()->GetCount(); ++i) text += "|" + user->GetFieldValueAt(i);
  for (const auto& page : project.GetPageList())
    text += "\nunit " + std::to_string(page->GetUnitId()) + ": " + scratch.Text(page->WriteXml(scratch.doc));
  return text;
}

// The entry of a saved archive.
inline std::string EntryOf(const fs::path& archive, const std::string& name) {
  ZipReader reader(archive);
  std::string bytes;
  EXPECT_TRUE(reader.ReadEntry(name, bytes, uint64_t{1} << 30)) << archive << " " << name;
  return bytes;
}

// A project archive with the given "index.xml" text and further entries.
inline void WriteProjectFile(const fs::path& path, const std::string& index, std::vector<ZipEntryData> more = {}) {
  more.insert(more.begin(), ZipEntryData{"index.xml", index});
  ASSERT_TRUE(WriteZipArchive(path, more));
}

}  // namespace kv::test
