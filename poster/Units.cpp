/*
 * Converts between centimetres, millimetres, pixels, inches and percent, and reads and writes
 * numbers with a decimal comma. ConvertUnits always goes through pixels: ToPixels brings the
 * source value there and a second switch leads on to the target, so a new unit needs a case in
 * both. The dpi ties pixels to lengths, and the reference, a size in pixels, is what percent
 * refers to. Helpers for fitting sizes, paper names, extensions and folders stand beside these.
 */
#include "poster/Units.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kv::poster {

// Replacing 0 keeps ConvertUnits from dividing by zero.
unsigned EffectiveDpi(unsigned dpi) { return dpi == 0 ? 72u : dpi; }

long double ToPixels(int unit, double value, unsigned dpi, double reference) {
  const long double d = EffectiveDpi(dpi);
  switch (unit) {
    case kUnitCm: return value * d / kCmPerInch;
    case kUnitMm: return d * value / kCmPerInch / 10;
    case kUnitPixel: return value;
    case kUnitInch: return value * d;
    case kUnitPercent: return static_cast<long double>(value) * reference / 100;
    default: return 0;
  }
}

long double PercentOf(double a, double b) { return static_cast<long double>(a) / b * 100; }

long double ConvertUnits(int fromUnit, int toUnit, double value, unsigned dpi, double reference) {
  const long double p = ToPixels(fromUnit, value, dpi, reference);
  const long double d = EffectiveDpi(dpi);
  switch (toUnit) {
    case kUnitCm: return p / (d / kCmPerInch);
    case kUnitMm: return p / (d / kCmPerInch) * 10;
    case kUnitPixel: return p;
    case kUnitInch: return p / d;
    // Only percent uses the reference, which must not be 0 here; for other units a caller may pass
    // 0, as EffectiveResolution does.
    case kUnitPercent: return p / reference * 100;
    default: return 0;
  }
}

std::string FormatDecimal2(double value) {
  // to_chars ignores the locale; the comma is put in by hand.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  // A number too long for the buffer, such as 1e70, gives an empty text.
  if (result.ec != std::errc()) return {};
  std::string text(buffer, result.ptr);
  for (char& c : text)
    if (c == '.') c = ',';
  // A value such as -0.001 rounds to zero but keeps its sign.
  if (text == "-0,00") text = "0,00";
  return text;
}

std::string FormatInUnit(int fromUnit, int toUnit, double value, unsigned dpi, double reference) {
  const long double v = ConvertUnits(fromUnit, toUnit, value, dpi, reference);
  switch (toUnit) {
    case kUnitCm:
    case kUnitMm:
    case kUnitInch:
    case kUnitPercent: return FormatDecimal2(double(v));
    case kUnitPixel: {
      // Tested before the cast, since converting a value outside the range of int is undefined.
      // The cast drops the fraction, so 99.9 prints as 99.
      if (!std::isfinite(double(v)) || std::fabs(double(v)) > 2147483647.0) return "0";
      return std::to_string(static_cast<int>(v));
    }
    default: return {};
  }
}

// Reads as far as the number goes and ignores the rest: "12,5 cm" gives 12.5, but "1.5" gives 1
// because a point ends it. Without a digit the result is 0, just as for "0".
double ParseGermanNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true) value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == ',') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, any = true, scale /= 10)
      value += (text[i] - '0') * scale;
  }
  if (!any) return 0;
  return negative ? -value : value;
}

// The result stays scaled by 10 to the power n: 1.236 with n = 2 becomes 124.1 and returns 124.
int RoundToDecimals(double x, int n) {
  const double v = x * std::pow(10.0, n) + 0.5;
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(v);
}

IntSize FitSizeInRect(int rectW, int rectH, IntSize size) {
  const int W = rectW;
  const int H = rectH < 1 ? 1 : rectH;
  const int w = size.width, h = size.height;
  // Picks the side that limits the size while its proportions are kept. For 300 x 400 in 800 x
  // 600, 300 is less than 533.3, so the height is filled and the width is 600 * 300 / 400 = 450.
  // The products are 64-bit because two int factors could overflow.
  if (w < double(W) / H * h) {
    const int hh = h < 1 ? 1 : h;
    return {int(int64_t(H) * w / hh), H};
  }
  const int ww = w < 1 ? 1 : w;
  return {W, int(int64_t(W) * h / ww)};
}

std::string ExtensionForFilter(const std::string& current, int filterIndex) {
  switch (filterIndex) {
    case 1: return "jpg";
    case 2: return "bmp";
    case 3: return "png";
    case 4: return "gif";
    case 5: return "tiff";
    default: return current;
  }
}

void GetUnitName(int unit, std::string& name) {
  static const char* const kNames[] = {"cm", "mm", "pixel", "inch", "percent"};
  // A code outside 0 to 4 leaves name as it was.
  if (unit >= 0 && unit <= 4) name = kNames[unit];
}

std::string GetPaperName(int paperCode) {
  switch (paperCode) {
    case 1: return "Letter";
    case 3: return "Tabloid";
    case 4: return "Ledger";
    case 5: return "Legal";
    case 7: return "Executive";
    case 8: return "A3";
    case 9: return "A4";
    case 10: return "A4 Small";
    case 11: return "A5";
    case 16: return "10x14";
    case 17:
    case 119: return "11x17";
    case 120: return "Screen";
    default: return "Paper";
  }
}

std::string GetFolderOfPath(const std::string& path) {
  // Only a forward slash separates folders here. The result has no trailing slash, so "/a" gives
  // an empty text, as does a bare file name.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace kv::poster
