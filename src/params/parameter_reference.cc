/*
 * Keeps one constant table of words about the values of a parameter set and makes the reference
 * texts from it: the limits of a value, the terminal table, a single entry, the Markdown page and
 * the docstring. The table holds no limits; each text joins them in through LimitsOf, which works
 * out a value's number from the address of its entry. Entries handed to these functions must
 * therefore be elements of the table, as ParameterReference and FindParameterInfo return them, and
 * not copies.
 */
#include "params/parameter_reference.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "params/limits.h"
#include "params/parameter_set.h"
#include "params/value_names.h"
#include "params/value_units.h"
#include "platform/number_text.h"

namespace vortanx {
namespace {

// A row's place is its value's number less one, so the rows must keep the file order; a swapped
// pair would be joined with each other's limits and typed units. A row too many does not compile,
// but a missing one leaves an empty entry at the end. Meanings begin in lower case and have no
// full stop, since the docstring capitalises them and the Markdown page adds the stop; roles are
// whole sentences with their own.
constexpr std::array<ParameterInfo, kValueCount> kReference = {{
    {"VBank", "charging voltage of the capacitor bank", "V", "V", "Start Voltage",
     "The voltage the bank is charged to before it discharges through the coil. The current "
     "grows in proportion to it and the magnetic pressure on the tube with its square."},
    {"CBank", "capacitance of the capacitor bank", "uF", "F", "Capacitance",
     "With the circuit's inductance it sets how fast the discharge rings; with the voltage, the "
     "energy the bank holds (C V^2 / 2)."},
    {"RBank", "resistance of the capacitor bank and its leads", "ohm", "ohm", "Resistance",
     "Part of the circuit's resistance (with RCoil), which damps the discharge; a circuit too "
     "resistive to ring (overdamped) ends the run."},
    {"LBank", "inductance of the capacitor bank and its leads", "uH", "H", "Inductance",
     "In series with the coil: it slows the discharge and holds a share of the bank's energy "
     "that never reaches the tube."},
    {"CoilTurns", "number of turns of the forming coil", "", "", "Coil Turns",
     "The coil's turns; the tube covers TubeLength / Pitch of them (at most all), and the "
     "ampere-turns under the tube make the pressure on it."},
    {"ODC", "outside diameter of the forming coil", "m", "m", "O.D.",
     "The coil sits inside the tube: its current sheet and the tube's bore bound the gap whose "
     "field presses the wall outwards. It must be less than the tube's inside diameter."},
    {"Pitch", "axial distance from one coil turn to the next", "m/turn", "m", "Coil Pitch",
     "Sets how many turns lie under the tube (TubeLength / Pitch), and so the ampere-turns per "
     "metre that make the pressure."},
    {"RHOC", "electrical resistivity of the coil conductor", "ohm-m", "ohm-m", "Resistivity",
     "Gives the skin depth of the current in the coil, which widens the gap between the "
     "current sheets."},
    {"RCoil", "resistance of the coil", "ohm", "ohm", "Resistance",
     "Part of the circuit's resistance (with RBank), which damps the discharge."},
    {"LCoil", "inductance of the coil without the tube", "uH", "H", "Inductance",
     "Acts through the part of the coil the tube does not cover and through the skin depths, "
     "which the printed ringing frequency (from LBank + LCoil) sets; under the tube the "
     "circuit's inductance comes from the gap."},
    {"TubeLength", "length of the tube over the coil", "m", "m", "Length",
     "The length of tube the coil drives: it sets the turns covered and the mass of wall that "
     "is set moving."},
    {"ODT", "outside diameter of the tube", "m", "m", "O.D.",
     "With the wall thickness it gives the bore (ODT - 2 x Thickness), which must be larger "
     "than the coil, and the wall's mean diameter and mass."},
    {"Thickness", "wall thickness of the tube", "m", "m", "Wall Thickness",
     "The wall the pressure must yield: the pressure that keeps the tube yielding, the wall's "
     "mass and its bore all follow it."},
    {"Density", "density of the tube material", "kg/m^3", "kg/m^3", "Density",
     "Gives the wall's mass, and so the kinetic energy it takes as it moves outwards."},
    {"RHOT", "electrical resistivity of the tube material", "ohm-m", "ohm-m", "Resistivity",
     "Gives the skin depth of the current in the wall, which widens the gap between the "
     "current sheets; no field passes through the wall in this model."},
    {"Strength", "strength factor A of the flow stress A(B + e)^n", "N/m^2", "Pa", "A(strength)",
     "The flow stress of the tube material at a true strain of 1: the wall yields when the "
     "pressure reaches the stress A e^n of its strain e."},
    {"InitialCond", "factor B of the flow stress: the initial state", "", "", "B(initial state)",
     "Kept in the file and shown in the run's listing; the calculation does not use it (the "
     "flow stress starts from the unstrained tube)."},
    {"HardeningExponent", "strain hardening exponent n of the flow stress", "", "",
     "n(strain hardening expon.)",
     "How fast the flow stress rises with the strain: near 0 the wall flows at one stress, "
     "larger values stiffen it as it grows."},
    {"Tolerance", "energy balance tolerance of each time step", "", "", "Energy Balance Tolerance",
     "A step's deformation increment is accepted when its pressure work, less the change of "
     "kinetic energy, matches the plastic work to this fraction; smaller is more exact and "
     "takes more trials."},
    {"TimeStep", "length of one time step", "us", "s", "Time Step",
     "The run computes one point per step; TimeSpan / TimeStep is the number of points, at "
     "most 1000."},
    {"TimeSpan", "time simulated from the start of the discharge", "us", "s", "Time Span",
     "The run ends at this time unless the deformation is complete before it."},
    {"InitFactor", "start scale of the deformation increment search", "", "",
     "Initialization Factor",
     "Where the first step's search for the deformation increment starts; a set that does not "
     "get going may need another (--auto-start finds one)."},
}};

// The value's number (1 to 22), from its place in the table.
int TableValueNumber(const ParameterInfo& info) {
  // Pointer subtraction is defined only inside one array, so a copied ParameterInfo must not come
  // here. CBank is the second row: its offset is 1 and its number 2.
  return static_cast<int>(&info - kReference.data()) + 1;
}

// The limits of the entry (the limits table is keyed by the form's field: value k + 1).
const ParameterLimits& LimitsOf(const ParameterInfo& info) {
  // CBank, value 2, takes its limits from field 3.
  return LimitsOfField(TableValueNumber(info) + 1);
}

// A value without a unit gets no trailing blank: CoilTurns reads "1 to 50".
std::string WithUnit(const std::string& number, std::string_view unit) {
  return unit.empty() ? number : number + " " + std::string(unit);
}

// How a value is typed on the command line: "a number in m, or with a unit: mm, m, in".
std::string TypedText(const ParameterInfo& info) {
  const std::string units = UnitsOfValue(TableValueNumber(info));
  // No units to choose from means that the value is a pure number, such as CoilTurns or Tolerance.
  if (units.empty()) return "a plain number";
  return "a number in " + std::string(info.entryUnit) + ", or with a unit: " + units;
}

std::string UnitsCell(const ParameterInfo& info) {
  const std::string units = UnitsOfValue(TableValueNumber(info));
  // The dash keeps the Markdown cell from being blank, as the cell lambda does for the unit
  // columns.
  return units.empty() ? "-" : units;
}

std::string Capitalized(std::string_view text) {
  std::string s(text);
  // Only the first character changes, so names and symbols further on keep their case. The cast to
  // unsigned char is needed because toupper is undefined for negative values.
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// `text` broken into lines of at most `width` characters, each after `indent` but the first.
std::string Wrapped(std::string_view text, std::size_t width, const std::string& indent) {
  // Fills lines greedily: `line` collects words until the next one would not fit, then moves to
  // `out`. `width` does not include the indent, so the caller subtracts it. "aa bb cc" at width 5
  // gives "aa bb" (2 + 1 + 2 = 5 still fits) and then "cc" on an indented line.
  std::string out, line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    // The test for an empty line lets a word longer than `width` stand uncut on a line of its own;
    // without it such a word at the start would put out an empty line first.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n" + indent;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
    start = end + 1;
  }
  // The last line is still in `line` when the loop ends, so it is added here, without a line
  // break.
  return out + line;
}

}  // namespace

// The span views a constant with static storage, so it and pointers to its entries stay valid for
// the whole run.
std::span<const ParameterInfo> ParameterReference() { return kReference; }

const ParameterInfo* FindParameterInfo(std::string_view name) {
  const std::optional<int> k = ValueNumberOf(name);
  // The number counts from 1 and the array from 0. The result points into the table itself, which
  // TableValueNumber depends on.
  return k ? &kReference[static_cast<std::size_t>(*k - 1)] : nullptr;
}

std::string ParameterLimitsText(const ParameterInfo& info) {
  const ParameterLimits& l = LimitsOf(info);
  // The unit stands once, after the upper limit: CBank gives "10 to 2000 uF".
  return NumberItem(l.lower) + " to " + WithUnit(NumberItem(l.upper), info.entryUnit);
}

std::string ParameterTableText() {
  // The heading is an ordinary first row, so its words count towards the column widths too.
  std::vector<std::array<std::string, 5>> rows = {{"NAME", "UNIT", "LOWER", "UPPER", "MEANING"}};
  for (const ParameterInfo& info : kReference) {
    const ParameterLimits& l = LimitsOf(info);
    rows.push_back({std::string(info.name),
                    info.entryUnit.empty() ? "-" : std::string(info.entryUnit), NumberItem(l.lower),
                    NumberItem(l.upper), std::string(info.meaning)});
  }
  std::array<std::size_t, 5> width{};
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    // The last column is left out of the padding, so lines carry no trailing blanks. The others
    // are filled to their widest cell plus two: the widest unit has 6 characters ("kg/m^3"), so
    // "V" is followed by 6 - 1 + 2 = 7 blanks. No width is smaller than a cell in its column, so
    // the unsigned subtraction cannot wrap.
    for (std::size_t c = 0; c + 1 < row.size(); ++c)
      line += row[c] + std::string(width[c] - row[c].size() + 2, ' ');
    text += line + row.back() + "\n";
  }
  // The nine are the five lengths, the two resistivities, the density and the strength. The number
  // is plain text and does not follow the table.
  return text +
         "\nValues are entered in these units (the entry form shows nine of them in MKS or\n"
         "English units when set up so). 'vortanx params NAME' shows one in full.\n";
}

std::string ParameterEntryText(const ParameterInfo& info) {
  const ParameterLimits& l = LimitsOf(info);
  // 13 is the width of "  Role:      ", so wrapped role lines start under the first one. Wrapping
  // at 100 - 13 = 87 keeps them within 100 columns; the other lines are not wrapped and have to
  // fit by their wording.
  const std::string indent(13, ' ');
  std::string unit = info.entryUnit.empty() ? "none (a plain number)" : std::string(info.entryUnit);
  // The SI unit is shown only where it differs: "uF (SI: F)", but plain "V". A value without a
  // unit has both fields empty and so gets no addition.
  if (info.siUnit != info.entryUnit) unit += " (SI: " + std::string(info.siUnit) + ")";
  std::string text = std::string(info.name) + ": " + std::string(info.meaning) + "\n";
  text += "  Unit:      " + unit + "\n";
  text += "  Limits:    " + ParameterLimitsText(info) + "\n";
  text += "  Typed:     " + TypedText(info) + "\n";
  // The form's label and the name in the limits table can differ: CBank is labelled "Capacitance",
  // and its limits are shown as "Bank Capacitance".
  text += "  Form:      \"" + std::string(info.label) + "\" (limits shown as \"" + l.name + "\")\n";
  text += "  Role:      " + Wrapped(info.role, 100 - indent.size(), indent) + "\n";
  return text;
}

std::string ParameterReferenceMarkdown() {
  // The counts in this text (22 values, five lengths, two resistivities) are written by hand and
  // have to be changed along with the table. The heading row and the rule under it have eight
  // columns, which the rows below must match.
  std::string md =
      "# Parameters\n"
      "\n"
      "<!-- Made by `vortanx params --markdown`; a test checks it against the program. -->\n"
      "\n"
      "A parameter set holds these 22 values, in this order in its parameter file `NAME.PAR`.\n"
      "Values are given in the units below, on the command line (`vortanx set`, `--vary`), in\n"
      "Python and in the entry form (which can show the five lengths, the two resistivities,\n"
      "the density and the strength in MKS or English units). A value outside its limits is\n"
      "refused unless `--outside-limits` is given. `vortanx params` prints this table and\n"
      "`vortanx params NAME` one entry.\n"
      "\n"
      "A value typed on the command line or as a text in Python may carry a unit of its kind,\n"
      "converted to the unit below: `ODT=50mm`, `CBank=100uF`, `TimeStep=0.5us`, `VBank=5kV`\n"
      "(`u` or `µ` for micro). A plain number is in the unit below.\n"
      "\n"
      "| Name | Meaning | Unit | SI unit | Lower limit | Upper limit | Units typed | Entry form "
      "label |\n"
      "|---|---|---|---|---|---|---|---|\n";
  const auto cell = [](std::string_view unit) {
    return unit.empty() ? std::string("-") : "`" + std::string(unit) + "`";
  };
  for (const ParameterInfo& info : kReference) {
    const ParameterLimits& l = LimitsOf(info);
    // Cells go in as they are, without escaping: a "|" in a meaning or a label would split the row
    // into extra columns.
    md += "| `" + std::string(info.name) + "` | " + std::string(info.meaning) + " | " +
          cell(info.entryUnit) + " | " + cell(info.siUnit) + " | " + NumberItem(l.lower) + " | " +
          NumberItem(l.upper) + " | " + UnitsCell(info) + " | " + std::string(info.label) + " |\n";
  }
  // The roles need a second pass over the table, because paragraphs between the rows would end the
  // Markdown table.
  md += "\n## What each one does\n";
  for (const ParameterInfo& info : kReference)
    md += "\n**`" + std::string(info.name) + "`**, " + std::string(info.meaning) + ". " +
          std::string(info.role) + "\n";
  return md;
}

std::string ParameterDocstring(const ParameterInfo& info) {
  // A value without a unit reads "Number of turns of the forming coil, in no unit (1 to 50). " and
  // then its role.
  return Capitalized(info.meaning) + ", in " +
         (info.entryUnit.empty() ? std::string("no unit") : std::string(info.entryUnit)) + " (" +
         ParameterLimitsText(info) + "). " + std::string(info.role);
}

}  // namespace vortanx
