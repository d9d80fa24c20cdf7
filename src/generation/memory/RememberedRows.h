// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of a memory as loaded for a run: fixed values per row, the texts of all rows in large blocks, so that a
// site of a million files costs about a quarter of what a record of strings per file would.
#include "generation/memory/RememberedFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

class TRememberedRows {
public:
    enum ETextField { kPath, kTitle, kCanonical, kMetaDate, kLastmod, kUrl, kAlternates, kTextFields };
    using TTexts = std::array<std::string_view, kTextFields>;

    void Reserve(size_t ARows) { FRows.reserve(ARows); }
    // Copies the row: its texts (the language versions as AlternatesText gives them) and its other values.
    void Add(const TTexts& ATexts, const TFileStamp& AStamp, std::uint64_t AFingerprint, bool AIsIndex, bool AIsFeed,
             bool AIsRedirectPage);
    void Clear();

    size_t Count() const { return FRows.size(); }
    std::string_view Text(size_t ARow, ETextField AField) const;
    std::string_view Path(size_t ARow) const { return Text(ARow, kPath); }
    std::string_view Url(size_t ARow) const { return Text(ARow, kUrl); }
    std::string_view Lastmod(size_t ARow) const { return Text(ARow, kLastmod); }
    const TFileStamp& Stamp(size_t ARow) const { return FRows[ARow].Stamp; }
    std::uint64_t Fingerprint(size_t ARow) const { return FRows[ARow].Fingerprint; }
    // The row as a whole record.
    TRememberedFile File(size_t ARow) const;
    THeadFacts Facts(size_t ARow) const;
    bool IsIndex(size_t ARow) const { return (FRows[ARow].Flags & kIsIndex) != 0; }
    bool IsFeed(size_t ARow) const { return (FRows[ARow].Flags & kIsFeed) != 0; }
    bool IsRedirectPage(size_t ARow) const { return (FRows[ARow].Flags & kIsRedirectPage) != 0; }

private:
    enum EFlag : std::uint8_t { kIsIndex = 1, kIsFeed = 2, kIsRedirectPage = 4 };
    struct TRow {
        TFileStamp Stamp;
        std::uint64_t Fingerprint = 0;
        const char* Texts = nullptr;  // the row's texts one after the other, in a block
        std::array<std::uint32_t, kTextFields> Lengths{};
        std::uint8_t Flags = 0;
    };
    char* Room(size_t ABytes);

    std::vector<TRow> FRows;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    size_t FBlockUsed = 0, FBlockSize = 0;
};

// The language versions as one text: each value as its length in bytes, ':' and the value, so that any byte may
// stand in them ("2:de21:https://example.org/de/"); and back (a text not of that form gives none).
std::string AlternatesText(const std::vector<THreflangLink>& ALinks);
std::vector<THreflangLink> AlternatesOf(std::string_view AText);

} // namespace veldrin
