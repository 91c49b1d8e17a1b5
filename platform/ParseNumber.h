#pragma once
// The one reader of whole numbers in stored data.
#include <string_view>

namespace kv {

// The decimal number at the start of `text` as "%d" reads it (leading blanks, an optional
// sign, at least one digit; what follows the digits is not looked at). False, and `value`
// untouched, when there is no number or it does not fit an int: every reader of stored
// data takes its numbers through here, so that an overlong one counts as damage.
bool ParseInt(std::string_view text, int& value);

}  // namespace kv
