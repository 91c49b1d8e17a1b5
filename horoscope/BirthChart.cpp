/*
 * Computes the birth chart on a scratch state in a fixed order: positions first, then houses,
 * which sort those positions, then aspects, which take the ascendant from the cusps. Results reach
 * the caller's state only after positions and houses have both succeeded; either failure wipes its
 * chart instead. Day transits are matched against the natal positions already in the state, so the
 * birth chart must come first.
 */
#include "horoscope/BirthChart.h"

#include <algorithm>

#include "horoscope/AspectSearch.h"
#include "horoscope/BirthHouses.h"
#include "horoscope/PlanetPositions.h"

namespace kv {

namespace {

// What a failed computation leaves: no positions, no houses, no aspects.
void ForgetBirthChart(ChartState& state) {
  std::fill(state.natalPositions.begin(), state.natalPositions.begin() + kBodyCount, 0.0);
  state.houseCusps.fill(0.0);
  state.bodyHouses.fill(0);
  state.aspectCount = 0;
  state.hintTexts.clear();
}

}  // namespace

BirthChartResult ComputeBirthChart(ChartState& state, const BirthMoment& moment) {
  // Everything is computed apart and taken over together, so that a failure never leaves
  // new planets beside old houses.
  ChartState scratch;
  scratch.birthLatitude = state.birthLatitude;
  scratch.birthLongitude = state.birthLongitude;
  scratch.natalPositions = state.natalPositions;
  if (!ComputePlanetPositionsUt(moment.year, moment.month, moment.day, moment.utHours, scratch.natalPositions)) {
    ForgetBirthChart(state);
    return BirthChartResult::kBadMoment;
  }
  if (!ComputeBirthHouses(scratch, moment)) {
    ForgetBirthChart(state);
    return BirthChartResult::kNoHouses;
  }
  scratch.aspectCount = 0;
  const bool complete = FindChartAspects(scratch, scratch.natalPositions);
  state.natalPositions = scratch.natalPositions;
  state.houseCusps = scratch.houseCusps;
  state.bodyHouses = scratch.bodyHouses;
  state.aspectCount = scratch.aspectCount;
  state.aspectKind = scratch.aspectKind;
  state.aspectFirst = scratch.aspectFirst;
  state.aspectSecond = scratch.aspectSecond;
  // FindChartAspects cleared only the scratch state's hint texts; the caller's old ones belong to
  // the previous chart and go here.
  state.hintTexts.clear();
  return complete ? BirthChartResult::kDone : BirthChartResult::kAspectListFull;
}

bool ComputeDayTransits(ChartState& state, int year, int month, int day, TransitAspectList& list) {
  if (!ComputePlanetPositions(year, month, day, 12.0f, state.transitPositions)) {
    // Zero integers make Count() 0; old entries stay in the array but no longer count.
    list.intCount = 0;
    return false;
  }
  FindTransitAspects(state.natalPositions, state.transitPositions, list);
  return true;
}

}  // namespace kv
