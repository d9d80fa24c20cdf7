// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/TrustedCas.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/Text.h"
#include "generation/CurlHandles.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace veldrin {
namespace {

// The system's CA bundle file as libcurl was built to use it; empty when it uses none.
std::string SystemCaBundlePath() {
    TCurlHandle probe(curl_easy_init());
    char* path = nullptr;
    if (probe && curl_easy_getinfo(probe.get(), CURLINFO_CAINFO, &path) == CURLE_OK && path) return path;
    return "";
}

} // namespace

TTrustedCas::TTrustedCas(const std::string& extraCaFile) {
    const std::string system = SystemCaBundlePath();
    // Without a readable bundle, curl's CA folder (if any) stays in use.
    FBundleOnly = !system.empty() && ::access(system.c_str(), R_OK) == 0;
    if (extraCaFile.empty()) return;
    // The extra CAs are added to the system's: one combined file, kept while the checker lives.
    std::string combined = FBundleOnly ? ReadFileBytes(system) : std::string();
    if (!combined.empty() && combined.back() != '\n') combined += '\n';
    combined += ReadFileBytes(extraCaFile);
    std::string name = (std::filesystem::temp_directory_path() / "veldrin-ca-XXXXXX").string();
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw Error(fmt::format("Datei \"{}\" kann nicht erstellt werden. {}", name, SysErrorText(errno)));
    ::close(fd);
    try {
        WriteFileAtomic(name, combined);
    } catch (...) {
        ::unlink(name.c_str());
        throw;
    }
    FCombinedFile = name;
}

TTrustedCas::~TTrustedCas() {
    if (!FCombinedFile.empty()) ::unlink(FCombinedFile.c_str());
}

bool TTrustedCas::Apply(CURL* h) const {
    if (!FCombinedFile.empty() && curl_easy_setopt(h, CURLOPT_CAINFO, FCombinedFile.c_str()) != CURLE_OK)
        return false;
    return !FBundleOnly || curl_easy_setopt(h, CURLOPT_CAPATH, nullptr) == CURLE_OK;
}

} // namespace veldrin
