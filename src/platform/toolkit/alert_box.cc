#include "platform/toolkit/alert_box.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vortanx {
namespace {

// The alert's own window; any window of the caller stays open beneath it.
constexpr int kAlertWindow = 99;

std::vector<std::string> SplitLines(std::string_view message) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const auto bar = message.find('|', start);
    lines.emplace_back(
        message.substr(start, bar == std::string_view::npos ? message.npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return lines;
}

void PrintMessage(WindowToolkit& tk, int style, std::string_view message, int width) {
  int row = 1;
  for (const auto& line : SplitLines(message)) {
    // A margin of one column where the line leaves room for it.
    const int col = style != 4 && static_cast<int>(line.size()) < width ? 2 : 1;
    tk.LocateInWindow(row++, col);
    tk.PrintInWindow(line, style == 4 ? 4 : 1);
  }
}

// Spreads the buttons evenly over the last row of the box.
void OpenAlertButtons(WindowToolkit& tk, const std::vector<std::string>& labels, int row,
                      int width) {
  int total = 0;
  for (const auto& l : labels) total += static_cast<int>(l.size()) + 4;
  const int gap = std::max(1, (width - total) / (static_cast<int>(labels.size()) + 1));
  int col = gap + 1;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    tk.OpenButton(static_cast<int>(i) + 1, 1, labels[i], row, col + 2, kPushButton);
    col += static_cast<int>(labels[i].size()) + 4 + gap;
  }
}

int ChooseButton(WindowToolkit& tk, const std::vector<std::string>& labels) {
  const int count = static_cast<int>(labels.size());
  int focus = 1;
  for (;;) {
    const WindowEvent e = tk.DoWindowEvent(focus, 0);
    switch (e.kind) {
      case kEventButton:
        return e.button;
      case kEventEnter:
      case kEventSpace:
        return focus;
      case kEventTab:
      case kEventRight:
        focus = focus % count + 1;
        break;
      case kEventShiftTab:
      case kEventLeft:
        focus = (focus + count - 2) % count + 1;
        break;
      case kEventEscape: {
        const auto cancel = std::find(labels.begin(), labels.end(), "CANCEL");
        return cancel == labels.end() ? 0 : static_cast<int>(cancel - labels.begin()) + 1;
      }
      default:
        break;
    }
  }
}

// Opens the alert's window with its lines and buttons. Opening the window sets the caller's
// buttons and fields aside; closing it gives them back.
void OpenAlert(WindowToolkit& tk, int style, std::string_view message, int top, int left,
               int bottom, int right, const std::vector<std::string>& labels) {
  tk.OpenWindow(kAlertWindow, top, left, bottom, right, 15, 1, 15, 1, 14, false, false, false, true,
                2, "");
  const int width = right - left + 1;
  PrintMessage(tk, style, message, width);
  OpenAlertButtons(tk, labels, bottom - top + 1, width);
}

}  // namespace

int AlertBox(WindowToolkit& tk, int style, std::string_view message, int top, int left, int bottom,
             int right, std::string_view button1, std::string_view button2,
             std::string_view button3) {
  std::vector<std::string> labels;
  for (auto b : {button1, button2, button3})
    if (!b.empty()) labels.emplace_back(b);
  if (labels.empty()) labels.emplace_back("OK");
  OpenAlert(tk, style, message, top, left, bottom, right, labels);
  const int chosen = ChooseButton(tk, labels);
  tk.CloseWindow(kAlertWindow);
  return chosen;
}

void AnyKeyAlertBox(WindowToolkit& tk, int style, std::string_view message, int top, int left,
                    int bottom, int right) {
  OpenAlert(tk, style, message, top, left, bottom, right, {"OK"});
  // Every key ends the wait; of the clicks only the one on "OK" does (the toolkit passes over
  // clicks beside the window's buttons).
  tk.DoWindowEventAnyKey(1);
  tk.CloseWindow(kAlertWindow);
}

}  // namespace vortanx
