/*
 * Turns a picture's pixels and a poster's centimetres into dots per inch, then grades that figure
 * against fixed steps.
 */
#include "poster/QualityRating.h"

#include <cmath>

#include "poster/Units.h"

namespace kv::poster {

int EffectiveResolution(double pictureWidthPx, double pictureHeightPx, unsigned dpi, double posterWidthCm,
                        double posterHeightCm) {
  const unsigned d = EffectiveDpi(dpi);
  const bool byWidth = posterHeightCm < posterWidthCm;
  const double pictureCm = double(ConvertUnits(kUnitPixel, kUnitCm, byWidth ? pictureWidthPx : pictureHeightPx, d, 0));
  const double posterCm = byWidth ? posterWidthCm : posterHeightCm;
  // The negated test also turns away NaN.
  if (!(posterCm > 0)) return 0;
  // The dpi cancels out, leaving pixels per inch of poster: at 2.54 cm to the inch, 1000 pixels
  // over 100 cm give 25.4, cut to 25 and graded 4.
  const double value = pictureCm / posterCm * d;
  if (!std::isfinite(value) || value > 2147483647.0) return 0;
  return int(value);
}

int QualityFromResolution(int dotsPerInch) {
  if (dotsPerInch >= 25) return 4;
  if (dotsPerInch >= 20) return 3;
  if (dotsPerInch >= 15) return 2;
  if (dotsPerInch >= 7) return 1;
  return 0;
}

}  // namespace kv::poster
