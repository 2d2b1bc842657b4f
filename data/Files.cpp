#include "data/Files.h"

#include <array>
#include <exception>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "platform/DataFolder.h"

using engine::Log;
namespace fileio = engine::fileio;

namespace {

constexpr std::array<std::string_view, 16> PARAM_NAMES = {
    "Coins",        "IsLeftHandMode", "IsDrawThree", "PlayerId",  "BackId",
    "WinningDeal",  "GameSeed",       "ScoreBest",   "StepsBest", "TimeBest",
    "BackgroundId", "IsVegasMode",    "Complexity",  "Trophy",    "Statistic",
    "PlayerToken",
};
static_assert(PARAM_NAMES.size() == static_cast<size_t>(Files::Param::PlayerToken) + 1);

bool IsKey(Files::Param param) {
    auto index = static_cast<int64_t>(param);
    return index >= 0 && index < static_cast<int64_t>(PARAM_NAMES.size());
}

// Length of the UTF-8 sequence that starts at text[i], or 0 when none does.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

// Why this text cannot be one line of the file, or "" when it can. Saving refuses exactly what
// reading would skip, so whatever a save stored reads back the same.
std::string WhyNotALine(std::string_view text) {
    if (text.size() > Files::MAX_LINE_BYTES)
        return "is longer than " + std::to_string(Files::MAX_LINE_BYTES) + " bytes";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') return "holds a line break";
        if (c == 0) return "holds a NUL byte";
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return "holds the control byte " + std::to_string(c);
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return "is not UTF-8 text";
        i += length;
    }
    return "";
}

// Some editors put a byte-order mark at the start of the file; it is no part of a value.
constexpr std::string_view BOM = "\xEF\xBB\xBF";

// Lines as stored, without their "\n"; the last one may lack it.
std::vector<std::string> SplitLines(std::string_view content) {
    if (content.starts_with(BOM)) content.remove_prefix(BOM.size());
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        lines.emplace_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A "\r" before the "\n" belongs to the line break (files edited on Windows).
std::string_view ValueOf(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string content;
    // Reading drops one mark at the start, so a first value that starts with one gets another
    // in front of it and reads back as it was saved.
    if (!lines.empty() && lines.front().starts_with(BOM)) content = BOM;
    for (const std::string& line : lines) content += line + "\n";
    return content;
}

std::optional<std::vector<std::string>> ReadLines(std::string* error) {
    std::optional<std::string> content =
        fileio::ReadAll(Files::savePath, error, Files::MAX_FILE_BYTES);
    if (!content) return std::nullopt;
    return SplitLines(*content);
}

}  // namespace

std::string Files::ParamName(Param param) {
    if (IsKey(param)) return std::string(PARAM_NAMES[static_cast<size_t>(param)]);
    return "Param(" + std::to_string(static_cast<int64_t>(param)) + ")";
}

void Files::Awake() {
    ClaimInstance(this);
    const std::string& folder = engine::Engine::Current().dataFolder();
    if (folder.empty()) {
        // Never fall back to "/Solataire.txt" at the file system's root.
        savePath.clear();
        Log::Error("Files: the engine has no data folder; parameters are not kept");
        return;
    }
    savePath = folder + "/Solataire.txt";
    // It holds the player's token: its owner's only, an existing one too.
    std::string error;
    if (!platform::KeepFilePrivate(savePath, &error)) Log::Error("Files: " + error);
}

std::string Files::ReadParam(Param param) {
    const std::string name = ParamName(param);
    std::string error;
    std::optional<std::vector<std::string>> lines;
    try {
        lines = ReadLines(&error);
    } catch (const std::exception& e) {  // out of memory on a giant file, say
        error = e.what();
    }
    if (!lines) Log::Warning("Files: cannot read the parameter file: " + error);
    const auto index = static_cast<int64_t>(param);
    if (!lines || index < 0 || index >= static_cast<int64_t>(lines->size())) {
        Log::Warning(name + "   is not exist in the file!");
        return "";
    }
    const std::string_view value = ValueOf((*lines)[static_cast<size_t>(index)]);
    if (std::string why = WhyNotALine(value); !why.empty()) {
        Log::Warning(name + "   skipped: line " + std::to_string(index) + " of " + savePath + " " +
                     why + "; it reads as empty");
        return "";
    }
    const bool secret = param == Param::PlayerToken;
    Log::Info(name + "  =  " + (secret ? std::string("(not shown)") : std::string(value)));
    return std::string(value);
}

bool Files::SaveParam(Param param, std::string_view value) {
    auto refuse = [&](const std::string& why) {
        Log::Error("Files: " + ParamName(param) + " was not saved: " + why);
        return false;
    };
    if (!IsKey(param)) return refuse("it is no key of the parameter file");
    // A line break inside the value would move every later key down a line.
    if (std::string why = WhyNotALine(value); !why.empty()) return refuse("the value " + why);

    if (savePath.empty()) return refuse("the parameter file has no path");

    std::string error;
    try {
        std::vector<std::string> lines;
        // A missing file holds nothing to lose; one that is there but unreadable must not be
        // overwritten with a list of empty lines.
        if (fileio::Exists(savePath)) {
            std::optional<std::vector<std::string>> read = ReadLines(&error);
            if (!read) return refuse(error);
            lines = std::move(*read);
        }
        // Every other line is written back byte for byte, also one that does not read as a
        // value: the game sees it as empty, but it is not ours to throw away.
        const auto index = static_cast<size_t>(param);
        if (lines.size() <= index) lines.resize(index + 1);
        lines[index] = std::string(value);
        const std::string content = JoinLines(lines);
        if (content.size() > MAX_FILE_BYTES)
            return refuse("the file would be larger than " + std::to_string(MAX_FILE_BYTES) +
                          " bytes");
        if (!fileio::WriteAtomically(savePath, content, &error)) return refuse(error);
    } catch (const std::exception& e) {
        // The old file is still whole: the new one only replaces it once it is complete.
        return refuse(e.what());
    }
    return true;
}

// The yes/no and integer forms store what the readers parse ("1"/"0", decimal digits), so
// coins, modes and choices survive a restart.
bool Files::SaveParam(Param param, bool value) {
    Log::Info("Saving param   " + ParamName(param));
    return SaveParam(param, value ? "1" : "0");
}

bool Files::SaveParam(Param param, int value) {
    return SaveParam(param, std::to_string(value));
}
