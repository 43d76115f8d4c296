#include "printout/page_set.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/program_error.h"

namespace fs = std::filesystem;

namespace vortanx {
namespace {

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

// FNV-1a, 64 bits: enough to tell a page this program wrote from another file of its name.
std::uint64_t Fingerprint(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string RecordLine(const std::string& name, std::string_view picture) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fingerprint(picture)));
  return fs::path(name).filename().string() + " " + std::to_string(picture.size()) + " " + hex +
         "\n";
}

// The file's content, or nothing when it is not a regular file that can be read.
std::optional<std::string> ReadPage(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return std::nullopt;
  return content;
}

}  // namespace

PageSet::PageSet(std::string prefix) : prefix_(std::move(prefix)) {}

std::string PageSet::RecordName() const {
  const fs::path prefix(prefix_);
  return (prefix.parent_path() / (".vortanx.pages." + prefix.filename().string())).string();
}

std::string PageSet::NameOf(std::size_t number) const {
  return prefix_ + "-" + std::to_string(number) + ".png";
}

void PageSet::Add(std::string_view picture) {
  try {
    staged_.Add(NameOf(size_ + 1), picture);
  } catch (const ProgramError& e) {
    throw SaidOfPage(*this, size_ + 1, e);
  }
  ++size_;
  record_ += RecordLine(NameOf(size_), picture);
}

PageSet::Replaced PageSet::Commit() {
  Replaced result;
  // The pages the earlier printout of this prefix wrote, as its record lists them.
  std::vector<std::string> earlier;
  if (const std::optional<std::string> text = ReadPage(RecordName())) {
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) earlier.push_back(line + "\n");
  }
  try {
    staged_.Add(RecordName(), record_);
    staged_.Commit();
  } catch (const ProgramError& e) {
    throw SaidOfPage(*this, size_, e);
  }
  for (std::size_t number = 1; number <= size_; ++number) result.written.push_back(NameOf(number));
  // Beyond the new count, a page goes only when the earlier printout wrote it and it is still
  // what it wrote: a plot's pictures or a file of the user's own under such a name stay. Only
  // names of this prefix's pages are taken from the record.
  for (std::size_t number = size_ + 1; !earlier.empty(); ++number) {
    const std::string name = NameOf(number);
    const std::string recorded = fs::path(name).filename().string() + " ";
    const auto line = std::find_if(earlier.begin(), earlier.end(),
                                   [&](const std::string& l) { return l.starts_with(recorded); });
    if (line == earlier.end()) break;  // the earlier set ended here
    const std::optional<std::string> content = ReadPage(name);
    const bool same = content && RecordLine(name, *content) == *line;
    earlier.erase(line);
    if (!same) continue;
    if (const int err = SystemFiles().Remove(name))
      throw ProgramError::FileFault(kPathAccessError,
                                    "Cannot remove " + name + ": " + std::strerror(err));
    result.removed.push_back(name);
  }
  return result;
}

}  // namespace vortanx
