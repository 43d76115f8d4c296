// A zlib stream (RFC 1950/1951) made for the filtered rows of a flat-colour picture.
//
// A report figure's rows, filtered "up", are mostly long runs of zero bytes between short
// stretches of antialiased edges and text. A general compressor hashes every byte, runs
// included, and so takes about a nanosecond a byte whatever the picture. This one steps over a
// run of zeros eight bytes at a time and writes it as repeats of the byte before (distance 1,
// up to 258 bytes each); only the stretches between runs go through a hash table of earlier
// places (greedy, one candidate a place). Each block of tokens gets Huffman codes of its own.
// Any input gives a valid stream; on pictures that are not flat it is merely larger.
#pragma once

#include <cstddef>
#include <string>

namespace vortanx {

// Appends the zlib stream of `size` bytes at `data` to `out`; false when memory is short.
bool AppendFlatZlib(const unsigned char* data, std::size_t size, std::string* out);

}  // namespace vortanx
