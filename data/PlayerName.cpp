#include "data/PlayerName.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <nlohmann/json.hpp>

#include "data/Addresses.h"
#include "data/DatabaseValue.h"
#include "data/Files.h"
#include "data/GameData.h"
#include "data/Outbox.h"
#include "data/PreferenceKeys.h"
#include "data/Transport.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Utf8.h"

namespace online {
namespace {

constexpr std::u32string_view kMarks = U"-_.'";

bool IsLetterOrDigit(char32_t c) {
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_UPPERCASE_LETTER: case U_LOWERCASE_LETTER: case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER: case U_OTHER_LETTER: case U_DECIMAL_DIGIT_NUMBER:
            return true;
        default:
            return false;
    }
}

bool IsCombiningMark(char32_t c) {
    const int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK;
}

bool IsInvisible(char32_t c) {
    const int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_FORMAT_CHAR || type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR ||
           type == U_SURROGATE || u_hasBinaryProperty(static_cast<UChar32>(c),
                                                      UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

std::u32string Folded(std::u32string_view text) {
    std::u32string out;
    for (char32_t c : text)
        out += static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
    return out;
}

bool Refused(std::u32string_view name, const std::vector<std::string>& refusedWords) {
    if (refusedWords.empty()) return false;
    const std::u32string folded = Folded(name);
    std::vector<std::u32string> words(1);
    std::u32string together;
    for (char32_t c : folded) {
        if (c == U' ' || kMarks.find(c) != std::u32string_view::npos) {
            if (!words.back().empty()) words.emplace_back();
            continue;
        }
        words.back() += c;
        together += c;
    }
    for (const std::string& refused : refusedWords) {
        const std::u32string word = Folded(engine::DecodeUtf8(refused));
        if (word.empty()) continue;
        if (word == together) return true;
        for (const std::u32string& w : words)
            if (w == word) return true;
    }
    return false;
}

NameCheck Refusal(std::string reason) { return {{}, std::move(reason)}; }

}  // namespace

NameCheck CheckPlayerName(std::string_view given, const std::vector<std::string>& refusedWords) {
    bool broken = false;
    const std::u32string text = engine::DecodeUtf8(given, &broken);
    if (broken) return Refusal("The name is not readable text.");
    // Spaces a keyboard or a paste leaves at either end are not part of the name.
    size_t first = 0, last = text.size();
    while (first < last && u_isUWhiteSpace(static_cast<UChar32>(text[first]))) ++first;
    while (last > first && u_isUWhiteSpace(static_cast<UChar32>(text[last - 1]))) --last;
    const std::u32string_view name = std::u32string_view(text).substr(first, last - first);
    if (name.size() < kNameMinChars || name.size() > kNameMaxChars)
        return Refusal("A name is " + std::to_string(kNameMinChars) + " to " +
                       std::to_string(kNameMaxChars) + " characters long.");
    for (size_t i = 0; i < name.size(); ++i) {
        const char32_t c = name[i];
        if (c == U' ' || IsLetterOrDigit(c) || kMarks.find(c) != std::u32string_view::npos)
            continue;
        if (IsCombiningMark(c)) {
            if (i == 0) return Refusal("A name cannot start with an accent.");
            continue;
        }
        if (u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR)
            return Refusal("A name cannot hold tabs, line breaks or control characters.");
        if (u_isUWhiteSpace(static_cast<UChar32>(c)))
            return Refusal("Only plain spaces can be in a name.");
        if (IsInvisible(c)) return Refusal("A name cannot hold invisible characters.");
        return Refusal("\"" + engine::EncodeUtf8(std::u32string(1, c)) +
                       "\" cannot be in a name: letters, digits, spaces and - _ . ' only.");
    }
    if (Refused(name, refusedWords)) return Refusal("This name is not allowed. Try another.");
    return {engine::EncodeUtf8(name), {}};
}

std::string MadeUpName(int64_t player) {
    return "Player " + std::to_string(player);
}

std::string KeptPlayerName(int64_t player) {
    const std::string kept = engine::Preferences::GetString(PrefKeys::PlayerName);
    return kept.empty() ? MadeUpName(player) : kept;
}

namespace {

struct Player {
    int64_t id = 0;
    std::string token;
};

// The player of this device: known to the run, or stored by an earlier one and not yet read
// (the menu comes before the game scene reads it). None before the first registration.
std::optional<Player> ThisPlayer() {
    if (GameData::playerId && !credentials::Token().empty())
        return Player{*GameData::playerId, credentials::Token()};
    const std::string stored = Files::ReadParam(Files::Param::PlayerId);
    std::string token = Files::ReadParam(Files::Param::PlayerToken);
    int64_t id = 0;
    const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), id);
    if (stored.empty() || ec != std::errc() || end != stored.data() + stored.size() ||
        token.empty())
        return std::nullopt;
    credentials::SetToken(token);  // for the outbox, as the game scene would have set it
    return Player{id, std::move(token)};
}

std::string NamePath(int64_t player) {
    return database::EncodePath("users/" + std::to_string(player) + "/name");
}

}  // namespace

std::shared_ptr<const Call> SendPlayerName(const std::string& name) {
    const std::optional<Player> player = ThisPlayer();
    if (!player) return nullptr;
    return Transport::Send(
        [path = NamePath(player->id), body = nlohmann::json(name).dump(), token = player->token] {
            HttpRequest request;
            request.method = "PUT";
            const std::string root = addresses::Database();
            if (!root.empty()) request.url = root + path + ".json";
            request.headers.push_back("Authorization: Bearer " + token);
            request.headers.push_back("Content-Type: application/json");
            request.body = body;
            request.limits.total = std::chrono::milliseconds(5000);
            return request;
        },
        Retry::AFewTimes);
}

NameAnswer ReadNameAnswer(const HttpResponse& response) {
    if (response.arrived && response.status == 200) return {NameAnswer::Kind::Accepted, {}};
    if (response.arrived && response.status == 400) {
        const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
        if (body.is_object() && body.contains("error") && body["error"].is_string())
            return {NameAnswer::Kind::Refused, body["error"].get<std::string>()};
    }
    return {NameAnswer::Kind::NotHeard, {}};
}

void KeepPlayerName(const std::string& name, bool sendLater) {
    engine::Preferences::SetString(PrefKeys::PlayerName, name);
    engine::Preferences::SetInt(PrefKeys::NameAsked, 1);
    if (!sendLater || !engine::Engine::HasCurrent()) return;
    if (const std::optional<Player> player = ThisPlayer())
        outbox::Add(engine::Engine::Current().dataFolder(),
                    {"PUT", NamePath(player->id), nlohmann::json(name).dump()});
}

}  // namespace online
