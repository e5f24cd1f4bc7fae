#pragma once
// Conversions between the texts the grids hold and numbers. All data is
// text; these are the only places where text becomes a number or back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

// Whole number: optional leading spaces, optional sign, then decimal digits
// or hexadecimal after "$" or "0x"; nothing after; 32-bit range.
std::optional<std::int32_t> parseWholeNumber(std::string_view text);

// Number with a decimal comma: optional spaces around, optional sign, digits
// with an optional comma part and an optional exponent. A point is refused.
std::optional<double> parseDecimalComma(std::string_view text);

// The shortest form of a number: at most 15 significant digits, trailing
// zeros dropped, a comma as decimal separator.
std::string shortestForm(double value);

// Appends a whole number's decimal digits, as std::to_string writes them.
void appendNumber(std::string& out, long long value);

// Removes the characters up to and including the space from both ends.
std::string_view trimText(std::string_view text);

// Decimal-comma text to point text, every comma replaced.
std::string commaToPoint(std::string_view text);

}  // namespace tabulon
