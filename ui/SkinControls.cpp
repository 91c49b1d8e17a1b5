#include "ui/SkinControls.h"

#include "ui/XMLBitmapButton.h"
#include "ui/XMLEdit.h"

namespace kv {

void RegisterSkinnedControls() {
  RegisterSkinnedButtons();
  RegisterSkinnedEdit();
}

}  // namespace kv
