// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/MemorySchema.h"

#include <fmt/format.h>


namespace veldrin {
namespace {

// Both tables are WITHOUT ROWID and keyed by their TEXT column. The files columns are in the order
// that kSelectFilesSql and kUpsertFileSql name them, and BindFileRow and AddFileRow go by those
// positions, so a column added here must be added in all four places.
constexpr const char* kCreateSql =
    "CREATE TABLE files ("
    "path TEXT NOT NULL PRIMARY KEY, "
    "size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, changed_ns INTEGER NOT NULL, inode INTEGER NOT NULL, "
    "fingerprint INTEGER NOT NULL, "
    "title TEXT NOT NULL, is_index INTEGER NOT NULL, is_feed INTEGER NOT NULL, is_redirect_page INTEGER NOT NULL, "
    "canonical_href TEXT NOT NULL, meta_date TEXT NOT NULL, "
    "lastmod TEXT NOT NULL, url TEXT NOT NULL, alternates TEXT NOT NULL"
    ") WITHOUT ROWID;"
    "CREATE TABLE run_values (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;";

// Only the bits are reinterpreted, so a fingerprint or inode above 2^63 is stored as a negative
// number and Unsigned gives back the same value: 2^64-1 is stored as -1.
std::int64_t Stored(std::uint64_t AValue) { return static_cast<std::int64_t>(AValue); }
std::uint64_t Unsigned(std::int64_t AValue) { return static_cast<std::uint64_t>(AValue); }

} // namespace

void CreateMemorySchema(sqlite3* ADb) {
    TTransaction transaction(ADb);
    Execute(ADb, kCreateSql);
    Execute(ADb, fmt::format("PRAGMA application_id = {}; PRAGMA user_version = {};", kMemoryApplicationId,
                             kMemorySchemaVersion)
                     .c_str());
    transaction.Commit();
}

// Ordering by name makes the text independent of the order in which the objects were created, so
// it can be compared as a whole with ExpectedMemorySchema.
std::string MemorySchemaOf(sqlite3* ADb) {
    TStatement select(ADb, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
    std::string schema;
    while (select.Step())
        schema += fmt::format("{} {} {} {}\n", select.Text(0), select.Text(1), select.Text(2), select.Text(3));
    return schema;
}

const std::string& ExpectedMemorySchema() {
    // Made by SQLite itself, so that its way of storing the statements never matters.
    static const std::string schema = [] {
        sqlite3* raw = nullptr;
        // The result is checked only after db owns the handle, since sqlite3_open_v2 can hand back
        // a handle even when it fails.
        const int result = ::sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
        TSqliteDb db(raw);
        Checked(db.get(), result);
        CreateMemorySchema(db.get());
        // The in-memory database is dropped when db leaves scope; the static text is built once,
        // on the first call.
        return MemorySchemaOf(db.get());
    }();
    return schema;
}

void BindFileRow(TStatement& AUpsert, std::string_view APath, const TRememberedFile& AFile) {
    AUpsert.Bind(1, APath);
    AUpsert.Bind(2, AFile.Stamp.Size);
    AUpsert.Bind(3, AFile.Stamp.ModifiedNs);
    AUpsert.Bind(4, AFile.Stamp.ChangedNs);
    AUpsert.Bind(5, Stored(AFile.Stamp.Inode));
    AUpsert.Bind(6, Stored(AFile.Fingerprint));
    AUpsert.Bind(7, AFile.Facts.Title);
    AUpsert.Bind(8, std::int64_t(AFile.Facts.IsIndex));
    AUpsert.Bind(9, std::int64_t(AFile.Facts.IsFeed));
    AUpsert.Bind(10, std::int64_t(AFile.Facts.IsRedirectPage));
    AUpsert.Bind(11, AFile.Facts.CanonicalHref);
    AUpsert.Bind(12, AFile.Facts.MetaDate);
    AUpsert.Bind(13, AFile.Lastmod);
    AUpsert.Bind(14, AFile.Url);
    // AlternatesText returns a temporary that is gone before the statement steps, so this text is
    // bound as a copy.
    AUpsert.BindCopy(15, AlternatesText(AFile.Facts.Alternates));
}

// Column positions follow kSelectFilesSql: 0 path, 1-4 the stamp, 5 fingerprint, 6 title, 7-9 the
// flags, 10-14 the other texts. The views point into the statement's current row and are copied by
// Add before the next Step.
void AddFileRow(const TStatement& ASelect, TRememberedRows& ARows) {
    const TFileStamp stamp{ASelect.Int(1), ASelect.Int(2), ASelect.Int(3), Unsigned(ASelect.Int(4))};
    TRememberedRows::TTexts texts;
    texts[TRememberedRows::kPath] = ASelect.TextView(0);
    texts[TRememberedRows::kTitle] = ASelect.TextView(6);
    texts[TRememberedRows::kCanonical] = ASelect.TextView(10);
    texts[TRememberedRows::kMetaDate] = ASelect.TextView(11);
    texts[TRememberedRows::kLastmod] = ASelect.TextView(12);
    texts[TRememberedRows::kUrl] = ASelect.TextView(13);
    texts[TRememberedRows::kAlternates] = ASelect.TextView(14);
    ARows.Add(texts, stamp, Unsigned(ASelect.Int(5)), ASelect.Int(7) != 0, ASelect.Int(8) != 0, ASelect.Int(9) != 0);
}

} // namespace veldrin
