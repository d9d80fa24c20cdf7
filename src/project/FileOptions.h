// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Per-file sitemap attributes of a project.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace veldrin {

class TSitemapProject;

class TFileOption {
public:
    TFileOption() = default;
    TFileOption(std::string AFileName, std::string APriority, std::string AChangefreq, std::string ALastmod,
                std::string APageTitle)
        : FileName(std::move(AFileName)), Priority(std::move(APriority)), Changefreq(std::move(AChangefreq)),
          Lastmod(std::move(ALastmod)), PageTitle(std::move(APageTitle)) {}

    std::string FileName;   // relative to the local folder, backslashes, no leading backslash
    std::string Priority;
    std::string Changefreq;
    std::string Lastmod;    // "yyyy-mm-dd" or empty
    std::string PageTitle;
};

class TFileOptions {
public:
    explicit TFileOptions(TSitemapProject& AOwner);
    ~TFileOptions();
    TFileOptions(const TFileOptions&) = delete;
    TFileOptions& operator=(const TFileOptions&) = delete;

    int Add(const std::string& AFileName, const std::string& APriority, const std::string& AChangefreq,
            const std::string& ALastmod, const std::string& APageTitle);
    void Clear();
    int Count() const { return static_cast<int>(FList.size()); }
    // Raises Error on an index outside 0..Count()-1.
    const TFileOption& Get(int Index) const;
    // First entry with this name (letter case ignored), else the history entry where it
    // applies, else the default entry. Never fails.
    const TFileOption& Get(const std::string& AFileName) const;

    const TFileOption& DefaultOption() const { return FDefaultOption; }
    const TFileOption* HistoryOption() const { return FHistoryOption.get(); }

private:
    friend class TSitemapProject;
    TSitemapProject& FOwner;
    std::vector<std::unique_ptr<TFileOption>> FList;
    // Folded file name -> position of its first entry, so a lookup costs one hash.
    std::unordered_map<std::string, size_t> FFirstIndex;
    TFileOption FDefaultOption;
    std::unique_ptr<TFileOption> FHistoryOption;
};

} // namespace veldrin
