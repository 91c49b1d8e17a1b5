#pragma once
// Decimal numbers as German users read and type them (a decimal comma), whatever the
// process locale: the process locale stays "C" for every file and protocol.
#include <string>

namespace kv {

// "10,00" for 10 with two decimals.
std::string FormatGermanDecimal(double value, int decimals);
// Takes "12", "9,5", " 9,50 "; false for anything else (a point, letters, nothing).
bool ParseGermanDecimal(const std::string& text, double& value);

}  // namespace kv
