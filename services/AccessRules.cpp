#include "services/AccessRules.h"

#include <string_view>

namespace services {
namespace {

enum class Who { Nobody, Anyone, Owner };

// Patterns name keys from the root: "$id" is a player identifier (the owner), "*" any one key.
// A rule covers its path and everything below it; the first rule that covers a path decides.
struct Rule {
    const char* pattern;
    bool below;  // also covers the paths below the pattern
    Who read, readKeys, write;
};

constexpr Rule kRules[] = {
    // The number of players, and nothing of their data.
    {"users", false, Who::Nobody, Who::Anyone, Who::Nobody},
    // A player's own record: crowns, daily results, purchases, bonus series.
    {"users/$id", true, Who::Owner, Who::Owner, Who::Owner},
    // A player's result of one day's challenge.
    {"daily/*/users/$id", true, Who::Owner, Who::Owner, Who::Owner},
};

bool IsPlayerId(const std::string& key, int64_t& id) {
    if (key.empty() || key.size() > 18 || (key.size() > 1 && key[0] == '0')) return false;
    id = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        id = id * 10 + (c - '0');
    }
    return true;
}

// Whether `rule` covers `path`; sets `owner` where the rule names one.
bool Covers(const Rule& rule, const TreePath& path, std::optional<int64_t>& owner) {
    std::string_view pattern = rule.pattern;
    size_t depth = 0;
    while (!pattern.empty()) {
        const size_t slash = pattern.find('/');
        const std::string_view part = pattern.substr(0, slash);
        pattern = slash == std::string_view::npos ? std::string_view() : pattern.substr(slash + 1);
        if (depth >= path.keys.size()) return false;
        const std::string& key = path.keys[depth++];
        int64_t id = 0;
        if (part == "$id") {
            if (!IsPlayerId(key, id)) return false;
            owner = id;
        } else if (part != "*" && part != key) {
            return false;
        }
    }
    return depth == path.keys.size() || rule.below;
}

}  // namespace

Verdict Check(const TreePath& path, Action action, std::optional<int64_t> player) {
    for (const Rule& rule : kRules) {
        std::optional<int64_t> owner;
        if (!Covers(rule, path, owner)) continue;
        const Who who = action == Action::Read       ? rule.read
                        : action == Action::ReadKeys ? rule.readKeys
                                                     : rule.write;
        switch (who) {
            case Who::Anyone:
                return Verdict::Allowed;
            case Who::Nobody:
                return Verdict::Forbidden;
            case Who::Owner:
                if (!player) return Verdict::NeedsToken;
                return *player == *owner ? Verdict::Allowed : Verdict::Forbidden;
        }
    }
    return Verdict::Forbidden;
}

}  // namespace services
