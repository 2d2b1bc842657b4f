#pragma once
// Stored preferences: integers, floats and texts under string keys, with defaults and an
// existence test. Kept in one file in the data folder; changes are written (crash-safely) at the
// end of the frame in which they were made, and by Save().
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Preferences {
public:
    // Loads the file at `path` (a missing file is an empty store).
    void Open(const std::string& path);
    const std::string& path() const { return path_; }

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static bool HasKey(std::string_view key);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    // Writes pending changes; the frame loop calls this at the end of every frame.
    void Flush();

private:
    using Value = std::variant<int, float, std::string>;
    static Preferences& current();
    void Set(std::string_view key, Value value);
    std::string Serialize() const;
    void Parse(const std::string& text);

    std::string path_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace engine
