#include "printout/page_set.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/program_error.h"
#include "platform/workspace.h"

namespace fs = std::filesystem;

namespace vortanx {
namespace {

// A temporary name in `folder` for this process: ".vortanx-PID-" and six characters. The first
// is '_', which mkstemp never puts there, so the name is never one of WriteFileAtomically's own
// temporaries; the other five count up through the process.
fs::path TemporaryName(const fs::path& folder) {
  static std::atomic<unsigned long> next{0};
  unsigned long n = next++;
  std::string tail(6, '0');
  tail[0] = '_';
  for (int i = 5; i > 0; --i, n /= 36) tail[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
  return folder / (".vortanx-" + std::to_string(::getpid()) + "-" + tail);
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

[[noreturn]] void ThrowFault(const char* what, const std::string& name, int err) {
  throw ProgramError::FileFault(kPathAccessError,
                                std::string(what) + " " + name + ": " + std::strerror(err));
}

}  // namespace

PageSet::PageSet(std::string prefix) : prefix_(std::move(prefix)) {
  folder_ = fs::path(prefix_).parent_path();
  if (folder_.empty()) folder_ = ".";
}

PageSet::~PageSet() {
  for (const fs::path& t : staged_) ::unlink(t.c_str());
}

std::string PageSet::NameOf(std::size_t number) const {
  return prefix_ + "-" + std::to_string(number) + ".png";
}

void PageSet::Add(std::string_view picture) {
  const fs::path temporary = TemporaryName(folder_);
  try {
    WriteFileAtomically(temporary, picture);
  } catch (const ProgramError& e) {
    // Said of the page, not of its temporary.
    std::string detail = e.detail();
    const std::string temporaryName = temporary.filename().string();
    if (const auto at = detail.find(temporaryName); at != std::string::npos)
      detail.replace(at, temporaryName.size(), NameOf(staged_.size() + 1));
    throw e.isFileFault() ? ProgramError::FileFault(e.code(), detail)
                          : ProgramError(e.code(), detail);
  }
  staged_.push_back(temporary);
}

PageSet::Replaced PageSet::Commit() {
  Replaced result;
  std::vector<fs::path> kept(staged_.size());  // a second name of each old page, for put-back
  std::vector<bool> existed(staged_.size());
  auto dropKept = [&] {
    for (const fs::path& k : kept)
      if (!k.empty()) ::unlink(k.c_str());
  };
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    const std::string name = NameOf(i + 1);
    existed[i] = Exists(name);
    if (!existed[i]) continue;
    kept[i] = TemporaryName(folder_);
    if (::link(name.c_str(), kept[i].c_str()) != 0) kept[i].clear();
  }
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    const std::string name = NameOf(i + 1);
    if (::rename(staged_[i].c_str(), name.c_str()) == 0) {
      result.written.push_back(name);
      continue;
    }
    const int err = errno;
    for (std::size_t j = 0; j < i; ++j) {
      if (!kept[j].empty()) {
        ::rename(kept[j].c_str(), NameOf(j + 1).c_str());
        kept[j].clear();
      } else if (!existed[j]) {
        ::unlink(NameOf(j + 1).c_str());
      }
    }
    staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
    dropKept();
    ThrowFault("Cannot write", name, err);  // the destructor removes the pages not renamed
  }
  staged_.clear();
  dropKept();
  for (std::size_t number = result.written.size() + 1;; ++number) {
    const std::string name = NameOf(number);
    if (!Exists(name)) break;
    if (::unlink(name.c_str()) != 0) ThrowFault("Cannot remove", name, errno);
    result.removed.push_back(name);
  }
  return result;
}

}  // namespace vortanx
