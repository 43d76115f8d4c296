// The printer-file viewer: a printer file shown as the pages a 9-pin ESC/P printer would print,
// one PNG picture per page (see printer_paper.h for what it understands and the geometry).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace vortanx {

// Renders printer file `file` as `prefix`-1.png, `prefix`-2.png, ... (an empty prefix: the file's
// path without its extension) and says "wrote NAME" for each on `out` ("FILE: nothing printed"
// for a file without a page, which changes no file). The pages replace those of an earlier
// printout under the prefix as one set (see page_set.h): "removed NAME" for each old page
// beyond the new count, and a failure leaves the old set as it was. The file is read and each
// page drawn and written as it goes, so memory stays the same for any number of pages. What the
// printer would not understand is reported on `err` as "FILE: byte N: ...", at
// most 20 lines and a count of the rest. Returns 0; 1 when the file cannot be read, the console
// font is missing or a picture cannot be written (one line on `err`).
int ViewPrinterFile(const std::filesystem::path& file, std::string prefix, std::ostream& out,
                    std::ostream& err);

}  // namespace vortanx
