#pragma once
// Stored preferences: integers, floats and texts under string keys, with defaults and an
// existence test. Kept in one file in the data folder; changes are written (crash-safely) at the
// end of the frame in which they were made, and by Save(). A write that fails stays pending and
// is tried again about once a second, at Save() and when the store closes.
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Preferences {
public:
    // The store is a few short values; a file beyond this is no store of ours.
    static constexpr size_t kMaxFileBytes = 1u << 20;
    // Longer keys and texts are refused (logged), so every store we write stays readable.
    static constexpr size_t kMaxKeyBytes = 256;
    static constexpr size_t kMaxTextBytes = 64u << 10;
    // Frame-end writes skipped after a failed one before the next attempt.
    static constexpr int kRetryInterval = 60;

    Preferences() = default;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;
    ~Preferences();

    // Loads the file at `path` (a missing file is an empty store). A file that is there but
    // cannot be read (a FIFO, a device, a folder, over-size) is set aside as
    // "<path>.unreadable" and the store starts empty, as for corrupt content.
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
    // Whether changes wait to be written (after a failed write, until one succeeds).
    bool pending() const { return dirty_; }

private:
    using Value = std::variant<int, float, std::string>;
    static Preferences& current();
    void Set(std::string_view key, Value value);
    std::string Serialize() const;
    void Parse(const std::string& text);
    void SetAside(const std::string& why);
    bool Write();

    std::string path_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    bool writable_ = true;  // false when a file we could not read is still in the way
    int failures_ = 0;      // failed writes since the last one that went through
    int skip_ = 0;          // frame-end writes to skip before the next attempt
};

}  // namespace engine
