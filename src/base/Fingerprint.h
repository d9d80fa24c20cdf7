// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 64-bit fingerprint of a file's content (XXH3): tells a copied or touched file from an edited one, fast
// enough to take of every file a run lists. It guards against changes, not against forgery.
#include <cstdint>
#include <string_view>

#include <xxhash.h>

namespace veldrin {

// Fed piece by piece; the pieces fingerprint as their concatenation.
class TFingerprint {
public:
    TFingerprint();
    ~TFingerprint();
    TFingerprint(const TFingerprint&) = delete;
    TFingerprint& operator=(const TFingerprint&) = delete;

    void Feed(std::string_view ABytes);
    std::uint64_t Value() const;

private:
    XXH3_state_t* FState;
};

std::uint64_t FingerprintOf(std::string_view ABytes);

} // namespace veldrin
