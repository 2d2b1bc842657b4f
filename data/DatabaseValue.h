#pragma once
// The remote database's values as the game's request records hold them: every conversion
// between a stored JSON value and a request's value type, and the database paths themselves.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace online::database {

using IntList = std::vector<int32_t>;
// A JSON object: each key's value is again a subtree (a map of its own, or a plain value).
using Map = std::map<std::string, nlohmann::json>;

// Stored value -> request value. False when the stored value does not convert (the request
// then keeps its default). Text takes a string as it is and any other value as its JSON text;
// numbers and yes/no also read from their decimal or "true"/"false" text, since the game stores
// many of them as plain text.
bool Convert(const nlohmann::json& stored, std::string& out);
bool Convert(const nlohmann::json& stored, int32_t& out);
bool Convert(const nlohmann::json& stored, float& out);
bool Convert(const nlohmann::json& stored, bool& out);
bool Convert(const nlohmann::json& stored, std::optional<bool>& out);
// An array, or an object with the keys 0, 1, 2 ... (how tree databases keep arrays).
bool Convert(const nlohmann::json& stored, IntList& out);
bool Convert(const nlohmann::json& stored, Map& out);

// Request value -> stored plain value.
nlohmann::json ToJson(const std::string& value);
nlohmann::json ToJson(int32_t value);
nlohmann::json ToJson(float value);
nlohmann::json ToJson(bool value);
nlohmann::json ToJson(const std::optional<bool>& value);
nlohmann::json ToJson(const IntList& value);
nlohmann::json ToJson(const Map& value);

// The text of a value as the log lines show it.
std::string Text(const std::string& value);
std::string Text(int32_t value);
std::string Text(float value);
std::string Text(bool value);
std::string Text(const std::optional<bool>& value);
std::string Text(const IntList& value);
std::string Text(const Map& value);

// "users/41/name" from a path and a key (empty: the path itself), leading slashes dropped.
// Nothing when a segment is empty, "." or ".." (an identifier not known yet leaves an empty
// segment, also at the end: such a path is never sent).
std::optional<std::string> JoinPath(const std::string& path, const std::string& key = "");
// The path as it goes into an address: every segment percent-encoded.
std::string EncodePath(const std::string& joinedPath);

}  // namespace online::database
