#include "sim/batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/printer.h"
#include "platform/program_error.h"
#include "platform/workspace.h"
#include "sim/run_data.h"
#include "sim/simulation.h"

namespace vortanx {
namespace {

constexpr int kZoneWidth = 14;
constexpr int kScreenWidth = 80;
constexpr char kBlock = static_cast<char>(219);

constexpr const char* kUsage =
    "usage: vortanx run NAME[.PAR]... [--dir DIR] [--display] [--printer] [--jobs N]";

// The words of a fault as the user is told them: the error handler's table in one line.
std::string FaultText(const ProgramError& e) { return ReportOf(e).line; }

struct Job {
  std::string fileName;
  std::string text;                       // what the screen showed
  std::vector<std::string> printerLines;  // the printer report
  std::string failure;                    // "" when the run reached an ending of the model
};

void RunJob(const Workspace& workspace, const RunSettings& settings, Job& job) {
  std::ostringstream text;
  {
    StreamOutput output(text);
    auto data = std::make_unique<RunData>();
    try {
      RunSimulation(workspace, job.fileName, settings, output, *data);
      job.printerLines = output.printerLines();
    } catch (const ProgramError& e) {
      job.failure = FaultText(e);
    } catch (const std::exception& e) {
      job.failure = e.what();
    }
  }
  job.text = text.str();
}

// A parameter file name: NAME gets ".PAR", a name with an extension is taken as it is.
std::string ParameterFileOf(const std::string& name) {
  return name.find('.') == std::string::npos ? name + ".PAR" : name;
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

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<Job> jobs;
  std::string dir = ".";
  RunSettings settings;
  settings.DisplayOption = 2;
  settings.LinePrinterOn = 0;
  settings.PrintInterval = 1;
  int threads = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dir" || a == "--jobs") {
      if (i + 1 == args.size()) {
        err << "vortanx run: " << a << " needs a value\n" << kUsage << '\n';
        return 2;
      }
      const std::string& value = args[++i];
      if (a == "--dir") {
        dir = value;
      } else {
        std::size_t used = 0;
        try {
          threads = std::stoi(value, &used);
        } catch (const std::exception&) {
          used = 0;
        }
        if (used != value.size() || threads < 1) {
          err << "vortanx run: --jobs needs a number of at least 1\n" << kUsage << '\n';
          return 2;
        }
      }
    } else if (a == "--display") {
      settings.DisplayOption = 3;
    } else if (a == "--printer") {
      settings.LinePrinterOn = -1;
    } else if (a.starts_with("--")) {
      err << "vortanx run: unknown option " << a << '\n' << kUsage << '\n';
      return 2;
    } else {
      jobs.push_back(Job{ParameterFileOf(a), {}, {}, {}});
    }
  }
  if (jobs.empty()) {
    err << kUsage << '\n';
    return 2;
  }

  const Workspace workspace(dir);
  const bool showProgress = &err == &std::cerr && jobs.size() > 1 && ::isatty(STDERR_FILENO);

  // Workers take the runs in order; the caller's thread prints each finished run's block as
  // soon as every run before it has been printed.
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<bool> done(jobs.size(), false);
  std::atomic<std::size_t> nextJob{0};
  auto work = [&] {
    for (std::size_t k; (k = nextJob++) < jobs.size();) {
      RunJob(workspace, settings, jobs[k]);
      std::lock_guard lock(mutex);
      done[k] = true;
      finished.notify_all();
    }
  };
  std::vector<std::thread> workers;
  const std::size_t workerCount =
      std::min<std::size_t>(static_cast<std::size_t>(threads), jobs.size());
  for (std::size_t t = 0; t < workerCount; ++t) workers.emplace_back(work);

  std::unique_ptr<LinePrinter> printer;
  bool printerFailed = false;
  int status = 0;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    {
      std::unique_lock lock(mutex);
      finished.wait(lock, [&] { return done[k]; });
    }
    Job& job = jobs[k];
    out << job.text;
    out.flush();
    if (!job.failure.empty()) {
      err << "vortanx run: " << job.fileName << ": " << job.failure << '\n';
      status = 1;
    } else if (!job.printerLines.empty() && !printerFailed) {
      try {
        if (!printer) printer = std::make_unique<LinePrinter>(workspace);
        for (const std::string& line : job.printerLines) printer->PrintLine(line);
      } catch (const ProgramError& e) {
        err << "vortanx run: printer: " << FaultText(e) << '\n';
        printerFailed = true;
        status = 1;
      }
    }
    if (showProgress)
      err << "\rvortanx run: " << k + 1 << " of " << jobs.size() << " runs done" << std::flush;
  }
  for (std::thread& w : workers) w.join();
  if (showProgress) err << '\n';
  if (printer && !printerFailed) {
    try {
      printer->Close();
    } catch (const ProgramError& e) {
      err << "vortanx run: printer: " << FaultText(e) << '\n';
      status = 1;
    }
  }
  return status;
}

}  // namespace vortanx
