// The month calendars of a side, a sheet of paper and a project as a whole.
#include "document/BaseProject.h"
#include "document/MonthCalendars.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"

namespace {
// Until a fitter is installed the update does nothing and reports no change. constinit sets the
// null before any start-up code runs, so an early installation is not overwritten.
constinit kv::MonthFormatFitter g_monthFormatFitter = nullptr;
}  // namespace

void kv::SetMonthFormatFitter(MonthFormatFitter fitter) { g_monthFormatFitter = fitter; }

bool CXmlSheet::UpdateMonthTextFormats(bool apply) {
  bool changed = false;
  if (!g_monthFormatFitter) return changed;
  for (const auto& object : m_objects)
    if (object && g_monthFormatFitter(*object, apply)) changed = true;
  return changed;
}

bool CXmlPage::UpdateMonthTextFormats(bool apply) {
  bool changed = false;
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->UpdateMonthTextFormats(apply)) changed = true;
  return changed;
}

bool CBaseProject::UpdateMonthTextFormats(bool apply) {
  bool changed = false;
  // Pages are called without a null test, sides with one, so m_pages must hold no null entry.
  for (const auto& page : m_pages)
    if (page->UpdateMonthTextFormats(apply)) changed = true;
  return changed;
}
