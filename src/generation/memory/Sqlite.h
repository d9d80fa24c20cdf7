// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thin layer over SQLite's C interface: an owned connection, prepared statements that finalize themselves and
// failures raised as exceptions that keep SQLite's result code for the caller to judge.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veldrin {

// A failed SQLite call. The text is SQLite's own (English): callers put the failure into German.
class TSqliteFailure : public std::runtime_error {
public:
    TSqliteFailure(int ACode, int ASysErrno, const std::string& AMessage)
        : std::runtime_error(AMessage), FCode(ACode), FSysErrno(ASysErrno) {}
    int Code() const { return FCode; }             // extended result code
    int Primary() const { return FCode & 0xff; }   // SQLITE_CORRUPT, SQLITE_FULL, ...
    int SysErrno() const { return FSysErrno; }     // errno of the failed system call, 0 when none

private:
    int FCode;
    int FSysErrno;
};

struct TSqliteClose {
    void operator()(sqlite3* ADb) const { ::sqlite3_close_v2(ADb); }
};
using TSqliteDb = std::unique_ptr<sqlite3, TSqliteClose>;

// Raises TSqliteFailure for ADb's last error unless AResult is SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
int Checked(sqlite3* ADb, int AResult);
// Runs statements without results.
void Execute(sqlite3* ADb, const char* ASql);

class TStatement {
public:
    TStatement(sqlite3* ADb, std::string_view ASql);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // True while it yields a row; false when done.
    bool Step();
    // Ready for the next bindings.
    void Reset();
    void Bind(int AIndex, std::int64_t AValue);
    void Bind(int AIndex, std::string_view AValue);  // the text must live until the statement is reset
    void BindCopy(int AIndex, std::string_view AValue);  // SQLite keeps a copy of the text
    std::int64_t Int(int AColumn) const;
    std::string Text(int AColumn) const;
    // The same without a copy: valid until the next Step or Reset.
    std::string_view TextView(int AColumn) const;

private:
    sqlite3* FDb;
    sqlite3_stmt* FStatement = nullptr;
};

// BEGIN IMMEDIATE; rolled back when it ends without Commit.
class TTransaction {
public:
    explicit TTransaction(sqlite3* ADb);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    void Commit();

private:
    sqlite3* FDb;
    bool FOpen = true;
};

} // namespace veldrin
