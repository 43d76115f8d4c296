// Number texts: the one number-to-text conversion of the program, in one place.
//
// The free number format: up to 7 significant digits for single-precision values (16 for
// double), trailing zeros and a trailing decimal point removed, no leading zero before the
// decimal point (.05), and the exponent form with E, a sign and two digits when the plain form
// does not fit (1.5E-07, 5E+08). The plain form is used for magnitudes from 0.001 up to (not
// including) 10^7 for single precision and 10^16 for double precision. The digits are those of
// the exact binary value rounded correctly, an exact half to the even digit (as printf's %e
// rounds); the conversions are thread-safe and independent of the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vortanx {

// Value text: a leading blank for a value that is not negative, else a minus sign
// (" 5000", " .05", "-1.5E-07"). No trailing blank.
std::string ValueText(float value);
std::string ValueText(double value);

// A number as written into an item or run data file: the value text without the leading blank.
std::string NumberItem(float value);
std::string NumberItem(double value);

// Room for any number text of this file (sign, 16 digits, point, exponent).
inline constexpr std::size_t kNumberTextCapacity = 32;
// The number item of `value` written to `out`, which holds kNumberTextCapacity characters;
// returns its length. For writers of many numbers: it touches no heap.
std::size_t WriteNumberItem(float value, char* out);

// A number as PRINT puts it on the screen or the printer: value text followed by one blank.
std::string PrintedNumber(float value);
std::string PrintedNumber(double value);
std::string PrintedNumber(int value);

// PRINT USING with the field formats "###.#" (five characters, one decimal) and "####" (four
// characters, an integer). A value too wide for the field is printed in full after a "%".
std::string FormatUsing(std::string_view format, double value);

// The value of a decimal number text that std::from_chars found past a double's range
// (result_out_of_range): plus or minus infinity for a magnitude too large (1e400), 0 for one too
// small to hold (1e-400), as std::strtod tells them apart.
double OutOfRangeValue(std::string_view text);

}  // namespace vortanx
