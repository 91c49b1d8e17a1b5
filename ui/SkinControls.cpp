#include "ui/SkinControls.h"

#include "ui/XMLAniButton.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLMenuButton.h"

namespace kv {

void RegisterSkinnedControls() {
  RegisterSkinnedButtons();
  RegisterSkinnedMenuButton();
  RegisterAnimatedButtons();
}

}  // namespace kv
