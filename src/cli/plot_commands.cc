// `vortanx plot` (the plot screens and the comparison screen of stored runs) and `vortanx
// printout` (a printer file as the pages a printer prints).
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/defines.h"
#include "cli/options.h"
#include "params/entry_units.h"
#include "params/parameter_set.h"
#include "platform/command_error.h"
#include "plot/comparison_picture.h"
#include "plot/plot_pictures.h"
#include "printout/printout_viewer.h"
#include "sim/output_file.h"

namespace vortanx::cli {
namespace {

// The --png PREFIX of the plot pictures as the output rule places it (sim/output_file.h),
// checked with the name of its first picture (PREFIX + `first`); "" stays "" (the default).
std::string PicturePrefix(const Workspace& workspace, const std::string& prefix,
                          const std::string& first) {
  // The whole name of the first picture goes through the output rule, and its ending is then cut
  // off again: with `first` as "-1.png" the last 6 characters go. This holds as long as OutputPath
  // leaves the end of the name as it was.
  if (prefix.empty()) return "";
  const std::string path = OutputPath(workspace, prefix + first, "--png").string();
  return path.substr(0, path.size() - first.size());
}

// Empty texts mean that the option was not given, and "all" plays that part for `set`.
// PlotComparison and the call of DefinePlot both test for these values, so a changed default must
// be changed there too.
struct PlotRequest {
  std::vector<std::string> names;
  std::string dir = ".", set = "all", units, png, compare, variable;
  bool printer = false, force = false;
};

// `vortanx plot --compare`: the comparison screen of the runs named as a PNG.
int PlotComparison(const PlotRequest& r, std::ostream& out, std::ostream& err) {
  // The runs come from --compare alone, so a positional name is refused, not added to the list.
  if (!r.names.empty())
    throw UsageError("--compare takes the run names ('" + r.names[0] + "' is one more)");
  if (r.set != "all") throw UsageError("--set does not go with --compare");
  if (r.printer) throw UsageError("--printer does not go with --compare");
  ComparisonPictureOptions options;
  std::istringstream list(r.compare);
  for (std::string name; std::getline(list, name, ',');) options.runs.push_back(name);
  // std::getline gives no empty last item, so "A,B," would pass as two names without the test for
  // a final comma. Empty names elsewhere, as in "A,,B" or ",A,B", are found by the count.
  if (options.runs.size() < 2 || options.runs.size() > 3 || r.compare.ends_with(',') ||
      std::count(options.runs.begin(), options.runs.end(), "") != 0)
    throw UsageError("--compare takes two or three run names: A,B or A,B,C");
  options.compareVariable = CompareVariableOf(r.variable.empty() ? "DX" : r.variable);
  if (!r.units.empty()) options.units = *UnitSystemFromText(r.units);
  options.force = r.force;
  // Opened only after the options have been checked against each other, so a wrong combination is
  // reported before the workspace is touched.
  const Workspace workspace = CommandWorkspace(r.dir);
  // There is one comparison picture, so its name ends in plain ".png" with no number.
  options.prefix = PicturePrefix(workspace, r.png, ".png");
  return WriteComparisonPicture(workspace, options, out, err);
}

}  // namespace

// One command serves two jobs: --compare hands the whole request to PlotComparison, and otherwise
// a single named run is drawn. The request is shared with the returned call, since parsing fills
// it later.
CommandCall DefinePlot(CLI::App& app) {
  auto r = std::make_shared<PlotRequest>();
  app.add_option("NAME", r->names, "the run's parameter file");
  DirOption(app, r->dir);
  app.add_option("--set", r->set, "the plot set to draw (default: all four)")
      ->type_name("1-4|all")
      ->check(Check(
          [](const std::string& t) {
            // The length is tested first, so an empty text is refused without reading t[0], and
            // "12" does not pass for its first digit.
            return t == "all" || (t.size() == 1 && t[0] >= '1' && t[0] <= '4');
          },
          [](const std::string&) { return "--set takes 1, 2, 3, 4 or all"; }));
  UnitsOption(app, r->units, "the plots' units (default: those of StartUp.set)");
  app.add_option("--png", r->png, "the pictures' name before -N.png (default: the run's name)")
      ->type_name("PREFIX");
  app.add_flag("--printer", r->printer, "print each screen on the printer sink");
  app.add_option("--compare", r->compare, "the comparison screen of these runs")
      ->type_name("A,B[,C]");
  app.add_option("--variable", r->variable, "the variable compared (default DX)")
      ->type_name("VT|IC|PR|VL|DX|LX")
      ->check(
          Check([](const std::string& t) { return CompareVariableOf(t) != 0; },
                [](const std::string&) { return "--variable takes VT, IC, PR, VL, DX or LX"; }));
  app.add_flag("--force", r->force, "draw runs whose parameter file is newer than their data");
  return [r](std::ostream& out, std::ostream& err) {
    if (!r->compare.empty()) return PlotComparison(*r, out, err);
    // Refused here because nothing below reads the variable, and the option would otherwise be
    // dropped without a word.
    if (!r->variable.empty()) throw UsageError("--variable goes with --compare");
    const std::string& name = OneName(r->names, "run name");
    PlotPictureOptions options;
    // The check has left a single digit from 1 to 4, so subtracting '0' gives its value: '3'
    // becomes 3. "all" leaves `sets` as PlotPictureOptions has it.
    if (r->set != "all") options.sets = {r->set[0] - '0'};
    if (!r->units.empty()) options.units = UnitSystemFromText(r->units);
    const Workspace workspace = CommandWorkspace(r->dir);
    // The prefix is checked with the name of picture 1, whichever set is drawn.
    options.prefix = PicturePrefix(workspace, r->png, "-1.png");
    options.printer = r->printer;
    options.force = r->force;
    // --printer alone writes no picture files; together with --png it does both.
    options.pictures = !r->printer || !r->png.empty();
    return WritePlotPictures(workspace, ParameterFileNameOf(name), options, out, err);
  };
}

// Works without a workspace: the file name is passed on as given, and an empty prefix asks for the
// default name. Both values are shared with the returned call, which reads them after parsing.
CommandCall DefinePrintout(CLI::App& app) {
  auto files = std::make_shared<std::vector<std::string>>();
  auto png = std::make_shared<std::string>();
  app.add_option("FILE", *files, "the printer file");
  app.add_option("--png", *png, "the pages' name before -N.png (default: FILE without extension)")
      ->type_name("PREFIX");
  return [files, png](std::ostream& out, std::ostream& err) {
    return ViewPrinterFile(OneName(*files, "printer file"), *png, out, err);
  };
}

}  // namespace vortanx::cli
