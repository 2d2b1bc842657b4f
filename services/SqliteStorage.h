#pragma once
// The embedded store: one SQLite file in WAL mode with full syncs, so a commit that returned is
// on the disk. Readers each have their own connection; WAL lets them read while a commit runs.
#include <filesystem>

#include "services/Storage.h"

namespace services {

class SqliteStorage : public Storage {
public:
    explicit SqliteStorage(std::filesystem::path file);
    std::unique_ptr<StorageSession> Open() override;
    std::string Kind() const override { return "sqlite"; }

private:
    std::filesystem::path file_;
};

}  // namespace services
