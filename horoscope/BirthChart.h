#pragma once
// The birth chart and the transits of a day, as the readings compute them.
#include "horoscope/BirthData.h"
#include "horoscope/ChartState.h"

namespace kv {

// Natal positions, houses, body houses and the aspects within the chart, all for the one
// instant `moment`. The chart aspect list starts afresh. kBadMoment: the date lies beyond
// the reach of the planet theory; kNoHouses: the birthplace has no houses. In both cases the
// state is left with no chart at all (no positions, houses or aspects; HasChart() false). kAspectListFull: the chart is complete but the aspect list was cut
// short (the caller beeps).
enum class BirthChartResult { kDone, kBadMoment, kNoHouses, kAspectListFull };
BirthChartResult ComputeBirthChart(ChartState& state, const BirthMoment& moment);

// transitPositions for the date at 12.00 universal time and their aspects to natalPositions.
// False (and an empty list) for a date beyond the reach of the planet theory.
bool ComputeDayTransits(ChartState& state, int year, int month, int day, TransitAspectList& list);

}  // namespace kv
