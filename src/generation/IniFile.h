#pragma once
// Reads INI data files: section and key names ignore letter case; the text is decoded by its
// byte-order mark, else as UTF-8 when valid, else as Windows-1252.
#include <memory>
#include <string>

namespace veldrin {

class TIniFile {
public:
    // An unreadable file reads as empty; one that is no regular file or larger than kMaxInputFileBytes
    // raises InputRefusedError naming it.
    explicit TIniFile(const std::string& AFileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    std::string ReadString(const std::string& ASection, const std::string& AKey) const;

private:
    struct TData;
    std::unique_ptr<TData> FData;
};

} // namespace veldrin
