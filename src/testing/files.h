// Helpers shared by tests: reading and writing whole files, the CR LF lines of the program's
// files, the rows of a snapshot text and paths into the source tree.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vortanx::test {

// The bytes of a file; "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes `content` as the whole file (plainly: this is a fixture, not the program's own write).
inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// The lines of a file ended by CR LF (a line without its CR LF is kept with what it has).
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Row `row` (1-based) of a snapshot text.
inline std::string SnapRow(const std::string& snap, int row) {
  std::istringstream in(snap);
  std::string line;
  for (int r = 1; r <= row; ++r) std::getline(in, line);
  return line;
}

// A path in the source tree, from its root.
inline std::string SourcePath(const std::string& relative) {
  return std::string(VORTANX_SOURCE_DIR) + "/" + relative;
}

// The golden run of the default set: its six run data files as the engine writes them.
inline std::string GoldenRunPath(std::string_view extension) {
  return SourcePath("src/sim/testdata/PDEFAULT" + std::string(extension));
}

}  // namespace vortanx::test
