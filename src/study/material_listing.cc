#include "study/material_listing.h"

#include <utility>
#include <vector>

#include "params/value_names.h"
#include "platform/number_text.h"
#include "study/grid.h"
#include "study/text_table.h"

namespace vortanx {
namespace {

// The file's text of a quantity of the entry; "-" for one it does not have.
std::string ValueOf(const Material& material, std::string_view quantity) {
  for (const MaterialValue& v : material.values)
    if (v.quantity == quantity) return v.value;
  return "-";
}

// The five values the material puts into a set, as the parameter file writes them.
std::string SetValuesText(const Material& material) {
  const ParameterSet set = WithMaterial(ParameterSet{}, material);
  std::string text;
  for (int k : kMaterialValueNumbers)
    text +=
        std::string(text.empty() ? "" : " ") + kValueNames[k - 1] + "=" + NumberItem(set.Value(k));
  return text;
}

}  // namespace

std::string MaterialLibraryListing() {
  const char* quantities[] = {"density", "resistivity", "K", "eps0", "n", "strain_limit", "D", "p"};
  std::vector<std::vector<std::string>> rows = {
      {"material", "density", "resistivity", "K", "eps0", "n", "strain_limit", "D", "p"},
      {"", "kg/m^3", "ohm-m", "MPa", "-", "-", "-", "1/s", "-"}};
  for (const Material& m : MaterialLibrary()) {
    std::vector<std::string> row = {m.name};
    for (const char* q : quantities) row.push_back(ValueOf(m, q));
    rows.push_back(row);
  }
  std::string text =
      "Flow stress sigma = K*(eps0 + eps)^n (Swift; Strength, InitialCond, HardeningExponent of "
      "the set),\ntimes 1 + (rate/D)^(1/p) where D and p are given (Cowper-Symonds). "
      "strain_limit: the true\nhoop strain at which a free tube is taken to split.\n\n" +
      TextTable(rows);
  for (const Material& m : MaterialLibrary()) {
    text += "\n" + m.name + ": " + m.description + "\n";
    // Each source once, with the quantities it gives, in the order of their first rows.
    std::vector<std::pair<std::string, std::string>> sources;
    for (const MaterialValue& v : m.values) {
      if (v.source.empty()) continue;
      auto it = sources.begin();
      while (it != sources.end() && it->first != v.source) ++it;
      if (it == sources.end())
        sources.emplace_back(v.source, v.quantity);
      else
        it->second += ", " + v.quantity;
    }
    for (const auto& [source, what] : sources) text += "  " + what + ": " + source + "\n";
  }
  return text;
}

std::string MaterialListing(const Material& material) {
  std::vector<std::vector<std::string>> rows = {{"quantity", "value", "unit", "source (note)"}};
  for (const MaterialValue& v : material.values)
    if (v.quantity != "description")
      rows.push_back(
          {v.quantity, v.value, v.unit, v.source + (v.note.empty() ? "" : " (" + v.note + ")")});
  std::string text = material.name + ": " + material.description + "\n\n" + TextTable(rows);
  text += "\nIn a parameter set (set NEW --from BASE --material " + material.name + "):\n  " +
          SetValuesText(material) + "\n";
  const MaterialCard card = MaterialCardOf(material);
  text += "Its card NEW.MAT (read by the coupled model):\n  ";
  text += "strain_limit=" + ShortestText(*card.strainLimit);
  text += card.rateD ? " D=" + ShortestText(*card.rateD) + " p=" + ShortestText(*card.rateP)
                     : std::string(" (no rate law: no published fit for this material)");
  return text + "\n";
}

int MaterialsCommand(std::string_view name, std::ostream& out) {
  if (name.empty()) {
    out << MaterialLibraryListing();
    return 0;
  }
  const Material* material = FindMaterial(name);
  if (!material)
    throw StudyUsageError("no material '" + std::string(name) + "' in the library (it has " +
                          MaterialNameList() + ")");
  out << MaterialListing(*material);
  return 0;
}

}  // namespace vortanx
