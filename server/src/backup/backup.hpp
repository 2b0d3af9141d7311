// Backup and restore of the order database.
//
// SQLite: `backup` copies the live database through SQLite's online backup API into one file,
// a consistent snapshot even while the server keeps writing; `restore` copies such a file into
// a database that does not exist yet. PostgreSQL databases are backed up with pg_dump and
// restored with pg_restore (server/README.md); both commands say so and do nothing.
#pragma once

#include <iosfwd>
#include <string>

namespace lanxi::backup {

// Writes a snapshot of the SQLite database `database_url` to `target` (which must not exist).
// Throws std::runtime_error with the reason when it cannot.
void backup_sqlite(const std::string& database_url, const std::string& target);

// Copies the backup `source` into the SQLite database `database_url`, which must not exist
// yet. The backup is checked first: SQLite's integrity check, and the order server's tables.
void restore_sqlite(const std::string& source, const std::string& database_url);

// The `backup --to FILE` and `restore --from FILE` commands: the exit status, with what was
// done on `out` and a refusal on `err`.
// `attachments` is the data folder's attachments/: a backup copies its files beside the backup
// file (backup/attachment_files.hpp), a restore copies them back from there.
int run_backup(const std::string& database_url, const std::string& target, std::ostream& out,
               std::ostream& err, const std::string& attachments = "");
int run_restore(const std::string& source, const std::string& database_url, std::ostream& out,
                std::ostream& err, const std::string& attachments = "");

}  // namespace lanxi::backup
