// ParameterSet: the complete input of one forming run, and its parameter file.
//
// The 22 values are 32-bit floats in fixed base units (volts, microfarads, ohms, microhenries,
// metres, kg/m^3, ohm-metres, N/m^2, microseconds), in the order of the parameter file.
// A parameter file is one line of 24 items: SetName, Description, then the 22 values.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/workspace.h"

namespace vortanx {

inline constexpr int kValueCount = 22;

struct ParameterSet {
  std::string SetName;
  std::string Description;
  float VBank = 0;              // 1  capacitor bank charging voltage, V
  float CBank = 0;              // 2  bank capacitance, uF
  float RBank = 0;              // 3  bank resistance, ohm
  float LBank = 0;              // 4  bank inductance, uH
  float CoilTurns = 0;          // 5  number of coil turns
  float ODC = 0;                // 6  coil outside diameter, m
  float Pitch = 0;              // 7  coil pitch, m per turn
  float RHOC = 0;               // 8  coil resistivity, ohm-m
  float RCoil = 0;              // 9  coil resistance, ohm
  float LCoil = 0;              // 10 coil inductance, uH
  float TubeLength = 0;         // 11 tube length, m
  float ODT = 0;                // 12 tube outside diameter, m
  float Thickness = 0;          // 13 tube wall thickness, m
  float Density = 0;            // 14 tube density, kg/m^3
  float RHOT = 0;               // 15 tube resistivity, ohm-m
  float Strength = 0;           // 16 factor A of the flow stress, N/m^2
  float InitialCond = 0;        // 17 factor B (initial state)
  float HardeningExponent = 0;  // 18 exponent n
  float Tolerance = 0;          // 19 energy balance tolerance
  float TimeStep = 0;           // 20 time step, us
  float TimeSpan = 0;           // 21 time span, us
  float InitFactor = 0;         // 22 initialization factor

  // Value k, 1 to 22, in file order.
  float& Value(int k);
  float Value(int k) const;
};

// A parameter file name without its ".PAR" extension (matched without regard to case).
std::string WithoutParExtension(std::string_view fileName);
// The parameter file a name given on the command line stands for: a name without an extension
// gets ".PAR" ("NOPE" is "NOPE.PAR"); a name with one is taken as it is ("FOO.BAK").
std::string ParameterFileNameOf(std::string_view name);

// The value texts of the 22 stored values, one after another: what the entry form compares to
// tell whether a set was changed.
std::string ValuesText(const ParameterSet& set);

// TimeSpan / TimeStep rounded half to even, as a 16-bit integer (Overflow when it cannot be).
int DataPoints(const ParameterSet& set);

// The 24 items of a parameter file's content. Throws 62 for too few items; 52 for a numeric
// item that is not wholly a number (NumberItemValue) and for items after the last value, 6 for
// a number too large for a single; each naming the file (`fileName`, when given), the item and
// its value ("PDEFAULT.PAR, item 3 (VBank): \"5O00\" is not a number").
ParameterSet ParameterSetFromText(std::string content, std::string_view fileName = {});
// The file's 24 items. Throws 53 for a missing file, 52 for a refused name, and the faults of
// ParameterSetFromText.
ParameterSet ReadParameterFile(const Workspace& workspace, std::string_view fileName);
// Only the first two items (SetName and Description), as the file lists read them.
std::pair<std::string, std::string> ReadParameterHeading(const Workspace& workspace,
                                                         std::string_view fileName);
// The one line of a parameter file for `set`. REQUIRES: StorableText(SetName), (Description).
std::string ParameterFileLine(const ParameterSet& set);
void WriteParameterFile(const Workspace& workspace, std::string_view fileName,
                        const ParameterSet& set);

}  // namespace vortanx
