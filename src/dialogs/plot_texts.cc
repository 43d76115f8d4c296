#include "dialogs/plot_texts.h"

#include <vector>

#include "platform/toolkit/window_toolkit.h"

namespace vortanx {
namespace {

enum { kYes = 1, kNo = 2, kAccept = 3 };
constexpr int kTextColumn = 12;
constexpr int kNameColumn = 2;
constexpr int kFirstTextRow = 4;

constexpr const char* kCompareWords[6] = {" VOLTAGE",  " CURRENT",     " PRESSURE",
                                          " VELOCITY", " DEFORMATION", " INDUCTANCE"};

struct NameField {
  int row;
  std::string text;
};

// Runs one "TEXT FOR PLOT" window: `fixedLines` printed from row 1, the text fields 1 to k
// from row 4 down, the name fields (never active) after them. Returns the text fields' texts
// as they were when the window opened (Escape) or when the user accepted them.
std::vector<std::string> RunTextWindow(Program& p, int windowId,
                                       const std::vector<std::string>& fixedLines,
                                       const std::vector<std::string>& texts,
                                       const std::vector<NameField>& names) {
  WindowToolkit& tk = p.toolkit;
  tk.WindowToolkitReset();
  p.menuBar.MenuReset();
  tk.MouseShow();
  tk.OpenWindow(windowId, 12, 10, 20, 73, 0, 3, 0, 3, 14, false, false, false, true, 1,
                "TEXT FOR PLOT");
  tk.LocateInWindow(1, 1);
  for (const std::string& line : fixedLines) tk.PrintInWindow(line, 1);
  const int k = static_cast<int>(texts.size());
  for (int i = 1; i <= k; ++i)
    tk.OpenEditField(i, texts[i - 1], kFirstTextRow + i - 1, kTextColumn, 15, 7, 51, 50);
  for (std::size_t j = 0; j < names.size(); ++j)
    tk.OpenEditField(k + 1 + static_cast<int>(j), names[j].text, names[j].row, kNameColumn, 1, 3, 9,
                     8);
  tk.OpenButton(kYes, 2, "YES", 2, 45, kOptionButton);
  tk.OpenButton(kNo, 1, "NO", 2, 55, kOptionButton);
  tk.OpenButton(kAccept, 1, "Accept Revised Text", 9, 22, kPushButton);

  auto fieldTexts = [&] {
    std::vector<std::string> out;
    for (int i = 1; i <= k; ++i) out.push_back(tk.EditFieldText(i));
    return out;
  };
  std::vector<std::string> result = fieldTexts();
  int focus = kYes, field = 0;
  auto selectNo = [&] {
    tk.SetButtonState(kYes, 1);
    tk.SetButtonState(kNo, 2);
  };
  bool done = false;
  while (!done) {
    const WindowEvent e = tk.DoWindowEvent(focus, field);
    switch (e.kind) {
      case kEventButton:
        if (e.button == kYes || e.button == kAccept) {
          result = fieldTexts();
          done = true;
        } else if (e.button == kNo) {
          selectNo();
          field = 1;
        }
        break;
      case kEventEnter:
        if (focus == kAccept) {
          result = fieldTexts();
          done = true;
        } else if (field >= 1 && field < k) {
          ++field;
        } else if (field == k) {
          field = 0;
          focus = kAccept;
        } else if (focus == kNo) {
          selectNo();
          focus = 0;
          field = 1;
        } else if (focus == kYes) {
          result = fieldTexts();
          done = true;
        }
        break;
      case kEventTab:
        if (field >= 1 && field < k) {
          ++field;
        } else if (field == k) {
          field = 0;
          focus = kAccept;
        } else if (focus == kAccept) {
          focus = kYes;
        } else if (focus == kNo) {
          focus = 0;
          field = 1;
        } else if (focus == kYes) {
          focus = kNo;
        }
        break;
      case kEventEscape:
        done = true;
        break;
      default:
        break;
    }
  }
  tk.CloseEditField(0);
  tk.CloseWindow(0);
  tk.MouseHide();
  return result;
}

}  // namespace

void PlotTextDialog(Program& p) {
  const std::vector<std::string> lines = {
      "", "  Accept Descriptive Text for Plot?", "", "", "", " Add Text?"};
  const std::vector<std::string> texts = {p.PlotText[0], p.current.Description, p.PlotText[2]};
  const std::vector<std::string> result =
      RunTextWindow(p, 6, lines, texts, {{5, p.current.SetName}});
  for (int i = 0; i < 3; ++i) p.PlotText[i] = result[i];
}

std::string ComparisonTitle(int compareVariable) {
  std::string title = "PLOT FOR COMPARISON OF";
  if (compareVariable >= 1 && compareVariable <= 6) title += kCompareWords[compareVariable - 1];
  return title;
}

void ComparisonTextDialog(Program& p, int compareVariable,
                          const std::array<std::string, 3>& compareName,
                          const std::array<std::string, 3>& compareText) {
  const std::vector<std::string> lines = {"", "  Accept Descriptive Text for Plot?", ""};
  const std::vector<std::string> texts = {ComparisonTitle(compareVariable), compareText[0],
                                          compareText[1], compareText[2]};
  const std::vector<std::string> result = RunTextWindow(
      p, 7, lines, texts, {{5, compareName[0]}, {6, compareName[1]}, {7, compareName[2]}});
  p.PlotTitle = result[0];
  for (int i = 0; i < 3; ++i) p.PlotText[i] = result[i + 1];
}

}  // namespace vortanx
