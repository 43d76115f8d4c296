/*
 * Maps run samples to pixels and draws them as curves. DrawPlotScreen draws the frame first, since
 * that selects the screen mode, then DrawCurves adds the zero line and the curves whose series
 * pointer is set. DrawCurve wraps the real work in a cell style that it resets at the end,
 * whichever way DrawCurvePoints returns. The graphics pen carries state between calls: the start
 * point sets it, each line runs from it and symbols are drawn at it.
 */
#include "plot/plot_curves.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "platform/graphics/png_writer.h"
#include "platform/rounding.h"

namespace vortanx {
namespace {

constexpr int kZeroLineY = 160;
constexpr double kPlotWidth = kPlotRight - kPlotLeft;   // 440
constexpr double kPlotHeight = kPlotBottom - kPlotTop;  // 280

}  // namespace

int StepCount(float timeSpan, float timeStep) {
  const double n = RoundHalfEven(static_cast<double>(timeSpan) / static_cast<double>(timeStep));
  // Written as a negated test so that NaN, from 0 / 0, is refused along with infinity and counts
  // out of range.
  if (!(n >= 1 && n <= 32767)) return 0;
  return static_cast<int>(n);
}

int SymbolEvery(int stepCount) {
  const double every = RoundHalfEven(stepCount / 25.0);
  return every < 1 ? 1 : static_cast<int>(every);
}

std::optional<float> CurveY(float v, float bottom, float top) {
  const double range = static_cast<double>(top) - bottom;
  if (range == 0 || !std::isfinite(range)) return std::nullopt;
  const float y =
      static_cast<float>(kPlotBottom - (static_cast<double>(v) - bottom) / range * kPlotHeight);
  if (!std::isfinite(y)) return std::nullopt;
  return y;
}

void DrawZeroLine(GraphicsScreen& g, int stepCount) {
  if (stepCount <= 0) return;
  // Points every half step of curve 1 up to twice its span; those right of the screen are
  // clipped, so the loop ends where they begin.
  g.SetCellStyle(CellStyle::kFaint);
  // i / 2.0 makes half steps: with 10 steps the points are 22 pixels apart and the 21st lands on x
  // 639.
  for (int i = 0; i <= 4 * stepCount; ++i) {
    const float x = static_cast<float>(kPlotLeft + (i / 2.0) * kPlotWidth / stepCount);
    if (x > g.Width()) break;
    g.PSet(x, kZeroLineY);
  }
  g.SetCellStyle(CellStyle::kPlain);
}

namespace {
void DrawCurvePoints(GraphicsScreen& g, int k, const CurveScale& scale,
                     const RunData::Series& samples, float axisSpan);
}  // namespace

void DrawCurve(GraphicsScreen& g, int k, const CurveScale& scale, const RunData::Series& samples,
               float axisSpan) {
  g.SetCellStyle(CurveCellStyle(k));
  DrawCurvePoints(g, k, scale, samples, axisSpan);
  g.SetCellStyle(CellStyle::kPlain);
}

namespace {

void DrawCurvePoints(GraphicsScreen& g, int k, const CurveScale& scale,
                     const RunData::Series& samples, float axisSpan) {
  const int n = StepCount(scale.TimeSpan, scale.TimeStep);
  const int every = SymbolEvery(n);
  const std::optional<float> startY = CurveY(scale.StartValue, scale.Bottom, scale.Top);
  // A zero range or step count has no mapping: the start point alone, on the bottom line when
  // the values have no scale.
  g.PSet(kPlotLeft, startY.value_or(static_cast<float>(kPlotBottom)));
  if (!startY || n == 0 || !(axisSpan > 0) || !std::isfinite(axisSpan)) return;
  // One step in pixels, measured on the shared axis: 10 steps over a span of 10 give 44 on an axis
  // of 10 and 88 on an axis of 5.
  const float dx =
      static_cast<float>(static_cast<double>(scale.TimeSpan) / axisSpan / n * kPlotWidth);
  const char* symbol = kCurveSymbols[k - 1];
  // Sample 0 is not read from the series, since StartValue stands for it; the last index is held
  // inside the array.
  const int last = std::min(scale.PointCount - 1, kRunDataSize - 1);
  int counter = 0;
  float x = kPlotLeft;
  for (int p = 1; p <= last; ++p) {
    const float v = samples[p];
    // A NaN sample fails these compares and counts as out of range. Passing them also guarantees
    // that CurveY has a value below, as the range was found usable at the start point.
    if (scale.Bottom <= v && v <= scale.Top) {
      const float next = k == 1 ? static_cast<float>(static_cast<double>(x) + dx)
                                : static_cast<float>(kPlotLeft + p * static_cast<double>(dx));
      if (k == 1 && next > kPlotRight) break;
      x = next;
      const float y = *CurveY(v, scale.Bottom, scale.Top);
      g.LineTo(x, y);
      if (k == 3 && x > kPlotRight) break;
      g.PSet(x, y);
      if (++counter == every) {
        counter = 0;
        g.Draw(symbol);
      }
    } else if (k == 3) {
      g.Draw(symbol);
    }
  }
}

}  // namespace

void DrawCurves(GraphicsScreen& g, const PlotScreen& set) {
  if (set.ZeroLineOn) DrawZeroLine(g, StepCount(set.curves[0].TimeSpan, set.curves[0].TimeStep));
  for (int k = 1; k <= 3; ++k)
    if (set.series[k - 1]) DrawCurve(g, k, set.curves[k - 1], *set.series[k - 1], set.AxisSpan);
}

void DrawPlotScreen(GraphicsScreen& g, const FrameSettings& settings, const PlotScreen& screen) {
  DrawPlotFrame(g, settings, screen);
  DrawCurves(g, screen);
}

}  // namespace vortanx
