// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/Sqlite.h"

#include <new>

namespace veldrin {

// OK, ROW and DONE pass through unchanged so that Step can tell a row from the end. Masking with
// 0xff reduces an extended code to its primary one, so every out-of-memory variant becomes
// std::bad_alloc.
int Checked(sqlite3* ADb, int AResult) {
    if (AResult == SQLITE_OK || AResult == SQLITE_ROW || AResult == SQLITE_DONE) return AResult;
    if ((AResult & 0xff) == SQLITE_NOMEM) throw std::bad_alloc();
    // Without a connection, as after a failed open with no handle, only SQLite's generic text for
    // the code is available, and the errno is 0.
    if (!ADb) throw TSqliteFailure(AResult, 0, ::sqlite3_errstr(AResult));
    // With a connection, the extended code, the errno of the failed system call and the
    // connection's own message are kept.
    throw TSqliteFailure(::sqlite3_extended_errcode(ADb), ::sqlite3_system_errno(ADb), ::sqlite3_errmsg(ADb));
}

// With no callback, sqlite3_exec runs each statement in ASql in turn and throws at the first that
// fails.
void Execute(sqlite3* ADb, const char* ASql) { Checked(ADb, ::sqlite3_exec(ADb, ASql, nullptr, nullptr, nullptr)); }

// The explicit length means ASql need not end in a NUL. SQLITE_PREPARE_PERSISTENT marks the
// statement for many reuses. A failed prepare throws from the constructor, so no destructor runs
// for it.
TStatement::TStatement(sqlite3* ADb, std::string_view ASql) : FDb(ADb) {
    Checked(FDb, ::sqlite3_prepare_v3(FDb, ASql.data(), int(ASql.size()), SQLITE_PREPARE_PERSISTENT, &FStatement,
                                      nullptr));
}

// sqlite3_finalize accepts a null statement and does nothing with it.
TStatement::~TStatement() { ::sqlite3_finalize(FStatement); }

// DONE yields false and ROW true. Every error throws through Checked.
bool TStatement::Step() { return Checked(FDb, ::sqlite3_step(FStatement)) == SQLITE_ROW; }

void TStatement::Reset() {
    ::sqlite3_reset(FStatement);  // repeats the error of the last step, which Step raised already
    ::sqlite3_clear_bindings(FStatement);
}

void TStatement::Bind(int AIndex, std::int64_t AValue) {
    Checked(FDb, ::sqlite3_bind_int64(FStatement, AIndex, AValue));
}

void TStatement::Bind(int AIndex, std::string_view AValue) {
    // A null pointer would bind NULL, not an empty text.
    const char* text = AValue.data() ? AValue.data() : "";
    // The length is passed, so embedded NULs are kept and no terminator is needed.
    Checked(FDb, ::sqlite3_bind_text64(FStatement, AIndex, text, AValue.size(), SQLITE_STATIC, SQLITE_UTF8));
}

void TStatement::BindCopy(int AIndex, std::string_view AValue) {
    const char* text = AValue.data() ? AValue.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the text before returning, so a temporary string may be
    // bound.
    Checked(FDb, ::sqlite3_bind_text64(FStatement, AIndex, text, AValue.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

// A NULL column yields 0.
std::int64_t TStatement::Int(int AColumn) const { return ::sqlite3_column_int64(FStatement, AColumn); }

std::string_view TStatement::TextView(int AColumn) const {
    // The text is fetched before the byte count, so the count describes the text form that was
    // just produced.
    const auto* text = reinterpret_cast<const char*>(::sqlite3_column_text(FStatement, AColumn));
    const int size = ::sqlite3_column_bytes(FStatement, AColumn);
    // A null pointer means either a NULL value, returned as an empty view, or a failed conversion
    // for lack of memory, told apart by the connection's error code.
    if (!text) {
        if (::sqlite3_errcode(FDb) == SQLITE_NOMEM) throw std::bad_alloc();
        return {};
    }
    return {text, static_cast<size_t>(size)};
}

std::string TStatement::Text(int AColumn) const { return std::string(TextView(AColumn)); }

// IMMEDIATE takes the write lock at once, so a database busy with another writer fails here rather
// than at the first write.
TTransaction::TTransaction(sqlite3* ADb) : FDb(ADb) { Execute(FDb, "BEGIN IMMEDIATE"); }

TTransaction::~TTransaction() {
    // The result is ignored because a destructor must not throw.
    if (FOpen) ::sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

// FOpen is cleared only after COMMIT succeeds. If COMMIT throws, the destructor still rolls back.
void TTransaction::Commit() {
    Execute(FDb, "COMMIT");
    FOpen = false;
}

} // namespace veldrin
