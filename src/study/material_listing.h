// What `vortanx materials` shows: the library as one table with units and sources, or one
// material with every value, its unit, source and note, and what it puts into a parameter set
// and its card.
//
//   vortanx materials [NAME | --markdown]
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "params/materials.h"

namespace vortanx {

// The library: a table of the entries (the values a set and its card take, units under the
// names) and, for each entry, its sources with the quantities each gives.
std::string MaterialLibraryListing();
// One entry in full.
std::string MaterialListing(const Material& material);
// The library's tables for docs/materials.md (Markdown): the values a set and its card take,
// the tensile data behind the fits, and every value's source and note.
std::string MaterialLibraryMarkdown();

// Prints the library (as Markdown with `markdown`), or with a name the one entry. Returns 0.
// Throws StudyUsageError for a name the library does not have, listing its names, and for a
// name with `markdown`.
int MaterialsCommand(std::string_view name, std::ostream& out, bool markdown = false);

}  // namespace vortanx
