#include "platform/ui/WindowCore.h"
namespace kv::ui {
void RegisterControlClasses() {}
void RelayToolTipMouse(WindowCore&, QPoint) {}
void DrawMenuItem(CWnd*, LPDRAWITEMSTRUCT) {}
void MeasureMenuItem(CWnd*, LPMEASUREITEMSTRUCT) {}
}
namespace kv::ui {
std::string CurrentToolTipText() { return {}; }
void NoteModalAction(std::function<void()>) {}
}
intptr_t CWnd::OnToolHitTest(CPoint, TOOLINFO*) const { return -1; }
