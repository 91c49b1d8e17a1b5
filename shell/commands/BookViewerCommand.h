#pragma once
// "Buch-Vorschau" (2253): leafing through the current book or newspaper project; a
// double-clicked side becomes the editor's current side as one undoable step.
#include "platform/ui/Wnd.h"

namespace kv::shell {
constexpr UINT kCmdBookViewer = 2253;
// True when `id` is the viewer's command and the current project can be leafed through;
// `probe` only asks whether it would be handled.
bool RouteBookViewerCommand(UINT id, bool probe);
}  // namespace kv::shell
