// Helpers of the plot and plot-dialog tests: run data files made from short series, the
// stored run of the default parameter set, headless sessions and a screen hash.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "params/default_set.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/headless_backend.h"
#include "platform/number_text.h"
#include "platform/platform.h"
#include "platform/temp_dir.h"
#include "sim/run_data_file.h"

namespace vortanx::plot_test {

namespace fs = std::filesystem;
using vortanx::TempDir;

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary);
  out << content;
}

// A run data file: one number per line, CR LF.
inline std::string RunFileText(const std::vector<double>& items) {
  std::string text;
  for (double v : items) text += NumberItem(static_cast<float>(v)) + "\r\n";
  return text;
}

// The samples followed by the trailer the engine writes: count, peak, 0, 0, zero value.
inline std::vector<double> WithTrailer(std::vector<double> samples, double peak, double zero = 0) {
  const double count = static_cast<double>(samples.size());
  samples.insert(samples.end(), {count, peak, 0, 0, zero});
  return samples;
}

// The plot fixtures (stored screen hashes and pictures).
inline fs::path FixtureDir() { return fs::path(VORTANX_SOURCE_DIR) / "src/plot/testdata"; }
// The stored run of the default parameter set: PDEFAULT.PAR and the engine's golden run files.
inline void CopyDefaultRun(const fs::path& dir) {
  WriteFile(dir / kDefaultParameterFileName, kDefaultParameterLine);
  const fs::path golden = fs::path(VORTANX_SOURCE_DIR) / "src/sim/testdata";
  for (const char* ext : kRunDataExtensions)
    fs::copy_file(golden / (std::string("PDEFAULT") + ext), dir / (std::string("PDEFAULT") + ext),
                  fs::copy_options::overwrite_existing);
}

// A row (1-based) of a snapshot text.
inline std::string SnapRow(const std::string& snap, int row) {
  std::istringstream in(snap);
  std::string line;
  for (int r = 1; r <= row; ++r) std::getline(in, line);
  return line;
}

// A program over a headless script on workspace `dir`, with the start-up settings of a fresh
// installation (mode 9, 128K, no printer, SI); snapshots go to dir/snaps.
struct Session {
  Session(const std::string& script, const fs::path& dir)
      : backend(script, dir / "snaps"), platform(backend, Workspace(dir)), program(platform) {}
  std::string Snap(const std::string& name) const {
    return ReadFile(platform.workspace().dir() / "snaps" / (name + ".txt"));
  }
  HeadlessBackend backend;
  Platform platform;
  Program program;
};

// FNV-1a over the shown colours of the pixels outside the text cells and over the text grid
// (characters and colours), so the hash does not depend on the console font installed.
inline std::uint64_t ScreenHash(const GraphicsScreen& g) {
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x)
      add(g.TextCellUsed(y / g.CellHeight() + 1, x / g.CellWidth() + 1) ? 255
                                                                        : g.Shown(g.Pixel(x, y)));
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const Cell& cell = g.Text().At(r, c);
      add(cell.ch), add(cell.fg), add(cell.bg);
    }
  return h;
}

}  // namespace vortanx::plot_test
