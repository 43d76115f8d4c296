/*
 * Finds the value of one parameter at which a result column of a run reaches a target, prints the
 * runs made and, on request, writes the set found as a new one. SolveCommand takes three steps:
 * CheckSolve turns the request into a SolveProblem and refuses what it can before a run is spent,
 * Solve searches, and ReportSolve prints the table and then the value, or throws. The search state
 * is the list of evaluations in SolveOutcome, which grows and is referred to by index. Narrow
 * alone fills `bracket` and `failedRun`, so the status decides which of these optionals the report
 * may read.
 */
#include "study/solve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "params/value_names.h"
#include "platform/command_error.h"
#include "platform/number_text.h"
#include "platform/program_error.h"
#include "sim/worker_pool.h"
#include "study/grid.h"
#include "study/new_set.h"
#include "study/sweep.h"
#include "study/text_table.h"

namespace vortanx {
namespace {

// The most failed runs the failure line names.
constexpr std::size_t kMostNamedFailures = 8;

// One search over a problem. It owns nothing: the problem and the outcome are held by reference
// and must outlive it. Evaluations are appended and never removed or reordered, so an index stays
// good for the whole search and is what the methods pass around.
class Search {
 public:
  Search(const SolveProblem& problem, SolveOutcome& outcome) : p_(problem), out_(outcome) {}

  // Runs the values (in parallel) and returns the indices of their evaluations.
  std::vector<std::size_t> Run(const std::vector<float>& values) {
    // One copy of the base per value, differing from it in the varied value alone. Set i, result i
    // and values[i] belong together through the rest of this method.
    std::vector<ParameterSet> sets(values.size(), p_.base);
    for (std::size_t i = 0; i < values.size(); ++i) sets[i].Value(p_.value) = values[i];
    std::vector<VariantResult> results;
    // A given `evaluate` is called here one set after another, in order; `jobs` and `cancel` play
    // no part on that path.
    if (p_.evaluate) {
      for (const ParameterSet& set : sets) results.push_back(p_.evaluate(set));
    } else {
      results = RunVariants(sets, RunMethod(p_.autoStart, p_.model), p_.jobs, p_.cancel);
    }
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < values.size(); ++i) {
      SolveEvaluation e;
      e.value = values[i];
      e.result = std::move(results[i]);
      // `reached` stays empty for a run that did not end normally, and the other methods test it
      // instead of asking about the ending again.
      if (e.result.Normal()) e.reached = ResultColumn(e.result, p_.column);
      indices.push_back(out_.evaluations.size());
      out_.evaluations.push_back(std::move(e));
    }
    return indices;
  }

  // The reference points into a vector that Run appends to, so it may dangle after the next Run.
  // Keep the index or copy the numbers across a run.
  const SolveEvaluation& At(std::size_t i) const { return out_.evaluations[i]; }
  bool Meets(std::size_t i) const {
    return At(i).reached && MeetsTarget(*At(i).reached, p_.target, p_.tolerance);
  }
  // Signed distance from the target: negative below it, positive above. Call it only for an
  // evaluation with `reached` set, since the optional is read unchecked.
  double Miss(std::size_t i) const { return *At(i).reached - p_.target; }

  // The evaluations by value.
  std::vector<std::size_t> ByValue() const {
    // Sorts indices rather than evaluations, because the list itself must keep the order of the
    // runs for the table and for the indices already handed out.
    std::vector<std::size_t> order(out_.evaluations.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return At(a).value < At(b).value; });
    return order;
  }

  // Looks for what lies nearest LOW: an evaluation that meets the target, or two neighbouring
  // evaluations (by value) of normal runs on both sides of it. Sets `found` or returns the
  // bracket's ends.
  std::optional<std::pair<std::size_t, std::size_t>> NearestLow() {
    // Walks upward from the lowest value and stops at the first hit or sign change. A failed run
    // between two results separates them: with misses -3, failed, +2, -1 the bracket is the third
    // and fourth evaluation, not the first and third.
    const std::vector<std::size_t> order = ByValue();
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (Meets(order[k])) {
        out_.found = order[k];
        return std::nullopt;
      }
      // When the upper neighbour itself meets the target, no bracket is returned; the next turn of
      // the loop reports it as found, which saves the narrowing.
      if (k + 1 < order.size() && At(order[k]).reached && At(order[k + 1]).reached &&
          !Meets(order[k + 1]) && std::signbit(Miss(order[k])) != std::signbit(Miss(order[k + 1])))
        return std::make_pair(order[k], order[k + 1]);
    }
    return std::nullopt;
  }

  // Narrows the bracket (a, b) until a run meets the target.
  void Narrow(std::size_t a, std::size_t b) {
    // On entry a lies below b by value, both have results, neither meets the target, and their
    // misses differ in sign. Each turn keeps this. `bisect` forces the midpoint for one turn: if a
    // secant step shrinks 2 to 4 only to 2.5 to 4, the width 1.5 exceeds half of 2, so the next
    // turn bisects.
    bool bisect = false;
    for (;;) {
      // Recorded before any exit of the loop, so the failure lines name the ends that were current
      // when the search stopped.
      out_.bracket = {At(a).value, At(b).value};
      // The limit counts the runs made before narrowing too: the two ends and the samples.
      if (out_.evaluations.size() >= static_cast<std::size_t>(kMostSolveRuns)) {
        out_.status = SolveStatus::kUnresolved;
        return;
      }
      // Copied as doubles because the Run below can move the evaluations. The secant through (2,
      // -1) and (4, 3) gives x = 2 + 1 * 2 / 4 = 2.5. The misses have opposite signs, so fb - fa
      // is not zero.
      const double xa = At(a).value, xb = At(b).value, fa = Miss(a), fb = Miss(b);
      const double mid = 0.5 * (xa + xb);
      double x = bisect ? mid : xa - fa * (xb - xa) / (fb - fa);
      // Written as a negation so that a NaN from the division also falls back to the midpoint.
      if (!(x > xa && x < xb)) x = mid;
      // Rounding to a stored value can land on an end, which would repeat a run and leave the
      // bracket as it was. The midpoint is tried next; if that also rounds onto an end, the search
      // stops.
      std::optional<float> stored = StoredValue(x);
      if (!stored || !(*stored > xa && *stored < xb)) stored = StoredValue(mid);
      if (!stored || !(*stored > xa && *stored < xb)) {
        out_.status = SolveStatus::kUnresolved;  // no stored value lies between the ends
        return;
      }
      const std::size_t i = Run({*stored})[0];
      // A failed run has no side of the target, so it can replace neither end and the narrowing
      // cannot go on.
      if (!At(i).reached) {
        out_.status = SolveStatus::kFailedInBracket;
        out_.failedRun = i;
        return;
      }
      if (Meets(i)) {
        out_.found = i;
        out_.status = SolveStatus::kFound;
        return;
      }
      // The new run replaces the end on its own side of the target, which keeps the misses at the
      // two ends opposite in sign.
      if (std::signbit(Miss(i)) == std::signbit(fa))
        a = i;
      else
        b = i;
      // A secant step that does not halve the bracket is followed by a bisection, so the
      // bracket at least halves every second run.
      bisect = !bisect && double(At(b).value) - double(At(a).value) > 0.5 * (xb - xa);
    }
  }

  // Derives the summary fields from the evaluations, so it must come after the last Run.
  void Finish() {
    std::optional<std::size_t> closest;
    // On equal distance from the target the lower value wins, so the choice does not depend on the
    // order of the runs.
    for (std::size_t i = 0; i < out_.evaluations.size(); ++i)
      if (At(i).reached &&
          (!closest || std::fabs(Miss(i)) < std::fabs(Miss(*closest)) ||
           (std::fabs(Miss(i)) == std::fabs(Miss(*closest)) && At(i).value < At(*closest).value)))
        closest = i;
    out_.closest = closest;
    // Monotonic: the results of the normal runs, by value, never turn.
    int direction = 0;
    std::optional<double> previous;
    // Failed runs are skipped and equal neighbours are no turn: results 1, 3, 3, 2 by value rise,
    // stay, then fall, and the fall sets the flag.
    for (std::size_t i : ByValue()) {
      if (!At(i).reached) continue;
      const double y = *At(i).reached;
      if (previous && y != *previous) {
        const int d = y > *previous ? 1 : -1;
        if (direction != 0 && d != direction) out_.notMonotonic = true;
        direction = d;
      }
      previous = y;
    }
  }

 private:
  const SolveProblem& p_;
  SolveOutcome& out_;
};

// Value numbers start at 1 and the name table at 0, hence the subtraction.
std::string ValueNamed(int value, float v) {
  return std::string(kValueNames[value - 1]) + "=" + NumberItem(v);
}

std::string PercentText(double fraction) { return ShortestText(fraction * 100) + " %"; }

}  // namespace

bool MeetsTarget(double reached, double target, double tolerance) {
  const double scale = target != 0 ? std::fabs(target) : 1;
  return std::fabs(reached - target) <= tolerance * scale;
}

// From 1 to 1000 the spacing is geometric, each point about 1.25 times the one before; from 0 to
// 100 it is even, about 3.23 apart. A range of exactly 1 to 10 is still even, as the test is
// strict.
std::vector<float> SamplePoints(float low, float high) {
  const bool geometric = low > 0 && double(high) > 10 * double(low);
  std::vector<float> points;
  for (int i = 0; i < kMostSamples; ++i) {
    const double t = static_cast<double>(i) / (kMostSamples - 1);
    // The ends are taken as given, not computed, so rounding in the formula cannot shift them;
    // Solve relies on this to recognise and drop them. The span is taken in double, where the
    // difference of two large floats cannot overflow.
    const double v = i == 0                  ? low
                     : i == kMostSamples - 1 ? high
                     : geometric             ? low * std::pow(double(high) / low, t)
                                             : low + (double(high) - low) * t;
    // In a narrow range several points round to the same stored value. Keeping only larger ones
    // removes the repeats, so fewer than kMostSamples points may come back.
    const std::optional<float> stored = StoredValue(v);
    if (stored && (points.empty() || *stored > points.back())) points.push_back(*stored);
  }
  return points;
}

// Tries the cheap way first: two runs at the ends, and samples only if these neither meet the
// target nor bracket it. A range whose ends lie on the same side can still hold a crossing inside.
SolveOutcome Solve(const SolveProblem& problem) {
  SolveOutcome outcome;
  Search search(problem, outcome);
  search.Run({problem.low, problem.high});
  std::optional<std::pair<std::size_t, std::size_t>> bracket = search.NearestLow();
  if (!outcome.found && !bracket) {
    std::vector<float> samples;
    // The ends have already run. Running them again would cost two runs and put equal values next
    // to each other in ByValue.
    for (float v : SamplePoints(problem.low, problem.high))
      if (v != problem.low && v != problem.high) samples.push_back(v);
    search.Run(samples);
    // Looks at all evaluations so far, so an end and its nearest sample can form the bracket too.
    bracket = search.NearestLow();
  }
  if (outcome.found) {
    outcome.status = SolveStatus::kFound;
  } else if (bracket) {
    search.Narrow(bracket->first, bracket->second);
  } else {
    outcome.status = SolveStatus::kNoBracket;
  }
  // Done for each status, since the failure lines need the closest run as much as the success
  // needs the monotonic check.
  search.Finish();
  return outcome;
}

// Splits at the first equals sign; an empty column name is refused along with a missing sign.
std::pair<std::string, double> ParseTarget(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0)
    throw StudyUsageError("--target needs COLUMN=VALUE, not '" + std::string(text) + "'");
  const std::string_view column = text.substr(0, equals);
  if (!KnownResultColumn(column))
    throw StudyUsageError("unknown result column '" + std::string(column) +
                          "' (valid: " + NumericResultColumnList() + ")");
  const std::optional<double> value = ParseNumberArgument(text.substr(equals + 1));
  if (!value || !std::isfinite(*value))
    throw StudyUsageError("--target " + std::string(text) + ": the value is not a number");
  // The results are single-precision numbers: a target beyond them can never be reached.
  if (std::fabs(*value) > std::numeric_limits<float>::max())
    throw StudyUsageError("--target " + std::string(text) +
                          ": the value does not fit a single-precision number");
  return {std::string(column), *value};
}

// Accepts one colon, after the equals sign. For "VBank=10:20" the sign is at 5 and the colon at 8,
// so LOW is the 8 - 5 - 1 = 2 characters "10" and HIGH is the rest.
SolveRange ParseSolveRange(std::string_view text) {
  const std::size_t equals = text.find('=');
  const std::size_t colon = text.find(':');
  if (equals == std::string_view::npos || equals == 0 || colon == std::string_view::npos ||
      colon < equals || text.find(':', colon + 1) != std::string_view::npos)
    throw StudyUsageError("--vary needs PARAM=LOW:HIGH, not '" + std::string(text) + "'");
  const std::string_view name = text.substr(0, equals);
  const std::optional<int> number = ValueNumberOf(name);
  if (!number)
    throw StudyUsageError("unknown parameter '" + std::string(name) +
                          "' (valid: " + ValueNameList() + ")");
  const std::optional<double> low =
      ParseValueArgument(name, text.substr(equals + 1, colon - equals - 1));
  const std::optional<double> high = ParseValueArgument(name, text.substr(colon + 1));
  if (!low || !high)
    throw StudyUsageError("--vary needs PARAM=LOW:HIGH with two numbers, not '" +
                          std::string(text) + "'");
  const std::optional<float> lowStored = StoredValue(*low), highStored = StoredValue(*high);
  if (!lowStored || !highStored)
    throw StudyUsageError("a value of --vary " + std::string(text) +
                          " does not fit a single-precision number");
  // Compared after rounding, so two different numbers that round to one stored value are refused:
  // the search needs a range with some width.
  if (!(*lowStored < *highStored))
    throw StudyUsageError("--vary " + std::string(text) + ": LOW must be below HIGH");
  return {*number, *lowStored, *highStored};
}

namespace {

// The problem of a request, checked before the first run: the target, the range, the
// tolerance, the base set and the new set's name.
SolveProblem CheckSolve(const Workspace& workspace, const SolveRequest& request) {
  // Checks on the request's text come first, then those that need the base set or the workspace.
  SolveProblem problem;
  if (request.target.empty()) throw StudyUsageError("no --target COLUMN=VALUE given");
  if (request.vary.empty()) throw StudyUsageError("no --vary PARAM=LOW:HIGH given");
  std::tie(problem.column, problem.target) = ParseTarget(request.target);
  const SolveRange range = ParseSolveRange(request.vary);
  problem.value = range.value;
  problem.low = range.low;
  problem.high = range.high;
  if (!request.tolerance.empty()) {
    // An empty text skips this and leaves the default of SolveProblem. Both bounds are exclusive,
    // and the negated test turns NaN away too.
    const std::optional<double> tol = ParseNumberArgument(request.tolerance);
    if (!tol || !(*tol > 0 && *tol < 1))
      throw StudyUsageError("--tol needs a relative tolerance above 0 and below 1, not '" +
                            request.tolerance + "'");
    problem.tolerance = *tol;
  }
  if (request.write) CheckNewSetName(*request.write);
  try {
    problem.base = ReadParameterFile(workspace, request.parameterFile);
  } catch (const ProgramError& e) {
    throw CommandFailure(FileFailure(request.parameterFile, e));
  }
  // Just the two ends go into the grid; the values the search picks later lie between them.
  CheckGrid(problem.base, Grid({GridAxis{problem.value, {problem.low, problem.high}}}), 2,
            request.outsideLimits);
  // What can refuse the new set is checked here, so that a refusal does not come after a long
  // search. The value to be found is not known yet, so LOW stands in for it.
  if (request.write) {
    ParameterSet written = problem.base;
    written.Value(problem.value) = problem.low;
    CheckSetValues(written, request.outsideLimits);
    if (!request.force && workspace.Exists(*request.write + ".PAR"))
      throw CommandFailure(workspace.PathOf(*request.write + ".PAR").filename().string() +
                           " exists (--force replaces it)");
    CheckNewSetPlace(workspace, *request.write);
  }
  problem.autoStart = request.autoStart;
  problem.model = request.model;
  // Zero or a negative count selects the default number of jobs.
  problem.jobs = request.jobs > 0 ? request.jobs : DefaultJobs();
  return problem;
}

// The table of evaluations, one row a run in the order they ran.
std::string EvaluationTable(const SolveProblem& problem, const SolveOutcome& outcome) {
  std::vector<std::vector<std::string>> table = {
      {"run", kValueNames[problem.value - 1], problem.column, "ending"}};
  for (std::size_t i = 0; i < outcome.evaluations.size(); ++i) {
    const SolveEvaluation& e = outcome.evaluations[i];
    std::vector<std::string> row = {std::to_string(i + 1), NumberItem(e.value),
                                    e.reached ? ShortestText(*e.reached) : "-",
                                    EndingWords(e.result.ending)};
    // Failed runs get a fifth cell with their message, beyond the four columns of the header.
    if (!e.result.Normal()) row.push_back(e.result.message);
    table.push_back(std::move(row));
  }
  return TextTable(table);
}

// "closest: VBank=... gives COLUMN=..." for the failure lines.
std::string ClosestText(const SolveProblem& problem, const SolveOutcome& outcome) {
  // `closest` is empty exactly when no evaluation has a result, so past this line `reached` can be
  // read.
  if (!outcome.closest) return "no run ended normally";
  const SolveEvaluation& c = outcome.evaluations[*outcome.closest];
  return "closest: " + ValueNamed(problem.value, c.value) + " gives " + problem.column + "=" +
         ShortestText(*c.reached);
}

// "; runs that failed: ..." naming at most kMostNamedFailures of them ("" when none failed).
std::string FailuresText(const SolveProblem& problem, const SolveOutcome& outcome) {
  std::string text;
  std::size_t count = 0;
  for (const SolveEvaluation& e : outcome.evaluations) {
    if (e.result.Normal()) continue;
    // Counts all failures but names the first ones in run order: 11 failures give 8 names and "and
    // 3 more".
    if (++count <= kMostNamedFailures)
      text += (count == 1 ? "" : ", ") + ValueNamed(problem.value, e.value) + " (" +
              EndingWords(e.result.ending) + ")";
  }
  if (count == 0) return "";
  if (count > kMostNamedFailures)
    text += " and " + std::to_string(count - kMostNamedFailures) + " more";
  return "; runs that failed: " + text;
}

// Why no value was found: the one line of the failure ("" when one was found).
std::string NotFoundLine(const SolveProblem& problem, const SolveOutcome& outcome) {
  const std::string name = kValueNames[problem.value - 1];
  const std::string range =
      name + " in " + NumberItem(problem.low) + " to " + NumberItem(problem.high);
  const std::string wanted = problem.column + "=" + ShortestText(problem.target);
  // The empty text for kFound is what ReportSolve tests. The other cases read optionals unchecked,
  // resting on Narrow having set them together with the status.
  switch (outcome.status) {
    case SolveStatus::kFound:
      return "";
    case SolveStatus::kNoBracket:
      return "no bracket: no value of " + range + " was found to reach " + wanted + " (" +
             ClosestText(problem, outcome) + FailuresText(problem, outcome) + ")";
    case SolveStatus::kFailedInBracket: {
      const SolveEvaluation& e = outcome.evaluations[*outcome.failedRun];
      return "the run at " + ValueNamed(problem.value, e.value) + " inside the bracket " +
             NumberItem(outcome.bracket->first) + " to " + NumberItem(outcome.bracket->second) +
             " gave no result (" + EndingWords(e.result.ending) +
             (e.result.message.empty() ? "" : ": " + e.result.message) + "), so " + wanted +
             " was not reached (" + ClosestText(problem, outcome) + ")";
    }
    case SolveStatus::kUnresolved:
      // Leaves the switch for the return below, which needs the bracket that Narrow recorded.
      break;
  }
  return problem.column + " was not brought within " + PercentText(problem.tolerance) + " of " +
         ShortestText(problem.target) + " between " + name + "=" +
         NumberItem(outcome.bracket->first) + " and " + NumberItem(outcome.bracket->second) +
         " after " + std::to_string(outcome.evaluations.size()) +
         " runs: the result jumps across the target there (" + ClosestText(problem, outcome) + ")";
}

// Writes the set found as NEWNAME.PAR, with the base's material card as NEWNAME.MAT, and says so.
void WriteFoundSet(const Workspace& workspace, const SolveRequest& request,
                   const SolveProblem& problem, const SolveEvaluation& found, std::ostream& out) {
  ParameterSet set = problem.base;
  set.SetName = *request.write;
  set.Value(problem.value) = found.value;
  // The set is written with the factor its run started with, so that a plain run of it is the
  // run found.
  set.InitFactor = found.result.initFactor;
  // The base's material card goes with it, so that a coupled run of it is the run found too.
  std::vector<std::string> done;
  // Either kind of error leaves as a CommandFailure, because the search has already run by now.
  // The lines are printed after the writing has returned, so a failure announces no file.
  try {
    const std::optional<MaterialCard> card = ReadMaterialCard(workspace, request.parameterFile);
    done = WriteNewSetFiles(workspace, set, card, request.force);
  } catch (const StudyUsageError& e) {
    throw CommandFailure(e.what());
  } catch (const ProgramError& e) {
    throw CommandFailure(FileFailure(*request.write + ".PAR", e));
  }
  for (const std::string& line : done) out << line << '\n';
}

// Prints what the search found; throws CommandFailure when it found no value.
void ReportSolve(const Workspace& workspace, const SolveRequest& request,
                 const SolveProblem& problem, const SolveOutcome& outcome, std::ostream& out) {
  // Printed before anything can throw, so the user sees the runs even when no value was found.
  out << EvaluationTable(problem, outcome);
  if (outcome.notMonotonic)
    out << "note: " << problem.column << " is not monotonic in " << kValueNames[problem.value - 1]
        << " in " << NumberItem(problem.low) << " to " << NumberItem(problem.high)
        << "; the search takes the bracket nearest " << NumberItem(problem.low)
        << ", other values may reach the target too\n";
  if (const std::string line = NotFoundLine(problem, outcome); !line.empty())
    throw CommandFailure(line);
  // An empty line above means kFound, and wherever that status is set `found` is set too.
  const SolveEvaluation& found = outcome.evaluations[*outcome.found];
  out << ValueNamed(problem.value, found.value) << " gives " << problem.column << "="
      << ShortestText(*found.reached) << " (target " << ShortestText(problem.target) << " within "
      << PercentText(problem.tolerance) << ") after " << outcome.evaluations.size() << " runs\n";
  if (found.result.initFactor != problem.base.InitFactor)
    out << "the run starts with InitFactor=" << NumberItem(found.result.initFactor)
        << " (the start-factor finder's)\n";
  // Comes last, so the value found is already printed if the writing fails.
  if (request.write) WriteFoundSet(workspace, request, problem, found, out);
}

}  // namespace

// Returns 0 or throws; a search without success leaves through ReportSolve as an exception, not as
// another return value.
int SolveCommand(const Workspace& workspace, const SolveRequest& request, std::ostream& out,
                 std::ostream&) {
  const SolveProblem problem = CheckSolve(workspace, request);
  const SolveOutcome outcome = Solve(problem);
  ReportSolve(workspace, request, problem, outcome, out);
  return 0;
}

}  // namespace vortanx
