#pragma once
// Who may read and write where in the tree. Every rule is in the one table of AccessRules.cpp;
// a path that no rule names is closed to everyone.
#include <cstdint>
#include <optional>

#include "services/TreePath.h"

namespace services {

enum class Action { Read, ReadKeys, Write };

enum class Verdict {
    Allowed,
    NeedsToken,  // 401: the path belongs to a player and no valid token came
    Forbidden,   // 403: closed, or another player's
};

// `player` is the holder of the request's valid token, if any.
Verdict Check(const TreePath& path, Action action, std::optional<int64_t> player);

}  // namespace services
