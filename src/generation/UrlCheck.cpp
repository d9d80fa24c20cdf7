#include "generation/UrlCheck.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/Text.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#if LIBCURL_VERSION_NUM < 0x075500
#error "libcurl 7.85 or newer is needed (CURLOPT_PROTOCOLS_STR)"
#endif

namespace veldrin {
namespace {

constexpr long kMaxRedirects = 10;

// curl_global_init once per process; cleaned up after every checker is gone (statics end in reverse order).
void EnsureCurlGlobal() {
    struct TCurlGlobal {
        TCurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
        ~TCurlGlobal() { curl_global_cleanup(); }
    };
    static TCurlGlobal global;
}

struct TCurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlDeleter>;

// The system's CA bundle file as libcurl was built to use it; empty when it uses none.
std::string SystemCaBundlePath() {
    TCurlHandle probe(curl_easy_init());
    char* path = nullptr;
    if (probe && curl_easy_getinfo(probe.get(), CURLINFO_CAINFO, &path) == CURLE_OK && path) return path;
    return "";
}

// Which CAs the handles trust. libcurl keeps a parsed CA store for later connections only when it reads one
// bundle file and no CA folder; parsing the system bundle anew costs over 100 ms per connection with OpenSSL 3,
// which every https test against an HTTP/1.1 server pays (its connection ends with each test). The system
// bundle and the system CA folder hold the same CAs, so the bundle alone is used whenever there is one.
class TTrustedCas {
public:
    explicit TTrustedCas(const std::string& extraCaFile) {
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
    ~TTrustedCas() {
        if (!FCombinedFile.empty()) ::unlink(FCombinedFile.c_str());
    }
    TTrustedCas(const TTrustedCas&) = delete;
    TTrustedCas& operator=(const TTrustedCas&) = delete;

    bool Apply(CURL* h) const {
        if (!FCombinedFile.empty() && curl_easy_setopt(h, CURLOPT_CAINFO, FCombinedFile.c_str()) != CURLE_OK)
            return false;
        return !FBundleOnly || curl_easy_setopt(h, CURLOPT_CAPATH, nullptr) == CURLE_OK;
    }

private:
    std::string FCombinedFile;  // empty: curl's own bundle
    bool FBundleOnly = false;
};

// Tells the transfer apart from a failed one after it was stopped on purpose at the first body byte.
struct TBodyStop {
    bool Stopped = false;
};

// Stops every transfer at its first body byte: the body is never read. curl hands over only the body of the
// final response (bodies of redirects it follows are skipped), so by now the final status line is known.
size_t StopAtBody(char*, size_t, size_t, void* user) {
    static_cast<TBodyStop*>(user)->Stopped = true;
    return 0;
}

bool StartsWithScheme(const std::string& url, std::string_view scheme) {
    return LowerAscii(std::string_view(url).substr(0, scheme.size())) == scheme;
}

} // namespace

struct TUrlChecker::TImpl {
    explicit TImpl(TUrlCheckSettings settings) : Settings(std::move(settings)), TrustedCas(Settings.ExtraCaFile) {}

    TUrlCheckSettings Settings;
    TTrustedCas TrustedCas;
    TCurlHandle Http;
    TCurlHandle Https;
    long Connections = 0;

    CURL* NewHandle(const char* protocols, const char* redirectProtocols) const {
        TCurlHandle handle(curl_easy_init());
        if (!handle) return nullptr;
        CURL* h = handle.get();
        // CURLOPT_NOSIGNAL stays off: with it curl would no longer shield the program from SIGPIPE when a server
        // drops a TLS connection (name lookups run in a thread, so no alarm signal is involved).
        bool ok = curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, Settings.ConnectTimeoutSeconds) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_TIMEOUT, Settings.RequestTimeoutSeconds) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_USERAGENT, Settings.UserAgent.c_str()) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
                  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, StopAtBody) == CURLE_OK && TrustedCas.Apply(h);
        return ok ? handle.release() : nullptr;
    }

    CURL* HttpHandle() {
        if (!Http) Http.reset(NewHandle("http", "http,https"));
        return Http.get();
    }

    // Opened by the first https test and kept, with its connections, until the checker ends.
    CURL* HttpsHandle() {
        if (!Https) {
            Https.reset(NewHandle("https", "https"));
            if (Https && curl_easy_setopt(Https.get(), CURLOPT_FOLLOWLOCATION, 1L) != CURLE_OK) Https.reset();
        }
        return Https.get();
    }

    // Runs the prepared request; the final status code, or 0 when the request failed.
    long Status(CURL* h) {
        TBodyStop stop;
        if (curl_easy_setopt(h, CURLOPT_WRITEDATA, &stop) != CURLE_OK) return 0;
        CURLcode rc = curl_easy_perform(h);
        long connects = 0;
        if (curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK) Connections += connects;
        if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && stop.Stopped)) return 0;
        long code = 0;
        return curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK ? code : 0;
    }

    bool HttpExists(const std::string& url, bool followRedirects) {
        CURL* h = HttpHandle();
        if (!h || curl_easy_setopt(h, CURLOPT_URL, url.c_str()) != CURLE_OK ||
            curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L) != CURLE_OK ||
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L) != CURLE_OK)
            return false;
        long status = Status(h);
        // Many servers refuse HEAD but serve the page: their answer to GET is the one that counts.
        if (status == 405 || status == 501) {
            status = curl_easy_setopt(h, CURLOPT_HTTPGET, 1L) == CURLE_OK ? Status(h) : 0;
        }
        return status == 200;
    }

    bool HttpsExists(const std::string& url) {
        CURL* h = HttpsHandle();
        if (!h || curl_easy_setopt(h, CURLOPT_URL, url.c_str()) != CURLE_OK) return false;
        return Status(h) == 200;
    }
};

TUrlChecker::TUrlChecker(TUrlCheckSettings settings) {
    EnsureCurlGlobal();
    FImpl = std::make_unique<TImpl>(std::move(settings));
}

TUrlChecker::~TUrlChecker() = default;

bool TUrlChecker::UrlExists(const std::string& AURL, bool AHandleRedirects) {
    if (StartsWithScheme(AURL, "https://")) return HttpsUrlExists(AURL);
    // Only web URLs are asked for: another scheme, or none, is not a page of the site.
    if (!StartsWithScheme(AURL, "http://")) return false;
    try {
        return FImpl->HttpExists(AURL, AHandleRedirects);
    } catch (...) {
        return false;
    }
}

bool TUrlChecker::HttpsUrlExists(const std::string& AURL) {
    try {
        return FImpl->HttpsExists(AURL);
    } catch (...) {
        return false;
    }
}

long TUrlChecker::ConnectionsOpened() const { return FImpl->Connections; }

TUrlChecker& DefaultUrlChecker() {
    static TUrlChecker checker;
    return checker;
}

bool UrlExists(const std::string& AURL, bool AHandleRedirects) {
    return DefaultUrlChecker().UrlExists(AURL, AHandleRedirects);
}

} // namespace veldrin
