#pragma once
// Book projects of a chosen number of sides and page size, for the player's tests.
#include <memory>
#include <string>
#include <vector>

#include "document/ProjectCategory.h"
#include "document/ProjectKinds.h"

namespace kv::test {

// One side per sheet of paper, so the side count is the unit count.
class SidesCategory : public kv::ProjectCategory {
 public:
  SidesCategory(int sides, CSize size) : sides_(sides), size_(size) {}
  bool IsVerso() const override { return false; }
  std::vector<int> GetUnitIds() const override {
    std::vector<int> ids;
    for (int i = 0; i < sides_; ++i) ids.push_back(100 + i);
    return ids;
  }
  CSize GetSize(int) const override { return size_; }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  CSize GetPreviewSize() const override { return CSize(250, 176); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override {
    auto project = std::make_unique<CBookProject>();
    project->SetCategory(const_cast<SidesCategory*>(this));
    return project;
  }

 private:
  int sides_;
  CSize size_;
};

// A book of `sides` sides of `size` (tenths of a millimetre).
struct SidesBook {
  SidesBook(int sides, CSize size = CSize(2100, 1480)) : category(sides, size), project(&category) {}
  SidesCategory category;
  CBookProject project;
};

}  // namespace kv::test
