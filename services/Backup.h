#pragma once
// A consistent copy of the SQLite store while services may be using it, for an operator's
// backups. PostgreSQL has pg_dump for this.
#include <filesystem>

namespace services {

// Copies the store of `dataDir` and its tournament secret into the folder `into` (made 0700 when
// missing); a copy there before is replaced whole. SQLite's online backup reads the store in
// one read transaction, so the copy is one moment of it and writers are not held up. Throws
// std::runtime_error with the reason.
void BackupSqlite(const std::filesystem::path& dataDir, const std::filesystem::path& into);

}  // namespace services
