/*
 * Changes a user field's separator; Accepts admits only CDrawUserData objects, which the unchecked
 * casts in Read and Apply rely on.
 */
#include "undo/UserDataCommands.h"

#include "pageobjects/DrawUserData.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CUserDataSeparatorCommand, CCommand)

bool CUserDataSeparatorCommand::Accepts(CDrawObj& object) const {
  return dynamic_cast<CDrawUserData*>(&object) != nullptr;
}

std::string CUserDataSeparatorCommand::Read(const CDrawObj& object) const {
  return static_cast<const CDrawUserData&>(object).GetSeparator();
}

void CUserDataSeparatorCommand::Apply(CDrawObj& object, const std::string& separator, bool) {
  auto& field = static_cast<CDrawUserData&>(object);
  field.SetSeparator(separator);
  // A field without a sheet still gets the separator; there is just nothing to mark.
  if (auto* sheet = field.GetSheet()) sheet->SetModified(true);
}

}  // namespace UndoRedo
