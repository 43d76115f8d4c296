/*
 * Stages numbered pages in a file set and puts them in place together on commit. A page is counted
 * only once its staging has succeeded, and that count then gives the names reported as written and
 * the number where the search for leftover pages starts.
 */
#include "printout/page_set.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/program_error.h"

namespace fs = std::filesystem;

namespace vortanx {
namespace {

bool Exists(const fs::path& path) {
  // With the error code overload a failed query does not throw; it counts as no file.
  std::error_code ec;
  return fs::exists(path, ec);
}

// `e` of the set of pages 1 to `pages`: its faults name a page by its file name ("Cannot write
// NAME: ...", "Bad file name: NAME"), said here as the page's whole name.
ProgramError SaidOfPage(const PageSet& set, std::size_t pages, const ProgramError& e) {
  std::string detail = e.detail();
  for (std::size_t number = 1; number <= pages; ++number) {
    const std::string name = set.NameOf(number);
    const std::string fileName = fs::path(name).filename().string();
    const auto at = detail.find(fileName);
    if (at == std::string::npos) continue;
    const std::size_t end = at + fileName.size();
    // The match must end the text or stand before a colon, so a longer word that merely starts
    // with the file name is left alone. With prefix "out/p", "Bad file name: p-1.png" becomes "Bad
    // file name: out/p-1.png".
    if (end != detail.size() && detail[end] != ':') continue;
    return e.WithDetail(detail.replace(at, fileName.size(), name));
  }
  return e;
}

}  // namespace

PageSet::PageSet(std::string prefix) : prefix_(std::move(prefix)) {}

std::string PageSet::NameOf(std::size_t number) const {
  return prefix_ + "-" + std::to_string(number) + ".png";
}

void PageSet::Add(std::string_view picture) {
  try {
    staged_.Add(NameOf(size_ + 1), picture);
  } catch (const ProgramError& e) {
    // The failing page is not yet in size_, hence the 1 added to include its name in the search.
    throw SaidOfPage(*this, size_ + 1, e);
  }
  ++size_;
}

PageSet::Replaced PageSet::Commit() {
  Replaced result;
  try {
    staged_.Commit();
  } catch (const ProgramError& e) {
    throw SaidOfPage(*this, size_, e);
  }
  for (std::size_t number = 1; number <= size_; ++number) result.written.push_back(NameOf(number));
  // Runs only after the commit has succeeded, and ends at the first number without a file: 3 new
  // pages over an old set of 5 remove pages 4 and 5 and stop at 6.
  for (std::size_t number = size_ + 1;; ++number) {
    const std::string name = NameOf(number);
    if (!Exists(name)) break;
    if (const int err = SystemFiles().Remove(name))
      throw ProgramError::FileFault(kPathAccessError,
                                    "Cannot remove " + name + ": " + std::strerror(err));
    result.removed.push_back(name);
  }
  return result;
}

}  // namespace vortanx
