#include "horoscope/BirthChart.h"

#include "horoscope/AspectSearch.h"
#include "horoscope/BirthHouses.h"
#include "horoscope/PlanetPositions.h"

namespace kv {

BirthChartResult ComputeBirthChart(ChartState& state, const BirthMoment& moment) {
  if (!ComputePlanetPositionsUt(moment.year, moment.month, moment.day, moment.utHours, state.natalPositions))
    return BirthChartResult::kBadMoment;
  if (!ComputeBirthHouses(state, moment)) return BirthChartResult::kNoHouses;
  state.aspectCount = 0;
  return FindChartAspects(state, state.natalPositions) ? BirthChartResult::kDone : BirthChartResult::kAspectListFull;
}

bool ComputeDayTransits(ChartState& state, int year, int month, int day, TransitAspectList& list) {
  if (!ComputePlanetPositions(year, month, day, 12.0f, state.transitPositions)) {
    list.intCount = 0;
    return false;
  }
  FindTransitAspects(state.natalPositions, state.transitPositions, list);
  return true;
}

}  // namespace kv
