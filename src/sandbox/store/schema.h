// The sandbox's database schema as an ordered list of migrations. The database's
// `PRAGMA user_version` says how many of them it has had, so a state folder written by an older
// sandbox is brought up to date when a newer one opens it, with nothing lost.
#pragma once

#include <span>
#include <string_view>

struct sqlite3;

namespace sandbox {

struct Migration
{
    int version = 0; // the user_version the database has once this migration ran
    std::string_view sql;
};

// The sandbox's migrations, numbered 1, 2, 3... in the order they run. A new table or column is
// a new migration at the end; a migration that has shipped is never changed.
[[nodiscard]] std::span<const Migration> schemaMigrations();
[[nodiscard]] int latestSchemaVersion();

// The database's user_version.
[[nodiscard]] int schemaVersion(sqlite3 *db);

// Runs, in order, every migration above the database's version, each in a transaction of its
// own together with its new version, so a migration that fails leaves the database as it was
// before it. Throws when one fails, and when the database is newer than the last migration: a
// sandbox must not write to a schema it does not know.
void migrate(sqlite3 *db, std::span<const Migration> migrations);

} // namespace sandbox
