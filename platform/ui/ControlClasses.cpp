/*
 * Puts the registration of the control classes behind one call, which runs each registration
 * function declared in ControlSupport.h in turn, from buttons to the grid.
 */
#include "platform/ui/ControlSupport.h"

namespace kv::ui {

void RegisterControlClasses() {
  RegisterButtonClass();
  RegisterStaticClass();
  RegisterEditClass();
  RegisterListBoxClass();
  RegisterComboBoxClass();
  RegisterScrollBarClass();
  RegisterTrackBarClass();
  RegisterUpDownClass();
  RegisterProgressClass();
  RegisterTabClass();
  RegisterToolTipClass();
  RegisterTreeViewClass();
  RegisterListViewClass();
  RegisterRichEditClass();
  RegisterMonthCalClass();
  RegisterDateTimePickClass();
  RegisterDialogClass();
  RegisterGridClass();
}

}  // namespace kv::ui
