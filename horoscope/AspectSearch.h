#pragma once
// Aspects between body longitudes: the transit search for the daily and period readings and
// the chart search for the chart picture, the character reading and the partner comparison.
#include "horoscope/ChartState.h"

// Compares natal bodies 1 .. 10 with transit bodies 1 .. 10 (orbs 5°) and fills `list`,
// sorted by key: 10 x whole-degree separation for kinds 1 .. 4, 20 x for kinds 5 and 6.
void FindTransitAspects(const LongitudeArray& natal, const LongitudeArray& transit, TransitAspectList& list);

// Appends the aspects between natalPositions (ascendant included, copied from houseCusps[0])
// and `compared` to the chart aspect list; `compared` may be natalPositions itself (pairs
// within the chart), partnerPositions or a transit array. Clears hintTexts. Callers set
// aspectCount to 0 for a new list. Returns false when the search stopped because the list
// was full; the caller then sounds the beep.
bool FindChartAspects(ChartState& state, const LongitudeArray& compared);
