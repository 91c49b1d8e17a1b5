/*
 * Holds the program's single chart state, built on first use, and translates body indices into the
 * numbering of the interpretation texts.
 */
#include "horoscope/ChartState.h"

ChartState& ProgramChartState() {
  static ChartState state;
  return state;
}

int PlanetFileCode(int body) {
  if (body == 0) return 12;
  if (body >= 1 && body <= 8) return body + 1;
  if (body == 9) return 1;
  return body;
}
