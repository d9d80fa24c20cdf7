// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sorting 64 bytes of a page at a time into bit masks of the bytes that steer the head scan, so the
// scanner finds tag starts, quoted spans and tag ends with bit operations instead of looking at each byte.
#include <cstdint>

namespace veldrin {

inline constexpr unsigned kScanBlockBytes = 64;
// Bytes after a block that its classification reads too, to sort out tags by their name's first letter.
inline constexpr unsigned kScanLookahead = 2;

// Bit i stands for byte i of the block.
struct TDelimiterMasks {
    uint64_t Open = 0;         // '<' and the zero byte: what starts a tag in text
    uint64_t Close = 0;        // '>' and the zero byte: what ends a tag outside quotes
    uint64_t DoubleQuote = 0;  // '"'
    uint64_t SingleQuote = 0;  // '\''
    // Bit i: an odd number of double (single) quotes among bytes 0..i, so a span from an opening quote up to,
    // not including, its closing quote is set when the block starts outside quotes.
    uint64_t DoubleSpans = 0;
    uint64_t SingleSpans = 0;
    // The '<' followed by a letter t, m or l or by "/h" (either case): the tags that may be a title, meta,
    // link or "</head>". No other tag matters.
    uint64_t Candidates = 0;
};

// Bit i of the result: the parity of bits 0..i of x.
inline uint64_t PrefixXor(uint64_t x) {
    for (unsigned shift = 1; shift < 64; shift *= 2) x ^= x << shift;
    return x;
}

// How the bytes are compared: a plain loop, 16 bytes per step (on every x86-64), 32 bytes per step where
// the processor has AVX2, or 64 bytes per step straight into bit masks where it has AVX-512BW.
enum class ESimdLevel { Portable, Sse2, Avx2, Avx512 };

// Sorts ACount blocks from ABytes (ACount * kScanBlockBytes + kScanLookahead bytes) into AMasks.
using TClassifyBlocks = void (*)(const char* ABytes, unsigned ACount, TDelimiterMasks* AMasks);

// The fastest level this processor has, chosen once.
ESimdLevel BestSimdLevel();
// True when this processor and this build can run the level.
bool SimdLevelAvailable(ESimdLevel ALevel);
// The classifier of a level; an unavailable level gives the portable one.
TClassifyBlocks BlockClassifier(ESimdLevel ALevel);

} // namespace veldrin
