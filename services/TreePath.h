#pragma once
// Paths of the tree database: slash-separated keys, checked before anything touches storage.
// Stored paths join the keys with the unit separator (0x1F), a byte below every byte a key may
// hold, so that a key's whole subtree sorts as one contiguous range right after the key itself.
#include <string>
#include <string_view>
#include <vector>

namespace services {

inline constexpr size_t kMaxKeyBytes = 256;
inline constexpr size_t kMaxPathBytes = 1024;
inline constexpr size_t kMaxDepth = 32;
inline constexpr char kSeparator = '\x1F';
// The byte right after the separator: the end of a subtree's range.
inline constexpr char kAfterSeparator = '\x20';

// A checked path; the root has no keys.
struct TreePath {
    std::vector<std::string> keys;

    bool IsRoot() const { return keys.empty(); }
    // "users/5/name", the form of the address.
    std::string Text() const;
    // The stored form: keys joined by the separator.
    std::string Stored() const;
    TreePath Child(const std::string& key) const;
    TreePath Joined(const TreePath& relative) const;
};

// Why a key cannot be used, or empty when it can: no empty key, no '.', '$', '#', '[', ']', '/',
// no control bytes, well-formed UTF-8, at most kMaxKeyBytes.
std::string KeyProblem(std::string_view key);

// Parses "a/b/c" (no leading or trailing slash; empty is the root). Throws BadRequest.
TreePath ParsePath(std::string_view text);

// The keys of a stored path.
std::vector<std::string> SplitStored(std::string_view stored);

}  // namespace services
