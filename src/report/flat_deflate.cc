#include "report/flat_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace vortanx {
namespace {

constexpr int kLitLenSymbols = 286;  // 0-255 the bytes, 256 the end of a block, 257-285 lengths
constexpr int kDistSymbols = 30;
constexpr int kCodeLengthSymbols = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15;            // of a literal/length or a distance code
constexpr int kMaxCodeLengthBits = 7;   // of the code that sends the code lengths
constexpr std::size_t kWindow = 32768;  // the farthest a match may look back
constexpr std::size_t kMinMatch = 4;    // the hash covers four bytes
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kMinRun = 8;  // zeros that are taken as a run
constexpr std::size_t kBlockTokens = 1u << 16;
constexpr int kHashBits = 15;
constexpr std::uint32_t kMatchFlag = 0x80000000u;

// The deflate length symbols: the first length of each and its extra bits.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The order in which a block's header gives the code lengths of the code-length code.
constexpr std::array<std::uint8_t, kCodeLengthSymbols> kCodeLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The length symbol (less 257) of each match length 0..258 (3..258 used).
constexpr std::array<std::uint8_t, kMaxMatch + 1> kLengthSymbol = [] {
  std::array<std::uint8_t, kMaxMatch + 1> table{};
  for (int s = 0; s < 29; ++s) {
    const int end = s + 1 < 29 ? kLengthBase[s + 1] : kMaxMatch + 1;
    for (int len = kLengthBase[s]; len < end; ++len) table[len] = static_cast<std::uint8_t>(s);
  }
  return table;
}();

// The distance symbol of a distance less one (0 to 32767): 0-3 as they are, then two symbols
// for each power of two.
int DistanceSymbol(std::uint32_t d) {
  if (d < 4) return static_cast<int>(d);
  const int log = std::bit_width(d) - 1;
  return 2 * log + static_cast<int>((d >> (log - 1)) & 1);
}

std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

std::uint32_t Load32(const unsigned char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// The place of the first non-zero byte in memory order of a non-zero word loaded from memory.
std::size_t FirstNonZeroByte(std::uint64_t w) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(w)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(w)) / 8;
  }
}

// How many of the `limit` bytes at `p` are zero before the first that is not.
std::size_t ZeroRun(const unsigned char* p, std::size_t limit) {
  std::size_t k = 0;
  for (; k + 8 <= limit; k += 8) {
    const std::uint64_t w = Load64(p + k);
    if (w != 0) return k + FirstNonZeroByte(w);
  }
  while (k < limit && p[k] == 0) ++k;
  return k;
}

// How many of the `limit` bytes at `a` and `b` are the same before the first that differs.
std::size_t CommonLength(const unsigned char* a, const unsigned char* b, std::size_t limit) {
  std::size_t k = 0;
  for (; k + 8 <= limit; k += 8) {
    const std::uint64_t x = Load64(a + k) ^ Load64(b + k);
    if (x != 0) return k + FirstNonZeroByte(x);
  }
  while (k < limit && a[k] == b[k]) ++k;
  return k;
}

// Huffman code lengths for symbols counted `count` times, none longer than `maxBits`: every
// counted symbol gets a code, and so do at least two symbols (the code is then complete). Where
// the optimal code would be too long, the counts are halved (flattening them) until it is not.
void CodeLengths(const std::uint32_t* count, int n, int maxBits, std::uint8_t* lengths) {
  struct Leaf {
    std::uint32_t weight;
    int symbol;
  };
  std::array<Leaf, kLitLenSymbols> leaves;
  int m = 0;
  for (int s = 0; s < n; ++s)
    if (count[s] > 0) leaves[m++] = {count[s], s};
  for (int s = 0; m < 2 && s < n; ++s)
    if (count[s] == 0) leaves[m++] = {1, s};
  std::fill(lengths, lengths + n, std::uint8_t{0});
  std::array<std::uint64_t, 2 * kLitLenSymbols> weight;
  std::array<int, 2 * kLitLenSymbols> parent;
  std::array<int, 2 * kLitLenSymbols> depth;
  for (;;) {
    std::sort(leaves.begin(), leaves.begin() + m, [](const Leaf& a, const Leaf& b) {
      return a.weight != b.weight ? a.weight < b.weight : a.symbol < b.symbol;
    });
    // Leaves 0..m-1 in rising weight, inner nodes m.. in the order made (their weights rise
    // too): each step joins the two lightest of either queue.
    for (int i = 0; i < m; ++i) weight[i] = leaves[i].weight;
    int nextLeaf = 0, nextInner = m, made = m;
    auto lightest = [&] {
      if (nextLeaf < m && (nextInner == made || weight[nextLeaf] <= weight[nextInner]))
        return nextLeaf++;
      return nextInner++;
    };
    while (made < 2 * m - 1) {
      const int a = lightest(), b = lightest();
      weight[made] = weight[a] + weight[b];
      parent[a] = parent[b] = made;
      ++made;
    }
    depth[made - 1] = 0;
    int longest = 0;
    for (int i = made - 2; i >= 0; --i) {
      depth[i] = depth[parent[i]] + 1;
      if (i < m) longest = std::max(longest, depth[i]);
    }
    if (longest <= maxBits) {
      for (int i = 0; i < m; ++i) lengths[leaves[i].symbol] = static_cast<std::uint8_t>(depth[i]);
      return;
    }
    for (int i = 0; i < m; ++i) leaves[i].weight = (leaves[i].weight + 1) / 2;
  }
}

// The low `bits` bits of `code` in reverse order.
std::uint32_t Reversed(std::uint32_t code, int bits) {
  std::uint32_t r = 0;
  for (int i = 0; i < bits; ++i, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

// The canonical codes of the code lengths, bit-reversed to be sent first bit first.
void CanonicalCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes) {
  std::array<int, kMaxBits + 2> perLength{};
  for (int s = 0; s < n; ++s) ++perLength[lengths[s]];
  perLength[0] = 0;
  std::array<std::uint32_t, kMaxBits + 2> next{};
  std::uint32_t code = 0;
  for (int bits = 1; bits <= kMaxBits; ++bits) {
    code = (code + perLength[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int s = 0; s < n; ++s) {
    const int len = lengths[s];
    if (len == 0) continue;
    const std::uint32_t c = next[len]++;
    codes[s] = static_cast<std::uint16_t>(Reversed(c, len));
  }
}

// Bits sent first bit first, into memory the caller has made room for.
class BitWriter {
 public:
  explicit BitWriter(unsigned char* out) : out_(out) {}
  // Up to 32 bits at once.
  void Put(std::uint32_t bits, int n) {
    buffer_ |= std::uint64_t{bits} << count_;
    count_ += n;
    if (count_ >= 32) {
      for (int i = 0; i < 4; ++i) out_[i] = static_cast<unsigned char>(buffer_ >> (8 * i));
      out_ += 4;
      buffer_ >>= 32;
      count_ -= 32;
    }
  }
  // The bits left, padded to a whole byte; returns the end of what was written.
  unsigned char* Finish() {
    for (; count_ > 0; count_ -= 8, buffer_ >>= 8) *out_++ = static_cast<unsigned char>(buffer_);
    count_ = 0;
    buffer_ = 0;
    return out_;
  }
  unsigned char* at() const { return out_; }
  // Moves the writer (with the bits it holds) to the same place in a buffer moved in memory.
  void Rebase(unsigned char* oldStart, unsigned char* newStart) {
    out_ = newStart + (out_ - oldStart);
  }

 private:
  unsigned char* out_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
};

// A token: a byte as it is (below 256), or a match: kMatchFlag, its length << 16 and its
// distance less one.
std::uint32_t MatchToken(std::size_t length, std::size_t distance) {
  return kMatchFlag | static_cast<std::uint32_t>(length) << 16 |
         static_cast<std::uint32_t>(distance - 1);
}

// The tokens of one block and how often each symbol is used in them.
struct Block {
  std::vector<std::uint32_t> tokens;
  std::array<std::uint32_t, kLitLenSymbols> litLenCount{};
  std::array<std::uint32_t, kDistSymbols> distCount{};

  void Literal(unsigned char byte) {
    tokens.push_back(byte);
    ++litLenCount[byte];
  }
  void Match(std::size_t length, std::size_t distance) {
    tokens.push_back(MatchToken(length, distance));
    ++litLenCount[257 + kLengthSymbol[length]];
    ++distCount[DistanceSymbol(static_cast<std::uint32_t>(distance - 1))];
  }
};

// The most bytes a block of `tokens` tokens takes: its header and 48 bits a token.
std::size_t BlockBound(std::size_t tokens) { return 6 * tokens + 512; }

// Writes a block with Huffman codes of its own (BTYPE 2).
void WriteBlock(const Block& block, bool last, BitWriter& bits) {
  std::array<std::uint32_t, kLitLenSymbols> litLenCount = block.litLenCount;
  litLenCount[kEndOfBlock] = 1;
  std::array<std::uint8_t, kLitLenSymbols + kDistSymbols> lengths{};
  std::uint8_t* litLenLengths = lengths.data();
  CodeLengths(litLenCount.data(), kLitLenSymbols, kMaxBits, litLenLengths);
  int litLenUsed = kLitLenSymbols;
  while (litLenUsed > 257 && litLenLengths[litLenUsed - 1] == 0) --litLenUsed;
  std::uint8_t* distLengths = lengths.data() + litLenUsed;
  CodeLengths(block.distCount.data(), kDistSymbols, kMaxBits, distLengths);
  int distUsed = kDistSymbols;
  while (distUsed > 1 && distLengths[distUsed - 1] == 0) --distUsed;
  std::array<std::uint16_t, kLitLenSymbols> litLenCodes{};
  std::array<std::uint16_t, kDistSymbols> distCodes{};
  CanonicalCodes(litLenLengths, litLenUsed, litLenCodes.data());
  CanonicalCodes(distLengths, distUsed, distCodes.data());

  // The two tables' code lengths as one sequence, runs shortened: 16 repeats the length before
  // 3-6 times, 17 gives 3-10 zeros, 18 gives 11-138.
  struct Step {
    std::uint8_t symbol, extra;
  };
  std::array<Step, kLitLenSymbols + kDistSymbols> steps;
  int stepCount = 0;
  std::array<std::uint32_t, kCodeLengthSymbols> stepCount19{};
  auto step = [&](int symbol, int extra) {
    steps[stepCount++] = {static_cast<std::uint8_t>(symbol), static_cast<std::uint8_t>(extra)};
    ++stepCount19[symbol];
  };
  const int total = litLenUsed + distUsed;
  for (int i = 0; i < total;) {
    const std::uint8_t len = lengths[i];
    int run = 1;
    while (i + run < total && lengths[i + run] == len) ++run;
    i += run;
    if (len == 0) {
      for (; run >= 11; run -= std::min(run, 138)) step(18, std::min(run, 138) - 11);
      if (run >= 3) {
        step(17, run - 3);
        run = 0;
      }
      for (; run > 0; --run) step(0, 0);
    } else {
      step(len, 0);
      for (--run; run >= 3; run -= std::min(run, 6)) step(16, std::min(run, 6) - 3);
      for (; run > 0; --run) step(len, 0);
    }
  }
  std::array<std::uint8_t, kCodeLengthSymbols> clLengths{};
  std::array<std::uint16_t, kCodeLengthSymbols> clCodes{};
  CodeLengths(stepCount19.data(), kCodeLengthSymbols, kMaxCodeLengthBits, clLengths.data());
  CanonicalCodes(clLengths.data(), kCodeLengthSymbols, clCodes.data());
  int clUsed = kCodeLengthSymbols;
  while (clUsed > 4 && clLengths[kCodeLengthOrder[clUsed - 1]] == 0) --clUsed;

  bits.Put(last ? 1 : 0, 1);
  bits.Put(2, 2);
  bits.Put(static_cast<std::uint32_t>(litLenUsed - 257), 5);
  bits.Put(static_cast<std::uint32_t>(distUsed - 1), 5);
  bits.Put(static_cast<std::uint32_t>(clUsed - 4), 4);
  for (int i = 0; i < clUsed; ++i) bits.Put(clLengths[kCodeLengthOrder[i]], 3);
  static constexpr std::array<std::uint8_t, 3> kRepeatBits = {2, 3, 7};
  for (int i = 0; i < stepCount; ++i) {
    const Step s = steps[i];
    bits.Put(clCodes[s.symbol], clLengths[s.symbol]);
    if (s.symbol >= 16) bits.Put(s.extra, kRepeatBits[s.symbol - 16]);
  }

  for (const std::uint32_t token : block.tokens) {
    if ((token & kMatchFlag) == 0) {
      bits.Put(litLenCodes[token], litLenLengths[token]);
      continue;
    }
    const std::uint32_t length = (token >> 16) & 0x1ff;
    const std::uint32_t distance = token & 0xffff;
    const int ls = kLengthSymbol[length];
    bits.Put(litLenCodes[257 + ls] | (length - kLengthBase[ls]) << litLenLengths[257 + ls],
             litLenLengths[257 + ls] + kLengthExtra[ls]);
    const int ds = DistanceSymbol(distance);
    const int extraBits = ds < 4 ? 0 : ds / 2 - 1;
    const std::uint32_t base =
        ds < 4 ? static_cast<std::uint32_t>(ds) : ((2u | (ds & 1)) << extraBits);
    bits.Put(distCodes[ds] | (distance - base) << distLengths[ds], distLengths[ds] + extraBits);
  }
  bits.Put(litLenCodes[kEndOfBlock], litLenLengths[kEndOfBlock]);
}

}  // namespace

bool AppendFlatZlib(const unsigned char* data, std::size_t size, std::string* out) {
  const std::size_t start = out->size();
  try {
    Block block;
    block.tokens.reserve(std::min(kBlockTokens, size + 1));
    std::vector<std::uint32_t> table(std::size_t{1} << kHashBits, 0);
    out->resize(start + 2 + BlockBound(0));
    (*out)[start] = 0x78;      // deflate, a 32 kB window
    (*out)[start + 1] = 0x01;  // the fastest kind of compression; the header a multiple of 31
    auto base = [&] { return reinterpret_cast<unsigned char*>(out->data()); };
    BitWriter bits(base() + start + 2);
    std::size_t pos = 0;
    do {
      block.tokens.clear();
      block.litLenCount.fill(0);
      block.distCount.fill(0);
      while (pos < size && block.tokens.size() + 1 < kBlockTokens) {
        const unsigned char byte = data[pos];
        if (byte == 0) {
          std::size_t run = ZeroRun(data + pos, size - pos);
          if (run >= kMinRun) {
            if (pos == 0 || data[pos - 1] != 0) {
              block.Literal(0);
              ++pos;
              --run;
            }
            for (; run >= 3 && block.tokens.size() < kBlockTokens;) {
              const std::size_t length = std::min(run, kMaxMatch);
              block.Match(length, 1);
              pos += length;
              run -= length;
            }
            continue;
          }
        }
        if (size - pos >= kMinMatch) {
          const std::uint32_t word = Load32(data + pos);
          std::uint32_t& slot = table[(word * 2654435761u) >> (32 - kHashBits)];
          const std::size_t candidate = slot;
          slot = static_cast<std::uint32_t>(pos);
          if (candidate < pos && pos - candidate <= kWindow && Load32(data + candidate) == word) {
            const std::size_t length =
                kMinMatch + CommonLength(data + candidate + kMinMatch, data + pos + kMinMatch,
                                         std::min(kMaxMatch, size - pos) - kMinMatch);
            block.Match(length, pos - candidate);
            pos += length;
            continue;
          }
        }
        block.Literal(byte);
        ++pos;
      }
      const std::size_t written = static_cast<std::size_t>(bits.at() - base());
      unsigned char* const oldBase = base();
      out->resize(written + BlockBound(block.tokens.size()));
      bits.Rebase(oldBase, base());
      WriteBlock(block, pos == size, bits);
    } while (pos < size);
    std::size_t end = static_cast<std::size_t>(bits.Finish() - base());
    const std::uint32_t adler = libdeflate_adler32(1, data, size);
    out->resize(end + 4);
    for (int i = 0; i < 4; ++i) (*out)[end + i] = static_cast<char>(adler >> (24 - 8 * i));
    return true;
  } catch (const std::bad_alloc&) {
    out->resize(start);
    return false;
  }
}

}  // namespace vortanx
