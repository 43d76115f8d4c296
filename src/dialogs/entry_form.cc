#include "dialogs/entry_form.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "dialogs/dialog.h"
#include "dialogs/file_list.h"
#include "dialogs/limits_dialog.h"
#include "dialogs/setup_dialog.h"
#include "params/limits.h"
#include "platform/item_file.h"
#include "platform/program_error.h"
#include "platform/toolkit/alert_box.h"

namespace vortanx {
namespace {

constexpr DialogWindow kFormWindow{1, 3, 2, 22, 79, "PARAMETER FILE"};
enum { kListButton = 1, kSaveButton = 2, kSetupButton = 3, kExitButton = 4 };
constexpr int kTemplateField = 1, kTimeStepField = 21, kTimeSpanField = 22, kNameField = 24,
              kDescriptionField = 25, kFieldCount = 25;

// Edit field places in window coordinates: row, column, text colour (on 7), width, max length.
struct FieldPlace {
  int row, col, fg, width, maxLength;
};
constexpr FieldPlace kFieldPlaces[kFieldCount + 1] = {
    {},
    {1, 39, 15, 9, 8},    // 1 template file name
    {4, 18, 0, 9, 8},     // 2 VBank
    {5, 18, 0, 9, 8},     // 3 CBank
    {6, 18, 0, 9, 8},     // 4 RBank
    {7, 18, 0, 9, 8},     // 5 LBank
    {10, 16, 0, 14, 13},  // 6 CoilTurns
    {11, 16, 0, 14, 13},  // 7 ODC
    {12, 16, 0, 14, 13},  // 8 Pitch
    {13, 16, 0, 14, 13},  // 9 RHOC
    {14, 16, 0, 14, 13},  // 10 RCoil
    {15, 16, 0, 14, 13},  // 11 LCoil
    {4, 57, 0, 14, 13},   // 12 TubeLength
    {5, 57, 0, 14, 13},   // 13 ODT
    {6, 57, 0, 14, 13},   // 14 Thickness
    {7, 57, 0, 14, 13},   // 15 Density
    {8, 57, 0, 14, 13},   // 16 RHOT
    {11, 57, 0, 14, 13},  // 17 Strength
    {12, 57, 0, 14, 13},  // 18 InitialCond
    {13, 57, 0, 14, 13},  // 19 HardeningExponent
    {16, 66, 0, 8, 9},    // 20 Tolerance
    {17, 66, 0, 8, 9},    // 21 TimeStep
    {18, 66, 0, 8, 9},    // 22 TimeSpan
    {19, 66, 0, 8, 9},    // 23 InitFactor
    {18, 21, 15, 9, 8},   // 24 save-as name
    {20, 3, 15, 51, 50},  // 25 description
};

struct ButtonPlace {
  const char* text;
  int row, col, state;
};
constexpr ButtonPlace kButtons[] = {
    {},
    {"Display File Descriptions", 1, 50, 1},
    {"SAVE", 21, 7, 2},
    {"GOTO SETUP", 21, 25, 1},
    {"EXIT", 21, 50, 1},
};

// The Tab order: the template name, its list button, the value fields, the save-as name and
// the description, then the buttons along the bottom.
constexpr std::array<FocusStop, 29> MakeCycle() {
  std::array<FocusStop, 29> cycle{FieldStop(kTemplateField), ButtonStop(kListButton)};
  for (int field = 2; field <= kFieldCount; ++field) cycle[field] = FieldStop(field);
  for (int button = kSaveButton; button <= kExitButton; ++button)
    cycle[kFieldCount + button - 1] = ButtonStop(button);
  return cycle;
}
constexpr auto kCycle = MakeCycle();

constexpr const char* kTempName = "TEMP";
constexpr const char* kTempFile = "TEMP.PAR";
constexpr const char* kTempDescription = "Temporary parameter scratch file";
constexpr const char* kDataPointsMessage =
    " Number of data points > data array size||          Increase time step size|"
    "                    or|          decrease time span value||    To give TimeSpan/TimeStep <= "
    "1000";

// The bad file name error of a file name the workspace refuses; nothing for a good name.
std::optional<ProgramError> NameRefusal(const std::string& file) {
  try {
    Workspace::CheckName(file);
  } catch (const ProgramError& refused) {
    // Only the name is checked here; the error travels on as the form's refusal.
    return refused;
  }
  return std::nullopt;
}

// Why a template file cannot be loaded by its name: a refused name or no such file.
std::optional<ProgramError> TemplateRefusal(const Workspace& workspace, const std::string& file) {
  if (auto refused = NameRefusal(file)) return refused;
  if (!workspace.Exists(file)) return ProgramError::FileNotFound(file);
  return std::nullopt;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The form's fixed text rows 1 to 19, with the labels of the entry units.
std::vector<std::string> FormRows(const EntryUnits& u) {
  const std::string formula = std::string("\xE5") + "=" + "A(B+" + "\xEE" + ")^n";
  return {
      "  Type Template FileName, Press ENTER",
      "                                            Display Parameter Limits<UpArrow>",
      "CAPACITOR BANK                      TUBE WORKPIECE",
      " Start Voltage..          volts      Length ...........               " + u.LengthLabel,
      " Capacitance ...          uF         O.D. .............               " + u.LengthLabel,
      " Resistance ....          ohms       Wall Thickness ...               " + u.LengthLabel,
      " Inductance ....          uH         Density ..........               " + u.DensityLabel,
      "                                     Resistivity ......               " + u.ResistivityLabel,
      "COIL                                 Stress/Strain",
      " Coil Turns ..                       Factors " + formula,
      " O.D. ........               " + u.LengthLabel + "  A(strength).......               " +
          u.StressLabel,
      " Coil Pitch ..               " + u.LengthLabel + "  B(initial state)..",
      " Resistivity..               " + u.ResistivityLabel +
          "  n(strain hardening               expon.)",
      " Resistance ..               ohms",
      " Inductance ..               uH      CALCULATION SETUP       ",
      "                                     Energy Balance Tolerance..",
      "                                     Time Step ................          usec",
      "  Save as File Name                  Time Span ................          usec",
      "  Brief File Description             Initialization Factor.....",
  };
}

class EntryForm {
 public:
  explicit EntryForm(Program& p) : p_(p), tk_(p.toolkit) {}

  void Run() {
    Open();
    while (!leave_) {
      const WindowEvent e = tk_.DoWindowEvent(focus_.button, focus_.field);
      if (TabFocus(kCycle, focus_, e.kind)) continue;
      switch (e.kind) {
        case kEventButton:
          Act(e.button);
          break;
        case kEventEditField:
          FocusField(e.editField);
          break;
        case kEventEnter:
          if (focus_.button != 0)
            Act(focus_.button);
          else if (focus_.field == kTemplateField)
            TemplateLoad();
          else if (focus_.field == kDescriptionField)
            FocusButton(kSaveButton);
          else if (focus_.field >= 2)
            FocusField(focus_.field + 1);
          break;
        case kEventEscape:
          tk_.CloseWindow(kFormWindow.id);
          leave_ = true;
          break;
        case kEventUp:
          if (focus_.field >= kFirstLimitField && focus_.field <= kLastLimitField)
            ShowLimits(tk_, focus_.field);
          else
            AlertBox(tk_, 1, "First select parameter - then request display of limits", 6, 5, 8, 59,
                     "OK");
          break;
        default:
          break;
      }
    }
    CloseDialog(p_);
  }

 private:
  void Open() {
    OpenDialog(p_, kFormWindow, FormRows(p_.entryUnits));
    tk_.DrawBoxInWindow(3, 17, 8, 33);
    tk_.DrawBoxInWindow(9, 15, 16, 36);
    tk_.DrawBoxInWindow(3, 56, 9, 78);
    tk_.DrawBoxInWindow(10, 56, 14, 78);
    tk_.DrawBoxInWindow(15, 65, 20, 78);
    OpenField(kTemplateField, WithoutParExtension(p_.ParameterFileName));
    OpenFormButton(kListButton);
    FocusField(kTemplateField);
    SetUpRest();
  }

  // Buttons 2 to 4 and edit fields 2 to 25 from the current set.
  void SetUpRest() {
    for (int b = kSaveButton; b <= kExitButton; ++b) OpenFormButton(b);
    for (int k = 1; k <= kValueCount; ++k)
      OpenField(k + 1, DisplayText(p_.entryUnits, p_.current, k));
    OpenField(kNameField, "");
    OpenField(kDescriptionField, p_.current.Description);
  }

  void OpenField(int id, const std::string& text) {
    const FieldPlace& f = kFieldPlaces[id];
    tk_.OpenEditField(id, text, f.row, f.col, f.fg, 7, f.width, f.maxLength);
  }

  void OpenFormButton(int id) {
    const ButtonPlace& b = kButtons[id];
    tk_.OpenButton(id, b.state, b.text, b.row, b.col, kPushButton);
  }

  void FocusField(int field) { focus_ = {0, field}; }
  void FocusButton(int button) { focus_ = {button, 0}; }

  void Act(int button) {
    switch (button) {
      case kListButton:
        FileDescriptionList();
        break;
      case kSaveButton:
        Save();
        break;
      case kSetupButton:
        GotoSetup();
        break;
      case kExitButton:
        leave_ = true;
        break;
      default:
        break;
    }
  }

  std::string Text(int field) const { return tk_.EditFieldText(field); }

  void RemakeLoadedValuesText() { p_.LoadedValuesText = ValuesText(p_.current); }

  // Tells why a name typed into the form cannot be used, in the error handler's words, and
  // puts the cursor into that name's field; every typed value stays.
  void RefuseName(const ProgramError& refusal, int field) {
    std::string message;
    for (const std::string& line : FaultLines(refusal))
      message += (message.empty() ? "" : "|") + line;
    AlertBox(tk_, 1, message, 5, 10, 9, 65, "OK");
    FocusField(field);
  }

  void TemplateLoad() {
    const std::string file = Text(kTemplateField) + ".PAR";
    // A template name the workspace refuses, or one that names no file, is refused inside the
    // form: the error handler's restart would throw away the values typed so far. A file that
    // is there but cannot be read still goes the error handler's way.
    if (const auto refusal = TemplateRefusal(p_.workspace(), file)) {
      RefuseName(*refusal, kTemplateField);
      return;
    }
    p_.current = ReadParameterFile(p_.workspace(), file);
    RemakeLoadedValuesText();
    FocusField(2);
    SetUpRest();
  }

  void FileDescriptionList() {
    const std::vector<FileHeading> headings = ReadHeadings(p_, ListedFiles(p_, "*.PAR"));
    const int chosen = FileListWindow(p_, HeadingRows(headings, kNoParameterFilesHint),
                                      kFileListRows, kFileListWidth);
    if (chosen < 1 || chosen > static_cast<int>(headings.size())) {
      // Nothing chosen, a blank row after the last file or the hint of an empty list: nothing
      // changes.
      FocusField(kTemplateField);
      return;
    }
    p_.current = ReadParameterFile(p_.workspace(), headings[chosen - 1].SetName + ".PAR");
    RemakeLoadedValuesText();
    OpenField(kTemplateField, p_.current.SetName);
    FocusButton(kSetupButton);
    SetUpRest();
  }

  // The run's time steps from the time span and time step fields; a count that cannot be
  // formed (a time step of 0, a ratio beyond a 16-bit count) is refused like too many.
  bool DataPointsFit() {
    if (DataPointsAccepted(ParseNumberText(Text(kTimeSpanField)),
                           ParseNumberText(Text(kTimeStepField))))
      return true;
    AlertBox(tk_, 1, kDataPointsMessage, 10, 10, 18, 50, "OK");
    FocusField(kTimeStepField);
    return false;
  }

  // Takes fields 2 to 23 over into the current set, checking each against its limits. False
  // when the user went back to a field ("Oops", or a value too large to store at all); the
  // fields before it are taken over.
  bool ReadAndCheckValues() {
    for (int field = 2; field <= 23; ++field) {
      const int k = field - 1;
      const std::optional<float> value = ValueFromTyped(p_.entryUnits, k, Text(field));
      if (!value) {
        ShowTooLarge(tk_, field);
        FocusField(field);
        return false;
      }
      p_.current.Value(k) = *value;
      if (!CheckLimits(tk_, field, *value)) {
        FocusField(field);
        return false;
      }
    }
    return true;
  }

  void UseTempFile() {
    p_.ParameterFileName = kTempFile;
    p_.current.SetName = kTempName;
    p_.current.Description = kTempDescription;
  }

  void Save() {
    if (!DataPointsFit() || !ReadAndCheckValues()) return;
    const std::string typedName = Text(kNameField);
    const std::string name = TrimRight(typedName);
    if (name.empty()) {
      const int choice = AlertBox(tk_, 4, "No parameter file name entered.", 10, 30, 12, 75, "OOPS",
                                  "Use TEMP File");
      if (choice == 1) FocusField(kNameField);
      if (choice != 2) return;
      UseTempFile();
      Store();
      return;
    }
    const std::string description = Text(kDescriptionField);
    // A parameter file keeps its texts between double quotes; one inside cannot be stored.
    const bool quoteInName = !StorableText(typedName);
    if (quoteInName || !StorableText(description)) {
      AlertBox(tk_, 4, "A double quote cannot be stored in a parameter file.|Please remove it.", 10,
               14, 13, 75, "OK");
      FocusField(quoteInName ? kNameField : kDescriptionField);
      return;
    }
    // A save-as name the workspace refuses ("a/b", "..") is refused here, before anything is
    // written, so the form and its values stay.
    if (const auto refusal = NameRefusal(typedName + ".PAR")) {
      RefuseName(*refusal, kNameField);
      return;
    }
    if (Upper(name) == "PDEFAULT") {
      const int choice = AlertBox(tk_, 4, "Overwrite PDEFAULT File?", 10, 30, 12, 75, "No", "Yes");
      if (choice == 1) FocusField(kNameField);
      if (choice != 2) return;
      p_.ParameterFileName = Upper(name) + ".PAR";
    } else {
      p_.ParameterFileName = typedName + ".PAR";
    }
    p_.current.SetName = typedName;
    p_.current.Description = description;
    Store();
  }

  void Store() {
    WriteParameterFile(p_.workspace(), p_.ParameterFileName, p_.current);
    ToSetup();
  }

  void GotoSetup() {
    if (!DataPointsFit() || !ReadAndCheckValues()) return;
    // A value that does not come back unchanged from its display in English or MKS units
    // counts as changed, so the set then goes on as "TEMP.PAR".
    if (ValuesText(p_.current) == p_.LoadedValuesText) {
      p_.ParameterFileName = Text(kTemplateField) + ".PAR";
    } else {
      UseTempFile();
      WriteParameterFile(p_.workspace(), p_.ParameterFileName, p_.current);
    }
    ToSetup();
  }

  void ToSetup() {
    tk_.CloseWindow(kFormWindow.id);
    ProgramSetupDialog(p_);
    leave_ = true;
  }

  Program& p_;
  WindowToolkit& tk_;
  Focus focus_{0, kTemplateField};
  bool leave_ = false;
};

}  // namespace

void ParameterEntryForm(Program& program) { EntryForm(program).Run(); }

}  // namespace vortanx
