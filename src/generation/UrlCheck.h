#pragma once
// Asks the web server whether a URL exists: a plain yes or no, any failure means no.
#include "base/Constants.h"

#include <memory>
#include <string>

namespace veldrin {

struct TUrlCheckSettings {
    long ConnectTimeoutSeconds = UrlConnectTimeoutSeconds;
    long RequestTimeoutSeconds = UrlRequestTimeoutSeconds;
    std::string ExtraCaFile;    // an additional trusted CA bundle (PEM), added to the system's trusted CAs
    std::string UserAgent = ProductName;
};

// Keeps one connection cache for http and one for https, so the tests of a run reuse their connections.
class TUrlChecker {
public:
    // Raises Error when ExtraCaFile is given but cannot be read.
    explicit TUrlChecker(TUrlCheckSettings settings = {});
    ~TUrlChecker();
    TUrlChecker(const TUrlChecker&) = delete;
    TUrlChecker& operator=(const TUrlChecker&) = delete;

    // True only when the server answers 200. "https://" (any letter case) goes through HttpsUrlExists; other
    // http URLs are asked with HEAD, following redirects only when AHandleRedirects. Never raises.
    bool UrlExists(const std::string& AURL, bool AHandleRedirects);
    // GET without reading the body, following up to 10 redirects to https URLs; true when the final status is 200.
    bool HttpsUrlExists(const std::string& AURL);
    // Connections opened so far, for measurements.
    long ConnectionsOpened() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The process-wide checker, created on first use and kept until the program ends.
TUrlChecker& DefaultUrlChecker();
bool UrlExists(const std::string& AURL, bool AHandleRedirects);

} // namespace veldrin
