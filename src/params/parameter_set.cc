/*
 * Gives the values of a parameter set their numbers, 1 to 22, and turns a set into the text of its
 * file and back. Reading goes from the workspace through ParameterSetFromText, which takes two
 * texts and then the numbers in order; writing goes through ParameterFileLine in the same order.
 * Both loops reach the fields by Value(k), so the numbering in ValueOf is also the file's order
 * and has to agree with kValueNames.
 */
#include "params/parameter_set.h"

#include <cctype>
#include <optional>

#include "params/value_names.h"
#include "platform/item_file.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/rounding.h"

namespace vortanx {
namespace {

// One switch serves both forms of Value: for a const set the deduced reference is const. The
// fields must all have the same type, or the return type cannot be deduced. Renumbering a case
// changes which field a stored number is read into.
template <typename Set>
auto& ValueOf(Set& set, int k) {
  switch (k) {
    case 1:
      return set.VBank;
    case 2:
      return set.CBank;
    case 3:
      return set.RBank;
    case 4:
      return set.LBank;
    case 5:
      return set.CoilTurns;
    case 6:
      return set.ODC;
    case 7:
      return set.Pitch;
    case 8:
      return set.RHOC;
    case 9:
      return set.RCoil;
    case 10:
      return set.LCoil;
    case 11:
      return set.TubeLength;
    case 12:
      return set.ODT;
    case 13:
      return set.Thickness;
    case 14:
      return set.Density;
    case 15:
      return set.RHOT;
    case 16:
      return set.Strength;
    case 17:
      return set.InitialCond;
    case 18:
      return set.HardeningExponent;
    case 19:
      return set.Tolerance;
    case 20:
      return set.TimeStep;
    case 21:
      return set.TimeSpan;
    case 22:
      return set.InitFactor;
  }
  // Reached for a number outside 1 to 22, such as 0 from a caller that counts from 0.
  throw std::out_of_range("parameter value index");
}

}  // namespace

float& ParameterSet::Value(int k) { return ValueOf(*this, k); }
float ParameterSet::Value(int k) const { return ValueOf(*this, k); }

std::string WithoutParExtension(std::string_view fileName) {
  // The length test keeps the subtraction below from wrapping on short names. The ending matches
  // in any case: "T6.par" gives "T6", while "T6.MAT" comes back whole.
  if (fileName.size() >= 4) {
    std::string ext(fileName.substr(fileName.size() - 4));
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".PAR") return std::string(fileName.substr(0, fileName.size() - 4));
  }
  return std::string(fileName);
}

std::string ParameterFileNameOf(std::string_view name) {
  std::string fileName(name);
  // A dot anywhere counts as an extension: "T6" becomes "T6.PAR", "T6.X" stays as it is.
  if (fileName.find('.') == std::string::npos) fileName += ".PAR";
  return fileName;
}

std::string ValuesText(const ParameterSet& set) {
  std::string text;
  for (int k = 1; k <= kValueCount; ++k) text += ValueText(set.Value(k));
  return text;
}

int DataPoints(const ParameterSet& set) {
  // Tested before dividing, since a floating-point division by zero would raise no error and hand
  // an infinity or NaN to the rounding.
  if (set.TimeStep == 0)
    throw ProgramError(kDivisionByZero, "Division by zero: the time step is 0");
  return RoundToInt16(static_cast<double>(set.TimeSpan) / static_cast<double>(set.TimeStep));
}

ParameterSet ReadParameterFile(const Workspace& workspace, std::string_view fileName) {
  // Faults are reported under the bare file name, without its directory.
  return ParameterSetFromText(workspace.Read(fileName),
                              workspace.PathOf(fileName).filename().string());
}

ParameterSet ParameterSetFromText(std::string content, std::string_view fileName) {
  const std::string where = fileName.empty() ? "" : std::string(fileName) + ", ";
  ItemReader reader(std::move(content));
  ParameterSet set;
  set.SetName = reader.ReadText();
  set.Description = reader.ReadText();
  for (int k = 1; k <= kValueCount; ++k) {
    const std::string item = reader.ReadNumberItem();
    // Built after the item is read, so that ItemsRead already counts it. Without a file name the
    // message starts at "item".
    const std::string named = where + "item " + std::to_string(reader.ItemsRead()) + " (" +
                              kValueNames[static_cast<std::size_t>(k - 1)] + ")";
    const std::optional<double> value = NumberItemValue(item);
    if (!value)
      throw ProgramError::FileFault(kBadFileName, named + ": \"" + item + "\" is not a number");
    // Has to come before the cast: converting a double beyond the range of float, such as 1e39, is
    // undefined.
    if (!FitsSingle(*value))
      throw ProgramError::FileFault(
          kOverflow, named + ": " + item + " is too large for a single-precision number");
    set.Value(k) = static_cast<float>(*value);
  }
  // Anything after the last value is refused, so a longer file is not taken for a set with its
  // tail dropped.
  if (!reader.AtEnd())
    throw ProgramError::FileFault(kBadFileName,
                                  where + "more than " + std::to_string(reader.ItemsRead()) +
                                      " items: a parameter file ends after " + kValueNames.back());
  return set;
}

std::pair<std::string, std::string> ReadParameterHeading(const Workspace& workspace,
                                                         std::string_view fileName) {
  // Stops after the two texts and does not look at the numbers, so a file with an unreadable value
  // can still give its name and description.
  ItemReader reader(workspace.Read(fileName));
  std::string name = reader.ReadText();
  std::string description = reader.ReadText();
  return {name, description};
}

std::string ParameterFileLine(const ParameterSet& set) {
  ItemWriter writer;
  writer.Text(set.SetName).Text(set.Description);
  for (int k = 1; k <= kValueCount; ++k) writer.Number(set.Value(k));
  return writer.Line();
}

void WriteParameterFile(const Workspace& workspace, std::string_view fileName,
                        const ParameterSet& set) {
  // Checked before the write, so a refused set leaves an existing file as it was.
  // ParameterFileLine does not make this check itself.
  if (!StorableText(set.SetName) || !StorableText(set.Description))
    throw ProgramError(kBadFileName, "A text holding a double quote cannot be stored");
  workspace.Write(fileName, ParameterFileLine(set));
}

}  // namespace vortanx
