#pragma once
// "Grafik Datei..." and "HTML Datei..." of the file menus (and of the save dialog's
// "Export als"): the picture and web-page exports of the current project; and the Word
// export of a letter paper in A4 portrait while it is edited; "Online-Update..." opens
// the update page.
#include "platform/ui/Wnd.h"

namespace kv::shell {
constexpr UINT kCmdExportPictures = 860;
constexpr UINT kCmdExportHtmlPage = 861;
constexpr UINT kCmdExportWord = 32974;
constexpr UINT kCmdOnlineUpdate = 858;
// True when `id` is one of the export commands; `probe` only asks whether it would be handled.
bool RouteExportCommand(UINT id, bool probe);
}  // namespace kv::shell
