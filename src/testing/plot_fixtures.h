// For tests of the plots: run data files made from short series, the stored run of the default
// parameter set and a hash of a plot screen.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "params/default_set.h"
#include "platform/graphics/graphics_screen.h"
#include "platform/number_text.h"
#include "sim/run_data_file.h"
#include "testing/files.h"
#include "testing/temp_dir.h"

namespace vortanx::test {

namespace fs = std::filesystem;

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
  for (const char* ext : kRunDataExtensions)
    fs::copy_file(GoldenRunPath(ext), dir / (std::string("PDEFAULT") + ext),
                  fs::copy_options::overwrite_existing);
}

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

}  // namespace vortanx::test
