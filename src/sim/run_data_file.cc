#include "sim/run_data_file.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "params/parameter_set.h"
#include "platform/number_text.h"
#include "platform/printable_text.h"
#include "platform/program_error.h"
#include "platform/set_lock.h"
#include "sim/run_model.h"

namespace vortanx {
namespace {

// True when `text` is a number in the free format: sign, digits with an optional decimal
// point, and an optional exponent with E or D.
bool IsNumberText(std::string_view text) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && std::strchr("EeDd", text[i])) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

}  // namespace

RunData::Series& SeriesOf(RunData& data, int variable) {
  RunData::Series* const series[kVariableCount] = {&data.VT, &data.IC, &data.PR,
                                                   &data.VL, &data.DX, &data.LX};
  return *series[variable];
}

const RunData::Series& SeriesOf(const RunData& data, int variable) {
  return SeriesOf(const_cast<RunData&>(data), variable);
}

void WriteTrailer(RunData::Series& s, int NPTS, float v2, float v3, float v4, float v5) {
  s[NPTS + kTrailerCount] = static_cast<float>(NPTS);
  s[NPTS + 2] = v2;
  s[NPTS + 3] = v3;
  s[NPTS + 4] = v4;
  s[NPTS + 5] = v5;
}

void CompleteTrailers(RunData& data, float VBank) {
  const int NPTS = data.NPTS;
  // Each series is searched before its own trailer is written: its last comparison is with
  // the zero after the last sample.
  const Extremes vt = SearchExtremes(data.VT.data(), NPTS, 0);
  WriteTrailer(data.VT, NPTS, VBank, vt.EXT[0], vt.EXT[1], VBank);
  for (int v : {kIC, kPR, kVL}) {
    RunData::Series& s = SeriesOf(data, v);
    const Extremes e = SearchExtremes(s.data(), NPTS, -1);
    WriteTrailer(s, NPTS, e.EXT[0], e.EXT[1], e.EXT[2], 0);
  }
  WriteTrailer(data.DX, NPTS, data.DX[NPTS], 0, 0, 0);
  WriteTrailer(data.LX, NPTS, data.LX[NPTS], 0, 0, data.LX[1]);
}

std::string RunDataFileText(const RunData::Series& s, int NPTS) {
  std::string text;
  text.reserve(static_cast<std::size_t>(NPTS + kTrailerLength) * 16);
  for (int i = 1; i <= NPTS + kTrailerLength; ++i) {
    text += NumberItem(s[i]);
    text += "\r\n";
  }
  return text;
}

void CheckRunDataName(const std::string& SetName) {
  for (const char* extension : kRunDataExtensions)
    if (!Workspace::IsFileName(SetName + extension))
      throw ProgramError(kBadFileName, "Bad file name: the set name \"" +
                                           PrintableText(SetName, 40) +
                                           "\" cannot name run data files");
}

void WriteRunDataFiles(const Workspace& workspace, const std::string& SetName, const RunData& data,
                       const ParameterSet* ofSet) {
  // The six files are replaced as a set, their identity first: a failure leaves the old set
  // whole, and a set cut short by a crash among the renames is refused as files of two runs.
  std::array<std::string, kVariableCount> texts;
  for (int v = 0; v < kVariableCount; ++v) texts[v] = RunDataFileText(SeriesOf(data, v), data.NPTS);
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back(SetName + kRunSetIdentityExtension, RunSetIdentityText(texts, ofSet));
  for (int v = 0; v < kVariableCount; ++v)
    files.emplace_back(SetName + kRunDataExtensions[v], std::move(texts[v]));
  // One writer of the set at a time: two runs of one set name would mix their files.
  const SetLock lock(workspace, SetName);
  workspace.WriteSet(files);
}

namespace {

// One number item of a run data file at the start of `text` (up to a blank, a comma or a line
// end); returns false when it is not a number in the free format.
bool ParseItem(std::string_view item, double& value) {
  if (!IsNumberText(item)) return false;
  if (item.front() == '+') item.remove_prefix(1);
  char buffer[64];
  if (item.find_first_of("Dd") != std::string_view::npos || item.size() >= sizeof buffer) {
    // The D exponent of double-precision texts, or a long text: through strtod.
    std::string number(item);
    for (char& c : number)
      if (c == 'D' || c == 'd') c = 'E';
    value = std::strtod(number.c_str(), nullptr);
    return true;
  }
  const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
  if (ec == std::errc::result_out_of_range) {  // past a double's range: strtod says which way
    item.copy(buffer, item.size());
    buffer[item.size()] = '\0';
    value = std::strtod(buffer, nullptr);
  }
  return true;
}

bool IsItemEnd(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<double> ReadRunDataItems(std::string_view content, std::string_view fileName) {
  std::vector<double> items;
  items.reserve(content.size() / 8);
  // The DOS end-of-file mark ends the file, as it does for every other reader.
  if (const void* eof = std::memchr(content.data(), '\x1a', content.size()))
    content = content.substr(0, static_cast<const char*>(eof) - content.data());
  // One pass over the text: items end at blanks, commas and line ends (CR LF, a lone CR or a
  // lone LF); a line of blanks is skipped; a comma must stand between two items.
  int line = 1;
  bool lineHasItems = false;  // an item or a comma on this line
  int pieceItems = 0;         // items since the line's start or its last comma
  auto refuse = [&](const char* what) {
    return RunFileRefused(std::string(fileName) + ": line " + std::to_string(line) + what);
  };
  const char* p = content.data();
  const char* const end = p + content.size();
  while (p <= end) {
    const char c = p < end ? *p : '\n';
    if (c == ' ' || c == '\t') {
      ++p;
    } else if (c == '\r' || c == '\n') {
      if (lineHasItems && pieceItems == 0) throw refuse(" is not a number");
      p += (c == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
      ++line;
      lineHasItems = false;
      pieceItems = 0;
    } else if (c == ',') {
      if (pieceItems == 0) throw refuse(" is not a number");
      ++p;
      lineHasItems = true;
      pieceItems = 0;
    } else {
      const char* itemEnd = p;
      while (itemEnd < end && !IsItemEnd(*itemEnd)) ++itemEnd;
      double value = 0;
      if (!ParseItem({p, static_cast<std::size_t>(itemEnd - p)}, value))
        throw refuse(" is not a number");
      if (!(std::fabs(value) <= FLT_MAX)) throw refuse(" is too large a number");
      items.push_back(value);
      p = itemEnd;
      lineHasItems = true;
      ++pieceItems;
    }
  }
  return items;
}

namespace {

// FNV-1a, 64 bits: enough to tell one run's file from another's.
std::uint64_t Fingerprint(std::string_view content) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : content) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string Hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

constexpr std::string_view kIdentityHeader = "vortanx run set ";
constexpr std::string_view kValuesHeader = "values ";

// The lines of a text ended by CR LF (or LF).
std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace

std::string RunSetIdentityText(const std::array<std::string, kVariableCount>& contents,
                               const ParameterSet* ofSet) {
  std::string lines;
  for (int v = 0; v < kVariableCount; ++v)
    lines += std::string(kRunDataExtensions[v]) + " " + std::to_string(contents[v].size()) + " " +
             Hex(Fingerprint(contents[v])) + "\r\n";
  // The identity is the fingerprint of the six: the same files always have the same one.
  std::string text = std::string(kIdentityHeader) + Hex(Fingerprint(lines)) + "\r\n" + lines;
  if (ofSet) text += RunSetValuesLine(*ofSet) + "\r\n";
  return text;
}

std::string RunSetValuesLine(const ParameterSet& set) {
  // The start factor is left out: the start-factor finder runs a set with another one.
  ParameterSet values = set;
  values.InitFactor = 0;
  return std::string(kValuesHeader) + Hex(Fingerprint(ValuesText(values)));
}

std::string RecordedValuesLine(const Workspace& workspace, const std::string& runName) {
  const std::string name = runName + kRunSetIdentityExtension;
  if (!workspace.Exists(name)) return "";
  const std::string text = workspace.Read(name);
  const std::vector<std::string_view> lines = TextLines(text);
  if (lines.size() != kVariableCount + 2 || !lines.back().starts_with(kValuesHeader)) return "";
  return std::string(lines.back());
}

void CheckRunSetIdentity(const Workspace& workspace, const std::string& runName,
                         const std::array<std::string, kVariableCount>& contents,
                         const std::array<bool, kVariableCount>& present) {
  const std::string name = runName + kRunSetIdentityExtension;
  // Only a set without a companion goes unchecked: a folder, a FIFO or a link that leads nowhere
  // in its place is refused, not taken for none.
  std::error_code ec;
  const std::filesystem::path path = workspace.PathOf(name);
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
  if (!std::filesystem::is_regular_file(path, ec))
    throw RunFileRefused(name + ": it is not a plain file, so the run data files cannot be " +
                         "checked against it (remove it to read them as they are)");
  const std::string text = workspace.Read(name);
  const std::vector<std::string_view> lines = TextLines(text);
  const bool withValues =
      lines.size() == kVariableCount + 2 && lines.back().starts_with(kValuesHeader);
  if ((lines.size() != kVariableCount + 1 && !withValues) || !lines[0].starts_with(kIdentityHeader))
    throw RunFileRefused(name + ": it is not the identity of a run set (remove it to read the " +
                         "run data files as they are)");
  const std::string id(lines[0].substr(kIdentityHeader.size()));
  for (int v = 0; v < kVariableCount; ++v) {
    if (!present[v]) continue;
    const std::string expected = std::string(kRunDataExtensions[v]) + " " +
                                 std::to_string(contents[v].size()) + " " +
                                 Hex(Fingerprint(contents[v]));
    if (lines[v + 1] != expected)
      throw RunFileRefused(runName + kRunDataExtensions[v] + ": it is not the file of run " + id +
                           " that " + name +
                           " records (the files are of two runs, or it was changed since; remove " +
                           name + " to read the files as they are)");
  }
}

}  // namespace vortanx
