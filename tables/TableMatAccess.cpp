// Tables take mats like the objects of the page-object library: the mat command of the
// undo library reaches them through the access installed here when the library loads.
#include <memory>

#include "tables/DrawTable.h"
#include "undo/ItemCommands.h"

namespace {

bool DetachTableMat(CDrawObj& object, std::unique_ptr<kv::MatItem>& mat) {
  auto* table = dynamic_cast<CDrawTable*>(&object);
  if (!table) return false;
  mat = table->DetachFrameItem();
  return true;
}

bool SetTableMat(CDrawObj& object, std::unique_ptr<kv::MatItem> mat) {
  auto* table = dynamic_cast<CDrawTable*>(&object);
  if (!table) return false;
  table->SetFrameItem(std::move(mat));
  return true;
}

const bool kTableMatAccessInstalled = [] {
  UndoRedo::CMatCommand::SetExtraMatAccess({&DetachTableMat, &SetTableMat});
  return true;
}();

}  // namespace
