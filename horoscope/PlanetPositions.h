#pragma once
// Apparent geocentric ecliptic longitudes of date of Sun, Moon and the planets Merkur to
// Pluto, within a hundredth of a degree over the accepted years: the Sun, Merkur, Venus and
// Mars from Kepler orbits of mean elements counted from 1900 January 0.5 with fitted periodic
// corrections, the Moon from a short lunar series with fitted terms, Jupiter to Pluto from
// fitted Chebyshev series; light time, aberration and nutation as seen from the Earth.
// tools/fit_planet_series.py makes the fitted parts.
#include "horoscope/ChartState.h"

// Time in hours.minutes form (14.30 = 14 h 30 min), universal time; negative values reach
// into the day before. Slots 0 .. 2 are first set to 0; slots 1 .. 10 then get Merkur ..
// Pluto, Sonne, Mond in [0, 360). Slots 11 and 12 are left alone. Outside the years 1800 to
// 2199 (a day's margin on either side) the mean elements lose their accuracy; then slots
// 0 .. 10 are all 0 and the result is false ("bad moment").
bool ComputePlanetPositions(int year, int month, int day, float time, LongitudeArray& positions);

// The same for a time already in decimal hours of universal time (14.5 = 14 h 30 min).
bool ComputePlanetPositionsUt(int year, int month, int day, double utHours, LongitudeArray& positions);

// Julian Day of the Gregorian calendar date at the given decimal hours of universal time.
double JulianDay(int year, int month, int day, double hours);
