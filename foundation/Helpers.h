#pragma once
// Small helpers of values, angles and the screen check at start.
#include <cstdint>

// Exchanges the two values; answers the old first one.
int32_t SwapValues(int32_t& first, int32_t& second);
// True when all four pairs are equal.
bool IsSameValueQuad(const int32_t (&a)[4], const int32_t (&b)[4]);

// The angle of the vector (a, b) in radians, in [0, 2π): atan(a / b) put in the right
// quadrant; (0, 0) gives 0.
double VectorAngle(int32_t a, int32_t b);

// Motion curves of the page flip: how many pixels a column of a turning leaf x pixels
// from the spine is lifted, from lying flat to standing steep (negative lowers it).
double PageLiftFlat(double x);
double PageLiftSlight(double x);
double PageLiftMedium(double x);
double PageLiftStrong(double x);
// The same curves under their older names.
double FlipCurve0(double x);
double FlipCurve1(double x);
double FlipCurve2(double x);
double FlipCurve3(double x);

// At least 1024 by 768 pixels with at least 16 bits per pixel; otherwise the user is
// told to change the screen settings and the answer is false.
bool CheckScreenRequirements(int bitsPerPixel, int width, int height);
// The same for the primary screen; true when there is no screen to ask.
bool CheckScreenRequirements();
