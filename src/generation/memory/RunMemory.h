// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one run takes from the change memory and leaves in it: the remembered files for the inspection and the
// dates, the files as this run saw them, and the URLs that changed in between.
#include "generation/PageInspection.h"
#include "generation/memory/ChangeMemory.h"
#include "generation/memory/Lastmod.h"
#include "generation/memory/RememberedFile.h"
#include "project/UrlChange.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldrin {

class TRunMemory {
public:
    // Opens (or makes) the state file at AStatePath.
    explicit TRunMemory(const std::string& AStatePath);

    // False for a memory made by this run: there is nothing to compare with.
    bool HadMemory() const { return FMemory.HadMemory(); }
    // The German notice of a state file that was set aside; empty when none was.
    std::string Notice() const { return FMemory.Notice(); }

    // Finds the kept files (full paths, each beginning with the local folder of ARootLength bytes); AWalked: the
    // stamps the walk took of them (or none).
    void LookUp(const std::vector<std::string>& AKeptFiles, size_t ARootLength, std::vector<TFileStamp> AWalked);
    // What the inspection may take from the memory, file by file.
    const TListMemory& ForInspection() const { return FInspection; }
    // What the memory says of the date of file AIndex; none when it was not remembered.
    std::optional<TRememberedDate> RememberedDateAt(size_t AIndex) const;

    // Keeps file AIndex as this run saw it: ALastmod is the date below a date set by hand, AUrl the URL it is listed
    // under (empty when it is left out or is an output of the run, which it rewrites after reading it).
    void Record(size_t AIndex, std::string ASitePath, const TPageInfo& APage, std::string ALastmod, std::string AUrl);
    // The listed URLs compared with those the memory listed; Known only when there was a memory.
    TUrlChanges Changes() const;
    // Commits what changed to the state file (written as the run went, in one transaction); nothing when nothing
    // changed. Raises Error when the memory could not be written; the old one then stays.
    void Save();

    std::string Value(const std::string& AKey) const { return FMemory.Value(AKey); }
    void SetValue(const std::string& AKey, const std::string& AValue) {
        FMemory.SetValue(AKey, AValue);
        FValuesChanged = true;
    }

private:
    static constexpr size_t kNotRemembered = static_cast<size_t>(-1);
    // A listed URL that may have changed: under its file of the last run with other content, or (Elsewhere) not
    // under the file that listed it last time.
    struct TListedUrl {
        std::string Url;
        std::uint64_t Fingerprint = 0;
        bool Elsewhere = false;
    };
    void NoteListed(size_t ARow, const std::string& AUrl, std::uint64_t AFingerprint);

    TChangeMemory FMemory;
    bool FFactsUsable = false;
    bool FValuesChanged = false;                      // the facts were read by a scanner that reads them as this one
    std::vector<size_t> FRows;                      // per kept file: its row in the memory, or kNotRemembered
    TListMemory FInspection;
    bool FWritten = false;                          // a file was written into the save under way
    std::string FSaveError;                         // why the memory could not be written
    std::vector<bool> FStillListed;                 // per memory row: its URL is listed again under it
    std::vector<TListedUrl> FListed;                // in walk order
};

} // namespace veldrin
