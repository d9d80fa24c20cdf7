// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbered part files of a split sitemap and the record of those a run wrote. Only a part file the
// record names and that still holds what was written there is the program's own: it is removed or
// replaced without asking and is no page of the site. Every other file is the user's.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veldrin {

class TUserInterface;

// "<AStem>-<ANumber>.xml", the name of part ANumber (from 1) of the sitemap "<AStem>.xml".
std::string PartFileName(const std::string& AStem, size_t ANumber);
// Whether AName has that form (a number without leading zero).
bool IsPartFileName(const std::string& AName, const std::string& AStem);

// One part file as written: its name beside the sitemap, its size and its Fnv1a64 content hash.
struct TPartFile {
    std::string Name;
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;
    bool operator==(const TPartFile&) const = default;
};

// The record of one sitemap file's parts: a text file in the state folder named by a hash of the
// sitemap's absolute path (its folder with symbolic links resolved). A name may stand there twice
// while a run replaces it: the old and the new content both count as written.
class TPartRecord {
public:
    // Reads the record of ASitemapFile. A missing, unreadable or malformed record names nothing, so
    // that nothing is taken for the program's own on a guess.
    explicit TPartRecord(const std::string& ASitemapFile);

    const std::vector<TPartFile>& Entries() const { return FEntries; }
    // Whether AFullPath is a recorded file beside the sitemap that still holds what was written.
    bool IsOwnFile(const std::string& AFullPath) const;
    // Whether AName is recorded and the file beside the sitemap still holds one of its recorded contents.
    bool HoldsWritten(const std::string& AName) const;
    // Replaces the record with AEntries, atomically; without entries the record file goes.
    void Save(const std::vector<TPartFile>& AEntries);

    // The steps of one writing of the sitemap, in this order. Asks AUi "Überschreiben?" with the paths
    // of the parts about to be written that are there but not the program's own; declined (or no AUi):
    // Error kUserAbortText.
    void ConfirmOverwrite(const std::vector<TPartFile>& AParts, TUserInterface* AUi) const;
    // Records the parts about to be written beside the recorded ones, so that a run killed while it
    // writes leaves none that the next run does not know.
    void Begin(const std::vector<TPartFile>& AParts);
    // After the parts (none for a plain sitemap) and the sitemap are written: removes the recorded
    // files that are not among AWritten and still hold what was written, then keeps AWritten and any
    // that could not be removed as the record.
    void Finish(const std::vector<TPartFile>& AWritten);

private:
    std::filesystem::path FFolder;   // the sitemap's folder as the caller names it
    std::string FStem;
    std::string FKey;                // the sitemap's resolved absolute path
    std::vector<TPartFile> FEntries;
};

// The part files of the sitemaps that are the program's own: outputs of runs, never pages of the site.
class TOwnPartFiles {
public:
    explicit TOwnPartFiles(const std::vector<std::string>& ASitemapFiles);
    bool Contains(const std::string& AFullPath) const;

private:
    std::vector<TPartRecord> FRecords;
};

} // namespace veldrin
