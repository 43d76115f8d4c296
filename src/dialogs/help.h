// Context help: F1 (and '?' where no field takes text) opens a window of help over the
// screen; any key or a click closes it and leaves the screen as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/window_toolkit.h"

namespace vortanx {

enum class HelpTopic {
  kMainMenu,
  kEntryForm,
  kSetupDialog,
  kRunDialog,
  kPlotVariables,
  kComparisonDialog,
  kPlotTexts,
  kFileList,
  kRunScreen,
  kPlotScreen,
};

// The help's title and lines for a screen, menu or dialog (each line at most kHelpWidth
// characters).
inline constexpr int kHelpWidth = 72;
struct HelpText {
  std::string title;
  std::vector<std::string> lines;
};
HelpText HelpFor(HelpTopic topic);

// Shows `help` in a window over the text screen, waits for a key or a click, and closes the
// window, restoring the screen and the hint line under it.
void ShowHelpWindow(WindowToolkit& toolkit, const HelpText& help);
inline void ShowHelpWindow(WindowToolkit& toolkit, HelpTopic topic) {
  ShowHelpWindow(toolkit, HelpFor(topic));
}

// `text` broken into lines of at most `width` characters at blanks, each after `indent`.
std::vector<std::string> WrapText(std::string_view text, int width, std::string_view indent = "");

}  // namespace vortanx
