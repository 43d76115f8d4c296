#include "report/flat_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vortanx {
namespace {

using Bytes = std::vector<unsigned char>;

// The bytes zlib inflates from `stream`, which must be one whole zlib stream and nothing more.
Bytes Inflated(const std::string& stream, std::size_t expected) {
  Bytes out(expected + 1);
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << (z.msg ? z.msg : "");
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the stream";
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

Bytes Random(std::mt19937& rng, std::size_t n) {
  Bytes b(n);
  for (auto& c : b) c = static_cast<unsigned char>(rng());
  return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Whatever the bytes, zlib reads them back from the stream: runs of zeros long and short (also
// at the start and the end, and over the end of a block of tokens), bytes that do not compress
// (blocks without a match), repeats at the farthest distance a match may reach and just beyond
// it, and bytes so unevenly used that the optimal Huffman code would be longer than deflate
// allows.
TEST(FlatDeflate, ZlibReadsBackAnyBytes) {
  std::mt19937 rng(7);
  const Bytes noise = Random(rng, 40000);
  // Byte k (1 to 32) with chance 2^-k, each followed by three bytes of a count from 128 up
  // (so that no match spans them).
  Bytes uneven;
  for (std::uint32_t i = 0; i < 50000; ++i) {
    const std::uint32_t r = rng() | 0x80000000u;
    uneven.push_back(static_cast<unsigned char>(1 + __builtin_ctz(r)));
    for (int k = 0; k < 3; ++k) uneven.push_back(static_cast<unsigned char>(128 | i >> (7 * k)));
  }
  Bytes rows;  // the "up"-filtered rows of flat colour: zeros, with edges that repeat
  for (int y = 0; y < 300; ++y) {
    rows.push_back(2);
    for (int x = 0; x < 1200; ++x)
      rows.push_back(x % 97 < 3 && y % 5 == 0 ? static_cast<unsigned char>(x + y) : 0);
  }
  const Bytes far(noise.begin(), noise.begin() + 32768);
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"nothing", {}},
      {"one zero", {0}},
      {"one byte", {9}},
      {"seven zeros", Bytes(7, 0)},
      {"eight zeros", Bytes(8, 0)},
      {"zeros", Bytes(20 << 20, 0)},  // more than a block of 65,536 repeats of 258
      {"zeros and a byte", Join({Bytes(5000, 0), {1}, Bytes(259, 0)})},
      {"noise", noise},
      {"uneven", uneven},
      {"rows", rows},
      {"farthest repeat", Join({far, far})},
      {"repeat too far", Join({noise, Bytes(noise.begin(), noise.begin() + 100)})},
  };
  for (const auto& [name, bytes] : cases) {
    std::string stream = "kept";
    ASSERT_TRUE(AppendFlatZlib(bytes.data(), bytes.size(), &stream)) << name;
    ASSERT_EQ(stream.substr(0, 4), "kept") << name;
    EXPECT_EQ(Inflated(stream.substr(4), bytes.size()), bytes) << name;
  }
}

// Runs of zeros and repeats cost next to nothing: a megabyte of zeros takes some 4 kB, a repeat
// of 32 kB of noise adds some hundreds of bytes to it.
TEST(FlatDeflate, RunsAndRepeatsAreShort) {
  const Bytes zeros(1 << 20, 0);
  std::string stream;
  ASSERT_TRUE(AppendFlatZlib(zeros.data(), zeros.size(), &stream));
  EXPECT_LT(stream.size(), 4500u);
  std::mt19937 rng(3);
  const Bytes noise = Random(rng, 32768);
  std::string once, twice;
  ASSERT_TRUE(AppendFlatZlib(noise.data(), noise.size(), &once));
  const Bytes doubled = Join({noise, noise});
  ASSERT_TRUE(AppendFlatZlib(doubled.data(), doubled.size(), &twice));
  EXPECT_LT(twice.size(), once.size() + 600);
}

}  // namespace
}  // namespace vortanx
