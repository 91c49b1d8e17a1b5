#pragma once
// A report line for every top-level window that is shown, mapped by the X server
// ("exposed"), activated or hidden, and for a modal dialog whose loop has first run dry
// (it takes input from then on). The program
// hands the lines to its diagnostic log; the layer itself writes nowhere.
#include <functional>
#include <string>

class QWidget;

namespace kv::ui {

// `report` hears each line (without its line end); an empty function stops the report.
void SetWindowReport(std::function<void(const std::string&)> report);

// Called by the modal loops of the layer when their queue first runs dry.
void ReportModalLoopIdle(const QWidget* dialog);

}  // namespace kv::ui
