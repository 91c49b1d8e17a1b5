#pragma once
// Lengths of the poster program: unit codes, conversions between them, their German text
// form, size fitting, save-filter extensions and paper names. Every dialog and the view
// use these functions, so a value shown in one place converts back identically elsewhere.
#include <string>
#include <string_view>

namespace kv::poster {

enum Unit : int { kUnitCm = 0, kUnitMm = 1, kUnitPixel = 2, kUnitInch = 3, kUnitPercent = 4 };

// Centimetres per inch as the program has always used it (not 2.54).
inline constexpr double kCmPerInch = 2.539961;

// A resolution of 0 dots per inch would make every conversion divide by zero; such a
// picture counts as 72 dpi.
unsigned EffectiveDpi(unsigned dpi);

// `reference`: the length in pixels that 100 percent stands for.
long double ToPixels(int unit, double value, unsigned dpi, double reference);
long double ConvertUnits(int fromUnit, int toUnit, double value, unsigned dpi, double reference);
long double PercentOf(double a, double b);

// Two decimals with the German decimal comma ("%3.2f"), whatever the process locale.
std::string FormatDecimal2(double value);
// The converted value as the boxes show it: two decimals for cm, mm, inch and percent,
// the truncated whole number for pixels, empty for an unknown unit.
std::string FormatInUnit(int fromUnit, int toUnit, double value, unsigned dpi, double reference);
// Reads a number typed with the German decimal comma: leading blanks, a sign, digits and
// one comma; reading stops at the first other character. Text that is no number gives 0.
double ParseGermanNumber(std::string_view text);

// x * 10^n + 0.5, truncated: a count of 10^-n steps for comparing values at n decimals.
int RoundToDecimals(double x, int n);

struct IntSize {
  int width = 0;
  int height = 0;
  bool operator==(const IntSize&) const = default;
};
// The largest size of the proportions of `size` that fits a rectangle of rectW x rectH.
IntSize FitSizeInRect(int rectW, int rectH, IntSize size);

// The extension of a save filter index (1 jpg, 2 bmp, 3 png, 4 gif, 5 tiff); any other
// index keeps the current extension.
std::string ExtensionForFilter(const std::string& current, int filterIndex);
// "cm", "mm", "pixel", "inch", "percent"; any other code leaves `name` as it was.
void GetUnitName(int unit, std::string& name);
// Name of a printer paper code ("A4" for 9), "Paper" for codes without a name.
std::string GetPaperName(int paperCode);
// The folder part of a path without its last separator; empty without a separator.
std::string GetFolderOfPath(const std::string& path);

}  // namespace kv::poster
