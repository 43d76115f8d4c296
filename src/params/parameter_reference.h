// The parameter reference: what each of the 22 values of a parameter set is, in words, with
// its unit as entered, its unit in SI and the entry form's label. `vortanx params`, the
// terminal's help, docs/parameters.md and the Python attributes' docstrings are made from this
// one table; the limits stay in the limits table (params/limits.h), keyed by the same order.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vortanx {

struct ParameterInfo {
  std::string_view name;       // "VBank", as in the parameter file order
  std::string_view meaning;    // in words: "charging voltage of the capacitor bank"
  std::string_view entryUnit;  // the unit as entered (SI entry units), e.g. "uF"; "" for none
  std::string_view siUnit;     // e.g. "F"; "" for a plain number
  std::string_view label;      // the entry form's label
  std::string_view role;       // one or two sentences: what it does in the model
};

// The 22 entries in file order (entry k - 1 is value k).
std::span<const ParameterInfo> ParameterReference();

// The entry of `name` in any case ("vbank"); nullptr for an unknown name.
const ParameterInfo* FindParameterInfo(std::string_view name);

// The texts made from the table joined with the limits, in the entered units.
// "100 to 50000 V": the entry form's lower and upper limit of the entry.
std::string ParameterLimitsText(const ParameterInfo& info);
// All 22 in a table of name, unit, limits and meaning (`vortanx params`).
std::string ParameterTableText();
// One entry in full: meaning, units, limits, the form's label and its role
// (`vortanx params NAME`).
std::string ParameterEntryText(const ParameterInfo& info);
// The reference as a Markdown page (docs/parameters.md).
std::string ParameterReferenceMarkdown();
// A Python attribute's docstring: "Charging voltage of the capacitor bank, in V (100 to 50000
// V). The voltage ...".
std::string ParameterDocstring(const ParameterInfo& info);

}  // namespace vortanx
