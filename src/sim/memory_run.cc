/*
 * Runs one parameter set without a display and boils the recorded series down to a small result.
 * The quasi-static path sets up the run, steps it into the caller's data, then searches that data
 * for first maxima and takes the closing message from a text-collecting output. The other overload
 * hands over to the coupled model when that is chosen and maps its record onto the same result
 * fields.
 */
#include "sim/memory_run.h"

#include "platform/program_error.h"
#include "sim/run_model.h"

namespace vortanx {
namespace {

// Keeps what a run prints after its last progress block: the ending's messages.
class EndingOutput : public NullOutput {
 public:
  // A cursor move drops the text so far, so what remains was printed after the last move or
  // progress block.
  void Locate(int, int) override { text_.clear(); }
  void Print(std::string_view text) override { text_ += text; }
  void ProgressBlock(int) override { text_.clear(); }

  // The last line holding more than blanks, without its leading and trailing blanks.
  std::string LastLine() const {
    // Walks backwards, with `end` just past the line under test. For "\n SOLUTION > 99%
    // COMPLETE\n" the first pass sees an empty line after the last break, the second returns
    // "SOLUTION > 99% COMPLETE".
    std::size_t end = text_.size();
    while (end > 0) {
      const std::size_t start = text_.rfind('\n', end - 1);
      const std::size_t from = start == std::string::npos ? 0 : start + 1;
      const std::string_view line = std::string_view(text_).substr(from, end - from);
      const std::size_t first = line.find_first_not_of(' ');
      if (first != std::string_view::npos)
        return std::string(line.substr(first, line.find_last_not_of(' ') - first + 1));
      if (start == std::string::npos) break;
      end = start;
    }
    return {};
  }

 private:
  std::string text_;
};

}  // namespace

MemoryRunResult RunInMemory(const ParameterSet& set, RunData& data) {
  RunSettings settings;
  settings.DisplayOption = 2;  // as `vortanx run` without --display
  const RunFlags flags = FlagsOf(settings);

  Run r;
  SetUpRun(r, set);
  // Checked before `data` is cleared or stepped into, so a refused set leaves the caller's series
  // as they were.
  if (r.DataPoints > kMostRunSteps)
    throw ProgramError(kSubscriptOutOfRange,
                       "Subscript out of range: " + std::to_string(r.DataPoints) +
                           " time steps, a run holds at most " + std::to_string(kMostRunSteps));
  ComputeGeometry(r);
  SetStartValues(r);
  data.Clear();
  EndingOutput output;

  MemoryRunResult result;
  result.ending = RunSteps(r, flags, output, data);
  result.NPTS = r.NPTS;
  data.NPTS = r.NPTS;
  if (result.ending != RunEnding::kEndOfTimeSpan) result.message = output.LastLine();
  result.WPMT = r.WPMT;
  result.WDXT = r.WDXT;
  // The search looks one sample past the last, which is still zero here as when the run's
  // files are written.
  result.ICPeak = SearchExtremes(data.IC.data(), r.NPTS, -1).EXT[0];
  result.PRPeak = SearchExtremes(data.PR.data(), r.NPTS, -1).EXT[0];
  result.VLPeak = SearchExtremes(data.VL.data(), r.NPTS, -1).EXT[0];
  result.DXLast = data.DX[r.NPTS];
  return result;
}

MemoryRunResult RunInMemory(const ParameterSet& set, RunData& data, const ModelChoice& model) {
  if (!model.Coupled()) return RunInMemory(set, data);
  coupled::Result run = coupled::RunCoupled(set, model.coupled, data);
  MemoryRunResult result;
  // Any ending other than a split is reported as the end of the time span.
  result.ending = run.ending == coupled::Ending::kTubeSplits ? RunEnding::kTubeSplits
                                                             : RunEnding::kEndOfTimeSpan;
  result.NPTS = run.NPTS;
  if (run.ending == coupled::Ending::kTubeSplits)
    result.message = coupled::SplitMessage(run, model.coupled);
  const coupled::Ledger& l = run.finalLedger;
  // Plastic 900 J and kinetic 100 J give WPMT 1000 and WDXT 900.
  result.WPMT = static_cast<float>(l.plastic + l.kinetic);
  result.WDXT = static_cast<float>(l.plastic);
  result.ICPeak = SearchExtremes(data.IC.data(), run.NPTS, -1).EXT[0];
  result.PRPeak = SearchExtremes(data.PR.data(), run.NPTS, -1).EXT[0];
  result.VLPeak = SearchExtremes(data.VL.data(), run.NPTS, -1).EXT[0];
  result.DXLast = data.DX[run.NPTS];
  result.strainMax = run.strainMax;
  // Moved last, because `l` refers into `run` and the fields above are read from it.
  result.coupled = std::move(run);
  return result;
}

}  // namespace vortanx
