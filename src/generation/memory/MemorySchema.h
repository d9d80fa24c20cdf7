// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables of a run's memory and how one remembered file is written to and read from a row. The tables use plain
// column types, so the file can be read with the sqlite3 program: a TEXT path as key, integers for the stamp and
// the fingerprint (64-bit values above 2^63 are stored as their negative two's complement), 0/1 for flags.
#include "generation/memory/RememberedFile.h"
#include "generation/memory/RememberedRows.h"
#include "generation/memory/Sqlite.h"

#include <string>
#include <utility>

namespace veldrin {

// PRAGMA application_id of the program's memories: "VELD".
inline constexpr int kMemoryApplicationId = 0x56454C44;
// PRAGMA user_version of the tables below; a file of a higher one comes from a newer program.
inline constexpr int kMemorySchemaVersion = 1;

// Creates the tables and marks the file as the program's, in one transaction.
void CreateMemorySchema(sqlite3* ADb);
// What sqlite_schema of a fresh memory holds: "type name tbl_name sql" rows, sorted by name, one per line.
const std::string& ExpectedMemorySchema();
// The same for an open database.
std::string MemorySchemaOf(sqlite3* ADb);

// Statements over the files table; the columns of kSelectFilesSql are read by AddFileRow.
inline constexpr const char* kCountFilesSql = "SELECT count(*) FROM files";
inline constexpr const char* kSelectFilesSql =
    "SELECT path, size, modified_ns, changed_ns, inode, fingerprint, title, is_index, is_feed, is_redirect_page, "
    "canonical_href, meta_date, lastmod, url, alternates FROM files ORDER BY path";
inline constexpr const char* kUpsertFileSql =
    "INSERT OR REPLACE INTO files (path, size, modified_ns, changed_ns, inode, fingerprint, title, is_index, "
    "is_feed, is_redirect_page, canonical_href, meta_date, lastmod, url, alternates) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)";
inline constexpr const char* kDeleteFileSql = "DELETE FROM files WHERE path = ?1";
inline constexpr const char* kSelectValuesSql = "SELECT key, value FROM run_values";
inline constexpr const char* kUpsertValueSql = "INSERT OR REPLACE INTO run_values (key, value) VALUES (?1, ?2)";

// Binds the parameters of kUpsertFileSql; the texts must live until the statement is reset.
void BindFileRow(TStatement& AUpsert, std::string_view APath, const TRememberedFile& AFile);
// Adds the current row of kSelectFilesSql.
void AddFileRow(const TStatement& ASelect, TRememberedRows& ARows);

} // namespace veldrin
