/*
 * Reads and writes the small settings files and fills a new workspace with its starting files.
 * Readers pass a lambda to one shared helper, which opens the file, runs the lambda on the items
 * and turns running out of items into an error naming the file. Writers must put items in the same
 * order as the matching reader takes them, since the items carry no names.
 */
#include "params/settings.h"

#include "params/default_set.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/item_file.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "platform/rounding.h"

namespace vortanx {

UnitsSetting UnitsSetting::FromText(std::string_view text) {
  UnitsSetting setting;
  // other_ is filled just when no system matched, so the two members never both hold a value. An
  // empty text therefore gives the same state as a default-constructed setting, and the defaulted
  // comparison stays meaningful.
  setting.system_ = UnitSystemFromText(text);
  if (!setting.system_) setting.other_ = text;
  return setting;
}

std::string UnitsSetting::Text() const { return system_ ? UnitSystemText(*system_) : other_; }

int GraphicsModeOf(const StartupSettings& startup) {
  // The mode is checked here and not while reading, so a start-up file with an unsupported mode
  // can still be loaded and written back.
  if (!FindGraphicsMode(startup.ScreenMode))
    throw ProgramError::FileFault(kIllegalFunctionCall,
                                  "Screen mode " + std::to_string(startup.ScreenMode) + " in " +
                                      kStartUpFile + " is not a graphics mode (2 or 7 to 13)");
  return startup.ScreenMode;
}

namespace {

// Reads the items of settings file `file` with `read`; reading past its last item names the
// file.
template <typename Read>
auto ReadSettingsFile(const Workspace& ws, const char* file, Read read) {
  // Reading stands outside the try block, so a missing file keeps its own error code.
  ItemReader r(ws.Read(file));
  try {
    return read(r);
  } catch (const ProgramError& e) {
    // Other errors pass through unchanged, among them the overflow from ReadIntegerSetting, which
    // already names the file.
    if (e.code() != kInputPastEnd) throw;
    throw ProgramError::FileFault(
        kInputPastEnd, std::string(file) + " has too few items (input past end of file)");
  }
}

// An integer setting; one beyond a 16-bit integer is an overflow that names the setting, its
// value and the file.
int ReadIntegerSetting(ItemReader& r, const char* file, const char* setting) {
  // Kept outside the try block so that a missing item reaches ReadSettingsFile as such and is not
  // reported as out of range.
  const double value = r.ReadNumber();
  try {
    // A value such as 70000 exceeds 32767 and fails here; the handler puts the setting's name and
    // value into the message.
    return RoundToInt16(value);
  } catch (const ProgramError&) {
    throw ProgramError::FileFault(kOverflow, std::string(setting) + " " + NumberItem(value) +
                                                 " in " + file + " is out of range");
  }
}

}  // namespace

StartupSettings ReadStartupSettings(const Workspace& ws) {
  return ReadSettingsFile(ws, kStartUpFile, [](ItemReader& r) {
    StartupSettings s;
    // These reads consume items one by one, so their order is the file layout and must match
    // StartupLine.
    s.Units = UnitsSetting::FromText(r.ReadText());
    s.ScreenMode = ReadIntegerSetting(r, kStartUpFile, "Screen mode");
    s.ScreenWidth = ReadIntegerSetting(r, kStartUpFile, "Screen width");
    s.ScreenHeight = ReadIntegerSetting(r, kStartUpFile, "Screen height");
    s.LinePrinterName = r.ReadText();
    s.TitleSetting = r.ReadText();
    s.VideoMemory = r.ReadText();
    return s;
  });
}

namespace {

// Shared by WriteStartupSettings and InitWorkspace, so a fresh file and a rewritten one have the
// same layout.
std::string StartupLine(const StartupSettings& s) {
  ItemWriter w;
  w.Text(s.Units.Text()).Integer(s.ScreenMode).Integer(s.ScreenWidth).Integer(s.ScreenHeight);
  w.Text(s.LinePrinterName).Text(s.TitleSetting).Text(s.VideoMemory);
  return w.Line();
}

}  // namespace

void WriteStartupSettings(const Workspace& ws, const StartupSettings& s) {
  ws.Write(kStartUpFile, StartupLine(s));
}

void WriteStoredSetup(const Workspace& ws, const StoredSetup& s) {
  ItemWriter w;
  w.Text(s.Units.Text()).Integer(s.LinePrinterOn).Integer(s.DisplayOption);
  // Four flags here, with three items before and one after, make the eight that ReadStoredSetup
  // expects.
  for (int on : s.PlotSetOn) w.Integer(on);
  w.Integer(s.GraphicsPrintoutOn);
  ws.Write(kDefaultSetFile, w.Line());
}

StoredSetup ReadStoredSetup(const Workspace& ws) {
  return ReadSettingsFile(ws, kDefaultSetFile, [](ItemReader& r) {
    StoredSetup s;
    s.Units = UnitsSetting::FromText(r.ReadText());
    s.LinePrinterOn = ReadIntegerSetting(r, kDefaultSetFile, "The line printer setting");
    s.DisplayOption = ReadIntegerSetting(r, kDefaultSetFile, "Display option");
    // The four flags share one name in messages, so an overflow does not tell which of them was
    // wrong.
    for (int& on : s.PlotSetOn) on = ReadIntegerSetting(r, kDefaultSetFile, "A plot set setting");
    s.GraphicsPrintoutOn = ReadIntegerSetting(r, kDefaultSetFile, "The graphics printout setting");
    return s;
  });
}

std::string ReadParameterFileName(const Workspace& ws) {
  return ReadSettingsFile(ws, kPNamDflt, [](ItemReader& r) { return r.ReadText(); });
}

std::vector<std::string> InitWorkspace(const Workspace& ws) {
  // These values differ from the struct's defaults: "LPT1" replaces "None", so PrinterPresent
  // gives -1 for a fresh workspace, and the title setting is empty instead of "Skip".
  StartupSettings startup;
  startup.Units = UnitSystem::kSI;
  startup.ScreenMode = 9;
  startup.ScreenWidth = 640;
  startup.ScreenHeight = 350;
  startup.LinePrinterName = "LPT1";
  startup.TitleSetting = "";
  startup.VideoMemory = "128K";
  // PNamDflt names the parameter file created by the next entry, so the two must use the same
  // constant.
  const std::pair<const char*, std::string> files[] = {
      {kStartUpFile, StartupLine(startup)},
      {kPNamDflt, ItemWriter().Text(kDefaultParameterFileName).Line()},
      {kDefaultParameterFileName, kDefaultParameterLine},
  };
  // The missing files are written as a set: a failure (a full disk) leaves none of them.
  std::vector<std::pair<std::string, std::string>> missing;
  std::vector<std::string> written;
  for (const auto& [name, content] : files) {
    // Existence is tested file by file and the content is not looked at, so a partly filled
    // workspace gets just what it lacks.
    if (ws.Exists(name)) continue;
    missing.emplace_back(name, content);
    written.emplace_back(name);
  }
  // With nothing missing no write takes place and the returned list is empty. If WriteSet throws,
  // the caller gets no list of names.
  if (!missing.empty()) ws.WriteSet(missing);
  return written;
}

}  // namespace vortanx
