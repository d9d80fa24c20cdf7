// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: libcurl checks certificates with the system's TLS (schannel), which trusts the Windows certificate
// store, the user's and the machine's, as every other program there does. A CA file given to it replaces that
// store rather than adding to it, so extra CAs go into one combined file with the store's root certificates.
#include "generation/TrustedCas.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/RandomBytes.h"
#include "base/windows/WinApi.h"

#include <fmt/format.h>

#include <wincrypt.h>

#include <cerrno>
#include <filesystem>

namespace veldrin {
namespace {

// The root certificates the system trusts, as PEM text.
std::string SystemRootsPem() {
    const HCERTSTORE store = ::CertOpenSystemStoreW(0, L"ROOT");
    if (!store) throw Error("Die vertrauenswürdigen Stammzertifikate des Systems können nicht gelesen werden.");
    std::string pem;
    for (PCCERT_CONTEXT cert = ::CertEnumCertificatesInStore(store, nullptr); cert;
         cert = ::CertEnumCertificatesInStore(store, cert)) {
        DWORD size = 0;
        const DWORD flags = CRYPT_STRING_BASE64HEADER | CRYPT_STRING_NOCR;
        if (!::CryptBinaryToStringA(cert->pbCertEncoded, cert->cbCertEncoded, flags, nullptr, &size)) continue;
        std::string text(size, '\0');
        if (!::CryptBinaryToStringA(cert->pbCertEncoded, cert->cbCertEncoded, flags, text.data(), &size)) continue;
        text.resize(size);
        pem += text;
    }
    ::CertCloseStore(store, 0);
    return pem;
}

std::string CombinedFileName() {
    unsigned char bytes[8];
    if (!SystemRandomBytes(bytes, sizeof bytes))
        throw Error("Das System liefert keine Zufallszahlen für einen Dateinamen. " + SysErrorText(errno));
    std::string name = "veldrin-ca-";
    for (const unsigned char b : bytes) name += fmt::format("{:02x}", b);
    return Utf8((std::filesystem::temp_directory_path() / Wide(name + ".pem")).wstring());
}

} // namespace

TTrustedCas::TTrustedCas(const std::string& extraCaFile) {
    if (extraCaFile.empty()) return;
    std::string combined = SystemRootsPem();
    if (!combined.empty() && combined.back() != '\n') combined += '\n';
    combined += ReadFileBytes(extraCaFile);
    std::string name = CombinedFileName();
    while (!CreateFileExclusive(name, combined)) name = CombinedFileName();
    FCombinedFile = name;
}

TTrustedCas::~TTrustedCas() {
    if (!FCombinedFile.empty()) ::DeleteFileW(WidePath(FCombinedFile).c_str());
}

bool TTrustedCas::Apply(CURL* h) const {
    return FCombinedFile.empty() || curl_easy_setopt(h, CURLOPT_CAINFO, FCombinedFile.c_str()) == CURLE_OK;
}

} // namespace veldrin
