/*
 * Turns the material library into text: one aligned table with sources, one entry in full, or
 * Markdown tables, chosen by the command's arguments. The builders return strings and
 * MaterialsCommand alone writes to the stream, so a refused call leaves no partial output. Cells
 * are the entries' own stored texts, looked up by quantity name; numbers are formatted here only
 * for the set values and the card of a single entry. Tables are filled by position, so each
 * heading has to keep the order in which its cells are added.
 */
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
  // The first match wins, so a quantity listed twice would show its first value.
  for (const MaterialValue& v : material.values)
    if (v.quantity == quantity) return v.value;
  return "-";
}

// The five values the material puts into a set, as the parameter file writes them.
std::string SetValuesText(const Material& material) {
  // Goes through the same WithMaterial that NewSetCommand applies to its base, so the listing
  // cannot drift from what a new set gets.
  const ParameterSet set = WithMaterial(ParameterSet{}, material);
  std::string text;
  // Value numbers count from 1 and the name array from 0, hence k - 1.
  for (int k : kMaterialValueNumbers)
    text +=
        std::string(text.empty() ? "" : " ") + kValueNames[k - 1] + "=" + NumberItem(set.Value(k));
  return text;
}

// Sources of the entry, each once with the quantities it gives, in the order of their rows.
std::vector<std::pair<std::string, std::string>> SourcesOf(const Material& m) {
  std::vector<std::pair<std::string, std::string>> sources;
  for (const MaterialValue& v : m.values) {
    // A value without a source adds nothing here, though MaterialListing still gives it a row.
    if (v.source.empty()) continue;
    // A linear search keeps the sources in order of first appearance. When density and resistivity
    // name the same source, the first adds the pair and the second extends its text to "density,
    // resistivity".
    auto it = sources.begin();
    while (it != sources.end() && it->first != v.source) ++it;
    if (it == sources.end())
      sources.emplace_back(v.source, v.quantity);
    else
      it->second += ", " + v.quantity;
  }
  return sources;
}

// Cells go in unchanged, so they must hold no '|' and no line break.
std::string MarkdownRow(const std::vector<std::string>& cells) {
  std::string row = "|";
  for (const std::string& cell : cells) row += " " + cell + " |";
  return row + "\n";
}

std::string MarkdownTable(const std::vector<std::string>& header,
                          const std::vector<std::vector<std::string>>& rows) {
  // The "|" after the heading row opens the delimiter row and each column adds "---|", so two
  // columns give "|---|---|".
  std::string text = MarkdownRow(header) + "|";
  for (std::size_t i = 0; i < header.size(); ++i) text += "---|";
  text += "\n";
  for (const auto& row : rows) text += MarkdownRow(row);
  return text;
}

}  // namespace

std::string MaterialLibraryListing() {
  // Has to stay in step with the two heading rows below, names and units alike.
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
    for (const auto& [source, what] : SourcesOf(m)) text += "  " + what + ": " + source + "\n";
  }
  return text;
}

std::string MaterialListing(const Material& material) {
  std::vector<std::vector<std::string>> rows = {{"quantity", "value", "unit", "source (note)"}};
  // The description already stands in the line above the table, so a value row of that name is
  // left out.
  for (const MaterialValue& v : material.values)
    if (v.quantity != "description")
      rows.push_back(
          {v.quantity, v.value, v.unit, v.source + (v.note.empty() ? "" : " (" + v.note + ")")});
  std::string text = material.name + ": " + material.description + "\n\n" + TextTable(rows);
  text += "\nIn a parameter set (set NEW --from BASE --material " + material.name + "):\n  " +
          SetValuesText(material) + "\n";
  const MaterialCard card = MaterialCardOf(material);
  text += "Its card NEW.MAT (read by the coupled model):\n  ";
  // strainLimit is read without a test, so the card of each listed material must have one. rateD
  // decides for both rate values: a card has to give rateD and rateP together or neither.
  text += "strain_limit=" + ShortestText(*card.strainLimit);
  text += card.rateD ? " D=" + ShortestText(*card.rateD) + " p=" + ShortestText(*card.rateP)
                     : std::string(" (no rate law: no published fit for this material)");
  return text + "\n";
}

std::string MaterialLibraryMarkdown() {
  // One pass fills all three tables, so each keeps the library's order; data and values have one
  // row a material, sources one row for each of its sources.
  std::vector<std::vector<std::string>> values, data, sources;
  for (const Material& m : MaterialLibrary()) {
    std::vector<std::string> row = {m.name, m.description};
    for (const char* q : {"density", "resistivity", "K", "eps0", "n", "strain_limit", "D", "p"})
      row.push_back(ValueOf(m, q));
    values.push_back(row);
    data.push_back({m.name, ValueOf(m, "yield"), ValueOf(m, "tensile"), ValueOf(m, "elongation")});
    for (const auto& [source, what] : SourcesOf(m)) {
      // SourcesOf keeps no notes, so they are gathered by a second search for the same source
      // text, each led by its quantity and parted by "; ".
      std::string notes;
      for (const MaterialValue& v : m.values)
        if (v.source == source && !v.note.empty())
          notes += (notes.empty() ? "" : "; ") + v.quantity + ": " + v.note;
      sources.push_back({m.name, what, source, notes});
    }
  }
  return MarkdownTable({"material", "what it is", "density kg/m^3", "resistivity ohm-m", "K MPa",
                        "eps0", "n", "strain limit", "D 1/s", "p"},
                       values) +
         "\nThe quasi-static tensile data the fits and limits are made from:\n\n" +
         MarkdownTable({"material", "yield MPa", "tensile MPa", "elongation %"}, data) +
         "\nThe sources, for each material the values each gives:\n\n" +
         MarkdownTable({"material", "values", "source", "note"}, sources);
}

int MaterialsCommand(std::string_view name, std::ostream& out, bool markdown) {
  // Tested before the lookup, so even a name the library has is refused together with markdown.
  if (markdown && !name.empty())
    throw StudyUsageError("--markdown gives the whole library; it takes no NAME");
  if (name.empty()) {
    out << (markdown ? MaterialLibraryMarkdown() : MaterialLibraryListing());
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
