// Start-up settings, SetupOptions and the small settings files "StartUp.set", "DEFAULT.SET"
// and PNamDflt. Each file is one line of items (see platform/item_file.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/entry_units.h"
#include "platform/workspace.h"

namespace vortanx {

inline constexpr const char* kStartUpFile = "StartUp.set";
inline constexpr const char* kDefaultSetFile = "DEFAULT.SET";
inline constexpr const char* kPNamDflt = "PNamDflt";
// The run comparison settings (read and written by the plot layer's run_comparison_file.h).
inline constexpr const char* kRunComparisonFile = "RUNCOMP.SET";

// A unit system as the settings hold it: one of the three, or none. A settings file may name
// none ("" for plot units not chosen yet, or a text such as "ENGLISH" that matches no unit
// system exactly); such a text is kept as read, so a file written from it holds the same bytes.
class UnitsSetting {
 public:
  UnitsSetting() = default;                           // none: ""
  UnitsSetting(UnitSystem units) : system_(units) {}  // implicit: each system is a setting
  // The setting of an item read from a file.
  static UnitsSetting FromText(std::string_view text);

  const std::optional<UnitSystem>& system() const { return system_; }
  UnitSystem ValueOr(UnitSystem otherwise) const { return system_.value_or(otherwise); }
  // True for the setting "": none chosen.
  bool empty() const { return !system_ && other_.empty(); }
  // The item to write: "SI", "MKS", "English", or the text that named none.
  std::string Text() const;

  bool operator==(const UnitsSetting&) const = default;

 private:
  std::optional<UnitSystem> system_;
  std::string other_;  // the text read, when it names no unit system
};

// How the machine is set up: read from "StartUp.set" at start; the unit commands change Units.
struct StartupSettings {
  UnitsSetting Units = UnitSystem::kSI;
  int ScreenMode = 9;
  int ScreenWidth = 640;
  int ScreenHeight = 350;
  std::string LinePrinterName = "None";
  std::string TitleSetting = "Skip";
  std::string VideoMemory = "128K";

  // -1 unless LinePrinterName is exactly "None".
  int PrinterPresent() const { return LinePrinterName == "None" ? 0 : -1; }
};

// How a run is shown, printed and plotted. Flags are -1 for on, 0 for off.
struct SetupOptions {
  UnitsSetting PlotUnits;  // empty until chosen
  int LinePrinterOn = 0;
  int PrintInterval = 0;
  int DisplayOption = 0;
  std::array<int, 4> PlotSetOn{-1, -1, -1, -1};
  int CompareVariable = 1;
};

// The eight items of "DEFAULT.SET" as the setup dialog reads them back.
struct StoredSetup {
  UnitsSetting Units;
  int LinePrinterOn = 0;
  int DisplayOption = 0;
  std::array<int, 4> PlotSetOn{};
  int GraphicsPrintoutOn = 0;
};

// The graphics mode of `startup` for the title and the plots. A ScreenMode the graphics screen
// lacks raises ProgramError(5) whose detail names "StartUp.set" and the value.
int GraphicsModeOf(const StartupSettings& startup);

StartupSettings ReadStartupSettings(const Workspace& ws);
void WriteStartupSettings(const Workspace& ws, const StartupSettings& s);
void WriteStoredSetup(const Workspace& ws, const StoredSetup& s);
StoredSetup ReadStoredSetup(const Workspace& ws);
// The name of the current parameter file, held in PNamDflt.
std::string ReadParameterFileName(const Workspace& ws);

// Creates a workspace with the installation files; existing files are never overwritten. The
// missing files are written as a set: a failure leaves none of them. Returns the names written.
std::vector<std::string> InitWorkspace(const Workspace& ws);

}  // namespace vortanx
