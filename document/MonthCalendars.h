// The month calendars of the sides belong to the calendar library, which builds on this
// one: it installs how a month calendar's day formats are fitted, and the sides reach their
// month calendars through that.
#pragma once

class CDrawObj;

namespace kv {

// Fits the day formats of `object` when it is a month calendar and answers what the month
// answers (`apply` false only asks whether any would change); false for other objects.
using MonthFormatFitter = bool (*)(CDrawObj& object, bool apply);

// Installs the fitter; null removes it (no object is then a month calendar).
void SetMonthFormatFitter(MonthFormatFitter fitter);

}  // namespace kv
