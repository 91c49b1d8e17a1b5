#pragma once
// House cusps by the Koch method: the Medium Coeli's diurnal semi-arc in oblique ascension is
// divided into thirds under the birthplace's latitude.
#include "horoscope/ChartState.h"

// latitude in degrees.minutes, north positive; longitude in degrees.minutes, WEST positive;
// time in hours.minutes of universal time. Fills `houseCusps` (each value in [0, 360)) and
// returns true. Returns false and leaves `houseCusps` untouched where the houses do not
// exist: at and beyond the polar circles, or for numbers that are not finite.
bool ComputeHouses(double latitude, double longitude, double time, int day, int month, int year,
                   HouseCusps& houseCusps);

// The same with decimal degrees and decimal hours of universal time.
bool ComputeHousesUt(double latitudeDeg, double westLongitudeDeg, double utHours, int day, int month, int year,
                     HouseCusps& houseCusps);
