#include "generation/memory/MemorySchema.h"

#include <fmt/format.h>

#include <charconv>
#include <string_view>
#include <vector>

namespace veldrin {
namespace {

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

std::int64_t Stored(std::uint64_t AValue) { return static_cast<std::int64_t>(AValue); }
std::uint64_t Unsigned(std::int64_t AValue) { return static_cast<std::uint64_t>(AValue); }

// The language versions as one text: each value as its length in bytes, ':' and the value, so that any byte may
// stand in them ("2:de21:https://example.org/de/").
std::string AlternatesText(const std::vector<THreflangLink>& ALinks) {
    std::string text;
    for (const THreflangLink& link : ALinks)
        for (const std::string* value : {&link.Hreflang, &link.Href}) text += fmt::format("{}:{}", value->size(), *value);
    return text;
}

// The versions of such a text; a text that is not of that form gives none.
std::vector<THreflangLink> AlternatesOf(std::string_view AText) {
    std::vector<std::string> values;
    while (!AText.empty()) {
        const size_t colon = AText.find(':');
        if (colon == std::string_view::npos) return {};
        size_t length = 0;
        const auto [end, error] = std::from_chars(AText.data(), AText.data() + colon, length);
        if (error != std::errc() || end != AText.data() + colon || length > AText.size() - colon - 1) return {};
        values.emplace_back(AText.substr(colon + 1, length));
        AText.remove_prefix(colon + 1 + length);
    }
    if (values.size() % 2 != 0) return {};
    std::vector<THreflangLink> links;
    for (size_t i = 0; i < values.size(); i += 2) links.push_back({std::move(values[i]), std::move(values[i + 1])});
    return links;
}

} // namespace

void CreateMemorySchema(sqlite3* ADb) {
    TTransaction transaction(ADb);
    Execute(ADb, kCreateSql);
    Execute(ADb, fmt::format("PRAGMA application_id = {}; PRAGMA user_version = {};", kMemoryApplicationId,
                             kMemorySchemaVersion)
                     .c_str());
    transaction.Commit();
}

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
        const int result = ::sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
        TSqliteDb db(raw);
        Checked(db.get(), result);
        CreateMemorySchema(db.get());
        return MemorySchemaOf(db.get());
    }();
    return schema;
}

void BindFileRow(TStatement& AUpsert, const std::string& APath, const TRememberedFile& AFile) {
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
    AUpsert.BindCopy(15, AlternatesText(AFile.Facts.Alternates));
}

std::pair<std::string, TRememberedFile> ReadFileRow(const TStatement& ASelect) {
    std::pair<std::string, TRememberedFile> row;
    row.first = ASelect.Text(0);
    TRememberedFile& file = row.second;
    file.Stamp.Size = ASelect.Int(1);
    file.Stamp.ModifiedNs = ASelect.Int(2);
    file.Stamp.ChangedNs = ASelect.Int(3);
    file.Stamp.Inode = Unsigned(ASelect.Int(4));
    file.Fingerprint = Unsigned(ASelect.Int(5));
    file.Facts.Title = ASelect.Text(6);
    file.Facts.IsIndex = ASelect.Int(7) != 0;
    file.Facts.IsFeed = ASelect.Int(8) != 0;
    file.Facts.IsRedirectPage = ASelect.Int(9) != 0;
    file.Facts.CanonicalHref = ASelect.Text(10);
    file.Facts.MetaDate = ASelect.Text(11);
    file.Lastmod = ASelect.Text(12);
    file.Url = ASelect.Text(13);
    file.Facts.Alternates = AlternatesOf(ASelect.Text(14));
    return row;
}

} // namespace veldrin
