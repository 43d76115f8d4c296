#include "sim/run_data_file.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/number_text.h"
#include "platform/printable_text.h"
#include "platform/program_error.h"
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

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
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

void WriteRunDataFiles(const Workspace& workspace, const std::string& SetName,
                       const RunData& data) {
  // The six files are replaced as a set: a failure leaves the old set whole.
  std::vector<std::pair<std::string, std::string>> files;
  for (int v = 0; v < kVariableCount; ++v)
    files.emplace_back(SetName + kRunDataExtensions[v],
                       RunDataFileText(SeriesOf(data, v), data.NPTS));
  workspace.WriteSet(files);
}

std::vector<double> ReadRunDataItems(std::string_view content, std::string_view fileName) {
  std::vector<double> items;
  const std::string name(fileName);
  // The DOS end-of-file mark ends the file, as it does for every other reader.
  content = content.substr(0, content.find('\x1a'));
  int line = 0;
  while (!content.empty()) {
    ++line;
    std::size_t end = content.find_first_of("\r\n");
    std::string_view text = content.substr(0, end);
    if (end == std::string_view::npos) {
      content = {};
    } else {
      // CR LF, a lone CR or a lone LF ends a line.
      const std::size_t next =
          (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') ? end + 2
                                                                                         : end + 1;
      content.remove_prefix(next);
    }
    if (Trim(text).empty()) continue;
    const std::string where = name + ": line " + std::to_string(line);
    // Items end at a comma; within one, blanks end a number as well.
    while (true) {
      const std::size_t comma = text.find(',');
      std::string_view piece = Trim(text.substr(0, comma));
      if (piece.empty()) throw RunFileRefused(where + " is not a number");
      while (!piece.empty()) {
        const std::size_t blank = piece.find_first_of(" \t");
        const std::string_view item = piece.substr(0, blank);
        piece = blank == std::string_view::npos ? std::string_view{} : Trim(piece.substr(blank));
        if (!IsNumberText(item)) throw RunFileRefused(where + " is not a number");
        std::string number(item);
        for (char& c : number)
          if (c == 'D' || c == 'd') c = 'E';
        const double value = std::strtod(number.c_str(), nullptr);
        if (!(std::fabs(value) <= FLT_MAX)) throw RunFileRefused(where + " is too large a number");
        items.push_back(value);
      }
      if (comma == std::string_view::npos) break;
      text.remove_prefix(comma + 1);
    }
  }
  return items;
}

namespace {

// The point count in the trailer of a file's items (NPTS + 1 counted from the end).
double TrailerCount(const std::vector<double>& items) {
  return items[items.size() - kTrailerLength + kTrailerCount - 1];
}

// The six files of a run are replaced as a set; files left by two runs (a run that failed or
// was stopped while replacing them) disagree in their trailer counts. Every existing file of
// the set must count what `first` (the items of `firstVariable`'s file) counts.
void CheckOneRun(const Workspace& workspace, const std::string& runName, int firstVariable,
                 const std::vector<double>& first) {
  const std::string firstName = runName + kRunDataExtensions[firstVariable];
  const double count = TrailerCount(first);
  for (int v = 0; v < kVariableCount; ++v) {
    const std::string name = runName + kRunDataExtensions[v];
    if (v == firstVariable || !workspace.Exists(name)) continue;
    const std::vector<double> items = ReadRunDataItems(workspace.Read(name), name);
    if (items.size() < kTrailerLength)
      throw RunFileRefused(name + ": it holds " + std::to_string(items.size()) +
                           " numbers, fewer than the 5 of its trailer");
    if (TrailerCount(items) != count)
      throw RunFileRefused(name + ": its " + NumberItem(static_cast<float>(TrailerCount(items))) +
                           " points are not the " + NumberItem(static_cast<float>(count)) + " of " +
                           firstName + " (the files are of two runs)");
  }
}

}  // namespace

std::vector<std::vector<double>> ReadRunDataFiles(const Workspace& workspace,
                                                  const std::string& runName,
                                                  const std::vector<int>& variables) {
  std::vector<std::string> names;
  std::vector<std::vector<double>> items;
  for (int v : variables) {
    names.push_back(runName + kRunDataExtensions[v]);
    items.push_back(ReadRunDataItems(workspace.Read(names.back()), names.back()));
  }
  if (items.empty()) return items;
  // The first file decides how many items are used; the others must keep up.
  const std::size_t n = items[0].size();
  if (n < kTrailerLength)
    throw RunFileRefused(names[0] + ": it holds " + std::to_string(n) +
                         " numbers, fewer than the 5 of its trailer");
  if (n > static_cast<std::size_t>(kRunDataSize - 1))
    throw RunFileRefused(names[0] + ": it holds more than " + std::to_string(kRunDataSize - 1) +
                         " numbers");
  for (std::size_t j = 1; j < items.size(); ++j) {
    if (items[j].size() < n)
      throw RunFileRefused(names[j] + ": it holds fewer numbers than " + names[0]);
    items[j].resize(n);
  }
  CheckOneRun(workspace, runName, variables[0], items[0]);
  return items;
}

}  // namespace vortanx
