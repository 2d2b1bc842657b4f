#pragma once
// The storage a --database setting names: empty for the SQLite file in the data folder, or a
// postgresql:// address.
#include <filesystem>
#include <memory>
#include <string>

#include "services/Storage.h"

namespace services {

std::unique_ptr<Storage> OpenStorage(const std::string& database,
                                     const std::filesystem::path& dataDir);

}  // namespace services
