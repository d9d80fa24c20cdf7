// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/ChangeMemory.h"

#include "base/Error.h"
#include "base/Files.h"
#include "base/SysErrorText.h"
#include "base/UserFolders.h"
#include "generation/memory/MemoryFile.h"
#include "generation/memory/MemorySchema.h"
#include "generation/memory/SetAside.h"

#include <fmt/format.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

namespace veldrin {
namespace {

namespace fs = std::filesystem;

// How long a memory that another run is writing is waited for.
constexpr int kBusyTimeoutMs = 10000;
// A run writes up to a million rows in one transaction: a larger page cache for it means fewer spills, each of
// which costs a sync of the journal.
constexpr const char* kSaveCacheSql = "PRAGMA cache_size = -16384";
constexpr const char* kIdleCacheSql = "PRAGMA cache_size = -2000";

std::string FolderOf(const std::string& APath) {
    const fs::path parent = PathOf(APath).parent_path();
    return parent.empty() ? std::string(".") : PathText(parent);
}

std::string MemoryFileText(const std::string& APath) {
    return fmt::format("Die Datei \"{}\" mit dem Stand der letzten Durchläufe", APath);
}

std::string UnusableText(TChangeMemoryUnusable AReason) {
    switch (AReason) {
    case TChangeMemoryUnusable::Foreign: return "gehört nicht zu diesem Programm";
    case TChangeMemoryUnusable::Newer: return "stammt von einer neueren Version des Programms";
    default: return "ist beschädigt";
    }
}

// Why SQLite could not read or write the file, in German.
std::string FailureReason(const TSqliteFailure& AFailure) {
    switch (AFailure.Primary()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "Ein anderer Vorgang benutzt sie gerade.";
    case SQLITE_FULL: return SysErrorText(ENOSPC);
    case SQLITE_READONLY: return "Sie ist schreibgeschützt.";
    default:
        if (AFailure.SysErrno() != 0) return SysErrorText(AFailure.SysErrno());
        return fmt::format("SQLite meldet den Fehler {}.", AFailure.Code());
    }
}

[[noreturn]] void RaiseFailure(const std::string& APath, const char* AVerb, const TSqliteFailure& AFailure) {
    throw Error(fmt::format("{} kann nicht {} werden. {}", MemoryFileText(APath), AVerb, FailureReason(AFailure)));
}

// What a broken file shows while it is opened and read.
bool IsDamage(const TSqliteFailure& AFailure) {
    switch (AFailure.Primary()) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // a schema this SQLite cannot use
    case SQLITE_RANGE:
    case SQLITE_SCHEMA: return true;
    default: return AFailure.Code() == SQLITE_IOERR_SHORT_READ;
    }
}

// Only a regular file of the user is opened: a link is never followed, and another user's file is not trusted.
void CheckOwnRegularFile(const std::string& APath, const struct stat& ASt) {
    if (!S_ISREG(ASt.st_mode))
        throw Error(fmt::format("{} wird nicht benutzt: Sie ist keine reguläre Datei, etwa eine symbolische "
                                "Verknüpfung. Bitte entfernen Sie sie.",
                                MemoryFileText(APath)));
    if (!OwnedByUser(ASt))
        throw Error(fmt::format("{} wird nicht benutzt: Sie gehört einem anderen Benutzer.", MemoryFileText(APath)));
}

// Makes an empty file of the user's alone, which SQLite takes as a new database; returns its status.
struct stat CreatedEmptyFile(const std::string& APath) {
    struct stat st {};
    if (!CreateEmptyFile(APath, st)) throw Error(FileCreateErrorText(APath, errno));
    return st;
}

// The name SQLite is given: the real path of the folder, so that its refusal of symbolic links meets the file
// alone, never a linked folder above it.
std::string SqliteName(const std::string& APath) {
    const std::string folder = FolderOf(APath);
    const std::string real = RealFolderPath(folder);
    if (real.empty()) throw Error(FileOpenErrorText(folder, errno));
    return WithTrailingSlash(real) + PathText(PathOf(APath).filename());
}

// Now in UTC, "yyyy-mm-ddThh:mm:ssZ".
std::string SavedAtText() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

int PragmaValue(sqlite3* ADb, const char* APragma) {
    TStatement pragma(ADb, fmt::format("PRAGMA {}", APragma));
    return pragma.Step() ? int(pragma.Int(0)) : 0;
}

} // namespace

TChangeMemory::TChangeMemory(std::string APath) : FPath(std::move(APath)) {
    const std::string folder = FolderOf(FPath);
    if (!FolderWritable(folder))
        throw Error(fmt::format("{} kann nicht geschrieben werden, weil in den Ordner \"{}\" nicht geschrieben "
                                "werden kann. {}",
                                MemoryFileText(FPath), folder, SysErrorText(errno)));
    const TChangeMemoryUnusable reason = Open();
    if (reason == TChangeMemoryUnusable::None) return;
    Forget();
    const std::string aside = SetAside(FPath);
    FNotice = fmt::format("{} {}. Sie wurde in \"{}\" umbenannt, und der Durchlauf geht wie ein erster Durchlauf "
                          "weiter.",
                          MemoryFileText(FPath), UnusableText(reason), aside);
    if (Open() != TChangeMemoryUnusable::None)
        throw Error(fmt::format("{} kann nicht neu angelegt werden.", MemoryFileText(FPath)));
}

TChangeMemoryUnusable TChangeMemory::Open() {
    struct stat st {};
    if (LinkStatus(FPath, st))
        CheckOwnRegularFile(FPath, st);
    else if (errno == ENOENT)
        st = CreatedEmptyFile(FPath);
    else
        throw Error(FileOpenErrorText(FPath, errno));
    Connect(st);
    try {
        return Load();
    } catch (const TSqliteFailure& failure) {
        if (IsDamage(failure)) return TChangeMemoryUnusable::Damaged;
        RaiseFailure(FPath, "gelesen", failure);
    }
}

void TChangeMemory::Connect(const struct stat& AFile) {
    sqlite3* raw = nullptr;
    const int result = ::sqlite3_open_v2(SqliteName(FPath).c_str(), &raw,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE, nullptr);
    FDb.reset(raw);
    try {
        Checked(FDb.get(), result);
    } catch (const TSqliteFailure& failure) {
        RaiseFailure(FPath, "geöffnet", failure);
    }
    if (::sqlite3_db_readonly(FDb.get(), "main") == 1)
        throw Error(fmt::format("{} kann nicht geschrieben werden. {}", MemoryFileText(FPath), SysErrorText(EACCES)));
    struct stat now {};
    if (!LinkStatus(FPath, now) || !SameFile(now, AFile))
        throw Error(fmt::format("{} wurde beim Öffnen ersetzt.", MemoryFileText(FPath)));
    // A file from elsewhere may be crafted: its schema runs no code of its own, and it cannot be made to damage
    // itself through our statements.
    ::sqlite3_db_config(FDb.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    ::sqlite3_db_config(FDb.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    ::sqlite3_busy_timeout(FDb.get(), kBusyTimeoutMs);
}

TChangeMemoryUnusable TChangeMemory::Load() {
    const int application = PragmaValue(FDb.get(), "application_id");
    const int version = PragmaValue(FDb.get(), "user_version");
    const std::string schema = MemorySchemaOf(FDb.get());
    const bool empty = application == 0 && version == 0 && schema.empty();
    if (!empty) {
        if (application != kMemoryApplicationId) return TChangeMemoryUnusable::Foreign;
        if (version > kMemorySchemaVersion) return TChangeMemoryUnusable::Newer;
        if (version < kMemorySchemaVersion) return TChangeMemoryUnusable::Damaged;
        if (schema != ExpectedMemorySchema()) return TChangeMemoryUnusable::Foreign;
    }
    // A rollback journal rather than a write-ahead log: the file may lie on a network share, where the log's shared
    // memory does not work, and beside a project file, where no further files should stay. With FULL, a commit
    // is on disk when Save returns; a process that dies before leaves a journal that the next open plays back.
    Execute(FDb.get(), "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL");
    if (empty) {
        CreateMemorySchema(FDb.get());
        return TChangeMemoryUnusable::None;
    }
    if (!LoadRows()) return TChangeMemoryUnusable::Damaged;
    FHadMemory = FValues.contains(kSavedAtKey);
    return TChangeMemoryUnusable::None;
}

bool TChangeMemory::LoadRows() {
    TStatement count(FDb.get(), kCountFilesSql);
    const std::size_t rows = count.Step() ? std::size_t(std::max<std::int64_t>(count.Int(0), 0)) : 0;
    FRows.Reserve(rows);
    // The table's order is SQLite's BINARY collation, bytewise as std::string compares.
    TStatement select(FDb.get(), kSelectFilesSql);
    while (select.Step()) AddFileRow(select, FRows);
    TStatement values(FDb.get(), kSelectValuesSql);
    while (values.Step()) FValues[values.Text(0)] = values.Text(1);
    // A path stored as a blob (by hand) sorts after every text; IndexOf needs one order of distinct paths.
    for (size_t row = 1; row < FRows.Count(); ++row)
        if (FRows.Path(row - 1) >= FRows.Path(row)) return false;
    return true;
}

void TChangeMemory::Forget() {
    FDb.reset();
    FHadMemory = false;
    FRows.Clear();
    FValues.clear();
}

std::optional<std::size_t> TChangeMemory::IndexOf(std::string_view ASitePath) const {
    size_t first = 0, count = FRows.Count();
    while (count > 0) {
        const size_t half = count / 2;
        if (FRows.Path(first + half) < ASitePath) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    if (first == FRows.Count() || FRows.Path(first) != ASitePath) return std::nullopt;
    return first;
}

std::string TChangeMemory::Value(const std::string& AKey) const {
    for (const auto* values : {&FUnsavedValues, &FValues})
        if (const auto found = values->find(AKey); found != values->end()) return found->second;
    return {};
}

void TChangeMemory::SetValue(const std::string& AKey, std::string AValue) { FUnsavedValues[AKey] = std::move(AValue); }

void TChangeMemory::Save(const std::vector<std::pair<std::string, TRememberedFile>>& AChanged,
                         const std::vector<std::string>& ARemoved) {
    // Rows written in key order fill the table's pages one after the other instead of all over it.
    std::vector<const std::pair<std::string, TRememberedFile>*> ordered;
    ordered.reserve(AChanged.size());
    for (const auto& row : AChanged) ordered.push_back(&row);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    BeginSave();
    for (const std::string& path : ARemoved) RemoveFile(path);
    for (const auto* row : ordered) SaveFile(row->first, row->second);
    CommitSave();
}

void TChangeMemory::BeginSave() {
    if (FSave) return;
    sqlite3* db = FDb.get();
    try {
        Execute(db, kSaveCacheSql);
        auto save = std::make_unique<TOpenSave>();
        save->Transaction.emplace(db);
        save->Upsert.emplace(db, kUpsertFileSql);
        save->Remove.emplace(db, kDeleteFileSql);
        FSave = std::move(save);
    } catch (const TSqliteFailure& failure) {
        AbandonSave();
        RaiseFailure(FPath, "geschrieben", failure);
    }
}

void TChangeMemory::SaveFile(std::string_view APath, const TRememberedFile& AFile) {
    BeginSave();
    Write([&] {
        BindFileRow(*FSave->Upsert, APath, AFile);
        FSave->Upsert->Step();
        FSave->Upsert->Reset();
    });
}

void TChangeMemory::RemoveFile(std::string_view APath) {
    BeginSave();
    Write([&] {
        FSave->Remove->Bind(1, APath);
        FSave->Remove->Step();
        FSave->Remove->Reset();
    });
}

void TChangeMemory::CommitSave() {
    BeginSave();
    SetValue(kSavedAtKey, SavedAtText());
    Write([&] {
        TStatement value(FDb.get(), kUpsertValueSql);
        for (const auto& [key, text] : FUnsavedValues) {
            value.Bind(1, key);
            value.Bind(2, text);
            value.Step();
            value.Reset();
        }
        FSave->Upsert.reset();
        FSave->Remove.reset();
#if defined(VELDRIN_TEST_HOOKS) && !defined(_WIN32)
        // Test builds: a run told so stops here, its rows written and not committed, for a test to kill it.
        if (std::getenv("VELDRIN_TEST_STOP_BEFORE_MEMORY_COMMIT")) ::raise(SIGSTOP);
#endif
        FSave->Transaction->Commit();
    });
    AbandonSave();
    FUnsavedValues.merge(FValues);  // keys already set stay as set
    FValues = std::move(FUnsavedValues);
    FUnsavedValues.clear();
}

// A failed step ends the save: nothing of it reaches the file.
void TChangeMemory::Write(const std::function<void()>& AStep) {
    try {
        AStep();
    } catch (const TSqliteFailure& failure) {
        AbandonSave();
        RaiseFailure(FPath, "geschrieben", failure);
    }
}

void TChangeMemory::AbandonSave() {
    FSave.reset();   // statements first, then the transaction, rolled back unless committed
    ::sqlite3_exec(FDb.get(), kIdleCacheSql, nullptr, nullptr, nullptr);
}

TChangeMemory::~TChangeMemory() { FSave.reset(); }

} // namespace veldrin
