#pragma once
// The separator a user field puts between the parts of a composite user-data item.
#include <string>

#include "undo/ObjValueCommand.h"

namespace UndoRedo {

class CUserDataSeparatorCommand : public CObjValueCommand<std::string> {
  DECLARE_DYNAMIC(CUserDataSeparatorCommand)

 public:
  CUserDataSeparatorCommand(CDrawObj* field, const std::string& separator)
      : CObjValueCommand(field, separator, std::string(), ValueCapture::OnDo, "Trennzeichen geändert") {}
  std::string GetLabel() const override { return "Trennzeichen geändert"; }

 protected:
  bool Accepts(CDrawObj& object) const override;
  std::string Read(const CDrawObj& object) const override;
  void Apply(CDrawObj& object, const std::string& separator, bool) override;
};

}  // namespace UndoRedo
