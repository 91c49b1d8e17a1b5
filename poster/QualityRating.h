#pragma once
// How well a picture will print at a poster size: its resolution on the poster, rated
// 0 (insufficient) to 4 (very good).
namespace kv::poster {

// Dots per inch the picture keeps on the poster, measured along its longer poster side
// (the height when both are equal). 0 for a poster without size.
int EffectiveResolution(double pictureWidthPx, double pictureHeightPx, unsigned dpi, double posterWidthCm,
                        double posterHeightCm);
// >= 25 gives 4, >= 20 3, >= 15 2, >= 7 1, else 0.
int QualityFromResolution(int dotsPerInch);

}  // namespace kv::poster
