// SPDX-License-Identifier: GPL-3.0-or-later
// The head scanner gives the same result, feed, redirect, canonical facts and language versions included, whether a page
// comes in one piece or in chunks of any size.
#include "generation/PageInspection.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const veldrin::THeadInfo whole = veldrin::ParseHtmlHead(text);

    // Chunk sizes from 1 to 64, drawn from a generator seeded by the input itself.
    uint32_t state = static_cast<uint32_t>(size) * 2654435761u + (size ? data[0] : 0);
    veldrin::THeadScanner scanner;
    for (size_t pos = 0; pos < text.size() && !scanner.Done();) {
        state = state * 1664525u + 1013904223u;
        size_t chunk = 1 + (state >> 24) % 64;
        scanner.Feed(text.substr(pos, chunk));
        pos += chunk;
    }
    scanner.Finish();
    const veldrin::THeadInfo& pieces = scanner.Result();
    if (pieces.Title != whole.Title || pieces.DateText != whole.DateText || pieces.Robots != whole.Robots ||
        pieces.Charset != whole.Charset || pieces.IsFeed != whole.IsFeed ||
        pieces.IsRedirectPage != whole.IsRedirectPage || pieces.CanonicalHref != whole.CanonicalHref ||
        pieces.Alternates != whole.Alternates || whole.Alternates.size() > veldrin::kMaxAlternates ||
        whole.Title.size() > veldrin::kMaxTitleBytes || whole.CanonicalHref.size() > veldrin::kMaxTitleBytes)
        std::abort();
    // A feed has no head values.
    if (whole.IsFeed &&
        (!whole.Title.empty() || whole.Robots != -1 || whole.IsRedirectPage || !whole.CanonicalHref.empty() ||
         !whole.Alternates.empty()))
        std::abort();
    return 0;
}
