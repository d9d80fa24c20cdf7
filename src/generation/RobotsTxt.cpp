// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/RobotsTxt.h"

#include "base/Files.h"
#include "base/SiteFolder.h"
#include "base/Text.h"
#include "generation/RobotsPattern.h"

#include <unistd.h>

#include <cerrno>

namespace veldrin {
namespace {

std::string_view Trimmed(std::string_view AText) {
    while (!AText.empty() && (AText.front() == ' ' || AText.front() == '\t')) AText.remove_prefix(1);
    while (!AText.empty() && (AText.back() == ' ' || AText.back() == '\t')) AText.remove_suffix(1);
    return AText;
}

// The name up to the first character that cannot be part of a product token.
std::string_view ProductToken(std::string_view AName) {
    size_t n = 0;
    while (n < AName.size() && ((AName[n] >= 'A' && AName[n] <= 'Z') || (AName[n] >= 'a' && AName[n] <= 'z') ||
                                AName[n] == '_' || AName[n] == '-'))
        ++n;
    return AName.substr(0, n);
}

// What is parsed: at most the bound, without a last line that the bound cut, and without a byte-order mark.
std::string_view ParsedPart(std::string_view AText) {
    if (AText.size() > kMaxRobotsTxtBytes) {
        const bool lineEndsThere = AText[kMaxRobotsTxtBytes] == '\n' || AText[kMaxRobotsTxtBytes] == '\r';
        AText = AText.substr(0, kMaxRobotsTxtBytes);
        const size_t lineEnd = lineEndsThere ? AText.size() - 1 : AText.find_last_of("\r\n");
        AText = AText.substr(0, lineEnd == std::string_view::npos ? 0 : lineEnd + 1);
    }
    if (AText.starts_with("\xEF\xBB\xBF")) AText.remove_prefix(3);
    return AText;
}

// One record of a line: key and value without comment and surrounding blanks; no key for a line without ':'.
struct TRecord {
    std::string_view Key;
    std::string_view Value;
};

TRecord RecordOf(std::string_view ALine) {
    ALine = ALine.substr(0, ALine.find('#'));
    const size_t colon = ALine.find(':');
    if (colon == std::string_view::npos) return {};
    return {Trimmed(ALine.substr(0, colon)), Trimmed(ALine.substr(colon + 1))};
}

// Walks the groups: a run of user-agent lines opens one, its allow and disallow lines follow.
class TGroupReader {
public:
    explicit TGroupReader(std::string_view AAgentToken) : FAgentToken(AAgentToken) {}

    void UserAgent(std::string_view AValue) {
        if (!FInAgentLines) FForAgent = FForStar = false;
        FInAgentLines = true;
        if (AValue.substr(0, AValue.find_first_of(" \t")) == "*") {
            FForStar = true;
        } else if (!FAgentToken.empty() && SameAsciiIgnoreCase(ProductToken(AValue), FAgentToken)) {
            FForAgent = true;
            FAgentHasGroup = true;
        }
    }

    void Rule(bool AAllow, std::string_view AValue, int ALine) {
        FInAgentLines = false;
        if (AValue.empty()) return;   // an empty pattern matches nothing
        const TRobotsRule rule{AAllow, std::string(AValue), ALine};
        if (FForAgent) FAgentRules.push_back(rule);
        if (FForStar) FStarRules.push_back(rule);
    }

    // The agent's own groups, merged; else those of "*".
    std::vector<TRobotsRule> Rules() { return FAgentHasGroup ? std::move(FAgentRules) : std::move(FStarRules); }

private:
    std::string_view FAgentToken;
    bool FInAgentLines = false;
    bool FForAgent = false;
    bool FForStar = false;
    bool FAgentHasGroup = false;
    std::vector<TRobotsRule> FAgentRules, FStarRules;
};

bool IsHostRoot(std::string_view AUrl) {
    const size_t schemeEnd = AUrl.find("://");
    if (schemeEnd == 0 || schemeEnd == std::string_view::npos) return false;
    const std::string_view rest = AUrl.substr(schemeEnd + 3);
    const size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    if (authority.empty() || authority.find_first_of("?#") != std::string_view::npos) return false;
    return slash == std::string_view::npos || slash + 1 == rest.size();
}

// The first bytes of the site's robots.txt, one more than is parsed, so that a cut can be seen; nothing when
// there is no regular file inside the folder or it cannot be read.
std::string RobotsTxtBytes(const std::string& ALocalFolder) {
    const TSiteFolder site(ALocalFolder);
    if (!site.IsOpen()) return {};
    int error = 0;
    const TFileHandle fd = RegularInput(TFileHandle(site.Open("robots.txt", kInputOpenFlags)), error);
    if (error != 0) return {};
    std::string bytes(kMaxRobotsTxtBytes + 1, '\0');
    size_t used = 0;
    while (used < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {};
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    bytes.resize(used);
    return bytes;
}

} // namespace

TRobotsTxt::TRobotsTxt(std::string_view AText, const std::string& AAgent) {
    TGroupReader groups(ProductToken(Trimmed(AAgent)));
    const std::vector<std::string> lines = SplitLines(ParsedPart(AText));
    for (size_t i = 0; i < lines.size(); ++i) {
        const TRecord record = RecordOf(lines[i]);
        if (SameAsciiIgnoreCase(record.Key, "user-agent"))
            groups.UserAgent(record.Value);
        else if (SameAsciiIgnoreCase(record.Key, "allow") || SameAsciiIgnoreCase(record.Key, "disallow"))
            groups.Rule(SameAsciiIgnoreCase(record.Key, "allow"), record.Value, static_cast<int>(i + 1));
    }
    for (TRobotsRule& rule : groups.Rules()) {
        std::string pattern = RobotsComparisonPattern(rule.Path);
        FRules.push_back({std::move(rule), std::move(pattern)});
    }
}

std::optional<TRobotsRule> TRobotsTxt::DisallowedBy(const std::string& APath) const {
    const std::string path = RobotsComparisonPath(APath);
    if (path == "/robots.txt") return std::nullopt;   // always open to crawlers
    const TCompiledRule* best = nullptr;
    for (const TCompiledRule& rule : FRules) {
        if (!RobotsPatternMatches(rule.Pattern, path)) continue;
        // The longest pattern decides; of two as long, an Allow.
        if (!best || rule.Pattern.size() > best->Pattern.size() ||
            (rule.Pattern.size() == best->Pattern.size() && rule.Rule.Allow && !best->Rule.Allow))
            best = &rule;
    }
    if (!best || best->Rule.Allow) return std::nullopt;
    return best->Rule;
}

TRobotsTxt RobotsTxtOfSite(const std::string& ALocalFolder, const std::string& AProjectUrl, const std::string& AAgent) {
    if (!IsHostRoot(AProjectUrl)) return {};
    return TRobotsTxt(RobotsTxtBytes(ALocalFolder), AAgent);
}

std::string RobotsAgentOf(std::string_view ASetting) {
    const std::string_view agent = Trimmed(ASetting);
    return agent.empty() ? DefaultRobotsAgent : std::string(agent);
}

} // namespace veldrin
