/*
 * Parses the built-in material library and the per-set material cards, and carries a material's
 * values into a parameter set. Both parsers draw trimmed records from NextRecord, which also keeps
 * the line number for their messages, and read values through NumberOf. Library text passes from
 * CsvFields through the checks of ParseMaterialLibrary into Material entries, and the first fault
 * ends the parse by throwing. The parsed library is the one piece of shared state: it is built on
 * first use, and FindMaterial hands out pointers into it.
 */
#include "params/materials.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "params/value_names.h"
#include "platform/program_error.h"

namespace vortanx {

// Defined in the file the build makes from data/materials.csv.
extern const char kMaterialLibraryCsv[];

namespace {

// The four-iterator form of std::equal also compares lengths, so a name that is a mere prefix of
// another does not match. The casts matter because std::tolower is undefined for negative char
// values.
bool SameWithoutCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Returns a pointer into `library`, which dangles once that vector grows. ParseMaterialLibrary,
// whose vector is still growing, therefore uses the result only as a yes or no.
const Material* FindMaterialIn(const std::vector<Material>& library, std::string_view name) {
  for (const Material& m : library)
    if (SameWithoutCase(m.name, name)) return &m;
  return nullptr;
}

// Counting '\r' as blank lets files with CR LF line ends parse like those with LF alone. The
// result is a view into the caller's text.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The next line of `text` that holds something, trimmed (blank lines and '#' comments are passed
// over), taken off `text`; `line` counts the lines taken. None at the end of the text.
std::optional<std::string_view> NextRecord(std::string_view& text, int& line) {
  while (!text.empty()) {
    // A last line without '\n' gives npos, which is cut to the text's size.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view record = Trimmed(text.substr(0, end));
    // Removes the newline too, but no more than is there: for "a" without a newline, end is 1 and
    // min(2, 1) removes 1. Removing more than the size would be undefined.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Skipped lines count as well, so messages give the line as an editor shows it.
    ++line;
    if (!record.empty() && record.front() != '#') return record;
  }
  return std::nullopt;
}

// The whole text as a finite number; empty for anything else ("6500x", "", "inf").
std::optional<double> NumberOf(std::string_view text) {
  text = Trimmed(text);
  // std::from_chars takes a leading minus but no leading plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requiring `end` to reach the end of the text refuses trailing characters. Overflow arrives as
  // an error code, while "inf" and "nan" parse successfully and need the finite test.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

// The shortest text that reads back to `value`.
std::string NumberText(double value) {
  // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308, so
  // 32 are enough.
  std::array<char, 32> text;
  const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), ec == std::errc() ? end : text.data());
}

// ---- The library file -----------------------------------------------------------------------

// The quantities of an entry, their units and where their values go (in SI units).
struct Quantity {
  const char* name;
  const char* unit;
  double scale;  // SI value = file value * scale
  // Null for the description, which is text, and for D and p, whose members are optionals that a
  // pointer to double cannot address.
  double Material::*field;
  bool required;
};

// The description must stay first, because ParseMaterialLibrary recognises it as element 0. Rows
// are identified by their address in this table, so the pointers in `given` can be compared
// directly.
constexpr Quantity kQuantities[] = {
    {"description", "text", 1, nullptr, true},
    {"density", "kg/m^3", 1, &Material::density, true},
    {"resistivity", "ohm-m", 1, &Material::resistivity, true},
    {"yield", "MPa", 1e6, &Material::yieldStrength, true},
    {"tensile", "MPa", 1e6, &Material::tensileStrength, true},
    {"elongation", "%", 1, &Material::elongation, true},
    {"K", "MPa", 1e6, &Material::swiftK, true},
    {"eps0", "-", 1, &Material::swiftEps0, true},
    {"n", "-", 1, &Material::swiftN, true},
    {"strain_limit", "-", 1, &Material::strainLimit, true},
    {"D", "1/s", 1, nullptr, false},
    {"p", "-", 1, nullptr, false},
};
constexpr int kColumns = 6;

// Matches case exactly, unlike material names and card keys: "k" is not "K".
const Quantity* QuantityOf(std::string_view name) {
  for (const Quantity& q : kQuantities)
    if (name == q.name) return &q;
  return nullptr;
}

std::string QuantityList() {
  std::string list;
  for (const Quantity& q : kQuantities) list += (list.empty() ? "" : ", ") + std::string(q.name);
  return list;
}

[[noreturn]] void LibraryFault(int line, const std::string& what) {
  throw std::runtime_error("material library, line " + std::to_string(line) + ": " + what);
}

// Splits one CSV record into its fields (RFC 4180: a field in double quotes may hold commas,
// and "" stands for one quote). `line` is the record's line number for the faults.
std::vector<std::string> CsvFields(std::string_view record, int line) {
  // Starts with one empty field, and each comma outside quotes adds another, so "a,,b" gives three
  // fields and a trailing comma gives an empty last one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < record.size(); ++i) {
    const char c = record[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < record.size() && record[i + 1] == '"') {
        fields.back() += '"';
        // Steps over the second quote of the pair, which would otherwise be taken as the closing
        // one.
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Records are cut at newlines before they get here, so a quoted field cannot run over several
  // lines.
  if (quoted) LibraryFault(line, "a quoted field does not end on its line");
  return fields;
}

// Checks that the entry has all its quantities and fills in its rate constants.
void FinishEntry(Material& m, const std::vector<const Quantity*>& given, int line) {
  for (const Quantity& q : kQuantities)
    if (q.required && std::find(given.begin(), given.end(), &q) == given.end())
      LibraryFault(line, m.name + " has no " + q.name);
  // Neither constant is marked required in the table, so the pair is checked here, once all rows
  // of the entry have been read.
  if (m.rateD.has_value() != m.rateP.has_value())
    LibraryFault(line, m.name + " has " + (m.rateD ? "D without p" : "p without D"));
}

}  // namespace

// Works in one pass: a change of name closes the previous entry and opens the next, so an entry's
// rows must be adjacent and begin with the description. `given` belongs to the open entry only.
std::vector<Material> ParseMaterialLibrary(std::string_view text) {
  std::vector<Material> library;
  std::vector<const Quantity*> given;  // the quantities of the last entry so far
  bool header = false;
  int line = 0, entryLine = 0;
  while (const std::optional<std::string_view> next = NextRecord(text, line)) {
    const std::string_view record = *next;
    const std::vector<std::string> f = CsvFields(record, line);
    if (f.size() != kColumns)
      LibraryFault(line, "a row has " + std::to_string(kColumns) + " columns, not " +
                             std::to_string(f.size()));
    if (!header) {
      if (f != std::vector<std::string>{"material", "quantity", "value", "unit", "source", "note"})
        LibraryFault(line,
                     "the first row names the columns material,quantity,value,unit,source,"
                     "note");
      header = true;
      continue;
    }
    const std::string& name = f[0];
    const Quantity* q = QuantityOf(f[1]);
    if (!q) LibraryFault(line, "unknown quantity '" + f[1] + "' (known: " + QuantityList() + ")");
    // The previous entry is finished before `given` is cleared, since its completeness is judged
    // from that list. This comparison heeds case but FindMaterialIn does not, so a name repeated
    // in another case is refused as appearing twice.
    if (library.empty() || library.back().name != name) {
      if (!library.empty()) FinishEntry(library.back(), given, entryLine);
      if (FindMaterialIn(library, name))
        LibraryFault(line, name + " appears twice (an entry's rows stay together)");
      if (q != &kQuantities[0]) LibraryFault(line, name + " does not start with its description");
      // A quoted field can hold a comma, so the name must be tested for one even after the row has
      // been split.
      if (name.empty() || !Workspace::IsFileName(name) || name.find(',') != std::string::npos)
        LibraryFault(line, "'" + name + "' is not a name a command can take");
      library.emplace_back().name = name;
      given.clear();
      entryLine = line;
    }
    // Taken only after the possible emplace_back, which may move the entries and invalidate
    // earlier references.
    Material& m = library.back();
    if (std::find(given.begin(), given.end(), q) != given.end())
      LibraryFault(line, name + " has " + q->name + " twice");
    given.push_back(q);
    if (f[3] != q->unit)
      LibraryFault(line, std::string(q->name) + " is in " + q->unit + ", not '" + f[3] + "'");
    if (q == &kQuantities[0]) {
      m.description = f[2];
    } else {
      const std::optional<double> value = NumberOf(f[2]);
      if (!value || *value <= 0)
        LibraryFault(line, std::string(q->name) + " of " + name + " is not a positive number: '" +
                               f[2] + "'");
      // A yield of 276 in MPa becomes 276 * 1e6 = 2.76e8 Pa.
      const double si = *value * q->scale;
      if (q->field) m.*(q->field) = si;
      if (std::string_view(q->name) == "D") m.rateD = si;
      if (std::string_view(q->name) == "p") m.rateP = si;
    }
    // Keeps the row's text in the file's own unit, beside the converted number.
    m.values.push_back({f[1], f[2], f[3], f[4], f[5]});
  }
  if (!header) LibraryFault(line, "no header row");
  // No further row follows to close the last entry, so it is checked here. A header alone gives an
  // empty library.
  if (!library.empty()) FinishEntry(library.back(), given, entryLine);
  return library;
}

std::string_view MaterialLibraryText() { return kMaterialLibraryCsv; }

const std::vector<Material>& MaterialLibrary() {
  // Initialisation of a local static is thread-safe. If the parse throws, the static stays
  // uninitialised and the next call parses again.
  static const std::vector<Material> library = ParseMaterialLibrary(MaterialLibraryText());
  return library;
}

const Material* FindMaterial(std::string_view name) {
  return FindMaterialIn(MaterialLibrary(), name);
}

std::string MaterialNameList() {
  std::string list;
  for (const Material& m : MaterialLibrary()) list += (list.empty() ? "" : ", ") + m.name;
  return list;
}

// ---- Materials in parameter sets ------------------------------------------------------------

ParameterSet WithMaterial(const ParameterSet& base, const Material& material) {
  ParameterSet set = base;
  // The order must match kMaterialValueNumbers: density goes to value 14, and so on up to swiftN
  // in value 18.
  const double values[] = {material.density, material.resistivity, material.swiftK,
                           material.swiftEps0, material.swiftN};
  for (std::size_t i = 0; i < std::size(kMaterialValueNumbers); ++i)
    set.Value(kMaterialValueNumbers[i]) = StoredValue(values[i]).value();
  return set;
}

std::vector<std::string> ChangedValueNames(const ParameterSet& before, const ParameterSet& after) {
  std::vector<std::string> names;
  // Values are numbered from 1 and kValueNames from 0, hence k - 1.
  for (int k = 1; k <= kValueCount; ++k)
    if (before.Value(k) != after.Value(k)) names.push_back(kValueNames[k - 1]);
  return names;
}

// ---- The material card ----------------------------------------------------------------------

MaterialCard MaterialCardOf(const Material& material) {
  // Filled by position, so the order must follow MaterialCard's fields; swapping the two rates
  // would still compile.
  return {material.name, material.strainLimit, material.rateD, material.rateP};
}

std::string MaterialCardFileName(std::string_view setName) {
  return WithoutParExtension(setName) + ".MAT";
}

// Absent values get no line. D and p are written independently, yet ParseMaterialCard refuses one
// without the other, so a card must hold both or neither.
std::string MaterialCardText(const MaterialCard& card, std::string_view setName) {
  std::string text = "# Material card of " + WithoutParExtension(setName) +
                     ".PAR (D in 1/s; strain_limit a true hoop strain)\r\n";
  if (!card.material.empty()) text += "material=" + card.material + "\r\n";
  if (card.strainLimit) text += "strain_limit=" + NumberText(*card.strainLimit) + "\r\n";
  if (card.rateD) text += "D=" + NumberText(*card.rateD) + "\r\n";
  if (card.rateP) text += "p=" + NumberText(*card.rateP) + "\r\n";
  return text;
}

MaterialCard ParseMaterialCard(std::string_view text, std::string_view fileName) {
  MaterialCard card;
  std::vector<std::string> seen;
  int line = 0;
  // Captures `line` by reference, so each message carries the line reached when it is built.
  const auto damaged = [&](const std::string& what) {
    return ProgramError::FileFault(kIllegalFunctionCall, "Damaged material card " +
                                                             std::string(fileName) + ", line " +
                                                             std::to_string(line) + ": " + what);
  };
  while (const std::optional<std::string_view> next = NextRecord(text, line)) {
    const std::string_view entry = *next;
    // Splits at the first '=', so a later one belongs to the value.
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos)
      throw damaged("'" + std::string(entry) + "' is not key=value");
    const std::string key(Trimmed(entry.substr(0, equals)));
    const std::string_view value = Trimmed(entry.substr(equals + 1));
    for (const std::string& k : seen)
      if (SameWithoutCase(k, key)) throw damaged(key + " is given twice");
    seen.push_back(key);
    if (SameWithoutCase(key, "material")) {
      if (value.empty()) throw damaged("the material has no name");
      card.material = value;
      continue;
    }
    // Points at the card's own member, so the parsed number is stored directly; null marks an
    // unknown key.
    std::optional<double>* slot = SameWithoutCase(key, "strain_limit") ? &card.strainLimit
                                  : SameWithoutCase(key, "D")          ? &card.rateD
                                  : SameWithoutCase(key, "p")          ? &card.rateP
                                                                       : nullptr;
    if (!slot)
      throw damaged("unknown key '" + key + "' (the keys are material, strain_limit, D, p)");
    *slot = NumberOf(value);
    if (!*slot || **slot <= 0)
      throw damaged(key + " is not a positive number: '" + std::string(value) + "'");
  }
  // Tested after the loop because the keys may come in any order; the message names no line, as
  // the fault belongs to the whole card.
  if (card.rateD.has_value() != card.rateP.has_value())
    throw ProgramError::FileFault(kIllegalFunctionCall,
                                  "Damaged material card " + std::string(fileName) + ": " +
                                      (card.rateD ? "D without p" : "p without D"));
  return card;
}

std::optional<MaterialCard> ReadMaterialCard(const Workspace& workspace, std::string_view setName) {
  const std::string fileName = MaterialCardFileName(setName);
  // A missing card is a normal result, not an error; a damaged one still throws.
  if (!workspace.Exists(fileName)) return std::nullopt;
  return ParseMaterialCard(workspace.Read(fileName),
                           workspace.PathOf(fileName).filename().string());
}

void WriteMaterialCard(const Workspace& workspace, std::string_view setName,
                       const MaterialCard& card) {
  workspace.Write(MaterialCardFileName(setName), MaterialCardText(card, setName));
}

}  // namespace vortanx
