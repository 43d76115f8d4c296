// The setup options a run reads and the three run flags it derives from them.
#pragma once

namespace vortanx {

// The setup options a run reads.
struct RunSettings {
  int LinePrinterOn = 0;  // -1: the verification list, step reports and summary also go to
                          // the printer; 0: nothing goes to the printer
  int DisplayOption = 3;  // 1 display only, 2 save and plot (progress bar), 3 display, save
                          // and plot; any other value acts as 3
  int PrintInterval = 1;  // every how many displayed steps the step report is printed
};

// The three flags a run derives from its settings.
struct RunFlags {
  bool printer = false;  // the printer gets the report
  bool display = true;   // full step display, else the progress bar
  bool save = true;      // the series are recorded and the run data files written
  int PrintInterval = 1;
};

inline RunFlags FlagsOf(const RunSettings& settings) {
  RunFlags flags;
  flags.printer = settings.LinePrinterOn != 0;
  flags.display = settings.DisplayOption != 2;
  flags.save = settings.DisplayOption != 1;
  flags.PrintInterval = settings.PrintInterval;
  return flags;
}

}  // namespace vortanx
