// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/RememberedRows.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace veldrin {
namespace {

// Large enough that a block serves thousands of rows, small enough that the last one wastes little.
constexpr size_t kBlockBytes = 1 << 20;

} // namespace

// Bump allocation: ABytes come from the newest block, and a new block is opened when its rest does
// not fit; that rest stays unused. A request above kBlockBytes gets a block of exactly its size,
// so 3 MiB gets a 3 MiB block that is full at once.
char* TRememberedRows::Room(size_t ABytes) {
    if (FBlocks.empty() || FBlockSize - FBlockUsed < ABytes) {
        FBlockSize = std::max(kBlockBytes, ABytes);
        FBlocks.push_back(std::make_unique<char[]>(FBlockSize));
        FBlockUsed = 0;
    }
    char* room = FBlocks.back().get() + FBlockUsed;
    FBlockUsed += ABytes;
    return room;
}

void TRememberedRows::Add(const TTexts& ATexts, const TFileStamp& AStamp, std::uint64_t AFingerprint, bool AIsIndex,
                          bool AIsFeed, bool AIsRedirectPage) {
    TRow row;
    row.Stamp = AStamp;
    row.Fingerprint = AFingerprint;
    row.Flags = static_cast<std::uint8_t>((AIsIndex ? kIsIndex : 0) | (AIsFeed ? kIsFeed : 0) |
                                          (AIsRedirectPage ? kIsRedirectPage : 0));
    size_t bytes = 0;
    for (size_t i = 0; i < kTextFields; ++i) {
        row.Lengths[i] = static_cast<std::uint32_t>(ATexts[i].size());
        bytes += ATexts[i].size();
    }
    // A row whose texts are all empty takes no block space and keeps a null Texts pointer; Text
    // never reads through it then, since every length is zero.
    char* texts = bytes ? Room(bytes) : nullptr;
    row.Texts = texts;
    // The texts are stored in field order, which Text relies on to find a field by summing the
    // lengths before it.
    for (std::string_view text : ATexts) {
        if (text.empty()) continue;
        std::memcpy(texts, text.data(), text.size());
        texts += text.size();
    }
    FRows.push_back(row);
}

void TRememberedRows::Clear() {
    // Assigning {} and swapping with an empty vector release the memory, not only the size; views
    // handed out before Clear are invalid after it.
    FRows = {};
    std::vector<std::unique_ptr<char[]>>().swap(FBlocks);
    FBlockUsed = FBlockSize = 0;
}

// A field's offset is the sum of the lengths before it: with a 5-byte path and an 8-byte title,
// kCanonical starts at 13. An empty field gives an empty view without touching Texts.
std::string_view TRememberedRows::Text(size_t ARow, ETextField AField) const {
    const TRow& row = FRows[ARow];
    size_t at = 0;
    for (size_t i = 0; i < static_cast<size_t>(AField); ++i) at += row.Lengths[i];
    return row.Lengths[AField] ? std::string_view(row.Texts + at, row.Lengths[AField]) : std::string_view();
}

THeadFacts TRememberedRows::Facts(size_t ARow) const {
    return {std::string(Text(ARow, kTitle)),     IsIndex(ARow),
            IsFeed(ARow),                        IsRedirectPage(ARow),
            std::string(Text(ARow, kCanonical)), std::string(Text(ARow, kMetaDate)),
            AlternatesOf(Text(ARow, kAlternates))};
}

TRememberedFile TRememberedRows::File(size_t ARow) const {
    return {Stamp(ARow), Fingerprint(ARow), Facts(ARow), std::string(Lastmod(ARow)), std::string(Url(ARow))};
}

std::string AlternatesText(const std::vector<THreflangLink>& ALinks) {
    std::string text;
    for (const THreflangLink& link : ALinks)
        for (const std::string* value : {&link.Hreflang, &link.Href}) text += fmt::format("{}:{}", value->size(), *value);
    return text;
}

// Reads length:value pairs until the text is used up; a bad length, a value running past the end
// or an odd count of values gives an empty list rather than a partial one.
std::vector<THreflangLink> AlternatesOf(std::string_view AText) {
    std::vector<std::string> values;
    while (!AText.empty()) {
        const size_t colon = AText.find(':');
        if (colon == std::string_view::npos) return {};
        size_t length = 0;
        const auto [end, error] = std::from_chars(AText.data(), AText.data() + colon, length);
        // end must reach the colon, so "2a:" fails. The length is compared with the bytes after
        // the colon rather than adding it to colon, so a huge length cannot overflow.
        if (error != std::errc() || end != AText.data() + colon || length > AText.size() - colon - 1) return {};
        values.emplace_back(AText.substr(colon + 1, length));
        AText.remove_prefix(colon + 1 + length);
    }
    if (values.size() % 2 != 0) return {};
    std::vector<THreflangLink> links;
    for (size_t i = 0; i < values.size(); i += 2) links.push_back({std::move(values[i]), std::move(values[i + 1])});
    return links;
}

} // namespace veldrin
