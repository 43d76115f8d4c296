// Design to a target: the value of one parameter at which a result column of a run reaches a
// wanted value.
//
//   vortanx solve NAME[.PAR] --target COLUMN=VALUE --vary PARAM=LOW:HIGH [--tol REL]
//                 [--auto-start] [--write NEWNAME] [--force] [--outside-limits] [--dir DIR]
//
// The search evaluates both ends of the range; when they do not bracket the target it samples
// the range (at most kMostSamples points, geometric for a range over a decade, run in
// parallel) for the bracket nearest LOW, then narrows the bracket by a safeguarded secant
// (bisection whenever the secant does not halve the bracket). Every evaluation is a full run
// of the set with the parameter's value rounded as a parameter file holds it (RunVariant).
// Only runs that end as the model normally ends (end of span, deformation complete) are
// results; a run that ends in no convergence or a fault is listed and never brackets.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "params/parameter_set.h"
#include "platform/workspace.h"
#include "sim/engine.h"
#include "study/variant.h"

namespace vortanx {

// The most points the bracket search samples over the range, its ends included.
inline constexpr int kMostSamples = 32;
// The most runs one search makes.
inline constexpr int kMostSolveRuns = 120;

struct SolveProblem {
  ParameterSet base;
  int value = 1;            // the varied value's number, 1 to 22
  float low = 0, high = 0;  // stored values, low < high
  std::string column;       // a numeric result column ("deformation_mm", ...)
  double target = 0;
  double tolerance = 0.005;  // relative to |target| (absolute for a target of 0)
  bool autoStart = false;
  ModelChoice model{};
  int jobs = 1;  // threads for the samples of the bracket search
  // Set from another thread to stop: no run is started after it is seen (the outcome is then of
  // no use).
  const std::atomic<bool>* cancel = nullptr;
  // Runs one set in place of RunVariant when given (tests give a response of their own).
  std::function<VariantResult(const ParameterSet&)> evaluate;
};

struct SolveEvaluation {
  float value = 0;  // the varied value as stored
  VariantResult result;
  std::optional<double> reached;  // the column's value; empty unless the run ended normally
};

enum class SolveStatus {
  kFound,            // `found` meets the target within the tolerance
  kNoBracket,        // no two neighbouring results of normal runs lie on both sides of it
  kFailedInBracket,  // a run inside the bracket ended in no convergence or a fault
  kUnresolved,       // the bracket cannot be narrowed further (the result jumps) or too many runs
};

struct SolveOutcome {
  SolveStatus status = SolveStatus::kNoBracket;
  std::vector<SolveEvaluation> evaluations;        // in the order they ran
  std::optional<std::size_t> found;                // index of the evaluation that meets the target
  std::optional<std::size_t> closest;              // the normal evaluation nearest the target
  std::optional<std::size_t> failedRun;            // kFailedInBracket: the run that failed
  std::optional<std::pair<float, float>> bracket;  // the last bracket searched
  // The samples show a result that is not monotonic over the range: the bracket taken is the
  // one nearest LOW, and other values may reach the target too.
  bool notMonotonic = false;
};

// True when `reached` meets `target` within the relative `tolerance`.
bool MeetsTarget(double reached, double target, double tolerance);

// The points the bracket search samples between `low` and `high` (both included), at most
// kMostSamples, geometric when 0 < low and high > 10 low, else even; each as a parameter file
// holds it, in increasing order, without repeats.
std::vector<float> SamplePoints(float low, float high);

// Runs the search. Never throws for a run's fault (that is an evaluation ending "fault").
SolveOutcome Solve(const SolveProblem& problem);

// "COLUMN=VALUE" with a numeric result column. Throws StudyUsageError.
std::pair<std::string, double> ParseTarget(std::string_view text);
// "PARAM=LOW:HIGH" with LOW < HIGH, both stored as a parameter file holds them: the value
// number and the two values. Throws StudyUsageError.
struct SolveRange {
  int value = 1;
  float low = 0, high = 0;
};
SolveRange ParseSolveRange(std::string_view text);

struct SolveRequest {
  std::string parameterFile;  // the base set's file, extension included
  std::string target;         // COLUMN=VALUE
  std::string vary;           // PARAM=LOW:HIGH
  std::string tolerance;      // REL; "" for 0.005
  bool autoStart = false;
  ModelChoice model{};
  std::optional<std::string> write;  // NEWNAME; none for no new set
  bool force = false;
  bool outsideLimits = false;
  int jobs = 0;  // 0 for one thread per core
};

// Runs the search and prints the table of evaluations and the value found on `out` (with
// --write, "wrote FILE" once the new set's file is in place). Returns 0 when a value meets the
// target. Throws StudyUsageError for bad usage, before anything runs; CommandFailure when the
// base cannot be read, no value meets the target (no bracket, a failed run in the bracket, a
// result that jumps; the table is printed first) or the new set cannot be written (then
// nothing is written).
int SolveCommand(const Workspace& workspace, const SolveRequest& request, std::ostream& out,
                 std::ostream& err);

}  // namespace vortanx
