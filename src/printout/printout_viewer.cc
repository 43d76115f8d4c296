#include "printout/printout_viewer.h"

#include <fstream>
#include <optional>
#include <stdexcept>

#include "platform/graphics/font.h"
#include "platform/program_error.h"
#include "printout/page_set.h"
#include "printout/printer_paper.h"

namespace vortanx {
namespace {

constexpr std::size_t kWarningsShown = 20;

}  // namespace

int ViewPrinterFile(const std::filesystem::path& file, std::string prefix, std::ostream& out,
                    std::ostream& err) {
  const std::string where = file.string() + ": ";
  std::error_code ec;
  std::ifstream in(file, std::ios::binary);
  if (!std::filesystem::is_regular_file(file, ec) || !in) {
    err << where << "cannot be read\n";
    return 1;
  }
  if (prefix.empty()) prefix = (file.parent_path() / file.stem()).string();
  try {
    // Each page is drawn and written as soon as the paper has moved past it; pages nothing
    // was struck on all have the same picture, encoded once.
    PageSet pages(prefix);
    std::optional<std::string> blankPicture;
    std::size_t warnings = 0;
    const PaperSink sink{[&](const PrintedPage& page) {
                           if (!page.Blank()) return pages.Add(EncodePagePng(page));
                           if (!blankPicture) blankPicture = EncodePagePng(page);
                           pages.Add(*blankPicture);
                         },
                         [&](const std::string& warning) {
                           if (++warnings <= kWarningsShown) err << where << warning << "\n";
                         }};
    PrintPaper(in, ConsoleFont(8), sink);
    if (warnings > kWarningsShown)
      err << where << (warnings - kWarningsShown) << " more warnings\n";
    if (pages.size() == 0) {
      out << file.string() << ": nothing printed\n";
      return 0;
    }
    const PageSet::Replaced replaced = pages.Commit();
    for (const std::string& name : replaced.written) out << "wrote " << name << "\n";
    for (const std::string& name : replaced.removed) out << "removed " << name << "\n";
  } catch (const ProgramError& e) {
    err << where << e.what() << "\n";
    return 1;
  } catch (const std::runtime_error& e) {
    // The file failed to read, no console font to draw the text with, or the PNG encoder failed.
    err << where << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace vortanx
