/*
 * Stores the pictures a shape owns, refusing null or invalid ones on adding and answering null for
 * out-of-range indexes.
 */
#include "pageobjects/Shape.h"

CShape::~CShape() = default;

bool CShape::AddUnit(std::unique_ptr<CMetafile> unit) {
  if (!unit || !unit->IsValid()) return false;
  m_units.push_back(std::move(unit));
  return true;
}

const CMetafile* CShape::GetUnit(int index) const {
  return index >= 0 && index < GetUnitCount() ? m_units[size_t(index)].get() : nullptr;
}
