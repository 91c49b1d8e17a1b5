#pragma once
// The template-analysis tool of authoring mode: 1063 shows "Analyse templates" modally,
// 1064 without blocking the main window, one sheet that project editing keeps and shows
// again when asked a second time; 1400 the month-font check, kept the same way.
#include "platform/ui/Wnd.h"

class CMainWnd;

namespace kv::shell {
constexpr UINT kCmdAnalyseTemplatesModal = 1063;
constexpr UINT kCmdAnalyseTemplates = 1064;
// True when taken (with `probe` nothing runs); only in authoring mode.
bool RouteTemplateAnalysisCommand(CMainWnd* main, UINT id, bool probe);
}  // namespace kv::shell
