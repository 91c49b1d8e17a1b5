#pragma once
// Where a slider thumb stands and what that means: its leading edge (left, or top when it
// travels vertically) moves between two pixel positions of its host window, and the span
// between them stands for a range of values.
#include <algorithm>

class CWnd;

namespace kv {

struct SliderThumbRange {
  int rangeMin = -1;  // -1: not set yet
  int rangeMax = -1;
  int pixelMin = 0;
  int pixelMax = 0;

  // Ignored when the maximum lies below the minimum.
  void SetRange(int minimum, int maximum) {
    if (maximum < minimum) return;
    rangeMin = minimum;
    rangeMax = maximum;
  }
  // A dragged edge kept inside the pixel range.
  int ClampPixel(int pixel) const {
    return std::clamp(pixel, std::min(pixelMin, pixelMax), std::max(pixelMin, pixelMax));
  }
  // The leading edge's pixel for a value.
  int PixelOf(int value) const {
    // An empty pixel range leaves no room to travel: the thumb stays at its start.
    if (pixelMax <= pixelMin) return pixelMin;
    return int(pixelMin + (value - rangeMin) * Step() + 0.5);
  }
  // The value of a leading-edge pixel; the end of the pixel range is the range maximum.
  int ValueOf(int pixel) const {
    if (pixelMax <= pixelMin) return rangeMin;
    if (pixel >= pixelMax) return rangeMax;
    return rangeMin + int((pixel - pixelMin) / Step() + 0.5);
  }

 private:
  double Step() const { return double(pixelMax - pixelMin) / double(rangeMax - rangeMin + 1); }
};

// The thumb's leading edge (left, or top when `vertical`) in its host's client coordinates.
int ThumbLeadingEdge(const CWnd& thumb, bool vertical);
// Moves the thumb's leading edge, redraws it at once and lets the host repaint behind it:
// only the part of the old place the thumb left (`uncoveredOnly`) or all of it. False
// when the edge was there already.
bool MoveThumbEdge(CWnd& thumb, int edge, bool vertical, bool uncoveredOnly);

}  // namespace kv
