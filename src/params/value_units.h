// Units typed after a value on the command line and in Python keyword strings: "ODT=50mm",
// "CBank=100uF", "TimeStep=0.5us", "VBank=5kV". A value with a unit of its kind is converted
// to the unit the value is entered in (params/parameter_reference.h: mm to m, kV to V, ...);
// a plain number is taken in the entered unit, as before. One table of units per kind of
// quantity, each unit with its factor to the entered unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vortanx {

struct TypedValue {
  std::optional<double> value;  // in the entered unit; none when the text is not a number
  std::string refusal;          // the line that refuses a unit of another kind, else ""
};

// Value k (1 to 22) as typed: a number, or a number with a unit of the value's kind ("50mm";
// "µ" may stand for "u"). A unit of another kind or none known is refused with a line that
// names the kind and its units ("ODT takes a length: mm, m, in"; "CoilTurns takes a plain
// number").
TypedValue ParseTypedValue(int k, std::string_view text);

// The units value k takes, in the refusal's words ("mm, m, in"); "" for a plain number.
std::string UnitsOfValue(int k);

}  // namespace vortanx
