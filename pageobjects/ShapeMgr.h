#pragma once
// The program's registry of shapes (CShape, Shape.h): one list of pointers to shapes, which
// it does not own (emptying it deletes none). The application creates the single registry at start-up,
// after the object manager has loaded the resource and project types and the occasions and
// before the print manager, asks it to load, and deletes it at shut-down.
#include <memory>
#include <vector>

#include "platform/Archive.h"

class CShape;

class CShapeMgr : public CObject {
 public:
  // Becomes the single instance.
  CShapeMgr();
  ~CShapeMgr() override;
  CShapeMgr(const CShapeMgr&) = delete;
  CShapeMgr& operator=(const CShapeMgr&) = delete;

  // The single registry, or null before start-up created it and after shut-down.
  static CShapeMgr* Instance();

  // No shapes are shipped: the list stays empty and the answer is true.
  bool LoadShapes();

  const std::vector<CShape*>& GetShapes() const { return m_shapes; }

 private:
  std::vector<CShape*> m_shapes;
};

namespace kv {

// The start-up step: makes the page-object kinds known, creates the registry and lets it
// load. The application keeps the result until shut-down.
std::unique_ptr<CShapeMgr> CreateShapeRegistry();

}  // namespace kv
