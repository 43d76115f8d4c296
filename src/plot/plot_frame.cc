/*
 * Paints the fixed part of a plot screen and supplies the texts, colours and settings it needs.
 * Label and legend texts are picked beforehand from small tables by unit system and set number,
 * and reach DrawPlotFrame inside a PlotScreen. DrawPlotFrame then works in a set order: mode,
 * viewport and colours, key hint, grid, texts, scales. Where two texts share cells, the one
 * printed later wins. The drawing helpers share the pen and the cell style of the screen, so each
 * helper that changes the style puts it back to plain.
 */
#include "plot/plot_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/number_text.h"
#include "platform/rounding.h"

namespace vortanx {
namespace {

// Indexed by set number - 1; each title names the variables of the same row of kPlotSetVariables
// in the same order, so the two tables must change together.
constexpr const char* kSetTitles[4] = {
    "BANK VOLTAGE, COIL CURRENT AND MAGNETIC PRESSURE",
    "COIL CURRENT, MAGNETIC PRESSURE AND WORKPIECE VELOCITY",
    "MAGNETIC PRESSURE, WORKPIECE VELOCITY AND DEFORMATION",
    "WORKPIECE VELOCITY, DEFORMATION AND COIL INDUCTANCE",
};
// Indexed by variable number, so the order must stay that of kVT to kLX.
constexpr const char* kLegendNames[kVariableCount] = {"VT", "IC", "PR", "VL", "DX", "LX"};
constexpr const char* kTimeLabel = "Time, Microseconds";

// The unit-dependent labels of pressure, velocity and deformation.
struct UnitLabels {
  UnitSystem units;
  const char* pressure;
  const char* velocity;
  const char* deformation;
};
constexpr UnitLabels kUnitLabels[] = {
    {UnitSystem::kSI, "Pressure MN/m*m", "Velocity m/sec", "Deformation mm"},
    {UnitSystem::kMKS, "Pressure kg/cm*cm", "Velocity m/sec", "Deformation mm"},
    {UnitSystem::kEnglish, "Pressure PSI", "Velocity Ft/Sec", "Deformation Mils"},
};

// Falls back to the first row for a unit system the table lacks, so SI has to stay first.
const UnitLabels& UnitLabelsOf(UnitSystem units) {
  for (const UnitLabels& l : kUnitLabels)
    if (units == l.units) return l;
  return kUnitLabels[0];
}

// The axis label of one variable on a run-variable screen (comparison: the velocity label of
// SI units has a comma).
std::string VariableLabel(int variable, const UnitLabels& labels,
                          const std::array<std::string, kVariableCount>& suffixes,
                          bool comparison) {
  switch (variable) {
    case kVT:
      return "Voltage X1000";
    case kIC:
      return "Current Amp X1000";
    case kPR:
      return labels.pressure + suffixes[kPR];
    case kVL:
      // The parentheses are needed because + binds tighter than ?:, and without them the suffix
      // would be added to the second choice only.
      return (comparison && labels.units == UnitSystem::kSI ? "Velocity, m/sec" : labels.velocity) +
             suffixes[kVL];
    case kDX:
      return labels.deformation + suffixes[kDX];
    case kLX:
      return "Active Inductance uH";
    default:
      return "";
  }
}

// The sample lines of the legend, at pixel rows 63, 76 and 91, with two symbols each.
void DrawLegendLines(GraphicsScreen& g) {
  constexpr int kRows[3] = {63, 76, 91};
  g.SetCellStyle(CurveCellStyle(1));
  g.Line(410, kRows[0], 425, kRows[0]);
  // Sample 1 leaves a gap from 425 to 435 around its symbol, so the pen has to be moved to 430 by
  // itself.
  g.PSet(430, kRows[0]);
  g.Draw(kCurveSymbols[0]);
  g.Line(435, kRows[0], 450, kRows[0]);
  g.PSet(455, kRows[0]);
  g.Draw(kCurveSymbols[0]);
  g.Line(460, kRows[0], 470, kRows[0]);
  for (int k = 1; k < 3; ++k) {
    g.SetCellStyle(CurveCellStyle(k + 1));
    // Samples 2 and 3 are unbroken: the symbol is drawn where the line stops, and because its draw
    // string ends where it began, LineTo carries on from that same point.
    g.Line(410, kRows[k], 430, kRows[k]);
    g.Draw(kCurveSymbols[k]);
    g.LineTo(455, kRows[k]);
    g.Draw(kCurveSymbols[k]);
    g.LineTo(470, kRows[k]);
  }
  g.SetCellStyle(CellStyle::kPlain);
}

// Columns count from 1. Callers that centre or right-align work the column out from the text
// length, and a long text could push it to 0 or below; it then starts at column 1 instead.
void PrintAt(GraphicsScreen& g, int row, int col, std::string_view text) {
  g.Locate(row, std::max(col, 1));
  g.Print(text);
}

std::string Cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, std::min(text.size(), length)));
}

}  // namespace

std::pair<int, int> PlotColours(int screenMode, std::string_view videoMemory) {
  switch (screenMode) {
    case 2:
    case 11:
      return {7, 0};
    case 7:
    case 8:
    case 12:
    case 13:
      return {1, 7};
    // Only mode 9 looks at the video memory; a size other than these two texts gets the same pair
    // as an unlisted mode.
    case 9:
      if (videoMemory == "64K") return {3, 0};
      if (videoMemory == "128K") return {1, 7};
      return {1, 0};
    default:
      return {1, 0};
  }
}

std::string KeyHint(std::string_view linePrinterName) {
  return linePrinterName != "None" ? "{Press X to Exit, S to Save, P to Print, F1 Help}"
                                   : "{Press X to Exit, S to Save, F1 Help}";
}

PlotLabels LabelTexts(UnitSystem units, int plotSetNumber,
                      const std::array<std::string, kVariableCount>& suffixes,
                      int compareVariable) {
  const UnitLabels& labels = UnitLabelsOf(units);
  PlotLabels out;
  out.time = kTimeLabel;
  // A set number or compare variable out of range is no error: the title and axis labels stay
  // empty and only the time label is filled.
  if (plotSetNumber >= 1 && plotSetNumber <= 4) {
    out.title = kSetTitles[plotSetNumber - 1];
    for (int k = 0; k < 3; ++k)
      out.axis[k] = VariableLabel(kPlotSetVariables[plotSetNumber - 1][k], labels, suffixes, false);
  } else if (plotSetNumber == kComparisonSet && compareVariable >= 1 && compareVariable <= 6) {
    // A comparison has one shared scale, the third, so its label goes in the last slot.
    // compareVariable counts from 1: 4 becomes index 3, the velocity.
    out.axis[2] = VariableLabel(compareVariable - 1, labels, suffixes, true);
  }
  return out;
}

std::array<std::string, 3> LegendNames(int plotSetNumber) {
  std::array<std::string, 3> names;
  if (plotSetNumber >= 1 && plotSetNumber <= 4)
    for (int k = 0; k < 3; ++k) names[k] = kLegendNames[kPlotSetVariables[plotSetNumber - 1][k]];
  return names;
}

FrameSettings FrameSettingsOf(const StartupSettings& startup) {
  FrameSettings s;
  s.ScreenMode = GraphicsModeOf(startup);
  s.ScreenWidth = startup.ScreenWidth;
  s.ScreenHeight = startup.ScreenHeight;
  s.VideoMemory = startup.VideoMemory;
  s.LinePrinterName = startup.LinePrinterName;
  return s;
}

namespace {

// The axes, then the dotted grid with its ticks. The grid dots are faint in the cell view,
// where they would merge into solid lines.
void DrawGrid(GraphicsScreen& g) {
  g.Line(kPlotLeft, kPlotTop, kPlotLeft, kPlotBottom);
  g.LineTo(kPlotRight, kPlotBottom);
  // 199 + 10 * 44 = 639, so the loop ends exactly on the right edge and draws eleven grid lines.
  for (int x = kPlotLeft; x <= kPlotRight; x += 44) {
    g.Line(x, kPlotBottom - 2, x, kPlotBottom);
    g.PSet(x, kPlotTop);
    g.SetCellStyle(CellStyle::kFaint);
    for (int y = kPlotTop; y <= kPlotBottom; y += 2) g.PSet(x, y);
    // Back to plain before the next pass, or its tick would come out faint.
    g.SetCellStyle(CellStyle::kPlain);
  }
  for (int y = kPlotTop; y <= kPlotBottom; y += 28) {
    g.Line(kPlotLeft, y, kPlotLeft + 2, y);
    g.PSet(kPlotLeft, y);
    g.SetCellStyle(CellStyle::kFaint);
    // Dots are 4 pixels apart here against 2 on the upright lines. As 44 is a multiple of 4, the
    // rows have a dot at each crossing.
    for (int x = kPlotLeft; x <= kPlotRight; x += 4) g.PSet(x, y);
    g.SetCellStyle(CellStyle::kPlain);
  }
}

// The legend, the title and text rows, the time label and the axis labels, these written
// downward one character per row.
void DrawTexts(GraphicsScreen& g, const PlotScreen& content) {
  PrintAt(g, 4, 47, "Legend");
  // Right-aligned to end in column 50: "VT" starts at 51 - 2 = 49.
  for (int k = 0; k < 3; ++k)
    PrintAt(g, 5 + k, 51 - static_cast<int>(content.legend[k].size()), content.legend[k]);
  DrawLegendLines(g);

  const std::string title = Cut(content.PlotTitle, 54);
  // Centred on column 53. The cut to 54 characters keeps the longest title in columns 26 to 79.
  PrintAt(g, 1, 53 - static_cast<int>(title.size()) / 2, title);
  PrintAt(g, 2, 30, Cut(content.PlotText[0], 50));
  PrintAt(g, 3, 30, Cut(content.PlotText[1], 50));
  // Printed after the legend heading on the same row, so a text of more than 17 characters runs
  // over "Legend" at column 47.
  PrintAt(g, 4, 30, content.PlotText[2]);
  const std::string time = Cut(content.labels.time, 50);
  PrintAt(g, 24, 54 - static_cast<int>(time.size()) / 2, time);

  constexpr int kLabelColumns[3] = {2, 10, 19};
  for (int k = 0; k < 3; ++k) {
    // Starting at row 3, 22 characters end at row 24 and leave the key hint on row 25 whole.
    const std::string label = Cut(content.labels.axis[k], 22);
    for (std::size_t i = 0; i < label.size(); ++i)
      PrintAt(g, 3 + static_cast<int>(i), kLabelColumns[k], label.substr(i, 1));
  }
}

// The value scales at the eleven grid lines, counted upward from the bottom; the time scale at
// every second division, then the span itself at the right edge.
void DrawScales(GraphicsScreen& g, const PlotScreen& content) {
  constexpr int kNumberColumns[3] = {3, 12, 21};
  for (int k = content.PlotSetNumber == kComparisonSet ? 2 : 0; k < 3; ++k) {
    const CurveScale& c = content.curves[k];
    const double bottom = c.Bottom, divisor = c.Divisor;
    // A tenth of the range, one grid division. With Top 10000, Bottom -10000 and Divisor 1000 the
    // step is 2000, and the numbers run -10.0, -8.0 and so on up to 10.0.
    const double step = (static_cast<double>(c.Top) - bottom) / 10;
    // Two text rows of 14 pixels make one 28-pixel division, so row 22 - 2 * y stays level with
    // grid line y.
    for (int y = 0; y <= 10; ++y)
      PrintAt(g, 22 - 2 * y, kNumberColumns[k],
              FormatUsing("###.#", bottom / divisor + y * step / divisor));
  }
  // A division of 44 pixels is 5.5 columns, and even y give whole columns: 24, 35, 46, 57, 68. The
  // tenth division is left to the span below, which is right-aligned to end in column 80.
  for (int y = 0; y <= 8; y += 2)
    PrintAt(g, 23, static_cast<int>(RoundHalfEven(24 + 5.5 * y)),
            FormatUsing("####", y * static_cast<double>(content.AxisSpan) / 10));
  const std::string span = ValueText(content.AxisSpan);
  PrintAt(g, 23, 81 - static_cast<int>(span.size()), span);
}

}  // namespace

void DrawPlotFrame(GraphicsScreen& g, const FrameSettings& settings, const PlotScreen& content) {
  // Has to come first: it clears the screen, which also lets one screen object be used for several
  // plots in turn.
  g.SelectMode(settings.ScreenMode);
  g.View(0, 0, settings.ScreenWidth - 1, settings.ScreenHeight - 1);
  const auto [fg, bg] = PlotColours(settings.ScreenMode, settings.VideoMemory);
  g.Color(fg, bg);
  PrintAt(g, 25, 2, KeyHint(settings.LinePrinterName));
  DrawGrid(g);
  DrawTexts(g, content);
  DrawScales(g, content);
}

}  // namespace vortanx
