#include "dialogs/plot_texts.h"

#include <iterator>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/help.h"
#include "plot/comparison_plot.h"

namespace vortanx {
namespace {

enum : int { kYes = 1, kNo, kAccept };
constexpr DialogButton kButtons[] = {
    {kYes, 2, "YES", 2, 45, kOptionButton},
    {kNo, 1, "NO", 2, 55, kOptionButton},
    {kAccept, 1, "Accept Revised Text", 9, 22, kPushButton},
};
static_assert(std::size(kButtons) == kAccept && NumberedFromOne(kButtons));
constexpr OptionGroup kYesNo{kYes, kNo};
// The window of a run's plot texts and the one of a comparison's.
constexpr int kPlotTextWindow = 6, kComparisonTextWindow = 7;
constexpr int kTextColumn = 12;
constexpr int kNameColumn = 2;
constexpr int kFirstTextRow = 4;

struct NameField {
  int row;
  std::string text;
};

// One "TEXT FOR PLOT" window: `fixedLines` printed from row 1, the text fields 1 to k from
// row 4 down, the name fields (never active) after them. Run() returns the text fields' texts
// as they were when the window opened (Escape) or when the user accepted them.
class TextWindow {
 public:
  TextWindow(Program& p, int windowId, const std::vector<std::string>& fixedLines,
             const std::vector<std::string>& texts, const std::vector<NameField>& names)
      : p_(p), tk_(p.toolkit), k_(static_cast<int>(texts.size())) {
    OpenDialog(p_, {windowId, 12, 10, 20, 73, "TEXT FOR PLOT", 0}, fixedLines);
    for (int i = 1; i <= k_; ++i)
      tk_.OpenEditField(i, texts[i - 1], kFirstTextRow + i - 1, kTextColumn, 15, 7, 51, 50);
    for (std::size_t j = 0; j < names.size(); ++j)
      tk_.OpenEditField(k_ + 1 + static_cast<int>(j), names[j].text, names[j].row, kNameColumn, 1,
                        3, 9, 8);
    OpenButtons(tk_, kButtons);
    // Tab goes YES, NO, the text fields, "Accept Revised Text"; Shift+Tab does nothing.
    cycle_ = {ButtonStop(kYes), ButtonStop(kNo)};
    for (int i = 1; i <= k_; ++i) cycle_.push_back(FieldStop(i));
    cycle_.push_back(ButtonStop(kAccept));
    result_ = FieldTexts();
  }

  std::vector<std::string> Run() {
    while (!done_) {
      const WindowEvent e = tk_.DoWindowEvent(focus_.button, focus_.field);
      switch (e.kind) {
        case kEventButton:
          if (e.button == kYes || e.button == kAccept) {
            Accept();
          } else if (e.button == kNo) {
            SelectNo();
            focus_ = {0, 1};  // the first text line takes the keys
          }
          break;
        case kEventSpace:
          // Space on YES or NO acts as a click on it.
          if (focus_.field == 0 && (focus_.button == kYes || focus_.button == kNo)) {
            if (focus_.button == kYes) {
              Accept();
            } else {
              SelectNo();
              focus_ = {0, 1};
            }
          }
          break;
        case kEventLeft:
        case kEventRight:
        case kEventUp:
        case kEventDown:
          // The arrows move between YES and NO; Space or Enter chooses.
          if (const int next = ArrowInGroup(std::span(&kYesNo, 1), focus_.button, e.kind))
            focus_ = {next};
          break;
        case kEventEnter:
          if (focus_.button == kAccept) {
            Accept();
          } else if (focus_.field != 0) {
            StepFocus(cycle_, focus_, 1);  // the next text field, after the last the button
          } else if (focus_.button == kNo) {
            SelectNo();
            focus_ = {0, 1};
          } else if (focus_.button == kYes) {
            Accept();
          }
          break;
        case kEventTab:
          StepFocus(cycle_, focus_, 1);
          break;
        case kEventHelp:
          ShowHelpWindow(tk_, HelpTopic::kPlotTexts);
          break;
        case kEventEscape:
          done_ = true;
          break;
        default:
          break;
      }
    }
    CloseDialog(p_);
    return result_;
  }

 private:
  std::vector<std::string> FieldTexts() const {
    std::vector<std::string> out;
    for (int i = 1; i <= k_; ++i) out.push_back(tk_.EditFieldText(i));
    return out;
  }
  void Accept() {
    result_ = FieldTexts();
    done_ = true;
  }
  void SelectNo() { SelectInGroup(tk_, kYesNo, kNo); }

  Program& p_;
  WindowToolkit& tk_;
  const int k_;  // the number of text fields
  std::vector<FocusStop> cycle_;
  std::vector<std::string> result_;
  Focus focus_{kYes};
  bool done_ = false;
};

std::vector<std::string> RunTextWindow(Program& p, int windowId,
                                       const std::vector<std::string>& fixedLines,
                                       const std::vector<std::string>& texts,
                                       const std::vector<NameField>& names) {
  return TextWindow(p, windowId, fixedLines, texts, names).Run();
}

}  // namespace

void PlotTextDialog(Program& p) {
  const std::vector<std::string> lines = {
      "", "  Accept Descriptive Text for Plot?", "", "", "", " Add Text?"};
  const std::vector<std::string> texts = {p.PlotText[0], p.current.Description, p.PlotText[2]};
  const std::vector<std::string> result =
      RunTextWindow(p, kPlotTextWindow, lines, texts, {{5, p.current.SetName}});
  for (int i = 0; i < 3; ++i) p.PlotText[i] = result[i];
}

void ComparisonTextDialog(Program& p, int compareVariable,
                          const std::array<std::string, 3>& compareName,
                          const std::array<std::string, 3>& compareText) {
  const std::vector<std::string> lines = {"", "  Accept Descriptive Text for Plot?", ""};
  const std::vector<std::string> texts = {ComparisonTitle(compareVariable), compareText[0],
                                          compareText[1], compareText[2]};
  const std::vector<std::string> result =
      RunTextWindow(p, kComparisonTextWindow, lines, texts,
                    {{5, compareName[0]}, {6, compareName[1]}, {7, compareName[2]}});
  p.PlotTitle = result[0];
  for (int i = 0; i < 3; ++i) p.PlotText[i] = result[i + 1];
}

}  // namespace vortanx
