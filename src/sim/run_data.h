// RunData: the six time series of the latest run, shared with plotting.
//
// Each series holds the values of time steps 1 to NPTS at indices 1 to NPTS (time = index x DT;
// index 0 is not used), followed by a five-value trailer at NPTS + 1 to NPTS + 5. Everything
// else is zero. The series are 32-bit floats in SI units.
#pragma once

#include <array>

namespace vortanx {

inline constexpr int kRunDataSize = 1011;  // indices 0 to 1010
// The most time steps a run can record: its trailer must still fit below index 1011.
inline constexpr int kMostRunSteps = kRunDataSize - 6;

struct RunData {
  using Series = std::array<float, kRunDataSize>;
  Series VT{};   // bank voltage, V
  Series IC{};   // coil current, A
  Series PR{};   // magnetic pressure, N/m^2
  Series VL{};   // wall velocity, m/s
  Series DX{};   // deformation after the step, m
  Series LX{};   // active inductance, H
  int NPTS = 0;  // recorded time steps

  // All six series and the point count back to zero.
  void Clear() { *this = RunData{}; }
};

}  // namespace vortanx
