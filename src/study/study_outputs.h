// The files a study command writes beside its standard output: the --csv of its rows and the
// --chart of its figure.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_error.h"
#include "platform/workspace.h"

namespace vortanx {

struct StudyOutputs {
  std::filesystem::path csv, chart;  // empty when not asked for
};

// The outputs named `csv` and `chart` ("" for none), checked before any work as every output
// is (sim/output_file.h). Throws StudyUsageError for a chart name that does not end in .png,
// .svg or .pdf, and for a CSV and a chart that name one file (SameFile).
StudyOutputs CheckStudyOutputs(const Workspace& workspace, const std::string& csv,
                               const std::string& chart);

// The files of a study, put in place both or neither (FileSet): the CSV written into its
// temporary piece by piece as the rows come, so that no study holds its CSV's text, and the
// chart added once it is drawn. A write that fails is kept, and said by Commit as WriteOutputs
// says it: the study goes on to its summary first. Without Commit no file changes.
class StudyFiles {
 public:
  explicit StudyFiles(const StudyOutputs& outputs);

  // More of the CSV (nothing when none was asked for or a write failed).
  void AddCsv(std::string_view text);
  // The chart's content. REQUIRES: a chart was asked for.
  void AddChart(const std::string& content);
  // Puts the files in place and says "wrote FILE" of each on `said`; throws CommandFailure
  // when one could not be written.
  void Commit(std::ostream& said);

 private:
  template <typename Step>
  void Try(Step step);

  StudyOutputs outputs_;
  std::vector<std::filesystem::path> paths_;  // in the order they are said
  FileSet set_;
  std::size_t csv_ = 0;
  std::optional<CommandFailure> fault_;
};

}  // namespace vortanx
