#pragma once
// One shape of the program's shape registry: a list of shape units, each a vector picture
// (a metafile), kept in the order they were added. The shape owns its units.
#include <memory>
#include <vector>

#include "foundation/Metafile.h"
#include "platform/Archive.h"

class CShape : public CObject {
 public:
  CShape() = default;
  ~CShape() override;
  CShape(const CShape&) = delete;
  CShape& operator=(const CShape&) = delete;

  // Takes the picture as the next unit; a metafile without a picture is refused (false).
  bool AddUnit(std::unique_ptr<CMetafile> unit);
  int GetUnitCount() const { return int(m_units.size()); }
  // The unit at the 0-based index, or null.
  const CMetafile* GetUnit(int index) const;

 private:
  std::vector<std::unique_ptr<CMetafile>> m_units;
};
