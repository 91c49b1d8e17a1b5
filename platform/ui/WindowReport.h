#pragma once
// A report line for every top-level window that is shown, mapped by the X server
// ("exposed"), activated or hidden, and for a modal dialog whose loop has first run dry
// (it takes input from then on). Before a window is told mapped or idle, its controls are
// told, one line each, those that came or changed since they were last told:
// `Control: 0x<window> <class> <id> <x>,<y>,<width>,<height> "<text>"`, the place inside
// the window, the text as shown (without the mnemonic's &); the tabs of a tab row ("Tab")
// and the items of a menu ("MenuItem") are told one by one, with their number as id. The
// program hands the lines to its diagnostic log; the layer itself writes nowhere.
#include <functional>
#include <string>

class QWidget;

namespace kv::ui {

// `report` hears each line (without its line end); an empty function stops the report.
void SetWindowReport(std::function<void(const std::string&)> report);

// Called by the modal loops of the layer when their queue first runs dry.
void ReportModalLoopIdle(const QWidget* dialog);

}  // namespace kv::ui
