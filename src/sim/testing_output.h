// Test helpers: a RunOutput that records everything a run shows and prints, and a temporary
// workspace.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "params/default_set.h"
#include "platform/temp_dir.h"
#include "sim/run_output.h"

namespace vortanx::simtest {

using ::vortanx::TempDir;

class RecordingOutput : public RunOutput {
 public:
  std::string screen;                // printed text; Locate and Tab appear as markers
  std::vector<std::string> printer;  // printer lines
  std::vector<int> blocks;           // progress bar columns
  std::vector<std::string> prompts;  // key waits
  double clock = 1000;               // Now() gives this, then 90 s later

  void StartScreen() override { screen += "<start>"; }
  void Locate(int row, int column) override {
    screen += "<" + std::to_string(row) + "," + std::to_string(column) + ">";
  }
  void Print(std::string_view text) override { screen += text; }
  void Tab() override { screen += "<tab>"; }
  void ProgressBlock(int column) override { blocks.push_back(column); }
  void PrinterLine(std::string_view line) override { printer.emplace_back(line); }
  void WaitKey(std::string_view prompt) override {
    screen += prompt;
    prompts.emplace_back(prompt);
  }
  std::string DateText() override { return "12-22-2026"; }
  double Now() override {
    const double now = clock;
    clock += 90;
    return now;
  }

  // The screen text as lines.
  std::vector<std::string> ScreenLines() const {
    std::vector<std::string> lines;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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

inline std::string SourcePath(const std::string& relative) {
  return std::string(VORTANX_SOURCE_DIR) + "/" + relative;
}

// The golden run of the default set: its six run data files as the engine writes them.
inline std::string GoldenRunPath(std::string_view extension) {
  return SourcePath("src/sim/testdata/PDEFAULT" + std::string(extension));
}

}  // namespace vortanx::simtest
