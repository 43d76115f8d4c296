// Plot pictures: the plot screens of a stored run as PNG files, without the interactive
// screen (what `vortanx plot` makes).
//
// Each chosen plot set of the run is drawn exactly as the program shows it: the bank line and
// the run's description as the plot texts; screen mode, colours and key hint from the
// workspace's "StartUp.set" when it has one (the settings of a fresh workspace when it has none
// or cannot be read).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "params/entry_units.h"
#include "params/settings.h"
#include "platform/workspace.h"

namespace vortanx {

struct PlotPictureOptions {
  std::vector<int> sets = {1, 2, 3, 4};  // plot sets 1 to 4, in the order they are written
  std::optional<UnitSystem> units;       // none: the Units of "StartUp.set" (SI without one)
  std::string prefix;                    // pictures PREFIX-N.png; "": the run's SetName in the
                                         // workspace folder
  bool pictures = true;                  // write the PNG pictures
  bool printer = false;                  // send each screen's graphics printout to the printer
  bool force = false;                    // draw a run older than its parameter file (noted)
};

// The start-up settings a picture is drawn with: the workspace's "StartUp.set", or the
// settings of a fresh workspace when it has none or it cannot be read.
StartupSettings PictureStartupSettings(const Workspace& workspace);

// Reads the parameter file `fileName` of `workspace` and the run data files of the run named
// inside it, and writes one picture per chosen set, printing "wrote FILE" for each on `out`.
// A run older than its parameter file (the set was changed since it ran) is refused as a
// failure, unless `force`, which draws it with the note "Run data older than NAME.PAR" as the
// third plot text and says the note on `out`.
// With `printer` each screen's graphics printout goes to the printer sink as P on the plot
// screen sends it (see plot/graphics_printout.h), one after another, and "printed set N" is
// printed; the printout leaves its geometry in the screen size later screens are drawn with,
// as in the program. Returns 0 on success; 1 when a file is missing, damaged or cannot be
// written, the console font is missing or the printer fails, with one line on `err` ("what
// went wrong").
int WritePlotPictures(const Workspace& workspace, const std::string& fileName,
                      const PlotPictureOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vortanx
