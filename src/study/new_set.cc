/*
 * Makes a new parameter set from a base set and writes it together with its material card.
 * NewSetCommand checks the name, description and material, reads the base, applies the material,
 * then the assignments, tests the finished values and only then writes. That order carries
 * meaning: an assignment overrides the material, and limits are judged on the values that will be
 * stored. Bad arguments end as StudyUsageError, while the command turns file errors into
 * CommandFailure with the file's name.
 */
#include "study/new_set.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "params/limits.h"
#include "params/materials.h"
#include "params/value_names.h"
#include "platform/command_error.h"
#include "platform/cp437.h"
#include "platform/item_file.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "sim/run_model.h"
#include "study/grid.h"

namespace vortanx {
namespace {

// Both limits also stand as plain numbers in the error texts below, which have to change with
// them.
constexpr std::size_t kMostNameLength = 8;
constexpr std::size_t kMostDescriptionLength = 50;

}  // namespace

void CheckNewSetName(const std::string& name) {
  // The first rule broken gives the message, so the order counts: "AB.CDEFGHI" with its 10
  // characters is reported as too long, not for its dot.
  const std::string problem = name.empty()                    ? "is empty"
                              : name.size() > kMostNameLength ? "is longer than 8 characters"
                              : !StorableText(name)           ? "holds a double quote"
                              : name.find('.') != std::string::npos
                                  ? "holds a '.' (the file gets .PAR)"
                              : name.find(' ') != std::string::npos ? "holds a blank"
                                                                    : "";
  if (problem.empty()) {
    try {
      // The name is tested with its extension, as the file will have it. The exception is dropped
      // on purpose: `problem` is still empty at the throw below, which then says "is not a file
      // name".
      Workspace::CheckName(name + ".PAR");
      return;
    } catch (const ProgramError&) {
    }
  }
  throw StudyUsageError("the set name '" + name + "' " +
                        (problem.empty() ? "is not a file name" : problem));
}

namespace {

// "U+20AC".
std::string CodePointText(char32_t cp) {
  // %04X pads to at least four digits and lets longer codes grow: 0x1B gives "U+001B", 0x1F600
  // gives "U+1F600". Eight hex digits at most fit the buffer with the prefix and the end.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

// True for a code that a parameter file's line cannot hold in a text: the control codes.
bool ControlCode(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

void CheckDescription(const std::string& description) {
  // The text is CP437 by now, one byte a character, so size() counts characters.
  if (description.size() > kMostDescriptionLength)
    throw StudyUsageError("the description is longer than 50 characters");
  if (!StorableText(description)) throw StudyUsageError("the description holds a double quote");
  // Codes from 0x80 up pass, since in CP437 they are letters and symbols.
  for (char c : description)
    if (ControlCode(static_cast<unsigned char>(c)))
      throw StudyUsageError("the description holds a control character (" +
                            CodePointText(static_cast<unsigned char>(c)) + ")");
}

std::string StoredDescription(std::string_view typed) {
  std::string stored;
  // DecodeUtf8 moves `at` past the character it reads, so the loop has no step of its own; `start`
  // keeps the character's place for the messages.
  for (std::size_t at = 0; at < typed.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> cp = DecodeUtf8(typed, at);
    if (!cp)
      throw StudyUsageError("the description is not UTF-8 text (at byte " +
                            std::to_string(start + 1) + ")");
    // 0x80 to 0x9F are control codes in Unicode but printable ones in CP437, so they have to be
    // caught here, on the code point, before the conversion.
    const bool control = *cp < 0x20 || (*cp >= 0x7F && *cp < 0xA0);
    if (control)
      throw StudyUsageError("the description holds a control character (" + CodePointText(*cp) +
                            ")");
    // Code 0 means that CP437 lacks the character; U+0000 itself was refused above, so the two
    // cannot be confused. The ControlCode test catches a printable character whose CP437 code
    // falls in the control range.
    const unsigned char code = UnicodeToCp437(*cp);
    if (code == 0 || ControlCode(code))
      throw StudyUsageError("the description holds '" +
                            std::string(typed.substr(start, at - start)) + "' (" +
                            CodePointText(*cp) + "), which " +
                            (code == 0 ? "the program's character set (code page 437) does not have"
                                       : "a parameter file cannot hold"));
    stored += static_cast<char>(code);
  }
  // Length and quotes are judged on the converted text: 50 letters of two UTF-8 bytes each are 100
  // bytes typed but 50 stored, and pass.
  CheckDescription(stored);
  return stored;
}

void CheckSetValues(const ParameterSet& set, bool outsideLimits) {
  // The override lifts the range test alone; the coil fit and the number of data points are
  // checked in either case.
  if (!outsideLimits) {
    for (int k = 1; k <= kValueCount; ++k) {
      // Limits go by field number, one above the value number: value 1 is field 2.
      const int field = k + 1;
      if (WithinLimits(field, set.Value(k))) continue;
      const ParameterLimits& l = LimitsOfField(field);
      throw StudyUsageError(std::string(kValueNames[k - 1]) + "=" + NumberItem(set.Value(k)) +
                            " is outside the limits of " + l.name +
                            " (Upper Limit: " + l.upperText + ", Lower Limit: " + l.lowerText +
                            "); --outside-limits takes it");
    }
  }
  if (std::string fault = CoilFitFault(set); !fault.empty()) throw StudyUsageError(fault);
  if (!DataPointsAccepted(set.TimeSpan, set.TimeStep)) {
    const std::optional<int> points = EntryDataPoints(set.TimeSpan, set.TimeStep);
    throw StudyUsageError("TimeSpan=" + NumberItem(set.TimeSpan) +
                          " and TimeStep=" + NumberItem(set.TimeStep) + " give " +
                          (points ? std::to_string(*points) : std::string("too many")) +
                          " data points, more than " + std::to_string(kMaxDataPoints));
  }
}

ParameterSet WithAssignments(const ParameterSet& base,
                             const std::vector<std::string>& assignments) {
  ParameterSet set = base;
  // Holds value numbers rather than typed names, so two spellings of one parameter would still
  // count as a repeat.
  std::vector<int> assigned;
  for (const std::string& a : assignments) {
    // The first '=' splits the text and any later one stays in the value: "Strength=5E8" gives
    // "Strength" and "5E8". An '=' at position 0 would leave no name.
    const std::size_t equals = a.find('=');
    if (equals == std::string::npos || equals == 0)
      throw StudyUsageError("'" + a + "' is no PARAM=VALUE");
    const std::string name = a.substr(0, equals);
    const std::optional<int> k = ValueNumberOf(name);
    if (!k)
      throw StudyUsageError("unknown parameter '" + name + "' (valid: " + ValueNameList() + ")");
    for (int done : assigned)
      if (done == *k) throw StudyUsageError(std::string(kValueNames[*k - 1]) + " is given twice");
    assigned.push_back(*k);
    const std::optional<double> value = ParseValueArgument(name, a.substr(equals + 1));
    if (!value) throw StudyUsageError("'" + a + "': the value is not a number");
    // Narrowed to the file's single precision before it goes into the set, so later checks see the
    // number that is written, not the one typed.
    const std::optional<float> stored = StoredValue(*value);
    if (!stored)
      throw StudyUsageError("'" + a + "': the value does not fit a single-precision number");
    set.Value(*k) = *stored;
  }
  return set;
}

std::string WriteNewSet(const Workspace& workspace, const ParameterSet& set, bool force) {
  const std::string fileName = set.SetName + ".PAR";
  if (!force && workspace.Exists(fileName))
    throw StudyUsageError(workspace.PathOf(fileName).filename().string() +
                          " exists (--force replaces it)");
  WriteParameterFile(workspace, fileName, set);
  return workspace.PathOf(fileName).filename().string();
}

void CheckNewSetPlace(const Workspace& workspace, const std::string& name) {
  // The card's name is tested whether or not a card will follow, as this check knows only the
  // set's name.
  for (const std::string& file : {name + ".PAR", MaterialCardFileName(name)}) {
    const std::filesystem::path path = workspace.PathOf(file);
    // With an error_code, is_directory returns false instead of throwing when the path cannot be
    // examined.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
      throw CommandFailure(path.filename().string() + " is a folder");
    if (IsStreamTarget(path))
      throw CommandFailure(path.filename().string() + " is not a plain file");
  }
  // An empty dir stands for the current folder, but access() fails on an empty path, so "." takes
  // its place.
  const std::filesystem::path folder = workspace.dir().empty() ? "." : workspace.dir();
  if (::access(folder.c_str(), W_OK) != 0)
    throw CommandFailure("the workspace folder " + folder.string() +
                         " cannot be written: " + std::strerror(errno));
}

std::vector<std::string> WriteNewSetFiles(const Workspace& workspace, const ParameterSet& set,
                                          const std::optional<MaterialCard>& card, bool force) {
  const std::string parFile = set.SetName + ".PAR", matFile = MaterialCardFileName(set.SetName);
  if (!force && workspace.Exists(parFile))
    throw StudyUsageError(workspace.PathOf(parFile).filename().string() +
                          " exists (--force replaces it)");
  const bool staleCard = !card && workspace.Exists(matFile);
  std::vector<std::pair<std::string, std::string>> files = {{parFile, ParameterFileLine(set)}};
  if (card) files.push_back({matFile, MaterialCardText(*card, set.SetName)});
  workspace.WriteSet(files);
  std::vector<std::string> done;
  for (const auto& file : files)
    done.push_back("wrote " + workspace.PathOf(file.first).filename().string());
  // The old card goes only after the new parameter file is in place, so a failed write leaves the
  // old pair together. If the removal fails, the new file is already there, which is why that
  // message begins with "wrote".
  if (staleCard) {
    const std::filesystem::path path = workspace.PathOf(matFile);
    if (const int err = workspace.files().Remove(path))
      throw CommandFailure("wrote " + parFile + " but cannot remove the old " +
                           path.filename().string() + ": " + std::strerror(err));
    done.push_back("removed " + path.filename().string() + " (the replaced set's material card)");
  }
  return done;
}

int NewSetCommand(const Workspace& workspace, const NewSetRequest& request, std::ostream& out,
                  std::ostream&) {
  CheckNewSetName(request.name);
  const std::optional<std::string> description =
      request.description ? std::optional(StoredDescription(*request.description)) : std::nullopt;
  const Material* material = nullptr;
  if (request.material) {
    material = FindMaterial(*request.material);
    if (!material)
      throw StudyUsageError("no material '" + *request.material + "' in the library (it has " +
                            MaterialNameList() + ")");
  }
  ParameterSet base;
  std::optional<MaterialCard> card;
  try {
    base = ReadParameterFile(workspace, request.baseFile);
    // With a material named, the base's card is not even read, so an unreadable one does not stop
    // the command; the material's card takes its place below.
    if (!material) card = ReadMaterialCard(workspace, request.baseFile);
  } catch (const ProgramError& e) {
    throw CommandFailure(FileFailure(request.baseFile, e));
  }
  // Kept apart from `set`, so the closing report can compare base and material without the
  // assignments mixed in.
  const ParameterSet withMaterial = material ? WithMaterial(base, *material) : base;
  // The assignments come last and win: a material with Strength=5E8 beside it stores 5E8, while
  // the card remains the material's own.
  ParameterSet set = WithAssignments(withMaterial, request.assignments);
  set.SetName = request.name;
  if (description) set.Description = *description;
  CheckSetValues(set, request.outsideLimits);
  // WriteNewSetFiles makes the same test but throws StudyUsageError; tested here first, an
  // existing file is reported as a CommandFailure.
  if (!request.force && workspace.Exists(set.SetName + ".PAR"))
    throw CommandFailure(workspace.PathOf(set.SetName + ".PAR").filename().string() +
                         " exists (--force replaces it)");
  if (material) card = MaterialCardOf(*material);
  std::vector<std::string> done;
  try {
    done = WriteNewSetFiles(workspace, set, card, request.force);
  } catch (const ProgramError& e) {
    throw CommandFailure(FileFailure(request.name + ".PAR", e));
  }
  if (material) {
    // Lists what the material changed in the base, even where an assignment then replaced that
    // value; values the base already had are passed over.
    std::string changed;
    for (int k : kMaterialValueNumbers) {
      if (base.Value(k) == withMaterial.Value(k)) continue;
      changed += std::string(changed.empty() ? "" : ", ") + kValueNames[k - 1] + " " +
                 NumberItem(base.Value(k)) + " -> " + NumberItem(withMaterial.Value(k));
    }
    out << material->name << ": "
        << (changed.empty() ? "the base has its values already" : "changed " + changed) << '\n';
  }
  for (const std::string& line : done) out << line << '\n';
  return 0;
}

}  // namespace vortanx
