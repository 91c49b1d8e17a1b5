/*
 * Computes the house cusps and then sorts the natal bodies into them, so the natal positions must
 * already be in the state. The longitude is negated because the state counts east as positive.
 */
#include "horoscope/BirthHouses.h"

#include "horoscope/AngleMath.h"
#include "horoscope/Houses.h"

bool ComputeBirthHouses(ChartState& state, const kv::BirthMoment& moment) {
  if (!ComputeHousesUt(DegMinToDecimal(state.birthLatitude), -DegMinToDecimal(state.birthLongitude), moment.utHours,
                       moment.day, moment.month, moment.year, state.houseCusps))
    return false;
  kv::AssignBodyHouses(state);
  return true;
}

namespace kv {

void AssignBodyHouses(ChartState& state) {
  for (int house = 1; house <= 12; ++house) {
    const double lo = state.houseCusps[house - 1];
    double hi = state.houseCusps[house % 12];
    // With cusps 350 and 20, hi becomes 380: a body at 355 matches directly, one at 10 matches as
    // 370.
    if (hi < lo) hi += 360.0;
    for (int body = 1; body <= 10; ++body) {
      const double l = state.natalPositions[body];
      if ((lo <= l && l < hi) || (lo <= l + 360.0 && l + 360.0 < hi)) state.bodyHouses[body] = house;
    }
  }
}

}  // namespace kv
