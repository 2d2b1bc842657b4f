/*
 * Keeps typed values in a sorted map and mirrors them to one text file. Open fills the map through
 * Parse; the static getters and setters then work on the current engine's store, and setters only
 * mark it dirty. Flush, Save and the destructor all end in Write, which serializes the whole map
 * and clears the dirty flag only on success. After a failure, skip_ makes Flush pause between
 * attempts, while Save and the destructor try regardless.
 */
#include "engine/Preferences.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Log.h"

namespace engine {

// File layout: one entry a line, "<kind>\t<key>\t<value>" with kind i, f or s; tabs, line breaks
// and backslashes inside keys and texts are escaped.
namespace {
// Leaves no raw tab or line break in a field, so Parse can split on them. A tab between a and b
// becomes the four characters a, backslash, t, b.
std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        // Consumes the escaped character too, so two backslashes followed by t give one backslash
        // and a t, not a tab. An unknown escape yields the character itself.
        char n = s[++i];
        out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    return out;
}
}  // namespace

Preferences& Preferences::current() { return Engine::Current().preferences(); }

Preferences::~Preferences() {
    // The last chance for changes a failed write left pending.
    if (dirty_) Write();
}

// Drops the values and pending changes held so far before loading, and makes the store writable
// again even if the previous file had blocked it.
void Preferences::Open(const std::string& path) {
    path_ = path;
    values_.clear();
    dirty_ = false;
    writable_ = true;
    failures_ = skip_ = 0;
    if (!fileio::Exists(path)) return;
    std::string error;
    auto text = fileio::ReadAll(path, &error, kMaxFileBytes);
    if (!text) {
        SetAside(error);
        return;
    }
    Parse(*text);
}

// Kept, not overwritten: what we cannot read may still matter to whoever put it there.
void Preferences::SetAside(const std::string& why) {
    constexpr int kMaxAside = 100;
    for (int n = 1; n <= kMaxAside; ++n) {
        std::string aside = path_ + ".unreadable" + (n == 1 ? "" : "-" + std::to_string(n));
        std::error_code ec;
        // Looks at the name itself without following links, so a dangling link also counts as
        // taken. Names run from ".unreadable" through "-2" up to "-100"; the first free one gets
        // the only rename attempt.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
        std::filesystem::rename(path_, aside, ec);
        if (!ec) {
            Log::Warning("Stored preferences unreadable (" + why + "); kept as " + aside +
                         ", starting empty");
            return;
        }
        break;
    }
    // Write now refuses before it touches the path, so the unreadable file survives. Values can
    // still be set and read in memory.
    writable_ = false;
    Log::Error("Stored preferences unreadable (" + why +
               ") and cannot be set aside; changes are not kept in this run");
}

// Takes each line on its own: a bad one is logged and skipped while the rest still load, and a
// repeated key keeps its last value. Loading does not mark the store dirty.
void Preferences::Parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A carriage return inside a text is stored escaped, so a raw one here belongs to the line
        // ending.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        // The kind must be exactly one character, so the first tab sits at index 1. For i, tab,
        // lives, tab, 3 the second tab is at 7, which makes the key the 5 characters from index 2.
        if (t1 != 1 || t2 == std::string::npos) {
            Log::Warning("Stored preferences: skipped malformed line " + std::to_string(lineNumber));
            continue;
        }
        std::string key = Unescape(std::string_view(line).substr(2, t2 - 2));
        std::string_view raw = std::string_view(line).substr(t2 + 1);
        bool ok = true;
        switch (line[0]) {
            case 'i': {
                int v = 0;
                auto r = std::from_chars(raw.data(), raw.data() + raw.size(), v);
                // The number must fill the whole field: "12x" stops early and is rejected, as is a
                // value out of range.
                ok = r.ec == std::errc() && r.ptr == raw.data() + raw.size();
                if (ok) values_[key] = v;
                break;
            }
            case 'f': {
                float v = 0;
                auto r = std::from_chars(raw.data(), raw.data() + raw.size(), v);
                ok = r.ec == std::errc() && r.ptr == raw.data() + raw.size();
                if (ok) values_[key] = v;
                break;
            }
            case 's': values_[key] = Unescape(raw); break;
            default: ok = false;
        }
        if (!ok)
            Log::Warning("Stored preferences: skipped malformed line " + std::to_string(lineNumber));
    }
}

std::string Preferences::Serialize() const {
    std::string out;
    char buf[64];
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) {
            out += "i\t" + Escape(key) + "\t" + std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            // Gives the shortest text that reads back as the same float, independent of the
            // locale.
            auto r = std::to_chars(buf, buf + sizeof buf, *f);
            out += "f\t" + Escape(key) + "\t" + std::string(buf, r.ptr);
        } else {
            out += "s\t" + Escape(key) + "\t" + Escape(std::get<std::string>(value));
        }
        out += '\n';
    }
    return out;
}

void Preferences::Flush() {
    if (!dirty_) return;
    // Counts down the frames after a failure: with kRetryInterval at 60, sixty calls return here
    // and the next one tries again.
    if (skip_ > 0) {
        --skip_;
        return;
    }
    // Beside the frames when a background writer runs (the window): the frame does not wait
    // for the disk, and a write that fails is kept and tried again like every other save.
    std::optional<fileio::WriteBatch> beside;
    // Must be in place before Write and stay in scope until it returns, hence the optional outside
    // the condition.
    if (fileio::BackgroundWriter::Running()) beside.emplace();
    Write();
}

bool Preferences::Write() {
    if (path_.empty() || !writable_) return false;
    std::string error;
    const std::string text = Serialize();
    bool written = false;
    // Open reads with the same limit, so a larger file would be set aside as unreadable at the
    // next start.
    if (text.size() > kMaxFileBytes) {
        error = "the store would be larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else {
        written = fileio::WriteAtomically(path_, text, &error);
    }
    if (written) {
        if (failures_ > 0)
            Log::Info("Stored preferences saved after " + std::to_string(failures_) +
                      " failed attempt(s)");
        dirty_ = false;
        failures_ = skip_ = 0;
        return true;
    }
    // Still pending: tried again shortly, and logged once, not every second.
    if (failures_++ == 0) Log::Error("Stored preferences not saved, will try again: " + error);
    skip_ = kRetryInterval;
    return false;
}

// Validates before changing anything: a refused key or text leaves the old value in place. Sizes
// equal to the limit are accepted.
void Preferences::Set(std::string_view key, Value value) {
    auto refuse = [&](const char* what, size_t size, size_t limit) {
        Log::Error(std::string("Stored preferences: refused a ") + what + " of " +
                   std::to_string(size) + " bytes (at most " + std::to_string(limit) + ")");
    };
    if (key.size() > kMaxKeyBytes) return refuse("key", key.size(), kMaxKeyBytes);
    const std::string* text = std::get_if<std::string>(&value);
    if (text && text->size() > kMaxTextBytes) return refuse("text", text->size(), kMaxTextBytes);
    auto it = values_.find(key);
    // Setting an equal value again causes no disk write. The type counts too: integer 1 replaced
    // by float 1 is a change.
    if (it != values_.end() && it->second == value) return;
    values_[std::string(key)] = std::move(value);
    dirty_ = true;
}

// A key stored under another type reads as the default, with no conversion: after SetFloat, GetInt
// returns defaultValue. The other getters follow the same rule.
int Preferences::GetInt(std::string_view key, int defaultValue) {
    auto& v = current().values_;
    auto it = v.find(key);
    if (it == v.end()) return defaultValue;
    const int* i = std::get_if<int>(&it->second);
    return i ? *i : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    auto& v = current().values_;
    auto it = v.find(key);
    if (it == v.end()) return defaultValue;
    const float* f = std::get_if<float>(&it->second);
    return f ? *f : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    auto& v = current().values_;
    auto it = v.find(key);
    if (it == v.end()) return std::string(defaultValue);
    const std::string* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string(defaultValue);
}

bool Preferences::HasKey(std::string_view key) {
    return current().values_.count(key) > 0;
}

void Preferences::SetInt(std::string_view key, int value) { current().Set(key, value); }
void Preferences::SetFloat(std::string_view key, float value) { current().Set(key, value); }
void Preferences::SetString(std::string_view key, std::string_view value) {
    current().Set(key, std::string(value));
}

void Preferences::DeleteKey(std::string_view key) {
    auto& p = current();
    auto it = p.values_.find(key);
    if (it == p.values_.end()) return;
    p.values_.erase(it);
    p.dirty_ = true;
}

// The file is not removed; the next write replaces it with an empty one.
void Preferences::DeleteAll() {
    auto& p = current();
    p.values_.clear();
    p.dirty_ = true;
}

// Writes at once, ignoring the retry countdown. A failure is not reported to the caller, but the
// changes stay pending.
void Preferences::Save() {
    Preferences& p = current();
    if (p.dirty_) p.Write();
}

}  // namespace engine
