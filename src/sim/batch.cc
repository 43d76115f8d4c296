#include "sim/batch.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/number_text.h"
#include "platform/printer.h"
#include "platform/program_error.h"
#include "platform/workspace.h"
#include "sim/coupled/coupled_run.h"
#include "sim/run_data.h"
#include "sim/simulation.h"
#include "sim/start_finder.h"
#include "sim/worker_pool.h"

namespace vortanx {
namespace {

constexpr int kZoneWidth = 14;
constexpr int kScreenWidth = 80;
constexpr char kBlock = static_cast<char>(219);

// The words of a fault as the user is told them: the error handler's table in one line.
std::string FaultText(const ProgramError& e) { return ReportOf(e).line; }

// What a failed run says: the run's file, named once — before the words
// unless they name it already.
std::string FailureLine(const std::string& fileName, const std::string& words) {
  return words.find(fileName) == std::string::npos ? fileName + ": " + words : words;
}

struct Job {
  std::string fileName;
  // The parameter file as read ahead of the runs (several runs at once), or the fault of reading
  // it, raised where the run reads its file; neither when the run reads the file itself.
  std::optional<ParameterSet> set;
  std::exception_ptr readFault;
  std::string text;                       // what the screen showed
  std::vector<std::string> printerLines;  // the printer report
  std::string failure;                    // "" when the run reached an ending of the model
};

// The parameter set of the job: as read ahead, else from its file.
ParameterSet JobSet(const Workspace& workspace, const Job& job) {
  if (job.readFault) std::rethrow_exception(job.readFault);
  if (job.set) return *job.set;
  return ReadParameterFile(workspace, job.fileName);
}

// The set of the job with the InitFactor the start-factor finder keeps, and the line that says
// so.
ParameterSet StartedSet(const Workspace& workspace, const Job& job, RunData& data,
                        std::ostream& text) {
  ParameterSet set = JobSet(workspace, job);
  const float fileFactor = set.InitFactor;
  const FoundStart found = RunWithStartFinder(set, data);
  text << "Start factor: ";
  if (found.InitFactor != fileFactor) {
    text << "InitFactor " << NumberItem(found.InitFactor) << " starts the run (the file holds "
         << NumberItem(fileFactor) << ")\n";
  } else if (FailedToStart(found.run.ending, found.run.NPTS)) {
    text << "no InitFactor from " << NumberItem(found.InitFactor) << " x 1E-30 to x 1E+30 "
         << "starts the run; it runs with " << NumberItem(fileFactor) << "\n";
  } else {
    text << "InitFactor " << NumberItem(fileFactor) << " of the file starts the run\n";
  }
  set.InitFactor = found.InitFactor;
  return set;
}

void RunJob(const Workspace& workspace, const RunSettings& settings, bool autoStart,
            const ModelChoice& model, Job& job) {
  std::ostringstream text;
  {
    StreamOutput output(text);
    auto data = std::make_unique<RunData>();
    try {
      if (model.Coupled()) {
        const ParameterSet set = JobSet(workspace, job);
        const ModelChoice choice = WithMaterialCard(model, workspace, job.fileName);
        RunCoupledSimulation(workspace, set, settings, choice.coupled, output, *data);
      } else if (autoStart) {
        const ParameterSet set = StartedSet(workspace, job, *data, text);
        RunSimulation(workspace, set, settings, output, *data);
      } else {
        RunSimulation(
            workspace, [&] { return JobSet(workspace, job); }, settings, output, *data);
      }
      job.printerLines = output.printerLines();
    } catch (const ProgramError& e) {
      job.failure = FaultText(e);
    } catch (const std::exception& e) {
      job.failure = e.what();
    }
  }
  job.text = text.str();
}

// Reads every job's parameter file, once, and gives for each job the job before it that writes
// the files of the same set name, or OrderedJobs::kNone: such runs go one after another in the
// order given, so the files left are those of the last of them. A file that cannot be read
// follows nothing; that run fails on its own, with the fault of the read.
std::vector<std::size_t> ReadAheadInSetOrder(const Workspace& workspace, std::vector<Job>& jobs) {
  std::vector<std::size_t> after;
  std::map<std::string, std::size_t> lastOfSet;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    std::string name;
    try {
      jobs[k].set = ReadParameterFile(workspace, jobs[k].fileName);
      name = jobs[k].set->SetName;
    } catch (const std::exception&) {
      jobs[k].readFault = std::current_exception();
    }
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto last = lastOfSet.find(name);
    after.push_back(name.empty() || last == lastOfSet.end() ? OrderedJobs::kNone : last->second);
    if (!name.empty()) lastOfSet[name] = k;
  }
  return after;
}

}  // namespace

void StreamOutput::Locate(int, int column) {
  EndBar();
  EndLine();
  line_.assign(static_cast<std::size_t>(std::max(column, 1) - 1), ' ');
}

void StreamOutput::Print(std::string_view text) {
  EndBar();
  for (char c : text) {
    if (c == '\n') {
      out_ << Cp437ToUtf8(line_) << '\n';
      line_.clear();
    } else {
      line_ += c;
    }
  }
}

void StreamOutput::Tab() {
  EndBar();
  const std::size_t next = (line_.size() / kZoneWidth + 1) * kZoneWidth;
  if (next >= kScreenWidth) {
    Print("\n");
  } else {
    line_.resize(next, ' ');
  }
}

void StreamOutput::ProgressBlock(int column) {
  if (bar_.empty()) EndLine();
  const std::size_t at = static_cast<std::size_t>(std::clamp(column, 1, kScreenWidth) - 1);
  if (bar_.size() <= at) bar_.resize(at + 1, ' ');
  bar_[at] = kBlock;
}

void StreamOutput::EndBar() {
  if (bar_.empty()) return;
  out_ << Cp437ToUtf8(bar_) << '\n';
  bar_.clear();
}

void StreamOutput::EndLine() {
  if (line_.find_first_not_of(' ') != std::string::npos) out_ << Cp437ToUtf8(line_) << '\n';
  line_.clear();
}

void StreamOutput::Finish() {
  EndBar();
  EndLine();
  out_.flush();
}

std::string StreamOutput::DateText() { return TodayDateText(); }

double StreamOutput::Now() { return MonotonicSeconds(); }

namespace {

// The run settings of a batch: display option 2, or 3 with the step display.
RunSettings BatchSettings(const BatchOptions& options) {
  RunSettings settings;
  settings.DisplayOption = options.display ? 3 : 2;
  settings.LinePrinterOn = options.printer ? -1 : 0;
  settings.PrintInterval = options.printInterval;
  return settings;
}

// What the caller's thread does with each finished run, in the order given: its screen text to
// `out`, its failure to `err`, its printer report to the printer sink (opened at the first
// report; after a printer fault no further report is sent).
class BatchReport {
 public:
  BatchReport(const Workspace& workspace, std::ostream& out, std::ostream& err)
      : workspace_(workspace), out_(out), err_(err) {}

  void Deliver(const Job& job) {
    out_ << job.text;
    out_.flush();
    if (!job.failure.empty()) {
      err_ << FailureLine(job.fileName, job.failure) << '\n';
      status_ = 1;
    } else if (!job.printerLines.empty() && !printerFailed_) {
      try {
        if (!printer_) printer_ = std::make_unique<LinePrinter>(workspace_);
        for (const std::string& line : job.printerLines) printer_->PrintLine(line);
      } catch (const ProgramError& e) {
        PrinterFault(e);
      }
    }
  }

  // Closes the printer sink; the batch's status.
  int Finish() {
    if (printer_ && !printerFailed_) {
      try {
        printer_->Close();
      } catch (const ProgramError& e) {
        PrinterFault(e);
      }
    }
    return status_;
  }

 private:
  void PrinterFault(const ProgramError& e) {
    err_ << "printer: " << FaultText(e) << '\n';
    printerFailed_ = true;
    status_ = 1;
  }

  const Workspace& workspace_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<LinePrinter> printer_;
  bool printerFailed_ = false;
  int status_ = 0;
};

}  // namespace

int RunBatch(const Workspace& workspace, const std::vector<std::string>& fileNames,
             const BatchOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<Job> jobs;
  for (const std::string& fileName : fileNames) jobs.push_back(Job{fileName, {}, {}, {}, {}, {}});
  const RunSettings settings = BatchSettings(options);
  const bool showProgress = options.progress && jobs.size() > 1;
  BatchReport report(workspace, out, err);
  auto deliver = [&](std::size_t k) {
    report.Deliver(jobs[k]);
    if (showProgress) err << "\r" << k + 1 << " of " << jobs.size() << " runs done" << std::flush;
    return true;
  };
  if (PoolThreads(jobs.size(), options.jobs) == 1) {
    // One at a time: on this thread, each run reading its own file.
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      RunJob(workspace, settings, options.autoStart, options.model, jobs[k]);
      deliver(k);
    }
  } else {
    // Workers take the runs in order; this thread reports each finished run as soon as every
    // run before it has been reported.
    OrderedJobs pool;
    pool.count = jobs.size();
    pool.threads = options.jobs;
    pool.after = ReadAheadInSetOrder(workspace, jobs);
    pool.work = [&](std::size_t k, std::size_t) {
      RunJob(workspace, settings, options.autoStart, options.model, jobs[k]);
    };
    pool.deliver = deliver;
    RunInOrder(pool);
  }
  if (showProgress) err << '\n';
  return report.Finish();
}

}  // namespace vortanx
