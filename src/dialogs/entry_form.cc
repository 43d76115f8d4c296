#include "dialogs/entry_form.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "dialogs/dialog.h"
#include "dialogs/file_list.h"
#include "dialogs/help.h"
#include "dialogs/limits_dialog.h"
#include "dialogs/setup_dialog.h"
#include "params/limits.h"
#include "params/parameter_reference.h"
#include "platform/item_file.h"
#include "platform/program_error.h"
#include "platform/toolkit/alert_box.h"

namespace vortanx {
namespace {

constexpr DialogWindow kFormWindow{1, 3, 2, 22, 79, "PARAMETER FILE"};
enum : int { kListButton = 1, kSaveButton, kSetupButton, kExitButton };
// The edit fields: the template name, value k (1 to 22) in field k + 1, the save-as name and
// the description.
enum : int {
  kTemplateField = 1,
  kFirstValueField = 2,
  kTimeStepField = 21,
  kTimeSpanField = 22,
  kLastValueField = 23,
  kNameField = 24,
  kDescriptionField = 25,
};
constexpr int kFieldCount = kDescriptionField;
static_assert(kLastValueField - kFirstValueField + 1 == kValueCount);
static_assert(kFirstValueField == kFirstLimitField && kLastValueField == kLastLimitField);
constexpr int ValueField(int k) { return kFirstValueField + k - 1; }
static_assert(ValueField(20) == kTimeStepField && ValueField(21) == kTimeSpanField);

// The fields' places in window coordinates, text colour on 7, width, maximum length.
constexpr DialogField kFields[] = {
    {kTemplateField, 1, 39, 15, 7, 9, 8},       // the template file name
    {ValueField(1), 4, 18, 0, 7, 9, 8},         // VBank
    {ValueField(2), 5, 18, 0, 7, 9, 8},         // CBank
    {ValueField(3), 6, 18, 0, 7, 9, 8},         // RBank
    {ValueField(4), 7, 18, 0, 7, 9, 8},         // LBank
    {ValueField(5), 10, 16, 0, 7, 14, 13},      // CoilTurns
    {ValueField(6), 11, 16, 0, 7, 14, 13},      // ODC
    {ValueField(7), 12, 16, 0, 7, 14, 13},      // Pitch
    {ValueField(8), 13, 16, 0, 7, 14, 13},      // RHOC
    {ValueField(9), 14, 16, 0, 7, 14, 13},      // RCoil
    {ValueField(10), 15, 16, 0, 7, 14, 13},     // LCoil
    {ValueField(11), 4, 57, 0, 7, 14, 13},      // TubeLength
    {ValueField(12), 5, 57, 0, 7, 14, 13},      // ODT
    {ValueField(13), 6, 57, 0, 7, 14, 13},      // Thickness
    {ValueField(14), 7, 57, 0, 7, 14, 13},      // Density
    {ValueField(15), 8, 57, 0, 7, 14, 13},      // RHOT
    {ValueField(16), 11, 57, 0, 7, 14, 13},     // Strength
    {ValueField(17), 12, 57, 0, 7, 14, 13},     // InitialCond
    {ValueField(18), 13, 57, 0, 7, 14, 13},     // HardeningExponent
    {ValueField(19), 16, 66, 0, 7, 8, 9},       // Tolerance
    {ValueField(20), 17, 66, 0, 7, 8, 9},       // TimeStep
    {ValueField(21), 18, 66, 0, 7, 8, 9},       // TimeSpan
    {ValueField(22), 19, 66, 0, 7, 8, 9},       // InitFactor
    {kNameField, 18, 21, 15, 7, 9, 8},          // the save-as name
    {kDescriptionField, 20, 3, 15, 7, 51, 50},  // the description
};
static_assert(std::size(kFields) == kFieldCount && NumberedFromOne(kFields));

constexpr DialogButton kButtons[] = {
    {kListButton, 1, "Display File Descriptions", 1, 50, kPushButton},
    {kSaveButton, 2, "SAVE", 21, 7, kPushButton},
    {kSetupButton, 1, "GOTO SETUP", 21, 25, kPushButton},
    {kExitButton, 1, "EXIT", 21, 50, kPushButton},
};
static_assert(std::size(kButtons) == kExitButton && NumberedFromOne(kButtons));

// The Tab order: the template name, its list button, the value fields, the save-as name and
// the description, then the buttons along the bottom.
constexpr std::array<FocusStop, kFieldCount + kExitButton> MakeCycle() {
  std::array<FocusStop, kFieldCount + kExitButton> cycle{FieldStop(kTemplateField),
                                                         ButtonStop(kListButton)};
  for (int field = kFirstValueField; field <= kFieldCount; ++field) cycle[field] = FieldStop(field);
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

// The help of value field k (1 to 22): what the value is, its unit, limits and role.
HelpText ParameterHelp(int k) {
  const ParameterInfo& info = ParameterReference()[k - 1];
  HelpText help{"HELP - " + std::string(info.name), {}};
  auto add = [&](std::string_view text, std::string_view indent = "") {
    for (std::string& line : WrapText(text, kHelpWidth - 2, indent))
      help.lines.push_back(std::move(line));
  };
  add(std::string(info.name) + ": " + std::string(info.meaning));
  add("Unit: " +
      (info.entryUnit.empty() ? std::string("none (a plain number)")
                              : std::string(info.entryUnit)) +
      " in SI units; the form shows the value in the units in force.");
  add("Limits: " + ParameterLimitsText(info));
  add("Form: \"" + std::string(info.label) + "\"");
  help.lines.emplace_back();
  add(info.role);
  help.lines.emplace_back();
  add("Up shows the limits; the value is checked against them on SAVE and GOTO SETUP.");
  return help;
}

constexpr const char* kDiscardQuestion = "Discard the changes?";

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
          else if (focus_.field >= kFirstValueField)
            FocusField(focus_.field + 1);
          break;
        case kEventEscape:
          // Typed values are never thrown away without asking.
          if (Changed() && AlertBox(tk_, 4, kDiscardQuestion, 10, 28, 12, 54, "No", "Yes") != 2)
            break;
          tk_.CloseWindow(kFormWindow.id);
          leave_ = true;
          break;
        case kEventHelp:
          if (focus_.field >= kFirstValueField && focus_.field <= kLastValueField)
            ShowHelpWindow(tk_, ParameterHelp(focus_.field - kFirstValueField + 1));
          else
            ShowHelpWindow(tk_, HelpTopic::kEntryForm);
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
    tk_.SetWindowHint("  F1 Help  Tab Move  BkSp/Del Edit  Up Limits  Enter Next  Esc Back");
    tk_.DrawBoxInWindow(3, 17, 8, 33);
    tk_.DrawBoxInWindow(9, 15, 16, 36);
    tk_.DrawBoxInWindow(3, 56, 9, 78);
    tk_.DrawBoxInWindow(10, 56, 14, 78);
    tk_.DrawBoxInWindow(15, 65, 20, 78);
    OpenField(kTemplateField, WithoutParExtension(p_.ParameterFileName));
    OpenButtons(tk_, std::span(kButtons).first(1));
    FocusField(kTemplateField);
    SetUpRest();
  }

  // Buttons 2 to 4 and edit fields 2 to 25 from the current set.
  void SetUpRest() {
    OpenButtons(tk_, std::span(kButtons).subspan(kSaveButton - 1));
    for (int k = 1; k <= kValueCount; ++k)
      OpenField(ValueField(k), DisplayText(p_.entryUnits, p_.current, k));
    OpenField(kNameField, "");
    OpenField(kDescriptionField, p_.current.Description);
    for (int field = kFirstValueField; field <= kFieldCount; ++field) shown_[field] = Text(field);
    loaded_ = p_.current;
  }

  // True when a value, the save-as name or the description differs from what the form
  // showed when the set was loaded.
  bool Changed() const {
    for (int field = kFirstValueField; field <= kFieldCount; ++field)
      if (Text(field) != shown_[field]) return true;
    return false;
  }

  void OpenField(int id, const std::string& text) {
    vortanx::OpenField(tk_, kFields[id - 1], text);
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
    FocusField(kFirstValueField);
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

  // Takes the value fields over into the current set, checking each against its limits. False
  // when the user went back to a field ("Oops", or a value too large to store at all); the
  // fields before it are taken over.
  bool ReadAndCheckValues() {
    for (int k = 1; k <= kValueCount; ++k) {
      const int field = ValueField(k);
      // A field the user left as it was shown keeps the value loaded, exactly: its text in
      // English or MKS units need not convert back to the same single.
      const std::optional<float> value = Text(field) == shown_[field]
                                             ? std::optional<float>(loaded_.Value(k))
                                             : ValueFromTyped(p_.entryUnits, k, Text(field));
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
    // Untouched fields keep their loaded values, so only a value typed anew makes the set go
    // on as "TEMP.PAR".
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
  std::array<std::string, kFieldCount + 1> shown_;  // the fields' texts as loaded, by id
  ParameterSet loaded_;                             // the set as loaded, its values exact
};

}  // namespace

void ParameterEntryForm(Program& program) { EntryForm(program).Run(); }

}  // namespace vortanx
