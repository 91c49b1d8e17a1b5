#include "platform/ui/WindowCore.h"
namespace kv::ui {
void RelayToolTipMouse(WindowCore&, QPoint) {}
void DrawMenuItem(CWnd*, LPDRAWITEMSTRUCT) {}
void MeasureMenuItem(CWnd*, LPMEASUREITEMSTRUCT) {}
}
namespace kv::ui {
std::string CurrentToolTipText() { return {}; }
}
intptr_t CWnd::OnToolHitTest(CPoint, TOOLINFO*) const { return -1; }
