// Tube materials: the library shipped with the program, and the material card that carries a
// set's rate and limit values beside its parameter file.
//
// The library is data/materials.csv, built into the program (and installed beside it in
// share/vortanx/): one row per value, each with its unit, source and note. A material gives
// the parameter set its Density, RHOT, Strength, InitialCond and HardeningExponent (the Swift
// law sigma = Strength * (InitialCond + eps)^HardeningExponent); its Cowper-Symonds rate
// constants and its forming limit have no place in the 24-item parameter file, so they travel
// in NAME.MAT beside NAME.PAR:
//
//   # Material card of T6.PAR (D in 1/s; strain_limit a true hoop strain)
//   material=AA6061-T6
//   strain_limit=0.113
//   D=6500
//   p=4
//
// One key=value a line, keys in any case and order, each at most once; blank lines and lines
// starting with '#' are comments. Every key may be left out; D and p come together or not at
// all. The default model ignores the card; the coupled model reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "platform/workspace.h"

namespace vortanx {

// One row of the library, as the file writes it.
struct MaterialValue {
  std::string quantity;  // "density", "K", ...
  std::string value;     // the value's text
  std::string unit;      // "kg/m^3", "MPa", "-", ...
  std::string source;    // handbook, standard or paper, with its year
  std::string note;
};

// A library entry, in SI units.
struct Material {
  std::string name;  // "AA6061-O"
  std::string description;
  double density = 0;                 // kg/m^3
  double resistivity = 0;             // ohm-m at 20 C
  double yieldStrength = 0;           // Pa, 0.2 % proof stress
  double tensileStrength = 0;         // Pa, engineering
  double elongation = 0;              // elongation at break, percent
  double swiftK = 0;                  // Pa
  double swiftEps0 = 0;               // the Swift law's strain offset
  double swiftN = 0;                  // its hardening exponent
  double strainLimit = 0;             // true hoop strain at which a free tube is taken to split
  std::optional<double> rateD;        // Cowper-Symonds D, 1/s (with rateP, or neither)
  std::optional<double> rateP;        // Cowper-Symonds p
  std::vector<MaterialValue> values;  // every row of the entry, in file order
};

// The library file's text, as built into the program.
std::string_view MaterialLibraryText();
// The entries of a library text, in file order. Throws std::runtime_error naming the line for
// a row that is not six columns, an unknown quantity, a unit that is not the quantity's, a
// value that is not a number, a quantity given twice or missing, D without p.
std::vector<Material> ParseMaterialLibrary(std::string_view text);
// The built-in library (parsed once).
const std::vector<Material>& MaterialLibrary();
// The entry of that name, matched without regard to case; nullptr when there is none.
const Material* FindMaterial(std::string_view name);
// The entries' names, separated by ", ", for messages listing the valid names.
std::string MaterialNameList();

// The value numbers (1 to 22) a material sets: Density, RHOT, Strength, InitialCond,
// HardeningExponent.
inline constexpr int kMaterialValueNumbers[] = {14, 15, 16, 17, 18};
// `base` with the material's values in those five places, each stored as the parameter file
// holds it (Strength in N/m^2); every other value and the texts as they are.
ParameterSet WithMaterial(const ParameterSet& base, const Material& material);
// The short names of the values that differ between the two sets, in file order.
std::vector<std::string> ChangedValueNames(const ParameterSet& before, const ParameterSet& after);

// The values of a set's material card.
struct MaterialCard {
  std::string material;               // the library name, empty when not given
  std::optional<double> strainLimit;  // true hoop strain
  std::optional<double> rateD;        // Cowper-Symonds D, 1/s
  std::optional<double> rateP;        // Cowper-Symonds p
  bool operator==(const MaterialCard&) const = default;
};

// The card of a library entry.
MaterialCard MaterialCardOf(const Material& material);
// "T6.MAT" for the set "T6" or its parameter file "T6.PAR" (the extension matched without
// regard to case).
std::string MaterialCardFileName(std::string_view setName);
// The card's text as it is written (the first line names the parameter file it goes with).
std::string MaterialCardText(const MaterialCard& card, std::string_view setName);
// The card in `text`. A damaged card (a line that is no key=value, an unknown or repeated key,
// a value that is not a positive finite number, D without p) throws ProgramError (5, a file
// fault) with one line that names the file, the line and what is wrong.
MaterialCard ParseMaterialCard(std::string_view text, std::string_view fileName);
// The card beside the set's parameter file; empty when the set has none. Throws as
// ParseMaterialCard does, and as Workspace::Read for a file that cannot be read.
std::optional<MaterialCard> ReadMaterialCard(const Workspace& workspace, std::string_view setName);
// Writes the set's card atomically, replacing an older one.
void WriteMaterialCard(const Workspace& workspace, std::string_view setName,
                       const MaterialCard& card);

}  // namespace vortanx
