/*
 * Checks the names of a study's CSV and chart, then carries both files through one FileSet.
 * CheckStudyOutputs gives the paths the StudyFiles constructor takes. From there each step on the
 * set goes through Try, which keeps the first failure for Commit to throw.
 */
#include "study/study_outputs.h"

#include <cctype>

#include "sim/output_file.h"
#include "study/grid.h"

namespace vortanx {
namespace {

bool ImageFileName(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
  // The cast matters: tolower takes no negative value other than EOF, and a plain char may be
  // negative.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png" || ext == ".svg" || ext == ".pdf";
}

}  // namespace

StudyOutputs CheckStudyOutputs(const Workspace& workspace, const std::string& csv,
                               const std::string& chart) {
  if (!chart.empty() && !ImageFileName(chart))
    throw StudyUsageError("--chart must end in .png, .svg or .pdf ('" + chart + "')");
  StudyOutputs outputs;
  if (!csv.empty()) outputs.csv = OutputPath(workspace, csv, "--csv");
  if (!chart.empty()) outputs.chart = OutputPath(workspace, chart, "--chart");
  if (!csv.empty() && !chart.empty() && SameFile(outputs.csv, outputs.chart))
    throw StudyUsageError("--csv " + csv + " and --chart " + chart +
                          " name the same file; give each its own");
  return outputs;
}

StudyFiles::StudyFiles(const StudyOutputs& outputs) : outputs_(outputs) {
  if (!outputs_.csv.empty()) paths_.push_back(outputs_.csv);
  if (!outputs_.chart.empty()) paths_.push_back(outputs_.chart);
  if (!outputs_.csv.empty()) Try([&] { csv_ = set_.Begin(outputs_.csv); });
}

template <typename Step>
void StudyFiles::Try(Step step) {
  // Once a step has failed the later ones are skipped, the set's own Commit among them, so the
  // first failure is the one reported.
  if (fault_) return;
  try {
    step();
  } catch (const std::exception& e) {
    fault_ = OutputFailure(paths_, e);
  }
}

void StudyFiles::AddCsv(std::string_view text) {
  if (!outputs_.csv.empty()) Try([&] { set_.Append(csv_, text); });
}

void StudyFiles::AddChart(const std::string& content) {
  Try([&] { set_.Add(outputs_.chart, content); });
}

void StudyFiles::Commit(std::ostream& said) {
  if (paths_.empty()) return;
  Try([&] { set_.Commit(); });
  // Thrown before the loop, so a failed study claims no file as written.
  if (fault_) throw *fault_;
  for (const std::filesystem::path& path : paths_) said << "wrote " << path.string() << '\n';
}

}  // namespace vortanx
