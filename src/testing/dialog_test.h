// Helpers of the entry form, file list and setup dialog tests: a workspace made by
// InitWorkspace, a program loaded as the main screen leaves it, a headless session over a
// script, and the screen positions of the form's fields and buttons.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "app/main_menu.h"
#include "app/program.h"
#include "params/settings.h"
#include "platform/headless_backend.h"
#include "testing/files.h"

namespace vortanx::test {

namespace fs = std::filesystem;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "vortanx-dialog-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
    InitWorkspace(Workspace(dir_));
    StoredSetup first;
    first.Units = UnitSystem::kSI;
    first.PlotSetOn = {-1, -1, -1, -1};
    first.GraphicsPrintoutOn = -1;
    WriteStoredSetup(Workspace(dir_), first);
  }
  void TearDown() override {
    program_.reset();
    platform_.reset();
    backend_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs `body` on a fresh program over `script`, the current set loaded through PNamDflt in
  // the units `units`. True when the script ran out (the program still waited for input).
  bool Run(const std::string& script, const std::function<void(Program&)>& body,
           UnitSystem units = UnitSystem::kSI) {
    program_.reset();
    platform_.reset();
    backend_ = std::make_unique<HeadlessBackend>(script, dir_);
    platform_ = std::make_unique<Platform>(*backend_, Workspace(dir_));
    program_ = std::make_unique<Program>(*platform_);
    Program& p = *program_;
    p.startup = ReadStartupSettings(p.workspace());
    p.entryUnits = EntryUnitsFor(units);
    p.ParameterFileName = ReadParameterFileName(p.workspace());
    LoadCurrentSet(p);
    p.setup.DisplayOption = 3;
    try {
      body(p);
      return false;
    } catch (const HeadlessScriptEnded&) {
      return true;
    }
  }

  Program& program() { return *program_; }
  TextScreen& screen() { return program_->screen(); }
  // True when some screen row holds `text` (CP437).
  bool ScreenHas(const std::string& text) {
    for (int r = 1; r <= TextScreen::kRows; ++r)
      if (screen().RowText(r).find(text) != std::string::npos) return true;
    return false;
  }
  // A snapshot taken by a "snap NAME" line (UTF-8).
  std::string Snap(const std::string& name) { return ReadFile(name + ".txt"); }
  std::string ReadFile(const std::string& name) { return test::ReadFile(dir_ / name); }
  bool Exists(const std::string& name) { return Workspace(dir_).Exists(name); }
  void WriteFile(const std::string& name, const std::string& content) {
    Workspace(dir_).Write(name, content);
  }
  void NoPrinter() { WriteFile("StartUp.set", "\"SI\",9,640,350,\"None\",\"Skip\",\"128K\"\r\n"); }

  fs::path dir_;
  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Program> program_;
};

inline std::string Click(int row, int col) {
  return "click " + std::to_string(row) + " " + std::to_string(col) + "\n";
}

// Clears the active edit field and types `text` into it.
inline std::string Retype(const std::string& text) {
  std::string keys = "End\n";
  for (int i = 0; i < 51; ++i) keys += "Backspace\n";
  return keys + "type " + text + "\n";
}

// The entry form's window starts at screen row 3, column 2; places count from there.
struct FormPlace {
  int row, col;
};
inline constexpr FormPlace kFormFields[] = {
    {},       {1, 39},  {4, 18},  {5, 18},  {6, 18},  {7, 18},  {10, 16}, {11, 16}, {12, 16},
    {13, 16}, {14, 16}, {15, 16}, {4, 57},  {5, 57},  {6, 57},  {7, 57},  {8, 57},  {11, 57},
    {12, 57}, {13, 57}, {16, 66}, {17, 66}, {18, 66}, {19, 66}, {18, 21}, {20, 3},
};
static_assert(std::size(kFormFields) == 25 + 1);  // by field id, from 1
inline int FormScreenRow(int field) { return kFormFields[field].row + 2; }
inline int FormScreenCol(int field) { return kFormFields[field].col + 1; }
// A click on edit field `field` of the entry form.
inline std::string FormField(int field) {
  return Click(FormScreenRow(field), FormScreenCol(field));
}
// Clicks on the form's buttons.
inline const std::string kClickList = Click(3, 52);
inline const std::string kClickSave = Click(23, 9);
inline const std::string kClickGotoSetup = Click(23, 27);
inline const std::string kClickExit = Click(23, 52);

// True when row `row` (1-based) of a snapshot text holds `text`.
inline bool SnapRowHas(const std::string& snap, int row, const std::string& text) {
  return SnapRow(snap, row).find(text) != std::string::npos;
}

}  // namespace vortanx::test
