// What the "Inhalt" page of the document properties lists of the calendar's objects: the
// month's name and the year's mat (the page does not link this library).
#include "calendar/DrawMonth.h"
#include "calendar/DrawYear.h"
#include "templates/selection/DocPropContentsPage.h"

namespace {

const bool kContentsDetailsRegistered = [] {
  kv::templates::RegisterContentsDetails("CDrawYear", [](const CDrawObj& object) {
    kv::templates::ContentsDetails details;
    if (const auto* year = dynamic_cast<const CDrawYear*>(&object)) details.mat = year->GetMatItem();
    return details;
  });
  kv::templates::RegisterContentsDetails("CDrawMonth", [](const CDrawObj& object) {
    kv::templates::ContentsDetails details;
    if (const auto* month = dynamic_cast<const CDrawMonth*>(&object)) month->GetMonthName(details.value);
    return details;
  });
  return true;
}();

}  // namespace
