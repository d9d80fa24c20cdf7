// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a page's head says about it (title, robots flag, date meta tag) and the files' dates.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/page/HeadScanner.h"
#include "generation/memory/RememberedFile.h"
#include "generation/memory/RememberedRows.h"

namespace veldrin {

class TSiteFolder;

// True when the extension (from the name's last point on) begins with ".htm", ".php" or ".sht",
// letter case ignored.
bool IsHtmlFile(const std::string& AFileName);

// Scans a whole text (THeadScanner fed in one piece).
THeadInfo ParseHtmlHead(std::string_view AText);

struct TPageInfo {
    std::string Title;
    bool IsIndex = true;
    std::string FileDate;
    std::string DisplayDate;
    // The file turned out to lead out of the site when it was opened (a link put in its place):
    // nothing else was read, and it is skipped like any link leading out.
    bool LeadsOut = false;
    // Facts of the head that make a page no page of its own in a sitemap.
    bool IsFeed = false;          // an RSS, Atom or RSS 1.0 feed saved under a page's name
    bool IsRedirectPage = false;  // a meta refresh with a target
    std::string CanonicalHref;    // the href of its first canonical link as written (character references decoded,
                                  // white space trimmed); empty: none
    std::string MetaDate;         // the usable date meta tag, whether or not the project shows it; empty: none
    std::vector<THreflangLink> Alternates;  // the language versions its head names, as written
    // What a run with a memory needs: the file's stamp, and (when asked for) the fingerprint of its content.
    TFileStamp Stamp;
    std::uint64_t Fingerprint = 0;
    bool HasFingerprint = false;
    bool Remembered = false;      // the stamp was unchanged: the facts above come from the memory, nothing was read
};

// What a run that remembers its files asks of the inspection of one file.
inline constexpr size_t kNoRememberedRow = static_cast<size_t>(-1);
struct TInspectionMemory {
    bool Fingerprint = false;                // read every file whole and fingerprint it
    const TRememberedRows* Rows = nullptr;   // the files as the last run left them; the facts of this one are taken
    size_t Row = kNoRememberedRow;           // as they are when its stamp is unchanged
    const TFileStamp* Walked = nullptr;      // the stamp the walk took: when it is the remembered one, the file is not
                                             // even opened
};

// The same for a run's whole list of files (indexes as in the list).
struct TListMemory {
    bool Fingerprint = false;
    const TRememberedRows* Rows = nullptr;        // none: nothing is taken from the memory
    const std::vector<size_t>* RowOf = nullptr;   // per file: its row, or kNoRememberedRow
    std::vector<TFileStamp> Walked;               // empty, or one per file
    TInspectionMemory For(size_t AIndex) const {
        const bool known = Rows && RowOf && AIndex < RowOf->size();
        return {Fingerprint, known ? Rows : nullptr, known ? (*RowOf)[AIndex] : kNoRememberedRow,
                AIndex < Walked.size() ? &Walked[AIndex] : nullptr};
    }
};

// Title, robots flag, dates and head facts of one file (full path below ASite.Path()), opened within the site
// folder; the date is the opened file's. Pages are read in pieces only as far as the scan needs, so
// memory stays bounded whatever their size; other files are never opened for reading.
// The title is decoded by DecodeTitle. Raises Error when a page cannot be opened
// or read, and "FileAge:<path>" when its last-write time cannot be read.
inline constexpr size_t kPageReadChunkSize = 64 * 1024;
TPageInfo GetPageInfo(const TSiteFolder& ASite, const std::string& AFileName, bool AUseMetaDate,
                      size_t AChunkSize = kPageReadChunkSize, const TInspectionMemory& AMemory = {});
// The same with the file's own folder as the site (AChunkSize: tests cross many chunk borders with it).
TPageInfo GetPageInfo(const std::string& AFileName, bool AUseMetaDate, size_t AChunkSize = kPageReadChunkSize,
                      const TInspectionMemory& AMemory = {});

// The file's last-write time in local time, "yyyy", "mm", "dd" replaced in AFormat.
// Raises Error "FileAge:<path>" when the time cannot be read.
std::string GetFileDateText(const std::string& AFileName, const std::string& AFormat);

} // namespace veldrin
