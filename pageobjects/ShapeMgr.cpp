/*
 * Keeps a global pointer to the registry, set by the constructor and cleared by the destructor;
 * the start-up function registers the page-object kinds before it builds one.
 */
#include "pageobjects/ShapeMgr.h"

#include "pageobjects/ShapeKinds.h"

namespace {
CShapeMgr* g_shapeMgr = nullptr;
}  // namespace

CShapeMgr::CShapeMgr() {
  m_shapes.reserve(10);
  g_shapeMgr = this;
}

CShapeMgr::~CShapeMgr() {
  m_shapes.clear();
  // A newer registry may have taken the pointer over; then it must stay.
  if (g_shapeMgr == this) g_shapeMgr = nullptr;
}

CShapeMgr* CShapeMgr::Instance() { return g_shapeMgr; }

bool CShapeMgr::LoadShapes() { return true; }

namespace kv {

std::unique_ptr<CShapeMgr> CreateShapeRegistry() {
  RegisterShapeKinds();
  auto registry = std::make_unique<CShapeMgr>();
  registry->LoadShapes();
  return registry;
}

}  // namespace kv
