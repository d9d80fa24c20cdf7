// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/notice/IndexNow.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "base/RandomBytes.h"
#include "base/SysErrorText.h"
#include "base/Text.h"
#include "generation/CurlFailure.h"
#include "generation/CurlHandles.h"
#include "generation/TrustedCas.h"
#include "generation/UrlCheck.h"
#include "generation/notice/KeptFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

namespace veldrin {
namespace {

// A key file holds 128 characters at most; anything much longer is no key file of ours.
constexpr std::size_t kMaxKeyFileBytes = 64u << 10;

struct TSlistDeleter {
    // Frees the whole list in one call, including headers appended after the first.
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using TCurlSlist = std::unique_ptr<curl_slist, TSlistDeleter>;

// A JSON string: quotes, backslashes and control characters escaped; text beyond ASCII stays UTF-8.
void AppendJsonString(std::string& AOut, std::string_view AText) {
    // Ill-formed UTF-8 is repaired first, so the body is always valid UTF-8 JSON.
    const std::string valid = IsWellFormedUtf8(AText) ? std::string(AText) : SanitizeUtf8(AText);
    AOut += '"';
    for (const char c : valid) {
        if (c == '"' || c == '\\') {
            AOut += '\\';
            AOut += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            AOut += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
            AOut += c;
        }
    }
    AOut += '"';
}

// Where the notice says the site is: its host, and the key file in the folder the site is published at.
struct TSite {
    std::string Host;
    std::string KeyLocation;
};

std::string UrlPart(CURLU* AUrl, CURLUPart APart) {
    char* part = nullptr;
    // Any failure, or a missing part, gives an empty string. The copy is made before curl's buffer
    // is freed.
    if (curl_url_get(AUrl, APart, &part, 0) != CURLUE_OK || !part) return "";
    std::string text(part);
    curl_free(part);
    return text;
}

// The key file is placed inside the site's path, for example a site path "/blog" with key K gives
// the location "/blog/K.txt" on the same host. Query and fragment are dropped. A URL curl refuses,
// or one without a host, gives none.
std::optional<TSite> SiteOf(const std::string& ASiteUrl, const std::string& AKey) {
    TCurlUrlHandle url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, ASiteUrl.c_str(), 0) != CURLUE_OK) return std::nullopt;
    TSite site{UrlPart(url.get(), CURLUPART_HOST), ""};
    std::string path = UrlPart(url.get(), CURLUPART_PATH);
    // A path without a trailing '/' is taken as a folder, so the key file lands inside it rather
    // than beside it.
    if (path.empty() || path.back() != '/') path += '/';
    path += AKey + ".txt";
    if (site.Host.empty() || curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
        return std::nullopt;
    // The whole URL is reassembled from the adjusted parts, keeping the scheme, host and port of
    // ASiteUrl.
    site.KeyLocation = UrlPart(url.get(), CURLUPART_URL);
    if (site.KeyLocation.empty()) return std::nullopt;
    return site;
}

// AFirst points to ACount consecutive URLs, so one batch is a slice of the caller's vector. The
// result has the form {"host":...,"key":...,"keyLocation":...,"urlList":[...]}.
std::string NoticeBody(const TSite& ASite, const std::string& AKey, const std::string* AFirst, std::size_t ACount) {
    std::string body = "{\"host\":";
    AppendJsonString(body, ASite.Host);
    body += ",\"key\":";
    AppendJsonString(body, AKey);
    body += ",\"keyLocation\":";
    AppendJsonString(body, ASite.KeyLocation);
    body += ",\"urlList\":[";
    for (std::size_t i = 0; i < ACount; ++i) {
        if (i > 0) body += ',';
        AppendJsonString(body, AFirst[i]);
    }
    return body += "]}";
}

// The answer's body is discarded. Reporting every byte as consumed keeps curl from aborting the
// transfer.
size_t IgnoreBody(char*, size_t size, size_t count, void*) { return size * count; }

// The answer to one notice: its HTTP status, or why there was none.
struct TAnswer {
    long Status = 0;
    std::string Reason;
};

// One POST; the handle keeps its connection for the next notice.
class TNoticeSender {
public:
    // Curl's global setup runs before any handle is made. If the header list, the handle or any
    // option fails, FReady stays false and every Post reports an internal error.
    explicit TNoticeSender(const std::string& AEndpoint) : FCas("") {
        EnsureCurlGlobal();
        FHeaders.reset(curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8"));
        // Sent at once: no wait for an interim answer before a large body.
        if (FHeaders) curl_slist_append(FHeaders.get(), "Expect:");
        FEasy.reset(curl_easy_init());
        FReady = FHeaders && FEasy && Setup(AEndpoint);
    }

    TAnswer Post(const std::string& ABody) {
        if (!FReady) return {0, "interner Fehler"};
        CURL* h = FEasy.get();
        // POSTFIELDS does not copy the body, which is safe here because ABody lives until
        // curl_easy_perform returns. The explicit size lets the body hold any bytes.
        if (curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ABody.size())) != CURLE_OK ||
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, ABody.c_str()) != CURLE_OK)
            return {0, "interner Fehler"};
        const CURLcode rc = curl_easy_perform(h);
        long status = 0;
        if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
        // Checked in order: a status that came with success wins. Next comes curl's reason for the
        // failure, if it has one. Then any status that arrived anyway. Last, the generic no-answer
        // text.
        if (rc == CURLE_OK && status > 0) return {status, ""};
        if (std::optional<std::string> reason = NoAnswerReason(rc)) return {0, std::move(*reason)};
        if (status > 0) return {status, ""};
        return {0, kNoHttpAnswer};
    }

private:
    bool Setup(const std::string& AEndpoint) {
        CURL* h = FEasy.get();
        // Only HTTP and HTTPS are allowed, the peer's certificate and host name are verified, and
        // both connecting and the whole request are bounded in time.
        return curl_easy_setopt(h, CURLOPT_URL, AEndpoint.c_str()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
               // A notice goes to the address configured, nowhere else.
               curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_HTTPHEADER, FHeaders.get()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, UrlConnectTimeoutSeconds) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_TIMEOUT, UrlRequestTimeoutSeconds) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_USERAGENT, ProductName) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, IgnoreBody) == CURLE_OK && FCas.Apply(h);
    }

    TTrustedCas FCas;
    TCurlSlist FHeaders;
    TCurlHandle FEasy;
    bool FReady = false;
};

// What a status that refuses a notice means.
std::string RefusalText(long AStatus) {
    switch (AStatus) {
    case 400: return "HTTP 400, ungültige Anfrage";
    case 403: return "HTTP 403, Schlüssel ungültig (Schlüsseldatei nicht gefunden oder anderer Inhalt)";
    case 422: return "HTTP 422, URLs gehören nicht zum Host oder der Schlüssel passt nicht";
    case 429: return "HTTP 429, zu viele Anfragen (Verdacht auf Spam), später erneut versuchen";
    default: return fmt::format("HTTP {}", AStatus);
    }
}

// The line of one notice; true in ATaken when the search engine took it.
std::string AnswerLine(const std::string& AServer, std::size_t ACount, const TAnswer& AAnswer, bool& ATaken) {
    // 200 and 202 both count as taken. 202 only says the key has not been checked yet.
    ATaken = AAnswer.Status == 200 || AAnswer.Status == 202;
    if (AAnswer.Status == 200) return fmt::format("IndexNow ({}): {} URL übermittelt", AServer, ACount);
    if (AAnswer.Status == 202)
        return fmt::format("IndexNow ({}): {} URL angenommen, der Schlüssel wird noch geprüft", AServer, ACount);
    // A status of 0 means no HTTP answer came, so the reason text is shown instead.
    const std::string why = AAnswer.Status > 0 ? RefusalText(AAnswer.Status) : AAnswer.Reason;
    return fmt::format("IndexNow ({}): {} URL nicht übermittelt: {}", AServer, ACount, why);
}

TIndexNowResult Refused(std::string AMessage) { return {false, std::move(AMessage)}; }

} // namespace

std::string MakeIndexNowKey() {
    // 16 random bytes, each written as two lower-case hex digits, give the 32-digit key.
    unsigned char bytes[16];
    if (!SystemRandomBytes(bytes, sizeof bytes))
        throw Error("Kein IndexNow-Schlüssel: Das System liefert keine Zufallszahlen. " + SysErrorText(errno));
    std::string key;
    for (const unsigned char b : bytes) key += fmt::format("{:02x}", b);
    return key;
}

bool IsIndexNowKey(std::string_view AKey) {
    // The length is checked first, then every character against the allowed set.
    return AKey.size() >= 8 && AKey.size() <= 128 && std::all_of(AKey.begin(), AKey.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
           });
}

bool WriteIndexNowKeyFile(const std::string& ALocalFolder, const std::string& AKey) {
    if (!IsIndexNowKey(AKey))
        throw Error(fmt::format("Der IndexNow-Schlüssel \"{}\" ist ungültig: erlaubt sind 8 bis 128 Zeichen aus "
                                "a-z, A-Z, 0-9 und \"-\".",
                                AKey));
    // The callback returns the key whatever the file holds now. The size limit bounds how much of
    // an existing file is considered.
    return KeepFile(ALocalFolder + AKey + ".txt", kMaxKeyFileBytes,
                    [&](const std::optional<std::string>&) { return AKey; });
}

TIndexNowResult NotifyIndexNow(const std::string& AEndpoint, const std::string& ASiteUrl, const std::string& AKey,
                               const std::vector<std::string>& AUrls, std::size_t ABatchSize) {
    // Without URLs the result is Ok with an empty message.
    if (AUrls.empty()) return {};
    if (!IsIndexNowKey(AKey)) return Refused(fmt::format("IndexNow: Der Schlüssel \"{}\" ist ungültig.", AKey));
    const std::optional<TSite> site = SiteOf(ASiteUrl, AKey);
    if (!site) return Refused(fmt::format("IndexNow: Die Adresse \"{}\" ist keine gültige URL.", ASiteUrl));
    // A batch size of 0 becomes 1, and one above kIndexNowMaxBatch is cut down to it.
    const std::size_t batch = std::clamp<std::size_t>(ABatchSize, 1, kIndexNowMaxBatch);
    const std::string server = ServerOfUrl(AEndpoint);
    TNoticeSender sender(AEndpoint);
    TIndexNowResult result;
    // For example, 25 URLs in batches of 10 go out as 10, 10 and 5, each from the index first.
    for (std::size_t first = 0; first < AUrls.size(); first += batch) {
        const std::size_t count = std::min(batch, AUrls.size() - first);
        bool taken = false;
        // Lines are joined with CR LF, with none before the first.
        if (!result.Message.empty()) result.Message += "\r\n";
        result.Message += AnswerLine(server, count, sender.Post(NoticeBody(*site, AKey, &AUrls[first], count)), taken);
        if (taken) continue;
        // After the first refusal Ok is false. With 25 URLs in batches of 10 and the second notice
        // refused, first + count is 20, so "5 weitere URL nicht gesendet" is added.
        result.Ok = false;
        if (first + count < AUrls.size())
            result.Message += fmt::format("\r\nIndexNow ({}): {} weitere URL nicht gesendet", server,
                                          AUrls.size() - first - count);
        break;
    }
    return result;
}

} // namespace veldrin
