#pragma once
// Small angle and number helpers of the chart computations. Times and coordinates are typed
// in hours.minutes and degrees.minutes form (14.30 = 14 h 30 min, 52.22 = 52°22').

// 51.30 -> 51.5; negative values mirror the positive ones (-0.70 -> -1.1667).
double DegMinToDecimal(double x);
// Degrees <-> radians as the house computation has always done it: a ten-digit pi on the way
// in and the exact factor on the way back.
double DegToRad(double x);
double RadToDeg(double x);
// a - b * trunc(a / b): the remainder keeps the sign of a (FloatMod(-30, 360) = -30).
double FloatMod(double a, double b);
// Arcsine in radians as atan(x / sqrt(1 - x^2)); NaN for |x| > 1.
double ArcSin(double x);
// Reduces to [0, 360). Non-finite values come back unchanged.
double NormalizeDegrees(double x);
