#include "sim/start_finder.h"

#include <cfloat>
#include <cmath>

#include "params/value_names.h"
#include "platform/program_error.h"

namespace vortanx {
namespace {

constexpr int kMostDecades = 30;

}  // namespace

bool FailedToStart(RunEnding ending, int NPTS) {
  return ending == RunEnding::kNoConvergence && NPTS < 3;
}

std::vector<float> StartFactorCandidates(float InitFactor) {
  std::vector<float> factors;
  bool down = true, up = true;
  for (int j = 1; j <= kMostDecades && (down || up); ++j) {
    for (const int sign : {-1, 1}) {
      bool& open = sign < 0 ? down : up;
      if (!open) continue;
      const std::optional<float> factor =
          StoredValue(double(InitFactor) * std::pow(10.0, sign * j));
      if (!factor || !std::isnormal(*factor)) {
        open = false;
        continue;
      }
      factors.push_back(*factor);
    }
  }
  return factors;
}

FoundStart RunWithStartFinder(ParameterSet set, RunData& data) {
  FoundStart found;
  found.InitFactor = set.InitFactor;
  found.run = RunInMemory(set, data);
  found.runs = 1;
  if (!FailedToStart(found.run.ending, found.run.NPTS)) return found;

  for (const float factor : StartFactorCandidates(found.InitFactor)) {
    set.InitFactor = factor;
    ++found.runs;
    try {
      MemoryRunResult run = RunInMemory(set, data);
      if (!FailedToStart(run.ending, run.NPTS)) {
        found.run = std::move(run);
        found.InitFactor = factor;
        return found;
      }
    } catch (const ProgramError&) {
      // This factor faults the calculation; the next one may start it.
    }
  }
  // Nothing started: the first run is the result (its series made again; a run that does not
  // start ends within three steps).
  set.InitFactor = found.InitFactor;
  found.run = RunInMemory(set, data);
  return found;
}

}  // namespace vortanx
