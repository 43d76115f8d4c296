// The frame of a plot screen: the plot rectangle with its dotted ten-by-ten grid and ticks,
// the legend with sample lines and curve symbols, the title and text rows, three value scales
// written downward on the left, the time scale underneath and the key hint on the bottom row.
//
// The layout is fixed in pixels and in text cells of 8 x 14 pixels (a 640 x 350 screen): the
// plot rectangle spans x 199..639 and y 20..300, ten divisions of 44 x 28 pixels.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "params/settings.h"
#include "platform/graphics/graphics_screen.h"
#include "plot/plot_set.h"

namespace vortanx {

inline constexpr int kPlotLeft = 199, kPlotRight = 639, kPlotTop = 20, kPlotBottom = 300;

// The draw strings of the three curve symbols; each starts and ends at the pen.
inline constexpr std::array<const char*, 3> kCurveSymbols = {
    "L3E3F3G3H3R1E2F2G2H2R1E1F1G1H1R1", "H2R1F4L1H2E2R1G4L1E2", "U1L2D2R4U2L2D1L1R2L1"};

// The cell style of curve k (1 to 3) and of its legend sample: in the terminal's cell view the
// curves are told apart by colour.
inline constexpr CellStyle CurveCellStyle(int k) {
  return k == 1 ? CellStyle::kCurve1 : k == 2 ? CellStyle::kCurve2 : CellStyle::kCurve3;
}

// Foreground and background colour of a plot screen.
std::pair<int, int> PlotColours(int screenMode, std::string_view videoMemory);

// The key hint of the bottom row.
std::string KeyHint(std::string_view linePrinterName);

// Label texts for `units` and set 1 to 4, or
// kComparisonSet with `compareVariable` 1 to 6. `suffixes` holds the LabelSuffix of each
// variable (used for PR, VL and DX).
PlotLabels LabelTexts(UnitSystem units, int plotSetNumber,
                      const std::array<std::string, kVariableCount>& suffixes,
                      int compareVariable = 0);

// The legend names of run-variable set 1 to 4.
std::array<std::string, 3> LegendNames(int plotSetNumber);

// The screen set-up the frame is drawn for (from the start-up settings).
struct FrameSettings {
  int ScreenMode = 9;
  int ScreenWidth = 640;
  int ScreenHeight = 350;
  std::string VideoMemory = "128K";
  std::string LinePrinterName = "None";
};
// Throws ProgramError 5 naming "StartUp.set" for a ScreenMode the graphics screen lacks.
FrameSettings FrameSettingsOf(const StartupSettings& startup);

// Selects the screen mode (clearing the screen), sets the viewport and colours and draws the
// frame with all its texts and numbers. Throws ProgramError 5 for a screen mode the graphics
// screen lacks.
void DrawPlotFrame(GraphicsScreen& screen, const FrameSettings& settings,
                   const PlotScreen& content);

}  // namespace vortanx
