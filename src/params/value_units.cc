/*
 * Turns a number typed with or without a unit into the unit its value is entered in.
 * ParseTypedValue splits the text where the number ends, then KindOfValue finds the kind of
 * quantity through the entry unit that ParameterReference gives for value k, and the factor from
 * that kind's table is applied. A unit that does not fit produces a refusal listing the same table
 * through UnitsOfValue. Value numbers must be 1 to 22, since they index tables without a check.
 */
#include "params/value_units.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <system_error>

#include "params/parameter_reference.h"
#include "params/value_names.h"
#include "platform/number_text.h"

namespace vortanx {
namespace {

struct Unit {
  std::string_view text;
  double toEntered;  // entered value = typed number x toEntered
};

struct Kind {
  // Must equal the text in ParameterReference exactly, or the value is treated as taking no unit.
  std::string_view entryUnit;  // the entered unit of the values of this kind
  std::string_view noun;       // "a length"
  std::span<const Unit> units;
};

constexpr Unit kVoltage[] = {{"V", 1}, {"kV", 1e3}};
// Factors lead to uF, not to F: 0.1mF is 0.1 x 1e3 = 100.
constexpr Unit kCapacitance[] = {{"uF", 1}, {"nF", 1e-3}, {"mF", 1e3}, {"F", 1e6}};
constexpr Unit kResistance[] = {{"ohm", 1}, {"mohm", 1e-3}};
constexpr Unit kInductance[] = {{"uH", 1}, {"nH", 1e-3}, {"mH", 1e3}, {"H", 1e6}};
// The order here is the order in which a refusal lists the units.
constexpr Unit kLength[] = {{"mm", 1e-3}, {"m", 1}, {"in", 0.0254}};
constexpr Unit kResistivity[] = {{"ohm-m", 1}, {"ohm-cm", 1e-2}};
constexpr Unit kDensity[] = {{"kg/m^3", 1}, {"g/cm^3", 1e3}};
constexpr Unit kStress[] = {{"MPa", 1e6}, {"GPa", 1e9}, {"Pa", 1}, {"N/m^2", 1}, {"psi", 6894.757}};
constexpr Unit kTime[] = {{"us", 1}, {"ns", 1e-3}, {"ms", 1e3}, {"s", 1e6}};

constexpr Kind kKinds[] = {
    {"V", "a voltage", kVoltage},
    {"uF", "a capacitance", kCapacitance},
    {"ohm", "a resistance", kResistance},
    {"uH", "an inductance", kInductance},
    {"m", "a length", kLength},
    {"m/turn", "a length (per turn)", kLength},
    {"ohm-m", "a resistivity", kResistivity},
    {"kg/m^3", "a density", kDensity},
    {"N/m^2", "a stress", kStress},
    {"us", "a time", kTime},
};

// Null for a value whose entry unit has no kind, such as CoilTurns.
const Kind* KindOfValue(int k) {
  const std::string_view entry = ParameterReference()[static_cast<std::size_t>(k - 1)].entryUnit;
  for (const Kind& kind : kKinds)
    if (kind.entryUnit == entry) return &kind;
  return nullptr;
}

// The unit text with "µ" (U+00B5 or U+03BC) written as "u".
std::string WithPlainMicro(std::string_view unit) {
  std::string text(unit);
  // Both characters look alike but are different two-byte UTF-8 sequences.
  for (std::string_view micro : {"\xC2\xB5", "\xCE\xBC"})
    for (std::size_t at; (at = text.find(micro)) != std::string::npos;)
      text.replace(at, micro.size(), "u");
  return text;
}

}  // namespace

std::string UnitsOfValue(int k) {
  const Kind* kind = KindOfValue(k);
  if (kind == nullptr) return "";
  std::string list;
  for (const Unit& unit : kind->units) list += (list.empty() ? "" : ", ") + std::string(unit.text);
  return list;
}

TypedValue ParseTypedValue(int k, std::string_view text) {
  // from_chars takes no leading plus, so one is removed here; a second one makes the text no
  // number.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+' || text[0] == ' ') return {};
  double number = 0;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::general);
  // A number out of range passes this test, because from_chars still reports where it ends.
  if (end == text.data() || (ec != std::errc() && ec != std::errc::result_out_of_range) ||
      std::isnan(number))
    return {};
  // from_chars leaves `number` untouched in this case, so without this step it would stay 0.
  if (ec == std::errc::result_out_of_range)
    number = OutOfRangeValue(text.substr(0, static_cast<std::size_t>(end - text.data())));
  // A blank before the unit stays part of it, so "50 mm" matches nothing and is refused.
  const std::string_view unit = text.substr(static_cast<std::size_t>(end - text.data()));
  if (unit.empty()) return {number, ""};
  const Kind* kind = KindOfValue(k);
  const std::string name = kValueNames[static_cast<std::size_t>(k - 1)];
  if (kind == nullptr)
    return {std::nullopt, name + " takes a plain number, not '" + std::string(unit) + "'"};
  const std::string plain = WithPlainMicro(unit);
  // Compared with regard to case: "5kV" gives 5 x 1e3 = 5000, "5kv" is refused.
  for (const Unit& u : kind->units)
    if (u.text == plain) return {number * u.toEntered, ""};
  return {std::nullopt, name + " takes " + std::string(kind->noun) + ": " + UnitsOfValue(k)};
}

}  // namespace vortanx
