#include "tournament/TournamentRandom.h"

#include <cctype>
#include <charconv>

#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/TextExcerpt.h"

namespace platform {

namespace {
std::string Bounds(int min, int max) {
    return "Range(" + std::to_string(min) + ", " + std::to_string(max) + ")";
}
}  // namespace

SharedRandom SharedRandom::Seeded(uint64_t seed) {
    return SharedRandom(engine::Pcg32(seed), {});
}

SharedRandom SharedRandom::Scripted(std::vector<int> draws) {
    return SharedRandom(engine::Pcg32(), std::move(draws));
}

int SharedRandom::Range(int min, int max) {
    if (script_) return NextScripted(min, max);
    ++draws_;
    if (max <= min) {
        stream_.Next();
        engine::Log::Warning("Shared random: " + Bounds(min, max) + " is empty; returning " +
                             std::to_string(min));
        return min;
    }
    return engine::BoundedInt(stream_, min, max);
}

int SharedRandom::NextScripted(int min, int max) {
    const uint64_t number = draws_ + 1;
    if (number > script_->size()) {
        throw ScriptedDrawError("scripted draws ran out at draw " + std::to_string(number) + " (" +
                                    Bounds(min, max) + ")",
                                number, min, max);
    }
    const int value = (*script_)[number - 1];
    if (max <= min) {
        // No value can be valid here: the scripted one is used up, as a stream draw would be.
        ++draws_;
        engine::Log::Warning("Shared random: " + Bounds(min, max) + " at scripted draw " +
                             std::to_string(number) + " is empty; returning " +
                             std::to_string(min));
        return min;
    }
    if (value < min || value >= max) {
        throw ScriptedDrawError("scripted draw " + std::to_string(number) + " is " +
                                    std::to_string(value) + ", outside " + Bounds(min, max),
                                number, min, max);
    }
    ++draws_;
    return value;
}

std::optional<std::vector<int>> ParseScriptedDraws(std::string_view text, std::string& error) {
    std::vector<int> draws;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            if (c == '\n') ++line;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        const std::string_view item = text.substr(i, end - i);
        int value = 0;
        auto [stop, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        if (ec == std::errc::result_out_of_range) {
            error = "line " + std::to_string(line) + ": " + engine::Excerpt(item) +
                    " does not fit a 32-bit integer";
            return std::nullopt;
        }
        if (ec != std::errc() || stop != item.data() + item.size()) {
            error = "line " + std::to_string(line) + ": " + engine::Excerpt(item) +
                    " is not an integer";
            return std::nullopt;
        }
        draws.push_back(value);
        i = end;
    }
    return draws;
}

std::optional<std::vector<int>> ReadScriptedDraws(const std::string& path, std::string& error,
                                                  const std::string& what) {
    std::string reason;
    std::optional<std::string> text = engine::fileio::ReadAll(path, &reason, kMaxDrawsFileBytes);
    if (!text) {
        error = what + ": " + reason;
        return std::nullopt;
    }
    std::optional<std::vector<int>> draws = ParseScriptedDraws(*text, error);
    if (!draws) error = what + " " + path + ", " + error;
    return draws;
}

}  // namespace platform
