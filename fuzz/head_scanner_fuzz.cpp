// SPDX-License-Identifier: GPL-3.0-or-later
// The block scanner, at every level this processor has, gives the result of the reference scanner (one
// delimiter search at a time), feed, redirect, canonical facts and language versions included, whether a page
// comes in one piece, cut at a block border or in chunks of any size.
#include "generation/page/HeadScanner.h"
#include "support/ReferenceHeadScanner.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace veldrin;

// Feeds the text in chunks of 1 to AMaxChunk bytes, drawn from a generator seeded by the text itself; a first
// chunk of AFirst bytes when given.
template <typename TScanner>
THeadInfo Scan(TScanner AScanner, std::string_view AText, size_t AMaxChunk, size_t AFirst = 0) {
    uint32_t state = static_cast<uint32_t>(AText.size()) * 2654435761u + (AText.empty() ? 0 : AText[0]);
    for (size_t pos = 0; pos < AText.size() && !AScanner.Done();) {
        state = state * 1664525u + 1013904223u;
        const size_t chunk = pos == 0 && AFirst ? AFirst : 1 + (state >> 24) % AMaxChunk;
        AScanner.Feed(AText.substr(pos, chunk));
        pos += chunk;
    }
    AScanner.Finish();
    return AScanner.Result();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const THeadInfo expected = Scan(test::TReferenceHeadScanner{}, text, size + 1, size);
    for (ESimdLevel level : {ESimdLevel::Portable, ESimdLevel::Sse2, ESimdLevel::Avx2, ESimdLevel::Avx512}) {
        if (!SimdLevelAvailable(level)) continue;
        const size_t border = size > 64 ? 64 * (1 + data[0] % (size / 64)) : 0;
        if (Scan(THeadScanner(level), text, size + 1, size) != expected || Scan(THeadScanner(level), text, 64) != expected ||
            Scan(THeadScanner(level), text, 200, border + data[size / 2] % 7) != expected)
            std::abort();
    }
    if (expected.Alternates.size() > kMaxAlternates || expected.Title.size() > kMaxTitleBytes ||
        expected.CanonicalHref.size() > kMaxTitleBytes)
        std::abort();
    // A feed has no head values.
    if (expected.IsFeed && (!expected.Title.empty() || expected.Robots != -1 || expected.IsRedirectPage ||
                            !expected.CanonicalHref.empty() || !expected.Alternates.empty()))
        std::abort();
    return 0;
}
