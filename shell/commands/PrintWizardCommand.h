#pragma once
// "Druck Assistent..." in the file menus of type and template selection: the calendar
// print wizard for the product type whose products carry the wizard's album.
#include "platform/ui/Wnd.h"

namespace kv::shell {
constexpr UINT kCmdPrintWizard = 2019;
// True when `id` is the wizard's command; `probe` only asks whether it would be handled.
bool RoutePrintWizardCommand(CWnd* main, UINT id, bool probe);
}  // namespace kv::shell
