// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads INI data files: section and key names ignore letter case; the text is decoded by its
// byte-order mark, else as UTF-8 when valid, else as Windows-1252.
#include <memory>
#include <string>

namespace veldrin {

class TSiteFolder;

class TIniFile {
public:
    // An unreadable file reads as empty; one that is no regular file or larger than kMaxInputFileBytes
    // raises InputRefusedError naming it.
    explicit TIniFile(const std::string& AFileName);
    // The same for a data file of a site, opened inside it: one that leads out of it now reads as empty.
    TIniFile(const std::string& AFileName, const TSiteFolder& ASite);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    std::string ReadString(const std::string& ASection, const std::string& AKey) const;

private:
    template <typename TReader> void Load(const TReader& AReadBytes);

    struct TData;
    std::unique_ptr<TData> FData;
};

} // namespace veldrin
