// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/page/DelimiterBlocks.h"

#if defined(__x86_64__)
#include <immintrin.h>
// Defined only for x86-64 builds; elsewhere none of the vector classifiers are compiled and only
// the portable one exists.
#define VELDRIN_X86 1
#endif

namespace veldrin {

namespace {

// Both spans come from the prefix parity of the quote bits. For example, double quotes at bits 2
// and 5 give DoubleSpans bits 2, 3 and 4, while bit 5 holds two quotes and stays clear.
TDelimiterMasks WithSpans(TDelimiterMasks m) {
    m.DoubleSpans = PrefixXor(m.DoubleQuote);
    m.SingleSpans = PrefixXor(m.SingleQuote);
    return m;
}

// Setting bit 5 folds a letter to lower case.
char Folded(char c) { return static_cast<char>(c | 0x20); }

// The two bytes after a '<' start "t", "m", "l" or "/h", letters in either case.
bool MayBeCandidate(const char* p) {
    // Setting bit 5 only merges a letter with its upper-case form, so this tests for exactly those
    // letters. It is a coarse filter: "<table" passes as well, and the exact tag name is decided
    // later.
    const char first = Folded(p[0]);
    return first == 't' || first == 'm' || first == 'l' || (p[0] == '/' && Folded(p[1]) == 'h');
}

TDelimiterMasks ClassifyPortable(const char* ABlock) {
    TDelimiterMasks m;
    // MayBeCandidate reads the byte after a '<', and after "</" one more. At byte 63 these reads
    // fall on the kScanLookahead bytes after the block.
    for (unsigned i = 0; i < kScanBlockBytes; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        switch (ABlock[i]) {
        // A zero byte is set in both Open and Close, so it both starts and ends a tag.
        case '\0': m.Open |= bit; m.Close |= bit; break;
        case '<':
            m.Open |= bit;
            if (MayBeCandidate(ABlock + i + 1)) m.Candidates |= bit;
            break;
        case '>': m.Close |= bit; break;
        case '"': m.DoubleQuote |= bit; break;
        case '\'': m.SingleQuote |= bit; break;
        default: break;
        }
    }
    return WithSpans(m);
}

#if VELDRIN_X86
// The movemask gives one bit per byte. Casting to uint16_t and then returning uint64_t lets the
// caller shift the bits by up to 48 without losing them.
uint64_t Bits16(__m128i AHits) { return static_cast<uint16_t>(_mm_movemask_epi8(AHits)); }

__m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

__m128i IsFolded(__m128i v, char c) { return _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(c)); }

// MayBeCandidate for 16 bytes from p.
__m128i Candidates16(const char* p) {
    // The loads at p + 1 and p + 2 reach 17 bytes past p. For the last part that covers bytes 49
    // to 65 of the block, which are exactly the two lookahead bytes.
    const __m128i first = Load16(p + 1), second = Load16(p + 2);
    const __m128i letter = _mm_or_si128(_mm_or_si128(IsFolded(first, 't'), IsFolded(first, 'm')), IsFolded(first, 'l'));
    return _mm_or_si128(letter, _mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8('/')), IsFolded(second, 'h')));
}

TDelimiterMasks ClassifySse2(const char* ABlock) {
    TDelimiterMasks m;
    const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'), dq = _mm_set1_epi8('"'),
                  sq = _mm_set1_epi8('\''), zero = _mm_setzero_si128();
    // Four 16-byte parts, each shifted into its own quarter of the 64-bit masks.
    for (unsigned part = 0; part < 4; ++part) {
        const char* p = ABlock + 16 * part;
        const __m128i v = Load16(p);
        const __m128i nul = _mm_cmpeq_epi8(v, zero), isLt = _mm_cmpeq_epi8(v, lt);
        const unsigned shift = 16 * part;
        m.Open |= Bits16(_mm_or_si128(isLt, nul)) << shift;
        m.Candidates |= Bits16(_mm_and_si128(isLt, Candidates16(p))) << shift;
        m.Close |= Bits16(_mm_or_si128(_mm_cmpeq_epi8(v, gt), nul)) << shift;
        m.DoubleQuote |= Bits16(_mm_cmpeq_epi8(v, dq)) << shift;
        m.SingleQuote |= Bits16(_mm_cmpeq_epi8(v, sq)) << shift;
    }
    return WithSpans(m);
}

// The target attribute lets single functions use AVX2 without building the whole file for it.
// BlockClassifier hands them out only after SimdLevelAvailable confirms the processor runs them.
#define VELDRIN_AVX2 __attribute__((target("avx2")))
VELDRIN_AVX2 uint64_t Bits32(__m256i AHits) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(AHits));
}

VELDRIN_AVX2 __m256i Load32(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VELDRIN_AVX2 __m256i IsFolded(__m256i v, char c) {
    return _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8(c));
}

// MayBeCandidate for 32 bytes from p.
VELDRIN_AVX2 __m256i Candidates32(const char* p) {
    const __m256i first = Load32(p + 1), second = Load32(p + 2);
    const __m256i letter =
        _mm256_or_si256(_mm256_or_si256(IsFolded(first, 't'), IsFolded(first, 'm')), IsFolded(first, 'l'));
    return _mm256_or_si256(letter, _mm256_and_si256(_mm256_cmpeq_epi8(first, _mm256_set1_epi8('/')), IsFolded(second, 'h')));
}

__attribute__((target("pclmul"))) uint64_t PrefixXorClmul(uint64_t x) {
    // A carry-less product with all ones sums (xor) every lower bit into each bit.
    const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
    // Only the low 64 bits of the product are kept; bit i there is the xor of bits 0..i of x, the
    // same result as PrefixXor.
    return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
}

// The target includes pclmul because the spans here come from PrefixXorClmul, not from the loop in
// PrefixXor.
__attribute__((target("avx2,pclmul"))) TDelimiterMasks ClassifyAvx2(const char* ABlock) {
    TDelimiterMasks m;
    const __m256i lt = _mm256_set1_epi8('<'), gt = _mm256_set1_epi8('>'), dq = _mm256_set1_epi8('"'),
                  sq = _mm256_set1_epi8('\''), zero = _mm256_setzero_si256();
    // Two 32-byte halves, shifted by 0 and 32.
    for (unsigned part = 0; part < 2; ++part) {
        const char* p = ABlock + 32 * part;
        const __m256i v = Load32(p);
        const __m256i nul = _mm256_cmpeq_epi8(v, zero), isLt = _mm256_cmpeq_epi8(v, lt);
        const unsigned shift = 32 * part;
        m.Open |= Bits32(_mm256_or_si256(isLt, nul)) << shift;
        m.Candidates |= Bits32(_mm256_and_si256(isLt, Candidates32(p))) << shift;
        m.Close |= Bits32(_mm256_or_si256(_mm256_cmpeq_epi8(v, gt), nul)) << shift;
        m.DoubleQuote |= Bits32(_mm256_cmpeq_epi8(v, dq)) << shift;
        m.SingleQuote |= Bits32(_mm256_cmpeq_epi8(v, sq)) << shift;
    }
    m.DoubleSpans = PrefixXorClmul(m.DoubleQuote);
    m.SingleSpans = PrefixXorClmul(m.SingleQuote);
    return m;
}

#define VELDRIN_AVX512 __attribute__((target("avx512bw,avx512f,pclmul")))
VELDRIN_AVX512 uint64_t IsFolded64(__m512i v, char c) {
    return _mm512_cmpeq_epi8_mask(_mm512_or_si512(v, _mm512_set1_epi8(0x20)), _mm512_set1_epi8(c));
}

// The comparisons give the masks themselves, 64 bytes at once.
VELDRIN_AVX512 TDelimiterMasks ClassifyAvx512(const char* ABlock) {
    TDelimiterMasks m;
    // The loads at ABlock + 1 and ABlock + 2 read up to byte 65, which is the lookahead.
    const __m512i v = _mm512_loadu_si512(ABlock), first = _mm512_loadu_si512(ABlock + 1),
                  second = _mm512_loadu_si512(ABlock + 2);
    const uint64_t nul = _mm512_cmpeq_epi8_mask(v, _mm512_setzero_si512());
    const uint64_t lt = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('<'));
    m.Open = lt | nul;
    m.Close = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('>')) | nul;
    m.DoubleQuote = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"'));
    m.SingleQuote = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\''));
    m.DoubleSpans = PrefixXorClmul(m.DoubleQuote);
    m.SingleSpans = PrefixXorClmul(m.SingleQuote);
    // Bit i of the comparisons on first and second describes bytes i + 1 and i + 2. So bit i lines
    // up with the '<' at byte i.
    const uint64_t letter = IsFolded64(first, 't') | IsFolded64(first, 'm') | IsFolded64(first, 'l');
    const uint64_t head = _mm512_cmpeq_epi8_mask(first, _mm512_set1_epi8('/')) & IsFolded64(second, 'h');
    // Only a '<' can be a candidate; a letter or "/h" after any other byte is dropped here.
    m.Candidates = lt & (letter | head);
    return m;
}

// The loop sits inside the AVX-512 function so the classification can be inlined with the same
// target.
VELDRIN_AVX512 void ClassifyBlocksAvx512(const char* ABytes, unsigned ACount, TDelimiterMasks* AMasks) {
    for (unsigned i = 0; i < ACount; ++i) AMasks[i] = ClassifyAvx512(ABytes + kScanBlockBytes * i);
}

// Within the AVX2 function the classification is inlined and its constants stay in registers.
__attribute__((target("avx2,pclmul"))) void ClassifyBlocksAvx2(const char* ABytes, unsigned ACount, TDelimiterMasks* AMasks) {
    for (unsigned i = 0; i < ACount; ++i) AMasks[i] = ClassifyAvx2(ABytes + kScanBlockBytes * i);
}
#endif

// Taking the classifier as a template argument fixes the call at compile time, so it can be
// inlined into the loop.
template <TDelimiterMasks (*Classify)(const char*)>
void ClassifyBlocks(const char* ABytes, unsigned ACount, TDelimiterMasks* AMasks) {
    for (unsigned i = 0; i < ACount; ++i) AMasks[i] = Classify(ABytes + kScanBlockBytes * i);
}

} // namespace

// On x86-64 SSE2 is always present; on other builds every vector level is unavailable.
bool SimdLevelAvailable(ESimdLevel ALevel) {
    switch (ALevel) {
#if VELDRIN_X86
    case ESimdLevel::Avx512:
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("pclmul");
    case ESimdLevel::Avx2: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
    case ESimdLevel::Sse2: return true;
#else
    case ESimdLevel::Avx512:
    case ESimdLevel::Avx2:
    case ESimdLevel::Sse2: return false;
#endif
    case ESimdLevel::Portable: return true;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// A function-local static is initialised once, on the first call, even with several threads. The
// levels are tried from fastest to slowest.
ESimdLevel BestSimdLevel() {
    static const ESimdLevel best = SimdLevelAvailable(ESimdLevel::Avx512) ? ESimdLevel::Avx512
                                   : SimdLevelAvailable(ESimdLevel::Avx2) ? ESimdLevel::Avx2
                                   : SimdLevelAvailable(ESimdLevel::Sse2) ? ESimdLevel::Sse2
                                                                          : ESimdLevel::Portable;
    return best;
}

TClassifyBlocks BlockClassifier(ESimdLevel ALevel) {
    // An unavailable level is turned away before the switch, so every case below only sees levels
    // this processor runs. The default covers Portable, and on other builds every level.
    if (!SimdLevelAvailable(ALevel)) return ClassifyBlocks<ClassifyPortable>;
    switch (ALevel) {
#if VELDRIN_X86
    case ESimdLevel::Avx512: return ClassifyBlocksAvx512;
    case ESimdLevel::Avx2: return ClassifyBlocksAvx2;
    case ESimdLevel::Sse2: return ClassifyBlocks<ClassifySse2>;
#endif
    default: return ClassifyBlocks<ClassifyPortable>;
    }
}

} // namespace veldrin
