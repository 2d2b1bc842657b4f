#pragma once
// The shared store: a PostgreSQL database that several services processes may use at once.
// Writers of different processes take advisory locks on the parts of the tree they change, so
// their transactions never interleave on one subtree; the player counter is one locked row.
#include <string>

#include "services/Storage.h"

namespace services {

class PostgresStorage : public Storage {
public:
    explicit PostgresStorage(std::string url);
    std::unique_ptr<StorageSession> Open() override;
    std::string Kind() const override { return "postgresql"; }

private:
    std::string url_;
};

}  // namespace services
