#include "platform/ui/ControlSupport.h"

namespace kv::ui {

void RegisterControlClasses() {
  RegisterButtonClass();
  RegisterStaticClass();
  RegisterEditClass();
  RegisterListBoxClass();
}

}  // namespace kv::ui
