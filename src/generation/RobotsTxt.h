// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of a site's robots.txt for one crawler, and whether they let a search engine fetch a URL.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

inline constexpr size_t kMaxRobotsTxtBytes = 500 * 1024;   // what is parsed at most

// The agent whose group decides when the settings name none.
inline constexpr const char* DefaultRobotsAgent = "*";

struct TRobotsRule {
    bool Allow = false;
    std::string Path;   // the rule's value as written
    int Line = 0;       // 1-based line in robots.txt
};

class TRobotsTxt {
public:
    TRobotsTxt() = default;   // no robots.txt: everything allowed
    // Parses the first kMaxRobotsTxtBytes of AText and keeps the rules of the group(s) for AAgent (its product
    // token, compared case-blind), else those of "*". A line cut off by that bound is not read.
    TRobotsTxt(std::string_view AText, const std::string& AAgent);
    // The rule that disallows the URL path APath (from '/', with query, percent-encoded as in sitemap.xml), or none.
    std::optional<TRobotsRule> DisallowedBy(const std::string& APath) const;
    // True when no rule applies: every URL is allowed.
    bool Empty() const { return FRules.empty(); }

private:
    struct TCompiledRule {
        TRobotsRule Rule;
        std::string Pattern;   // in the form paths are compared in; '*' any sequence, a final '$' the end
    };
    std::vector<TCompiledRule> FRules;
};

// Reads `robots.txt` of the local folder when the project URL is a host root (scheme://host[:port]/ with nothing
// after the slash) and the file is a regular file inside the folder; else an empty TRobotsTxt. Errors reading it:
// empty, no failure.
TRobotsTxt RobotsTxtOfSite(const std::string& ALocalFolder, const std::string& AProjectUrl, const std::string& AAgent);

// The agent of the settings (Options/RobotsAgent): ASetting without surrounding blanks, "*" when that is empty.
std::string RobotsAgentOf(std::string_view ASetting);

} // namespace veldrin
