// The files a study command writes beside its standard output: the --csv of its rows and the
// --chart of its figure.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace vortanx
