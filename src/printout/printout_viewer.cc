#include "printout/printout_viewer.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/graphics/font.h"
#include "platform/program_error.h"
#include "platform/workspace.h"
#include "printout/printer_paper.h"

namespace vortanx {
namespace {

constexpr std::size_t kWarningsShown = 20;

}  // namespace

int ViewPrinterFile(const std::filesystem::path& file, std::string prefix, std::ostream& out,
                    std::ostream& err) {
  const std::string where = "vortanx printout: " + file.string() + ": ";
  std::error_code ec;
  std::ifstream in(file, std::ios::binary);
  if (!std::filesystem::is_regular_file(file, ec) || !in) {
    err << where << "cannot be read\n";
    return 1;
  }
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    err << where << "cannot be read\n";
    return 1;
  }
  if (prefix.empty()) prefix = (file.parent_path() / file.stem()).string();
  try {
    const PrinterFile paper = ReadPrinterFile(content, ConsoleFont(8));
    for (std::size_t i = 0; i < paper.warnings.size() && i < kWarningsShown; ++i)
      err << where << paper.warnings[i] << "\n";
    if (paper.warnings.size() > kWarningsShown)
      err << where << (paper.warnings.size() - kWarningsShown) << " more warnings\n";
    if (paper.pages.empty()) out << file.string() << ": nothing printed\n";
    for (std::size_t i = 0; i < paper.pages.size(); ++i) {
      const std::string name = prefix + "-" + std::to_string(i + 1) + ".png";
      WriteFileAtomically(name, EncodePagePng(paper.pages[i]));
      out << "wrote " << name << "\n";
    }
  } catch (const ProgramError& e) {
    err << where << e.what() << "\n";
    return 1;
  } catch (const std::runtime_error& e) {
    // No console font to draw the text with, or the PNG encoder failed.
    err << where << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vortanx
