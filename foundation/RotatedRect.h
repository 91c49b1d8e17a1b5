#pragma once
// Handles of a rotated rectangle and the new rectangle and angle of a rotated member
// when its group is resized. Angles are tenths of a degree, counter-clockwise on a
// screen whose y axis points down.
#include "foundation/FRect.h"
#include "platform/GdiTypes.h"

// Handle 1 top-left, 2 top middle, 3 top-right, 4 right middle, 5 bottom-right,
// 6 bottom middle, 7 bottom-left, 8 left middle (as seen before turning), 9 the turning
// handle 20 units beyond the top-left corner. Other numbers give (0, 0).
CFPoint GetRotatedHandlePoint(int handle, int angle, CFRect rect);

// The unrotated rectangle and angle whose turned outline fills `bounds` and touches its
// top and left edges at the same relative places as before.
void ResizeRotatedRect(CFRect rect, double angle, const CRect& bounds, CFRect& outRect, double& outAngle);
