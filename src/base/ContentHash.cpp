// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ContentHash.h"

#include "base/Files.h"

#include <cerrno>
#include <unistd.h>

namespace veldrin {

std::uint64_t Fnv1a64(std::string_view ABytes, std::uint64_t AHash) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    for (const char c : ABytes) {
        // The byte goes in as unsigned char, so bytes above 127 are not sign-extended into the
        // upper bits; the multiply wraps modulo 2^64.
        AHash ^= static_cast<unsigned char>(c);
        AHash *= kPrime;
    }
    return AHash;
}

std::optional<std::uint64_t> HashOfFile(const std::filesystem::path& APath, std::uint64_t AExpectedSize) {
    int error = 0;
    struct stat st {};
    TFileHandle fd = OpenRegularFile(APath, error, &st);
    // A file whose size from stat differs from the expected one is refused before a single byte is
    // read.
    if (error != 0 || static_cast<std::uint64_t>(st.st_size) != AExpectedSize) return std::nullopt;
    std::uint64_t hash = kFnvOffsetBasis, bytes = 0;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        // A read cut short by a signal is retried; any other read failure gives nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes += static_cast<std::uint64_t>(n);
        if (bytes > AExpectedSize) return std::nullopt;  // grew while it was read
        hash = Fnv1a64({buffer, static_cast<size_t>(n)}, hash);
    }
    // Fewer bytes than expected mean the file shrank while it was read.
    if (bytes != AExpectedSize) return std::nullopt;
    return hash;
}

} // namespace veldrin
