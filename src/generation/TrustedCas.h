// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which CAs the URL check trusts: the system's, plus an optional extra bundle.
#include <curl/curl.h>

#include <string>

namespace veldrin {

// libcurl keeps a parsed CA store for later connections only when it reads one bundle file and no CA folder;
// parsing the system bundle anew costs over 100 ms per connection with OpenSSL 3, which every https test against
// an HTTP/1.1 server pays (its connection ends with each test). The system bundle and the system CA folder hold
// the same CAs, so the bundle alone is used whenever there is one.
class TTrustedCas {
public:
    // Raises Error when the extra file cannot be read, or the combined file cannot be written.
    explicit TTrustedCas(const std::string& extraCaFile);
    ~TTrustedCas();
    TTrustedCas(const TTrustedCas&) = delete;
    TTrustedCas& operator=(const TTrustedCas&) = delete;

    // Sets the CA options of a handle; false when curl refuses one.
    bool Apply(CURL* h) const;

private:
    std::string FCombinedFile;  // empty: curl's own bundle
    bool FBundleOnly = false;
};

} // namespace veldrin
