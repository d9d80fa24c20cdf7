// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the runs of one project or folder remember of its files, kept in a SQLite file of the user's: the next run
// keeps a file's date while its content is unchanged, skips reading files whose stamp is unchanged and tells which
// URLs came, went or changed.
#include "generation/memory/RememberedFile.h"
#include "generation/memory/RememberedRows.h"
#include "generation/memory/Sqlite.h"

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrin {

// The value that each Save sets to its time (UTC, "yyyy-mm-ddThh:mm:ssZ").
inline constexpr const char* kSavedAtKey = "saved-at";

// Why a memory file is renamed aside instead of used.
enum class TChangeMemoryUnusable { None, Damaged, Foreign, Newer };

class TChangeMemory {
public:
    // Opens the memory file APath, making it (mode 0600) with its tables when it does not exist. It must be a
    // regular file of the user: a symbolic link, anything else that is no regular file, or another user's file
    // is never opened or touched, and raises Error. A file that is damaged, belongs to another program or comes
    // from a newer version of this one is renamed aside (SetAside) and a new one is made; Notice() then tells
    // the user. Raises Error naming the file or its folder when the memory cannot be read or written there.
    explicit TChangeMemory(std::string APath);

    const std::string& Path() const { return FPath; }
    // Whether a run saved into this memory before. False for a first run, after a run that ended before it saved,
    // and when the old memory was set aside.
    bool HadMemory() const { return FHadMemory; }
    // The German sentence about a memory set aside, naming both files; empty when none was.
    const std::string& Notice() const { return FNotice; }

    // The files as the memory held them when it was opened, sorted bytewise by their site path; Save does not
    // change them.
    std::size_t Count() const { return FRows.Count(); }
    std::optional<std::size_t> IndexOf(std::string_view ASitePath) const;
    std::string_view PathAt(std::size_t AIndex) const { return FRows.Path(AIndex); }
    TRememberedFile At(std::size_t AIndex) const { return FRows.File(AIndex); }
    // The same rows without copies, for a run that looks at each of them.
    const TRememberedRows& Rows() const { return FRows; }

    // A run-wide value ("" when none); values set and not saved yet included.
    std::string Value(const std::string& AKey) const;
    // Kept until the next Save, which writes it in the same transaction as the files.
    void SetValue(const std::string& AKey, std::string AValue);

    // Writes the changes of a run in one transaction: the removed paths are deleted, then the changed files are
    // written over what the memory held of them (the last of a path given twice wins), then the values set and
    // kSavedAtKey with the time of this save.
    // Whenever the process ends, the file holds either the old or the new memory whole. Raises Error naming the
    // file on failure; the file then holds the old memory.
    void Save(const std::vector<std::pair<std::string, TRememberedFile>>& AChanged,
              const std::vector<std::string>& ARemoved);

    // The same spread over a run, so that its files need not be held until its end: after BeginSave each SaveFile
    // and RemoveFile is written into one open transaction, which CommitSave ends. Until then the file holds the old
    // memory; a memory destroyed before CommitSave, or a failed write (raised as Error), leaves it so.
    void BeginSave();
    void SaveFile(std::string_view APath, const TRememberedFile& AFile);
    void RemoveFile(std::string_view APath);
    void CommitSave();
    ~TChangeMemory();
    TChangeMemory(const TChangeMemory&) = delete;
    TChangeMemory& operator=(const TChangeMemory&) = delete;

private:
    TChangeMemoryUnusable Open();
    void Connect(const struct stat& AFile);
    TChangeMemoryUnusable Load();
    bool LoadRows();  // false: rows out of order
    void Forget();
    void Write(const std::function<void()>& AStep);
    void AbandonSave();

    // What a save under way holds open; the statements end before the transaction.
    struct TOpenSave {
        std::optional<TTransaction> Transaction;
        std::optional<TStatement> Upsert, Remove;
    };

    std::string FPath;
    TSqliteDb FDb;
    bool FHadMemory = false;
    std::string FNotice;
    TRememberedRows FRows;
    std::map<std::string, std::string, std::less<>> FValues;
    std::map<std::string, std::string, std::less<>> FUnsavedValues;
    std::unique_ptr<TOpenSave> FSave;
};

} // namespace veldrin
