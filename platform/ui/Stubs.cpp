/*
 * Both menu item functions do nothing and leave their structures untouched.
 */
#include "platform/ui/WindowCore.h"
namespace kv::ui {
void DrawMenuItem(CWnd*, LPDRAWITEMSTRUCT) {}
void MeasureMenuItem(CWnd*, LPMEASUREITEMSTRUCT) {}
}
