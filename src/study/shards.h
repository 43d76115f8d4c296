// Shards of a study over many rows (a sweep, a tolerance study): the CSV of the rows r with
// (r - 1) mod N = K - 1, and their merge.
//
// A shard's CSV starts with one shard line before the header,
//   # vortanx STUDY shard K/N of ROWS rows, STUDY ID
// (STUDY: "sweep" or "tolerance"; ID: the study's identity digest), so that the merge can tell
// shards of one study from others and find missing or repeated rows. The merge gives the CSV
// the whole study gives: header and rows in row order, without the shard line.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vortanx {

// The rows of shard K/N of a study of `rows` rows.
std::uint64_t ShardRows(std::uint64_t rows, std::uint64_t shardK, std::uint64_t shardN);

// The identity digest of a study described by `text`: its FNV-1a hash as 16 hexadecimal digits.
std::string IdentityDigest(std::string_view text);

// The shard line (no line end).
std::string ShardLine(std::uint64_t shardK, std::uint64_t shardN, std::uint64_t rows,
                      std::string_view identity, std::string_view study = "sweep");

struct ShardFile {
  std::string name;  // for messages
  std::string text;  // the whole CSV
};

// A merge that cannot be made: what() is the one-line message naming the files and rows.
class MergeRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of shard file `name` of a `study`. A line longer than any line of a study's CSV
// (64 KiB) is refused as soon as it is read: a file of no line ends, such as /dev/zero, is never
// read to its end. Throws CommandFailure for a file that cannot be read or such a line.
std::string ReadShard(const std::string& name, std::string_view study = "sweep");

// The whole study's CSV from its shards (a file may hold several shards one after another).
// Throws MergeRefused for a file that is not a shard of a `study`, shards of different studies,
// a row without the header's number of fields, a last line without its line end (a torn
// write), a shard that holds other than the rows its shard line gives, a row in the wrong
// shard, a row twice, or missing rows.
std::string MergeShards(const std::vector<ShardFile>& shards, std::string_view study = "sweep");

}  // namespace vortanx
