#include "study/shards.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/command_error.h"

namespace vortanx {
namespace {

// The longest line a shard CSV may have: a row of every parameter varied and every result
// column, with the run's message, is far shorter.
constexpr std::size_t kMostShardLine = 65536;

// What a `study` is called in messages: "sweep" and "sweeps", "tolerance study" and
// "tolerance studies".
struct StudyNouns {
  std::string one, many;
};
StudyNouns NounsOf(std::string_view study) {
  if (study == "sweep") return {"sweep", "sweeps"};
  return {std::string(study) + " study", std::string(study) + " studies"};
}

struct ShardHeading {
  std::uint64_t shardK = 0, shardN = 0, rows = 0;
  std::string identity;
};

bool ParseUnsigned(std::string_view text, std::uint64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Parses "# vortanx STUDY shard K/N of ROWS rows, STUDY ID".
bool ParseShardLine(std::string_view line, std::string_view study, ShardHeading& h) {
  const std::string start = "# vortanx " + std::string(study) + " shard ";
  const std::string rowsWord = " rows, " + std::string(study) + " ";
  if (!line.starts_with(start)) return false;
  line.remove_prefix(start.size());
  const std::size_t slash = line.find('/');
  const std::size_t of = line.find(" of ");
  const std::size_t rows = line.find(rowsWord);
  if (slash == std::string_view::npos || of == std::string_view::npos ||
      rows == std::string_view::npos || !(slash < of && of < rows))
    return false;
  h.identity = std::string(line.substr(rows + rowsWord.size()));
  return ParseUnsigned(line.substr(0, slash), h.shardK) &&
         ParseUnsigned(line.substr(slash + 1, of - slash - 1), h.shardN) &&
         ParseUnsigned(line.substr(of + 4, rows - of - 4), h.rows) && !h.identity.empty() &&
         h.shardK >= 1 && h.shardK <= h.shardN;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The number of CSV fields of a line (quoted fields may hold commas); none when a quoted field
// is not closed.
std::optional<std::size_t> FieldCount(std::string_view line) {
  std::size_t fields = 1;
  bool quoted = false;
  for (char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      ++fields;
  }
  if (quoted) return std::nullopt;
  return fields;
}

// The missing rows' message: how many, and the first few of them. `rows` holds only rows from
// 1 to `total`.
template <class Rows>
std::string MissingRows(const Rows& rows, std::uint64_t total) {
  constexpr std::uint64_t kMostNamed = 10;
  const std::uint64_t count = total - rows.size();
  std::string named;
  std::uint64_t listed = 0, expected = 1;
  auto note = [&](std::uint64_t row) {
    named += (named.empty() ? "" : ", ") + std::to_string(row);
    ++listed;
  };
  for (auto at = rows.begin(); at != rows.end() && listed < kMostNamed; ++at) {
    for (; expected < at->first && listed < kMostNamed; ++expected) note(expected);
    expected = at->first + 1;
  }
  for (; expected <= total && listed < kMostNamed; ++expected) note(expected);
  return std::to_string(count) + " of " + std::to_string(total) + " rows missing (" + named +
         (count > listed ? ", ..." : "") + ")";
}

}  // namespace

std::uint64_t ShardRows(std::uint64_t rows, std::uint64_t shardK, std::uint64_t shardN) {
  if (rows < shardK) return 0;
  return (rows - shardK) / shardN + 1;
}

std::string IdentityDigest(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = "0123456789abcdef"[hash & 15];
  hex[16] = 0;
  return hex;
}

std::string ShardLine(std::uint64_t shardK, std::uint64_t shardN, std::uint64_t rows,
                      std::string_view identity, std::string_view study) {
  return "# vortanx " + std::string(study) + " shard " + std::to_string(shardK) + "/" +
         std::to_string(shardN) + " of " + std::to_string(rows) + " rows, " + std::string(study) +
         " " + std::string(identity);
}

namespace {

// The merged rows by row number: the line and the name of the file it came from.
using MergedRows = std::map<std::uint64_t, std::pair<std::string_view, const std::string*>>;

// The shards of the files: a file may hold several shards one after another (the outputs of
// several shards collected into one file); each shard line starts a shard.
std::vector<ShardFile> SplitShards(const std::vector<ShardFile>& files, std::string_view study) {
  const std::string shardStart = "\n# vortanx " + std::string(study) + " shard ";
  std::vector<ShardFile> shards;
  for (const ShardFile& file : files) {
    std::size_t start = 0;
    const std::string_view text = file.text;
    for (std::size_t at = text.find(shardStart); at != std::string_view::npos;
         at = text.find(shardStart, at + 1)) {
      shards.push_back({file.name, std::string(text.substr(start, at + 1 - start))});
      start = at + 1;
    }
    shards.push_back({file.name, std::string(text.substr(start))});
  }
  return shards;
}

// Adds the rows of one shard (its lines from the third on) to `rows`. Every row must be whole,
// with the header's fields, belong to the shard and appear once; the shard must hold the rows
// its shard line gives, which refuses a shard line claiming absurdly many rows at once.
void AddShardRows(const ShardFile& shard, const std::vector<std::string_view>& lines,
                  const ShardHeading& h, const std::string& what, MergedRows& rows) {
  if (!shard.text.ends_with('\n'))
    throw MergeRefused(shard.name + ": the last line is not complete (no line end)");
  const std::optional<std::size_t> columns = FieldCount(lines[1]);
  std::uint64_t held = 0;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::string line = shard.name + ": line " + std::to_string(i + 1);
    const std::optional<std::size_t> fields = FieldCount(lines[i]);
    if (!fields) throw MergeRefused(line + " is not complete (a quoted field is not closed)");
    if (fields != columns)
      throw MergeRefused(line + " has " + std::to_string(*fields) + " fields, the header " +
                         std::to_string(columns.value_or(0)));
    std::uint64_t row = 0;
    const std::string_view number = lines[i].substr(0, lines[i].find(','));
    if (!ParseUnsigned(number, row) || row < 1 || row > h.rows)
      throw MergeRefused(line + " is not a row of the " + what);
    if ((row - 1) % h.shardN != h.shardK - 1)
      throw MergeRefused(shard.name + ": row " + std::to_string(row) +
                         " does not belong to shard " + std::to_string(h.shardK) + "/" +
                         std::to_string(h.shardN));
    const auto [at, inserted] = rows.emplace(row, std::make_pair(lines[i], &shard.name));
    if (!inserted)
      throw MergeRefused("row " + std::to_string(row) + " appears twice (" + *at->second.second +
                         ", " + shard.name + ")");
    ++held;
  }
  const std::uint64_t shardRows = ShardRows(h.rows, h.shardK, h.shardN);
  if (held != shardRows)
    throw MergeRefused(shard.name + ": shard " + std::to_string(h.shardK) + "/" +
                       std::to_string(h.shardN) + " holds " + std::to_string(held) +
                       " rows, its shard line says " + std::to_string(shardRows) + " (of " +
                       std::to_string(h.rows) + ")");
}

}  // namespace

std::string ReadShard(const std::string& name, std::string_view study) {
  std::ifstream in(name, std::ios::binary);
  std::error_code ec;
  if (!in || std::filesystem::is_directory(name, ec)) throw CommandFailure("cannot read " + name);
  std::string text;
  std::size_t lineLength = 0, line = 1;
  char buffer[8192];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const std::string_view chunk(buffer, static_cast<std::size_t>(in.gcount()));
    for (char c : chunk) {
      if (c == '\n') {
        lineLength = 0;
        ++line;
      } else if (++lineLength > kMostShardLine) {
        throw CommandFailure(name + ": line " + std::to_string(line) + " is longer than " +
                             std::to_string(kMostShardLine) +
                             " characters, longer than any line of a " + NounsOf(study).one +
                             "'s CSV");
      }
    }
    text += chunk;
  }
  if (in.bad()) throw CommandFailure("cannot read " + name);
  return text;
}

std::string MergeShards(const std::vector<ShardFile>& files, std::string_view study) {
  if (files.empty()) throw MergeRefused("no shard files to merge");
  const std::vector<ShardFile> shards = SplitShards(files, study);
  const StudyNouns nouns = NounsOf(study);
  ShardHeading first;
  std::string header;
  MergedRows rows;
  for (const ShardFile& shard : shards) {
    const std::vector<std::string_view> lines = Lines(shard.text);
    ShardHeading h;
    if (lines.size() < 2 || !ParseShardLine(lines[0], study, h))
      throw MergeRefused(shard.name + ": not a shard of a " + nouns.one +
                         " (no shard line first; make shards with --shard K/N)");
    if (&shard == &shards.front()) {
      first = h;
      header = std::string(lines[1]);
    } else if (h.identity != first.identity || h.rows != first.rows || h.shardN != first.shardN ||
               lines[1] != header) {
      throw MergeRefused(shard.name + " and " + shards.front().name + " are shards of different " +
                         nouns.many);
    }
    AddShardRows(shard, lines, h, nouns.one, rows);
  }
  if (rows.size() != first.rows) throw MergeRefused(MissingRows(rows, first.rows));
  std::string merged = header + "\n";
  for (const auto& [row, line] : rows) (merged += line.first) += '\n';
  return merged;
}

}  // namespace vortanx
