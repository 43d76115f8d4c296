// For tests: a RunOutput that records everything a run shows and prints.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "params/default_set.h"
#include "sim/run_output.h"
#include "testing/files.h"
#include "testing/temp_dir.h"

namespace vortanx::test {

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

}  // namespace vortanx::test
