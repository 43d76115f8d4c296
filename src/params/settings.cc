#include "params/settings.h"

#include "params/default_set.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/item_file.h"
#include "platform/program_error.h"

namespace vortanx {

UnitsSetting UnitsSetting::FromText(std::string_view text) {
  UnitsSetting setting;
  setting.system_ = UnitSystemFromText(text);
  if (!setting.system_) setting.other_ = text;
  return setting;
}

std::string UnitsSetting::Text() const { return system_ ? UnitSystemText(*system_) : other_; }

int GraphicsModeOf(const StartupSettings& startup) {
  if (!FindGraphicsMode(startup.ScreenMode))
    throw ProgramError::FileFault(kIllegalFunctionCall,
                                  "Screen mode " + std::to_string(startup.ScreenMode) + " in " +
                                      kStartUpFile + " is not a graphics mode (2 or 7 to 13)");
  return startup.ScreenMode;
}

StartupSettings ReadStartupSettings(const Workspace& ws) {
  ItemReader r(ws.Read(kStartUpFile));
  StartupSettings s;
  s.Units = UnitsSetting::FromText(r.ReadText());
  s.ScreenMode = r.ReadInteger();
  s.ScreenWidth = r.ReadInteger();
  s.ScreenHeight = r.ReadInteger();
  s.LinePrinterName = r.ReadText();
  s.TitleSetting = r.ReadText();
  s.VideoMemory = r.ReadText();
  return s;
}

namespace {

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
  for (int on : s.PlotSetOn) w.Integer(on);
  w.Integer(s.GraphicsPrintoutOn);
  ws.Write(kDefaultSetFile, w.Line());
}

StoredSetup ReadStoredSetup(const Workspace& ws) {
  ItemReader r(ws.Read(kDefaultSetFile));
  StoredSetup s;
  s.Units = UnitsSetting::FromText(r.ReadText());
  s.LinePrinterOn = r.ReadInteger();
  s.DisplayOption = r.ReadInteger();
  for (int& on : s.PlotSetOn) on = r.ReadInteger();
  s.GraphicsPrintoutOn = r.ReadInteger();
  return s;
}

std::string ReadParameterFileName(const Workspace& ws) {
  ItemReader r(ws.Read(kPNamDflt));
  return r.ReadText();
}

std::vector<std::string> InitWorkspace(const Workspace& ws) {
  StartupSettings startup;
  startup.Units = UnitSystem::kSI;
  startup.ScreenMode = 9;
  startup.ScreenWidth = 640;
  startup.ScreenHeight = 350;
  startup.LinePrinterName = "LPT1";
  startup.TitleSetting = "";
  startup.VideoMemory = "128K";
  const std::pair<const char*, std::string> files[] = {
      {kStartUpFile, StartupLine(startup)},
      {kPNamDflt, ItemWriter().Text(kDefaultParameterFileName).Line()},
      {kDefaultParameterFileName, kDefaultParameterLine},
  };
  std::vector<std::string> written;
  for (const auto& [name, content] : files) {
    if (ws.Exists(name)) continue;
    ws.Write(name, content);
    written.emplace_back(name);
  }
  return written;
}

}  // namespace vortanx
