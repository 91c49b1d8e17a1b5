// The window classes every program window can use without registering one: the
// default class of windows made with a null class name, and the dialog class.
#include "platform/ui/WindowCore.h"

namespace kv::ui {

void RegisterControlClasses();

CWnd* MakeDefaultObject(const WindowClass& cls) { return cls.MakeObject(); }

void RegisterStandardClasses() {
  RegisterClassObject(std::make_unique<WindowClass>("AfxWnd", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                                    IDC_ARROW, kNoBackground));
  RegisterClassObject(std::make_unique<WindowClass>("AfxFrameOrView", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                                    IDC_ARROW, GetSysColor(COLOR_WINDOW)));
  RegisterControlClasses();
}

}  // namespace kv::ui
