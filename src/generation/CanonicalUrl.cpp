// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/CanonicalUrl.h"

#include "base/Text.h"

#include <algorithm>
#include <optional>

namespace veldrin {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A URL reference in its five parts; an absent part differs from an empty one ("a?" has an empty query, "a" none).
struct TUrlParts {
    std::optional<std::string> Scheme;
    std::optional<std::string> Authority;
    std::string Path;
    std::optional<std::string> Query;
    std::optional<std::string> Fragment;
};

// An authority "userinfo@host:port"; UserInfo keeps its '@'.
struct TAuthorityParts {
    std::string UserInfo;
    std::string Host;
    std::string Port;
};

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return IsDigit(c) ? c - '0' : (LowerAsciiChar(c) - 'a' + 10); }
bool IsUnreserved(char c) {
    return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
// What may stand unencoded in a path or a query: unreserved characters, sub-delimiters, ':', '@', '/', '?'.
bool IsPlainUrlChar(char c) {
    return IsUnreserved(c) || std::string_view("!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
}

bool IsScheme(std::string_view AText) {
    if (AText.empty() || !IsAlpha(AText[0])) return false;
    for (char c : AText)
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// Splits as the regular expression of RFC 3986, appendix B, with a scheme only where its syntax allows one
// ("1a:b" and "a b:c" are relative paths).
TUrlParts SplitUrl(std::string_view AUrl) {
    TUrlParts parts;
    std::string_view rest = AUrl;
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
        parts.Fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const size_t question = rest.find('?'); question != std::string_view::npos) {
        parts.Query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (const size_t colon = rest.find(':'); colon != std::string_view::npos && IsScheme(rest.substr(0, colon))) {
        parts.Scheme = std::string(rest.substr(0, colon));
        rest = rest.substr(colon + 1);
    }
    if (rest.starts_with("//")) {
        const size_t end = std::min(rest.find('/', 2), rest.size());
        parts.Authority = std::string(rest.substr(2, end - 2));
        rest = rest.substr(end);
    }
    parts.Path = std::string(rest);
    return parts;
}

std::string JoinUrl(const TUrlParts& AParts) {
    std::string url;
    if (AParts.Scheme) url += *AParts.Scheme + ":";
    if (AParts.Authority) url += "//" + *AParts.Authority;
    url += AParts.Path;
    if (AParts.Query) url += "?" + *AParts.Query;
    if (AParts.Fragment) url += "#" + *AParts.Fragment;
    return url;
}

TAuthorityParts SplitAuthority(std::string_view AAuthority) {
    TAuthorityParts parts;
    const size_t at = AAuthority.rfind('@');
    if (at != std::string_view::npos) {
        parts.UserInfo = std::string(AAuthority.substr(0, at + 1));
        AAuthority.remove_prefix(at + 1);
    }
    // The colon of a port stands after an IPv6 literal's closing bracket.
    const size_t colon = AAuthority.rfind(':');
    const size_t bracket = AAuthority.rfind(']');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        parts.Port = std::string(AAuthority.substr(colon + 1));
        AAuthority = AAuthority.substr(0, colon);
    }
    parts.Host = std::string(AAuthority);
    return parts;
}

void DropLastSegment(std::string& APath) {
    const size_t slash = APath.rfind('/');
    APath.erase(slash == std::string::npos ? 0 : slash);
}

// RFC 3986, 5.2.4.
std::string RemoveDotSegments(std::string_view AInput) {
    std::string output;
    while (!AInput.empty()) {
        if (AInput.starts_with("../")) {
            AInput.remove_prefix(3);
        } else if (AInput.starts_with("./") || AInput.starts_with("/./")) {
            AInput.remove_prefix(2);
        } else if (AInput == "/.") {
            AInput = "/";
        } else if (AInput.starts_with("/../")) {
            AInput.remove_prefix(3);
            DropLastSegment(output);
        } else if (AInput == "/..") {
            AInput = "/";
            DropLastSegment(output);
        } else if (AInput == "." || AInput == "..") {
            AInput = {};
        } else {
            const size_t end = std::min(AInput.find('/', 1), AInput.size());
            output += AInput.substr(0, end);
            AInput.remove_prefix(end);
        }
    }
    return output;
}

// RFC 3986, 5.2.3.
std::string MergePaths(const TUrlParts& ABase, const std::string& ARefPath) {
    if (ABase.Authority && ABase.Path.empty()) return "/" + ARefPath;
    const size_t slash = ABase.Path.rfind('/');
    return slash == std::string::npos ? ARefPath : ABase.Path.substr(0, slash + 1) + ARefPath;
}

void AppendEscaped(std::string& AOut, unsigned char AByte) {
    AOut += '%';
    AOut += kHexDigits[AByte >> 4];
    AOut += kHexDigits[AByte & 0x0F];
}

// A '%' with two hex digits at AAt.
bool IsEscapeAt(std::string_view AText, size_t AAt) {
    return AText[AAt] == '%' && AAt + 2 < AText.size() && IsHexDigit(AText[AAt + 1]) && IsHexDigit(AText[AAt + 2]);
}
unsigned char EscapedByteAt(std::string_view AText, size_t AAt) {
    return static_cast<unsigned char>(HexValue(AText[AAt + 1]) * 16 + HexValue(AText[AAt + 2]));
}

// Decodes percent-encoded unreserved characters and writes the other hex digits upper case. With AEncodeOthers,
// bytes that may not stand in a path or query (non-ASCII, space, '[', a '%' without two hex digits) are encoded
// as the sitemap encodes them.
std::string NormalizePercent(std::string_view AText, bool AEncodeOthers) {
    std::string out;
    for (size_t i = 0; i < AText.size(); ++i) {
        const char c = AText[i];
        if (IsEscapeAt(AText, i)) {
            const unsigned char byte = EscapedByteAt(AText, i);
            if (IsUnreserved(static_cast<char>(byte))) out += static_cast<char>(byte);
            else AppendEscaped(out, byte);
            i += 2;
        } else if (!AEncodeOthers || IsPlainUrlChar(c)) {
            out += c;
        } else {
            AppendEscaped(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

std::string DecodePercent(std::string_view AText) {
    std::string out;
    for (size_t i = 0; i < AText.size(); ++i) {
        if (IsEscapeAt(AText, i)) {
            out += static_cast<char>(EscapedByteAt(AText, i));
            i += 2;
        } else {
            out += AText[i];
        }
    }
    return out;
}

// Letters lower case, the hex digits of percent-encodings left as they are.
std::string LowerOutsideEscapes(std::string AText) {
    for (size_t i = 0; i < AText.size(); ++i) {
        if (AText[i] == '%') i += 2;
        else AText[i] = LowerAsciiChar(AText[i]);
    }
    return AText;
}

std::string_view DefaultPort(std::string_view AScheme) {
    if (AScheme == "http") return "80";
    if (AScheme == "https") return "443";
    return {};
}

std::string NormalizeAuthority(std::string_view AAuthority, std::string_view AScheme) {
    TAuthorityParts parts = SplitAuthority(AAuthority);
    while (parts.Port.size() > 1 && parts.Port.front() == '0') parts.Port.erase(0, 1);
    std::string authority = NormalizePercent(parts.UserInfo, false);
    authority += LowerOutsideEscapes(NormalizePercent(parts.Host, false));
    if (!parts.Port.empty() && parts.Port != DefaultPort(AScheme)) authority += ":" + parts.Port;
    return authority;
}

bool IsWebScheme(std::string_view AScheme) { return AScheme == "http" || AScheme == "https"; }

// The href as a browser takes it: no surrounding white space or control characters, no tabs or line breaks
// inside; bytes that are not UTF-8 read as Windows-1252, as the page texts are.
std::string CleanHref(std::string_view AHref) {
    while (!AHref.empty() && static_cast<unsigned char>(AHref.front()) <= ' ') AHref.remove_prefix(1);
    while (!AHref.empty() && static_cast<unsigned char>(AHref.back()) <= ' ') AHref.remove_suffix(1);
    std::string href;
    for (char c : AHref)
        if (c != '\t' && c != '\n' && c != '\r') href += c;
    return IsWellFormedUtf8(href) ? href : Cp1252ToUtf8(href);
}

// A normalised URL whose last path segment is an index file name, with that name dropped: the folder's URL.
std::string FolderForm(const std::string& ANormalizedUrl,
                       const std::function<bool(std::string_view AFileName)>& AIsIndexName) {
    TUrlParts parts = SplitUrl(ANormalizedUrl);
    const size_t slash = parts.Path.rfind('/');
    if (slash == std::string::npos || !AIsIndexName) return ANormalizedUrl;
    const std::string name = DecodePercent(std::string_view(parts.Path).substr(slash + 1));
    if (name.empty() || !AIsIndexName(name)) return ANormalizedUrl;
    parts.Path.erase(slash + 1);
    return JoinUrl(parts);
}

} // namespace

std::string ResolveUrl(const std::string& ABase, const std::string& AHref) {
    const TUrlParts ref = SplitUrl(AHref);
    if (ref.Scheme) {
        TUrlParts target = ref;
        target.Path = RemoveDotSegments(ref.Path);
        return JoinUrl(target);
    }
    const TUrlParts base = SplitUrl(ABase);
    TUrlParts target;
    target.Scheme = base.Scheme;
    target.Fragment = ref.Fragment;
    if (ref.Authority) {
        target.Authority = ref.Authority;
        target.Path = RemoveDotSegments(ref.Path);
        target.Query = ref.Query;
        return JoinUrl(target);
    }
    target.Authority = base.Authority;
    if (ref.Path.empty()) {
        target.Path = base.Path;
        target.Query = ref.Query ? ref.Query : base.Query;
    } else {
        target.Path = RemoveDotSegments(ref.Path.starts_with('/') ? ref.Path : MergePaths(base, ref.Path));
        target.Query = ref.Query;
    }
    return JoinUrl(target);
}

std::string NormalizeUrl(const std::string& AUrl) {
    TUrlParts parts = SplitUrl(AUrl);
    if (parts.Scheme) parts.Scheme = LowerAscii(*parts.Scheme);
    if (parts.Authority) parts.Authority = NormalizeAuthority(*parts.Authority, parts.Scheme.value_or(""));
    parts.Path = NormalizePercent(parts.Path, true);
    // Decoding may have turned "%2E" into a dot segment.
    if (parts.Path.starts_with('/')) parts.Path = RemoveDotSegments(parts.Path);
    if (parts.Authority && parts.Path.empty()) parts.Path.push_back('/');
    if (parts.Query) parts.Query = NormalizePercent(*parts.Query, true);
    parts.Fragment.reset();
    return JoinUrl(parts);
}

std::string SamePageUrl(const std::string& ABase, std::string_view AHref,
                        const std::function<bool(std::string_view AFileName)>& AIsIndexName) {
    return FolderForm(NormalizeUrl(ResolveUrl(ABase, CleanHref(AHref))), AIsIndexName);
}

TCanonicalVerdict JudgeCanonical(const std::string& APageUrl, const std::string& AOwnFileUrl, const std::string& AHref,
                                 const std::string& AProjectUrl,
                                 const std::function<bool(std::string_view AFileName)>& AIsIndexName) {
    using EKind = TCanonicalVerdict::EKind;
    const std::string href = CleanHref(AHref);
    if (href.empty()) return {};
    const std::string target = ResolveUrl(APageUrl, href);
    const TUrlParts parts = SplitUrl(target);
    const std::string scheme = LowerAscii(parts.Scheme.value_or(""));
    // A file: URL left by a documentation build, a javascript: link: no address on the web, nothing to judge.
    if (!IsWebScheme(scheme) && scheme != LowerAscii(SplitUrl(AProjectUrl).Scheme.value_or(""))) return {};
    // "http:x" names no server: a broken link, ignored as search engines ignore it.
    if (IsWebScheme(scheme) && SplitAuthority(parts.Authority.value_or("")).Host.empty()) return {};
    const std::string canonical = NormalizeUrl(target);
    const std::string page = NormalizeUrl(APageUrl);
    if (canonical == page) return {};
    if (!AOwnFileUrl.empty() && canonical == NormalizeUrl(AOwnFileUrl)) return {EKind::ListAs, AOwnFileUrl};
    if (FolderForm(canonical, AIsIndexName) == FolderForm(page, AIsIndexName)) return {};
    return {EKind::LeaveOut, target};
}

} // namespace veldrin
