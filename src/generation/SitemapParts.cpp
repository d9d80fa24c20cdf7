// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/SitemapParts.h"

#include "base/ContentHash.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/UserFolders.h"
#include "base/UserInterface.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <system_error>

namespace veldrin {
namespace fs = std::filesystem;
namespace {

// ReadRecord takes a record only when its first line is exactly this text, so a changed heading
// makes every existing record name nothing.
constexpr const char* kRecordHeading = "Veldrin-Sitemapteile 1";
// Far above what 50,000 parts take; a larger file is no record of ours.
constexpr size_t kMaxRecordBytes = 16u << 20;

// The sitemap's folder with symbolic links resolved, so that every way of naming it finds one record.
std::string KeyOf(const fs::path& ASitemapFile) {
    // Only the folder is resolved, not the file name. If resolving fails, the absolute folder is
    // normalized lexically, so "/site/./out/sitemap.xml" still gives "/site/out/sitemap.xml".
    std::error_code ec;
    const fs::path absolute = fs::absolute(ASitemapFile, ec);
    fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    if (ec) folder = absolute.parent_path().lexically_normal();
    return PathText(folder / absolute.filename());
}

// The 64-bit hash in 16 zero-padded hex digits. Two keys with one hash share a file name, but
// ReadRecord rejects a record whose second line is another key.
std::string RecordName(const std::string& AKey) { return fmt::format("sitemapteile-{:016x}.txt", Fnv1a64(AKey)); }

template <typename T>
bool ParseNumber(std::string_view AText, T& AValue, int ABase) {
    // The whole text must be the number: "12a" stops at 'a' and fails, and an empty text fails as
    // well.
    const auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), AValue, ABase);
    return error == std::errc() && end == AText.data() + AText.size();
}

// "<size> <hash> <name>"; false for anything else.
bool ParseEntry(std::string_view ALine, const std::string& AStem, TPartFile& AEntry) {
    // The name is everything after the second space, so it may hold spaces itself. A line such as
    // "1234 00000000000000ab sitemap-2.xml" parses.
    const size_t first = ALine.find(' '), second = ALine.find(' ', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return false;
    AEntry.Name = std::string(ALine.substr(second + 1));
    return ParseNumber(ALine.substr(0, first), AEntry.Size, 10) &&
           ParseNumber(ALine.substr(first + 1, second - first - 1), AEntry.Hash, 16) &&
           IsPartFileName(AEntry.Name, AStem);
}

std::vector<TPartFile> ReadRecord(const fs::path& AFile, const std::string& AKey, const std::string& AStem) {
    std::vector<std::string> lines;
    try {
        lines = SplitLines(ReadFileBytes(AFile, kMaxRecordBytes));
    } catch (const Error&) {
        return {};  // missing or unreadable: nothing counts as written by a run
    }
    // One malformed line discards the whole record rather than keeping the lines that parsed.
    if (lines.size() < 2 || lines[0] != kRecordHeading || lines[1] != AKey) return {};
    std::vector<TPartFile> entries(lines.size() - 2);
    for (size_t i = 2; i < lines.size(); ++i)
        if (!ParseEntry(lines[i], AStem, entries[i - 2])) return {};
    return entries;
}

} // namespace

std::string PartFileName(const std::string& AStem, size_t ANumber) {
    // No padding: stem "sitemap" and number 3 give "sitemap-3.xml".
    return AStem + "-" + std::to_string(ANumber) + ".xml";
}

bool IsPartFileName(const std::string& AName, const std::string& AStem) {
    const std::string head = AStem + "-";
    // Longer than head plus ".xml" guarantees at least one digit, so digits[0] below exists.
    // "sitemap-.xml" fails here, and "sitemap-01.xml" fails on the leading zero.
    if (AName.size() <= head.size() + 4 || AName.compare(0, head.size(), head) != 0 ||
        AName.compare(AName.size() - 4, 4, ".xml") != 0)
        return false;
    const std::string digits = AName.substr(head.size(), AName.size() - head.size() - 4);
    return digits[0] != '0' && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TPartRecord::TPartRecord(const std::string& ASitemapFile)
    : FFolder(PathOf(ASitemapFile).parent_path()), FStem(PathText(PathOf(ASitemapFile).stem())),
      FKey(KeyOf(ASitemapFile)) {
    // Read where StateFolder() lies without making it: a run that never split leaves no trace there.
    FEntries = ReadRecord(StateFolderPath() + RecordName(FKey), FKey, FStem);
}

bool TPartRecord::IsOwnFile(const std::string& AFullPath) const {
    // Called for every kept file of a run: the name is compared first, without building paths.
    const std::string_view name = std::string_view(AFullPath).substr(AFullPath.rfind('/') + 1);
    const auto named = [name](const TPartFile& entry) { return entry.Name == name; };
    // From cheapest to dearest: name, then the caller's folder compared as a path, then reading
    // the file for its hash.
    return std::any_of(FEntries.begin(), FEntries.end(), named) && PathOf(AFullPath).parent_path() == FFolder &&
           HoldsWritten(std::string(name));
}

bool TPartRecord::HoldsWritten(const std::string& AName) const {
    for (const TPartFile& entry : FEntries)
        if (entry.Name == AName && HashOfFile(FFolder / AName, entry.Size) == entry.Hash) return true;
    return false;
}

void TPartRecord::Save(const std::vector<TPartFile>& AEntries) {
    const fs::path file = StateFolder() + RecordName(FKey);
    if (AEntries.empty()) {
        std::error_code ec;
        // A missing record file is no error here; only a failed removal throws.
        fs::remove(file, ec);
        if (ec)
            throw Error(fmt::format("Datei \"{}\" kann nicht gelöscht werden. {}", file.string(), SysErrorText(ec.value())));
    } else {
        std::string text = std::string(kRecordHeading) + "\n" + FKey + "\n";
        for (const TPartFile& entry : AEntries) text += fmt::format("{} {:016x} {}\n", entry.Size, entry.Hash, entry.Name);
        WritePrivateFileAtomic(file, text);
    }
    // Updated only after the record file changed, so a throw leaves the entries as they were.
    FEntries = AEntries;
}

void TPartRecord::ConfirmOverwrite(const std::vector<TPartFile>& AParts, TUserInterface* AUi) const {
    std::string foreign;
    for (const TPartFile& part : AParts) {
        std::error_code ec;
        const fs::path path = FFolder / part.Name;
        // symlink_status sees a link itself, even a dangling one, as something there that needs
        // asking about.
        if (fs::symlink_status(path, ec).type() != fs::file_type::not_found && !HoldsWritten(part.Name))
            foreign += "\r\n" + path.string();
    }
    if (foreign.empty()) return;
    // The default button is No, and without a user interface any foreign file aborts.
    if (!AUi || AUi->MessageDlg("Überschreiben?" + foreign, TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo) != mrYes)
        throw Error(kUserAbortText);
}

void TPartRecord::Begin(const std::vector<TPartFile>& AParts) {
    std::vector<TPartFile> entries = FEntries;
    for (const TPartFile& part : AParts)
        if (std::find(entries.begin(), entries.end(), part) == entries.end()) entries.push_back(part);
    Save(entries);
}

void TPartRecord::Finish(const std::vector<TPartFile>& AWritten) {
    if (FEntries.empty() && AWritten.empty()) return;  // a plain sitemap as ever: no record to keep
    std::set<std::string> done;
    for (const TPartFile& part : AWritten) done.insert(part.Name);
    std::vector<TPartFile> kept = AWritten;
    for (const TPartFile& entry : FEntries) {
        // Skipped when the name is in AWritten or was already handled, or when the user changed
        // the file. Such a file stays on disk and drops out of the record.
        if (!done.insert(entry.Name).second || !HoldsWritten(entry.Name)) continue;
        std::error_code ec;
        fs::remove(FFolder / entry.Name, ec);
        // Every entry of that name is kept, the old contents included, so the next run still knows
        // the file as its own.
        if (ec)  // still the program's own: the next run tries again
            for (const TPartFile& same : FEntries)
                if (same.Name == entry.Name) kept.push_back(same);
    }
    Save(kept);
}

TOwnPartFiles::TOwnPartFiles(const std::vector<std::string>& ASitemapFiles) {
    // One record for each sitemap file, and a path is the program's own when any of them owns it.
    for (const std::string& file : ASitemapFiles) FRecords.emplace_back(file);
}

bool TOwnPartFiles::Contains(const std::string& AFullPath) const {
    return std::any_of(FRecords.begin(), FRecords.end(), [&](const TPartRecord& r) { return r.IsOwnFile(AFullPath); });
}

} // namespace veldrin
