#include "study/study_outputs.h"

#include <cctype>

#include "sim/output_file.h"
#include "study/grid.h"

namespace vortanx {
namespace {

bool ImageFileName(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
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

}  // namespace vortanx
