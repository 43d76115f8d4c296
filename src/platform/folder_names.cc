#include "platform/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vortanx {
namespace fs = std::filesystem;
namespace {

// Coarser than any file system's tick for the times it stamps on a folder.
constexpr long long kSettleTime = 50'000'000;  // ns

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

long long Nanoseconds(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

// A listing is the records the system gives for the folder (getdents64), kept as they came:
// reading a folder of thousands of files then costs no work per file beyond the system's own.
// Each record holds its length at byte 16, the entry's type (d_type) at byte 18 and its name,
// ended by a zero byte, from byte 19.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  long long modified = 0;           // ns
  long long readAt = 0;             // ns, when it was read
  bool lasting = false;             // read a tick or more after the folder's last change
  std::unique_ptr<char[]> records;  // not zeroed: only what the system wrote is read
  std::size_t size = 0;
  // The answers of Files by their callers' keys, while these names are current (only those
  // that needed no look at a link's target, which may change while the folder does not).
  std::vector<std::pair<std::string, std::vector<std::string>>> files;
  std::unordered_map<std::string, std::string> found;  // Find's answers, by upper-case name

  // Calls f(name, type) for every entry but "." and "..", in the folder's order.
  template <typename F>
  void ForEach(F f) const {
    for (std::size_t at = 0; at + 19 < size;) {
      unsigned short length = 0;
      std::memcpy(&length, records.get() + at + 16, sizeof length);
      const char* name = records.get() + at + 19;
      const unsigned char type = static_cast<unsigned char>(records[at + 18]);
      at += length;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      f(name, type);
    }
  }
};

std::mutex mutex;
std::unordered_map<std::string, Listing> listings;  // by folder
std::atomic<long> reads{0};

std::string KeyOf(const fs::path& folder) {
  std::string key = (folder.empty() ? fs::path(".") : folder).lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// The listing of `folder`, read again unless the one kept is known to be current; null when
// the folder cannot be read. REQUIRES: `mutex` held.
Listing* Current(const fs::path& folder) {
  const std::string key = KeyOf(folder);
  struct stat st {};
  if (::stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    listings.erase(key);
    return nullptr;
  }
  const long long modified = Nanoseconds(st.st_mtim);
  timespec clock{};
  ::clock_gettime(CLOCK_REALTIME, &clock);
  const long long now = Nanoseconds(clock);
  Listing& listing = listings[key];
  if (listing.dev == st.st_dev && listing.ino == st.st_ino && listing.modified == modified &&
      (listing.lasting || now - listing.readAt < kSettleTime))
    return &listing;
  const int fd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    listings.erase(key);
    return nullptr;
  }
  reads.fetch_add(1, std::memory_order_relaxed);
  listing.dev = st.st_dev;
  listing.ino = st.st_ino;
  listing.modified = modified;
  listing.readAt = now;
  listing.lasting = now - modified >= kSettleTime;
  // Room for all of the folder in one go where its size tells (tmpfs counts 20 bytes an entry,
  // a record takes 24 and the name), grown as needed.
  constexpr std::size_t kChunk = 65536;
  std::size_t capacity = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) * 2 + kChunk;
  listing.records.reset(new char[capacity]);
  listing.size = 0;
  listing.files.clear();
  listing.found.clear();
  for (;;) {
    if (capacity - listing.size < kChunk) {
      capacity *= 2;
      std::unique_ptr<char[]> more(new char[capacity]);
      std::memcpy(more.get(), listing.records.get(), listing.size);
      listing.records = std::move(more);
    }
    const ssize_t n = ::getdents64(fd, listing.records.get() + listing.size, kChunk);
    if (n <= 0) break;
    listing.size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return &listing;
}

bool IsRegularFile(const fs::path& folder, unsigned char type, std::string_view name) {
  if (type == DT_REG) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::stat((folder / name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the zero-ended `name` is `upper` without regard to case.
bool SameUpper(std::string_view upper, const char* name) {
  for (const char c : upper) {
    if (*name == 0 || std::toupper(static_cast<unsigned char>(*name)) != c) return false;
    ++name;
  }
  return *name == 0;
}

}  // namespace

std::string FolderNames::Find(const fs::path& folder, std::string_view name) {
  const std::lock_guard lock(mutex);
  Listing* listing = Current(folder);
  if (listing == nullptr) return "";
  std::string upper = Upper(name);
  if (const auto known = listing->found.find(upper); known != listing->found.end())
    return known->second;
  std::string found;
  listing->ForEach([&](const char* entry, unsigned char) {
    if (found.empty() && SameUpper(upper, entry)) found = entry;
  });
  listing->found.emplace(std::move(upper), found);
  return found;
}

std::vector<std::string> FolderNames::Files(const fs::path& folder, std::string_view key,
                                            const std::function<bool(std::string_view)>& keep) {
  std::vector<std::string> names;
  const std::lock_guard lock(mutex);
  Listing* listing = Current(folder);
  if (listing == nullptr) return names;
  for (const auto& [k, answer] : listing->files)
    if (k == key) return answer;
  bool links = false;
  listing->ForEach([&](const char* name, unsigned char type) {
    if (!keep(name)) return;
    links = links || type == DT_LNK || type == DT_UNKNOWN;
    if (IsRegularFile(folder, type, name)) names.emplace_back(name);
  });
  if (!links) listing->files.emplace_back(std::string(key), names);
  return names;
}

std::vector<std::string> FolderNames::Starting(const fs::path& folder, std::string_view prefix) {
  std::vector<std::string> names;
  const std::lock_guard lock(mutex);
  const Listing* listing = Current(folder);
  if (listing == nullptr) return names;
  listing->ForEach([&](const char* name, unsigned char) {
    // (A name shorter than the prefix differs from it at its ending zero.)
    if (prefix.empty() ||
        (name[0] == prefix[0] && std::strncmp(name, prefix.data(), prefix.size()) == 0))
      names.emplace_back(name);
  });
  return names;
}

long FolderNames::Reads() { return reads.load(std::memory_order_relaxed); }

}  // namespace vortanx
