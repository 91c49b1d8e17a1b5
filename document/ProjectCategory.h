#pragma once
// What the project model needs of the product category a project belongs to: its units
// (one sheet of paper each), whether its sheets are printed on both sides, their size and
// contour, the preview extension, and empty projects of its kind. The category of the
// product data implements it.
#include <memory>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class CXmlProject;

namespace kv {

class ProjectCategory {
 public:
  virtual ~ProjectCategory() = default;
  // Two printable sides per sheet of paper.
  virtual bool IsVerso() const = 0;
  // The ids of the category's units, in unit order.
  virtual std::vector<int> GetUnitIds() const = 0;
  // Size of a sheet of paper of the unit, in tenths of a millimetre.
  virtual CSize GetSize(int unitId) const = 0;
  virtual std::string GetContourFullPath(int unitId) const = 0;
  virtual std::string GetPreviewExtension() const = 0;
  // The category's preview size in pixels.
  virtual CSize GetPreviewSize() const = 0;
  // A new project of the category's kind, without pages; owned by the caller.
  virtual std::unique_ptr<CXmlProject> CreateEmptyProject() const = 0;
};

}  // namespace kv
