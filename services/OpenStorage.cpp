/*
 * Picks the storage backend from the form of the database setting. An empty setting opens a SQLite
 * file in the data folder, a PostgreSQL address goes to PostgresStorage, and other text throws.
 */
#include "services/OpenStorage.h"

#include <stdexcept>

#include "services/PostgresStorage.h"
#include "services/SqliteStorage.h"

namespace services {

std::unique_ptr<Storage> OpenStorage(const std::string& database,
                                     const std::filesystem::path& dataDir) {
    if (database.empty()) return std::make_unique<SqliteStorage>(dataDir / "services.sqlite");
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // scan the rest.
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresStorage>(database);
    throw std::runtime_error("the database is empty (SQLite) or a postgresql:// address");
}

}  // namespace services
