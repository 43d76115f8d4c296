/*
 * Turns stored runs into a one-page figure: their recorded series, a table of figures and, for
 * coupled runs, bulge profiles and energy ledgers. LoadReportRun reads a run and settles its
 * plastic work, and DrawRunReport then lays out the page. It places the title and legend from the
 * top, pins the table to the bottom and gives the panels the room between. Recorded values pass
 * through the factors of QuantityOf before they are shown. A run's position in the vector picks
 * its look, so legend, table header and charts must count runs the same way.
 */
#include "report/run_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/program_error.h"
#include "plot/plot_set.h"
#include "report/chart.h"
#include "sim/run_loader.h"
#include "sim/run_model.h"

namespace vortanx {
namespace {

constexpr const char* kTimeTitle = "Time (µs)";

std::string Utf8(const std::string& cp437) { return Cp437ToUtf8(cp437); }

// Half C V squared, with CBank in microfarads: 100 µF at 3000 V gives 0.5 x 1e-4 x 9e6 = 450 J.
double BankEnergyJoules(const ParameterSet& set) {
  return 0.5 * double(set.CBank) * 1e-6 * double(set.VBank) * set.VBank;
}

XYSeries SeriesOfRun(const ReportRun& run, int variable, const Quantity& q, int index) {
  XYSeries s;
  s.look = RunLook(index);
  const double dt = run.set.TimeStep;
  s.x.push_back(0);
  s.y.push_back(run.zeroValue[variable] * q.factor);
  const std::vector<float>& samples = run.samples[variable];
  for (std::size_t i = 0; i < samples.size(); ++i) {
    s.x.push_back(dt * double(i + 1));
    s.y.push_back(samples[i] * q.factor);
  }
  return s;
}

// "first (max overall)" where the overall maximum is above the first one, else "first".
std::string PeakText(const ReportRun& run, int variable, double factor) {
  const double first = run.firstExtreme[variable] * factor;
  const std::vector<float>& s = run.samples[variable];
  // max_element of an empty series would give an end iterator that must not be read, so the first
  // extreme stands in.
  const double most = s.empty() ? first : *std::max_element(s.begin(), s.end()) * factor;
  // The maximum must exceed the first extreme by more than a millionth of itself, so rounding
  // noise adds no second number. A first peak of 40 and a maximum of 45 give "40 (max 45)".
  if (most > first && most - first > 1e-6 * std::fabs(most))
    return FigureText(first) + " (max " + FigureText(most) + ")";
  return FigureText(first);
}

std::string RunTitle(const ReportRun& run) {
  const std::string name = Utf8(run.set.SetName);
  const std::string description = Utf8(run.set.Description);
  return description.empty() ? name : name + " \u2014 " + description;
}

// Draws the figures table at the bottom of `area`; for one run (named in the title) the rows
// stand in three blocks side by side without a header, so the table stays low. Returns the height
// used (measuring only unless draw).
double FiguresTable(Canvas& canvas, const Rect& area, const std::vector<ReportRun>& runs,
                    UnitSystem units, const ChartStyle& style, bool draw) {
  const std::vector<std::vector<std::string>> rows = RunFigureRows(runs, units);
  if (runs.size() > 1) {
    Table table;
    // The row labels take the first column, so the header starts with an empty cell, and an empty
    // look keeps headerLooks in step with header.
    table.header.push_back("");
    table.headerLooks.push_back(std::nullopt);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      table.header.push_back(Utf8(runs[i].set.SetName));
      table.headerLooks.push_back(RunLook(static_cast<int>(i)));
    }
    table.rows = rows;
    return DrawTable(canvas, area.x, area.y, area.w, table, style, draw);
  }
  constexpr int kBlocks = 3;
  // Rounded up so that no row is left over: 11 rows in 3 blocks make 4 per block, filled 4, 4 and
  // 3.
  const std::size_t perBlock = (rows.size() + kBlocks - 1) / kBlocks;
  const std::vector<Rect> cells = GridCells(area, kBlocks, kBlocks, 2 * style.font);
  double height = 0;
  for (int b = 0; b < kBlocks; ++b) {
    Table table;
    const std::size_t from = b * perBlock, to = std::min(rows.size(), from + perBlock);
    for (std::size_t r = from; r < to; ++r) table.rows.push_back(rows[r]);
    // The blocks share one top edge, so the tallest of them is the height of the table.
    height =
        std::max(height, DrawTable(canvas, cells[b].x, cells[b].y, cells[b].w, table, style, draw));
  }
  return height;
}

bool AnyProfile(const std::vector<ReportRun>& runs) {
  return std::any_of(runs.begin(), runs.end(),
                     [](const ReportRun& run) { return run.profile.has_value(); });
}

// The bulge profiles of the coupled runs along the tube, in their runs' looks.
XYChart ProfileChart(const std::vector<ReportRun>& runs) {
  XYChart chart;
  chart.xTitle = "Axial position z (mm)";
  chart.yTitle = "Radial growth at the end (mm)";
  chart.xExact = true;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // The index still counts runs without a profile, so a coupled run keeps the colour it has in
    // the other panels.
    if (!runs[i].profile) continue;
    XYSeries s;
    s.look = RunLook(static_cast<int>(i));
    s.x = runs[i].profile->zMm;
    s.y = runs[i].profile->growthMm;
    s.markers = s.x.size() <= 40;  // the segments themselves, while they stay apart
    chart.series.push_back(std::move(s));
  }
  return chart;
}

// The energy ledgers of the coupled runs at their ends: the bank energy, then one bar per
// share of it, each run in its own lane and colour, each bar noted with its joules and share.
BarChart LedgerChart(const std::vector<ReportRun>& runs) {
  constexpr std::size_t items = std::size(coupled::kLedgerItems);
  BarChart chart;
  std::vector<const ReportRun*> coupledRuns;
  // These pointers lead into the caller's vector, which has to stay unchanged while the chart is
  // built.
  for (const ReportRun& run : runs)
    if (run.profile) coupledRuns.push_back(&run);
  // One lane per coupled run. The loop below adds segments and notes in the same order, so the nth
  // entry of a row belongs to the nth coupled run.
  chart.lanes = static_cast<int>(coupledRuns.size());
  chart.rows.resize(items);
  chart.notes.resize(items);
  for (std::size_t r = 0; r < items; ++r) {
    // The report's words, with a capital.
    std::string label(coupled::kLedgerItems[r].words);
    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    chart.rows[r].label = label;
  }
  double most = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!runs[i].profile) continue;
    const coupled::Ledger& l = runs[i].profile->ledger;
    const Colour colour = RunLook(static_cast<int>(i)).colour;
    for (std::size_t r = 0; r < items; ++r) {
      const double value = l.*coupled::kLedgerItems[r].value;
      // The bank's own bar is the whole that the shares make up: a pale one.
      const Colour c =
          r == 0 ? Colour{0.5 + colour.r / 2, 0.5 + colour.g / 2, 0.5 + colour.b / 2} : colour;
      chart.rows[r].segments.push_back({0, value, c});
      std::string note = FigureText(value) + " J";
      // The bank's own bar gets no percentage, and a bank of 0 J would mean a division by zero. A
      // share of 125 J from 500 J reads "125 J (25 %)".
      if (r > 0 && l.bank > 0) note += " (" + FigureText(value / l.bank * 100, 3) + " %)";
      chart.notes[r].push_back(note);
    }
    // The axis follows the largest bank energy among the runs: 500 J makes it run from 0 to 650.
    most = std::max(most, l.bank);
  }
  // Room beyond the longest share for its note.
  chart.xRange = DataRange{0, most > 0 ? most * 1.3 : 1};
  const bool oneTime =
      std::all_of(coupledRuns.begin(), coupledRuns.end(), [&](const ReportRun* run) {
        return run->profile->ledgerTimeUs == coupledRuns.front()->profile->ledgerTimeUs;
      });
  // all_of is true for an empty list, so the empty test is what keeps front() from being called
  // without a run.
  chart.xTitle =
      oneTime && !coupledRuns.empty()
          ? "Energy at " + FigureText(coupledRuns.front()->profile->ledgerTimeUs) + " µs (J)"
          : "Energy at the end of each run (J)";
  return chart;
}

// The six panels in three columns (and with bulge profiles, a third row: the profiles under
// the first column, the ledgers under the other two); the panels of one column keep the same
// room for their tick labels, so they line up.
void DrawPanels(Canvas& canvas, const Rect& panels, const std::vector<ReportRun>& runs,
                UnitSystem units, const ChartStyle& style) {
  constexpr int kColumns = 3;
  const bool coupledRow = AnyProfile(runs);
  // With a coupled row there are three more cells: the first of them takes the profiles, the other
  // two are joined for the ledgers.
  const std::vector<Rect> cells =
      GridCells(panels, kVariableCount + (coupledRow ? kColumns : 0), kColumns, 1.0 * style.font);
  std::array<XYChart, kVariableCount> charts;
  for (int v = 0; v < kVariableCount; ++v) {
    const Quantity q = QuantityOf(v, units);
    XYChart& chart = charts[v];
    chart.xTitle = kTimeTitle;
    chart.yTitle = q.Title();
    chart.xExact = true;
    for (std::size_t i = 0; i < runs.size(); ++i)
      chart.series.push_back(SeriesOfRun(runs[i], v, q, static_cast<int>(i)));
  }
  XYChart profile;
  if (coupledRow) profile = ProfileChart(runs);
  std::array<double, kColumns> room{};
  for (int v = 0; v < kVariableCount; ++v) {
    // All frames are measured before any panel is drawn, since a column's room is the widest need
    // among its panels. Panels v and v + 3 share a column: needs of 30 and 42 give both 42.
    const double widest = FrameOf(canvas, cells[v], charts[v], style).labelRoom;
    room[v % kColumns] = std::max(room[v % kColumns], widest);
  }
  // The profile chart stands in the first column, so it can widen the panels above it and must be
  // measured before they are drawn.
  if (coupledRow)
    room[0] = std::max(room[0], FrameOf(canvas, cells[kVariableCount], profile, style).labelRoom);
  for (int v = 0; v < kVariableCount; ++v) {
    charts[v].yLabelRoom = room[v % kColumns];
    DrawXYChart(canvas, cells[v], charts[v], style);
  }
  if (!coupledRow) return;
  profile.yLabelRoom = room[0];
  DrawXYChart(canvas, cells[kVariableCount], profile, style);
  const Rect& from = cells[kVariableCount + 1];
  // Reaches from the left edge of the second cell to the right edge of the third, the gap between
  // them included.
  const Rect ledger{from.x, from.y, cells[kVariableCount + 2].right() - from.x, from.h};
  DrawBarChart(canvas, ledger, LedgerChart(runs), style);
}

}  // namespace

Quantity QuantityOf(int variable, UnitSystem units) {
  // The plots' display factors; volts and amperes are shown in thousands.
  const double factor =
      variable == kVT || variable == kIC ? 1e-3 : double(ChooseUnitFactors(units).Of(variable));
  // MKS has its own unit text for pressure only; its velocity and growth read as in SI.
  const bool english = units == UnitSystem::kEnglish;
  switch (variable) {
    case kVT:
      return {"Bank voltage", "kV", factor};
    case kIC:
      return {"Coil current", "kA", factor};
    case kPR:
      return {"Magnetic pressure",
              units == UnitSystem::kMKS ? "kg/cm²"
              : english                 ? "psi"
                                        : "MN/m²",
              factor};
    case kVL:
      return {"Wall velocity", english ? "ft/s" : "m/s", factor};
    case kDX:
      return {"Radial growth", english ? "mils" : "mm", factor};
    default:
      return {"Coil inductance", "µH", factor};
  }
}

// The decimals follow from the power of ten. With 4 digits, 45.2137 has exponent 1 and gets 2
// decimals, "45.21"; 0.002341 has exponent -3 and gets 6. For 12500 the count would be -1 and is
// held at 0, so whole digits are kept even beyond `digits`.
std::string FigureText(double value, int digits) {
  if (std::isnan(value)) return "-";
  if (value == 0) return "0";
  char text[64];
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-3 && magnitude < 1e7) {
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    std::snprintf(text, sizeof text, "%.*f", std::max(0, digits - 1 - exponent), value);
  } else {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  }
  // Trailing zeros of the fraction say nothing: "1.250" is "1.25", "100.0" is "100".
  std::string out = text;
  // The exponent is set aside first, so that trimming works on the mantissa: "1.500e+08" becomes
  // "1.5e+08".
  const std::size_t e = out.find('e');
  std::string mantissa = out.substr(0, e), exponent = e == std::string::npos ? "" : out.substr(e);
  // Without a point the zeros count: "12500" must not become "125". With one, the loop stops at
  // the point at the latest.
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + exponent;
}

// Repeats the engine's evaluation with the recorded deformations in place of solved ones.
// Deformations of 0.1 and 0.3 are fed in as increments of 0.1 and 0.2, and the work of the
// accepted steps is summed in WDXT.
double ReplayPlasticWork(const ParameterSet& set, const std::vector<float>& deformation) {
  Run r;
  SetUpRun(r, set);
  ComputeGeometry(r);
  SetStartValues(r);
  // Each accepted step N took DEFX from DX(N - 1) to DX(N); its plastic work WDX depends on
  // that increment and the strain, as the step's evaluation worked it out.
  float previous = 0;
  for (std::size_t i = 0; i < deformation.size(); ++i) {
    r.T = Store(double(i + 1) * r.DT, "T");
    r.DEFX = previous;
    r.RDEL = Store(double(deformation[i]) - previous, "RDEL");
    // Moves on before the trial is judged: a step that is turned down adds no work, yet the next
    // increment still starts from its recorded deformation.
    previous = deformation[i];
    if (!EvaluateTrial(r)) continue;
    r.WDXT = Store(double(r.WDXT) + r.WDX, "WDXT");
    // The next step is evaluated against this strain and velocity, so they are carried over after
    // an accepted step, once its work is counted.
    r.EPSPREV = r.EPS;
    r.VLPREV = r.VL;
  }
  return r.WDXT;
}

ReportRun LoadReportRun(const Workspace& workspace, std::string_view name, bool force) {
  ReportRun run;
  // Assigns the StoredRun part alone; plasticWork is a member of ReportRun and is filled in below.
  static_cast<StoredRun&>(run) = LoadStoredRun(workspace, name, force);
  if (run.profile) {
    // The coupled model's own plastic work: the quasi-static model's replay is not its.
    run.plasticWork = run.profile->ledger.plastic;
    return run;
  }
  // A model fault costs the run its plastic work, not its place in the figure. Errors of other
  // types pass on to the caller.
  try {
    run.plasticWork = ReplayPlasticWork(run.set, run.samples[kDX]);
  } catch (const ProgramError&) {
    run.plasticWork = NAN;  // the table shows "-": the set's model faults outside a run
  }
  return run;
}

std::vector<std::vector<std::string>> RunFigureRows(const std::vector<ReportRun>& runs,
                                                    UnitSystem units) {
  const Quantity ic = QuantityOf(kIC, units), pr = QuantityOf(kPR, units),
                 vl = QuantityOf(kVL, units), dx = QuantityOf(kDX, units);
  // The labels here and the cells below are matched by position, and the last loop reads one cell
  // per label. A new row needs an entry at the same place in both lists.
  std::vector<std::vector<std::string>> rows = {
      {"Capacitance (µF)"},
      {"Bank voltage (V)"},
      {"Bank energy (kJ)"},
      {"Current peak (" + ic.unit + ")"},
      {"Pressure peak (" + pr.unit + ")"},
      {"Velocity peak (" + vl.unit + ")"},
      {"Final radial growth (" + dx.unit + ")"},
      {"Plastic work (J)"},
      {"Efficiency (%)"},
      {"Points"},
      {"Time step (µs)"},
  };
  for (const ReportRun& run : runs) {
    const double energy = BankEnergyJoules(run.set);
    const std::vector<float>& deformation = run.samples[kDX];
    // A run without samples shows a final growth of 0, since back() needs at least one element.
    const double last = deformation.empty() ? 0 : deformation.back() * dx.factor;
    // Efficiency is plastic work over bank energy: 90 J from 450 J gives "20". A bank without
    // energy gives NaN and so "-", and a NaN plastic work carries through to the same text.
    const std::string cells[] = {
        FigureText(run.set.CBank),
        FigureText(run.set.VBank),
        FigureText(energy / 1000),
        PeakText(run, kIC, ic.factor),
        PeakText(run, kPR, pr.factor),
        PeakText(run, kVL, vl.factor),
        FigureText(last),
        FigureText(run.plasticWork),
        FigureText(energy > 0 ? run.plasticWork / energy * 100 : NAN),
        std::to_string(run.points),
        FigureText(run.set.TimeStep),
    };
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r].push_back(cells[r]);
  }
  return rows;
}

std::string DrawRunReport(const std::vector<ReportRun>& runs, UnitSystem units, ImageFormat format,
                          FigureSize size) {
  Canvas canvas(format, size.width, size.height);
  ChartStyle style;
  // The tighter side sets the font size: 1400 x 1000 gives 12.5, and 800 x 600 gives 800 / 1400 x
  // 12.5, about 7.1. The limits keep small pages at 6 and large ones at 48. Margins and gaps are
  // multiples of it, so the layout scales along.
  style.font = std::clamp(std::min(size.width / 1400, size.height / 1000) * 12.5, 6.0, 48.0);
  const double f = style.font;
  Rect page = Inset({0, 0, size.width, size.height}, 1.5 * f, 1.2 * f, 1.5 * f, 1.2 * f);

  // Title and subtitle.
  const std::string unitsText = std::string(UnitSystemText(units)) + " units";
  std::string title, subtitle;
  if (runs.size() == 1) {
    const ReportRun& run = runs[0];
    title = RunTitle(run);
    subtitle = "Bank " + FigureText(run.set.CBank) + " µF at " + FigureText(run.set.VBank) +
               " V (" + FigureText(BankEnergyJoules(run.set) / 1000) + " kJ) \u00b7 " +
               std::to_string(run.points) + " points of " + FigureText(run.set.TimeStep) +
               " µs \u00b7 " + unitsText;
    if (run.profile) subtitle += " \u00b7 coupled circuit-tube model";
  } else {
    title = "Comparison of " + std::to_string(runs.size()) + " runs";
    subtitle = unitsText;
  }
  for (const ReportRun& run : runs)
    if (!run.note.empty()) subtitle += " \u00b7 " + run.note;
  canvas.Text(page.x, page.y, title, style.Title(), HAlign::kLeft, VAlign::kTop);
  canvas.Text(page.x, page.y + 2.1 * f, subtitle, style.Small(), HAlign::kLeft, VAlign::kTop);
  page = BelowBand(page, 3.2 * f, 0.6 * f);

  if (runs.size() > 1) {
    std::vector<LegendEntry> entries;
    for (std::size_t i = 0; i < runs.size(); ++i)
      entries.push_back({RunTitle(runs[i]), RunLook(static_cast<int>(i))});
    // The legend's height is known once it is drawn, so the page is cut below it afterwards.
    const double height = DrawLegend(canvas, page.x, page.y, page.w, entries, style);
    page = BelowBand(page, height, 0.6 * f);
  }

  // The first call just measures, because the table's top edge is the page bottom less its height.
  // Both calls use the same width, so the measured height fits the drawn table.
  const double tableHeight = FiguresTable(canvas, page, runs, units, style, false);
  const Rect tableArea{page.x, page.bottom() - tableHeight, page.w, tableHeight};
  FiguresTable(canvas, tableArea, runs, units, style, true);
  // The panels end 1.2 font sizes above the table; the table must therefore be measured before
  // them.
  const Rect panels = Inset(page, 0, 0, 0, tableHeight + 1.2 * f);

  DrawPanels(canvas, panels, runs, units, style);
  return canvas.Finish();
}

}  // namespace vortanx
