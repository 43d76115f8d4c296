// The curves of a plot screen and the key that ends it.
//
// Three curves share the frame of plot_frame.h; they differ in how x advances, where they stop
// at the right edge and what they do with a sample outside the axis range:
//   curve 1: x advances by one step only for samples in range (a skipped sample shifts the rest
//            left); it stops when the next x would pass the right edge, before drawing it;
//   curve 2: x is the sample's own time; lines beyond the screen are clipped;
//   curve 3: x is the sample's own time; it stops after the line that passes the right edge,
//            and draws its symbol at the pen for a sample out of range.
// A symbol marks every SymbolEvery-th drawn sample.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/graphics/graphics_screen.h"
#include "plot/plot_frame.h"
#include "plot/plot_set.h"

namespace vortanx {

// TimeSpan / TimeStep rounded half to even; 0 when that is not a positive count a screen can
// step through (a zero or negative step or span, or a count beyond 32767).
int StepCount(float timeSpan, float timeStep);

// Step count / 25 rounded half to even, at least 1.
int SymbolEvery(int stepCount);

// The pixel row of value v on a scale from bottom (y 300) to top (y 20); nullopt when the
// range is zero or not a finite number.
std::optional<float> CurveY(float v, float bottom, float top);

// The dotted zero line through the middle of the plot, for a curve-1 step count n (nothing
// when n is 0).
void DrawZeroLine(GraphicsScreen& screen, int stepCount);

// Curve k (1 to 3). Draws the start point; when the range or the step count is zero (or the
// axis span is not positive) nothing but the start point, at the bottom line, is drawn.
void DrawCurve(GraphicsScreen& screen, int k, const CurveScale& scale,
               const RunData::Series& samples, float axisSpan);

// The zero line (when on) and curves 1, 2, 3.
void DrawCurves(GraphicsScreen& screen, const PlotScreen& set);

// One plot screen as the program shows it: selects the screen mode and draws the frame and the
// curves.
void DrawPlotScreen(GraphicsScreen& g, const FrameSettings& settings, const PlotScreen& screen);

}  // namespace vortanx
