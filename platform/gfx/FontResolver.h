#pragma once
// Face names to installed font families. The program's documents name the fonts of
// the system they were made on; those faces are looked up through fontconfig, and the
// common ones map to metric-compatible families so that text keeps its line breaks:
// "Arial" (and "MS Sans Serif", "MS Shell Dlg", "System") to Liberation Sans, "Times
// New Roman" to Liberation Serif, "Courier New" to Liberation Mono, "Tahoma" and
// "Verdana" to DejaVu Sans. A face that is installed under its own name wins.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The installed family that draws `faceUtf8`. An empty face chooses by the family
// bits of `pitchAndFamily` (FF_ROMAN serif, FF_MODERN or FIXED_PITCH monospace,
// otherwise sans-serif). Results are cached; safe to call from any thread.
std::string ResolveFontFamily(std::string_view faceUtf8, uint8_t pitchAndFamily = 0);

}  // namespace kv
