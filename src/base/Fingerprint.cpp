// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Fingerprint.h"

#include <new>

namespace veldrin {

TFingerprint::TFingerprint() : FState(XXH3_createState()) {
    // XXH3_createState returns null when it cannot allocate; this becomes std::bad_alloc, reported
    // as out of memory. The reset must precede any update.
    if (!FState) throw std::bad_alloc();
    XXH3_64bits_reset(FState);
}

TFingerprint::~TFingerprint() { XXH3_freeState(FState); }

void TFingerprint::Feed(std::string_view ABytes) { XXH3_64bits_update(FState, ABytes.data(), ABytes.size()); }

std::uint64_t TFingerprint::Value() const { return XXH3_64bits_digest(FState); }

// Gives the same value as one TFingerprint fed the same bytes.
std::uint64_t FingerprintOf(std::string_view ABytes) { return XXH3_64bits(ABytes.data(), ABytes.size()); }

} // namespace veldrin
