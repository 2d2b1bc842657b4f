#include "data/PlayerName.h"
#include "data/Network.h"

#include <charconv>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "data/Addresses.h"
#include "data/FirebaseDatabaseScript.h"
#include "data/Http.h"
#include "data/NetworkTime.h"
#include "data/Outbox.h"
#include "data/Transport.h"
#include "data/Files.h"
#include "data/GameData.h"
#include "kit/Technical.h"

namespace {

struct Registered {
    int64_t id;
    std::string token;
};

// What the services answered to a registration, or nothing (with the reason logged).
std::optional<Registered> ReadRegistration(const online::HttpResponse& response) {
    if (!response.arrived) {  // offline: no address, or given up on
        engine::Log::Warning("Registration failed: " + response.error);
        return std::nullopt;
    }
    if (response.status < 200 || response.status >= 300) {
        engine::Log::Error("Registration failed: status " + std::to_string(response.status));
        return std::nullopt;
    }
    nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
    const bool idOk = answer.is_object() && answer.contains("id") &&
                      answer["id"].is_number_integer() && answer["id"].get<int64_t>() >= 0 &&
                      answer["id"].get<int64_t>() <= std::numeric_limits<int32_t>::max();
    const bool tokenOk = answer.is_object() && answer.contains("token") &&
                         answer["token"].is_string() && !answer["token"].get<std::string>().empty() &&
                         answer["token"].get<std::string>().size() <= 256 &&
                         answer["token"].get<std::string>().find_first_not_of(
                             "0123456789abcdefABCDEF") == std::string::npos;
    if (!idOk || !tokenOk) {
        engine::Log::Error("Registration failed: the answer is not an identifier with a token");
        return std::nullopt;
    }
    return Registered{answer["id"].get<int64_t>(), answer["token"].get<std::string>()};
}

std::weak_ptr<const online::Call> registering;
// A registration made before the game scene asked for the identifier (EnsurePlayer).
std::shared_ptr<const online::Call> heldRegistration;

std::optional<int32_t> ParseStoredId(const std::string& stored) {
    int32_t id = 0;
    auto r = std::from_chars(stored.data(), stored.data() + stored.size(), id);
    if (r.ec != std::errc() || r.ptr != stored.data() + stored.size()) {
        engine::Log::Error("PlayerId is not a 32-bit decimal number: " + stored);
        return std::nullopt;
    }
    return id;
}

}  // namespace

bool Network::IsInternetConnected() {
    const online::HttpResponse response = online::HttpGet(online::addresses::Reachability());
    if (!response.arrived) {
        engine::Log::Warning("Reachability check failed: " + response.error);
        return false;
    }
    if (!GameData::playerId && Instance) Instance->StartRoutine(GetPlayerId());
    return IsReachableStatus(response.status);
}

std::shared_ptr<const online::Call> Network::Registration() {
    if (std::shared_ptr<const online::Call> running = registering.lock()) return running;
    std::shared_ptr<const online::Call> call = online::Transport::Send(
        [] {
            online::HttpRequest request;
            request.method = "POST";
            request.url = online::addresses::Players();
            request.body = "{}";  // the services name the player after its number
            request.limits.total = std::chrono::milliseconds(5000);
            return request;
        },
        online::Retry::WhileUnreachable);
    registering = call;
    return call;
}

void Network::AskDailyBonus() {
    if (dailyBonusFetch) {
        dailyBonusFetch();
    } else {
        dailyBonusDue();
    }
}

engine::Routine Network::GetPlayerId() {
    const std::string stored = Files::ReadParam(Files::Param::PlayerId);
    if (stored.empty()) {
        FirebaseDatabaseScript::ReadRequest<std::string> request("users", "0");
        std::shared_ptr<const online::Call> registration = Registration();
        while (!registration->Done()) co_await engine::NextFrame();
        std::optional<Registered> registered = ReadRegistration(registration->response());
        heldRegistration.reset();
        // Without an identifier from the services there is nothing to go on: it stays absent.
        if (!registered) co_return;
        request.childsCount = registered->id;
        co_await FirebaseDatabaseScript::GetChildCount(request);
        engine::Log::Info("Users count: " + std::to_string(*request.childsCount));
        GameData::playerId = *request.childsCount;
        const std::string id = std::to_string(*GameData::playerId);
        online::credentials::SetToken(registered->token);
        online::outbox::SetPlayer(id);
        Files::SaveParam(Files::Param::PlayerId, id);
        Files::SaveParam(Files::Param::PlayerToken, registered->token);
        // The name chosen before the services answered, or one made up until the player chooses.
        FirebaseDatabaseScript::WriteValue(FirebaseDatabaseScript::WriteRequest<std::string>(
            "users/" + id + "/name", online::KeptPlayerName(*GameData::playerId), false));
        FirebaseDatabaseScript::WriteValue(FirebaseDatabaseScript::WriteRequest<std::string>(
            "users/" + id + "/registration", Technical::ConvertDateTimeToDateString(NetworkTime::Today()),
            false));
    } else {
        const std::optional<int32_t> id = ParseStoredId(stored);
        if (!id) co_return;
        GameData::playerId = *id;
        const std::string token = Files::ReadParam(Files::Param::PlayerToken);
        if (token.empty())
            engine::Log::Warning("PlayerToken is missing: the services will refuse this "
                                 "player's writes");
        online::credentials::SetToken(token);
        online::outbox::SetPlayer(std::to_string(*id));
    }
    Technical::Console(*GameData::playerId);
    AskDailyBonus();
}

engine::Routine Network::EnsurePlayer(std::shared_ptr<std::optional<int64_t>> player) {
    if (GameData::playerId && !online::credentials::Token().empty()) {
        *player = GameData::playerId;
        co_return;
    }
    const std::string stored = Files::ReadParam(Files::Param::PlayerId);
    if (!stored.empty()) {
        const std::optional<int32_t> id = ParseStoredId(stored);
        const std::string token = Files::ReadParam(Files::Param::PlayerToken);
        if (!id || token.empty()) co_return;
        *player = *id;
        online::credentials::SetToken(token);
        online::outbox::SetPlayer(std::to_string(*id));
        co_return;
    }
    // The registration stays held for the identifier routine, which then goes its whole way
    // with it (count, storage, first writes) instead of registering a second player.
    heldRegistration = Registration();
    std::shared_ptr<const online::Call> registration = heldRegistration;
    while (!registration->Done()) co_await engine::NextFrame();
    if (std::optional<Registered> registered = ReadRegistration(registration->response())) {
        *player = registered->id;
        online::credentials::SetToken(registered->token);
        online::outbox::SetPlayer(std::to_string(registered->id));
    } else {
        heldRegistration.reset();  // a later try registers afresh
    }
}
