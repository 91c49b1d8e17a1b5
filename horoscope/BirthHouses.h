#pragma once
// Houses of the birth chart from the birth moment and the birthplace of the chart state, and
// the house each natal body stands in.
#include "horoscope/BirthData.h"
#include "horoscope/ChartState.h"

// Shown by the readings when ComputeBirthHouses fails.
inline constexpr const char* kNoHousesMessage =
    "Für Geburtsorte jenseits der Polarkreise lassen sich keine Häuser berechnen.";

// Fills `houseCusps` for `moment` (universal time, the same instant the natal positions were
// computed for) at birthLatitude/birthLongitude, then `bodyHouses` from `natalPositions`.
// Returns false and changes nothing when the place has no houses (polar regions).
bool ComputeBirthHouses(ChartState& state, const kv::BirthMoment& moment);

namespace kv {

// House number 1 .. 12 of natal bodies 1 .. 10 from the current cusps. A house whose next cusp
// lies across 0° Widder takes the bodies on both sides of it; houses are tried in order and
// a later match wins; a body that matches none keeps its entry.
void AssignBodyHouses(ChartState& state);

}  // namespace kv
