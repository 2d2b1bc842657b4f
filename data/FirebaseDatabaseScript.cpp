#include "data/FirebaseDatabaseScript.h"

#include "engine/Engine.h"
#include "data/Addresses.h"
#include "data/Outbox.h"
#include "kit/Technical.h"

namespace {

// A database answer is a few values; a whole subtree of daily results at most.
constexpr size_t kMaxAnswer = 4 << 20;

}  // namespace

void FirebaseDatabaseScript::Awake() {
    Instance = this;
    // Writes left over from an earlier run go out now.
    online::outbox::Bind(engine::Engine::Current().dataFolder());
}

void FirebaseDatabaseScript::Update() { online::workerlog::Drain(); }

std::string FirebaseDatabaseScript::PlayerIdText() {
    return GameData::playerId ? std::to_string(*GameData::playerId) : std::string();
}

std::shared_ptr<const online::Call> FirebaseDatabaseScript::StartRead(const std::string& path,
                                                                      const std::string& key,
                                                                      bool shallow) {
    std::optional<std::string> joined = online::database::JoinPath(path, key);
    if (!joined) {
        engine::Log::Warning("Database: " + path + "/" + key +
                             " is no database path; nothing is read");
        return nullptr;
    }
    std::string tail = online::database::EncodePath(*joined) + ".json";
    if (shallow) tail += "?shallow=true";
    return online::Transport::Send(
        [tail] {
            online::HttpRequest request;
            const std::string root = online::addresses::Database();
            if (!root.empty()) request.url = root + tail;
            // A player's own data is read with the player's token, as it is written.
            if (std::string token = online::credentials::Token(); !token.empty())
                request.headers.push_back("Authorization: Bearer " + token);
            request.limits.total = std::chrono::milliseconds(5000);
            request.limits.maxBody = kMaxAnswer;
            return request;
        },
        online::Retry::WhileUnreachable);
}

std::optional<nlohmann::json> FirebaseDatabaseScript::Outcome(const online::Call& call,
                                                              const std::string& what) {
    const online::HttpResponse& response = call.response();
    if (!response.arrived) {
        engine::Log::Warning("Database: reading " + what + " failed: " + response.error);
        return std::nullopt;
    }
    if (response.status < 200 || response.status >= 300) {
        engine::Log::Warning("Database: reading " + what + " failed with status " +
                             std::to_string(response.status) + ": " +
                             response.body.substr(0, response.body.find('\n')).substr(0, 200));
        return std::nullopt;
    }
    nlohmann::json value = nlohmann::json::parse(response.body, nullptr, false);
    if (value.is_discarded()) {
        engine::Log::Warning("Database: the answer for " + what + " is not JSON");
        return std::nullopt;
    }
    return value;
}

void FirebaseDatabaseScript::HandOver(const std::string& path, bool isValueJson,
                                      const std::string& text, nlohmann::json plain) {
    std::optional<std::string> joined = online::database::JoinPath(path);
    if (!joined) {
        engine::Log::Error("Database: " + path + " is no database path; the write is dropped");
        return;
    }
    nlohmann::json body = std::move(plain);
    if (isValueJson) {
        body = nlohmann::json::parse(text, nullptr, false);
        if (body.is_discarded()) {
            engine::Log::Error("Database: the value for " + *joined +
                               " is not JSON; the write is dropped");
            return;
        }
    }
    if (!engine::Engine::HasCurrent()) return;
    online::outbox::Add(engine::Engine::Current().dataFolder(),
                        {"PUT", online::database::EncodePath(*joined), body.dump()});
}

engine::Routine FirebaseDatabaseScript::ReadValueList(
    ReadRequest<online::database::IntList>& readRequest) {
    co_await ReadInto(readRequest, "");
}

engine::Routine FirebaseDatabaseScript::GetDailyData(
    DateTime date, std::optional<GameData::DailyGameResult>& dailyDataOut) {
    const std::string path = "daily/" + Technical::ConvertDateTimeToDateString(date) +
                             "/users/" + PlayerIdText();
    ReadRequest<float> time(path, "time");
    co_await ReadValue(time);
    ReadRequest<int32_t> steps(path, "steps");
    co_await ReadValue(steps);
    // Every stored result has isOnTime, true or false: without it there is none.
    ReadRequest<std::optional<bool>> isOnTime(path, "isOnTime");
    co_await ReadValue(isOnTime);
    dailyDataOut.reset();
    if (!isOnTime.value) co_return;
    GameData::DailyGameResult stored;
    stored.time = time.value;
    stored.steps = steps.value;
    stored.isOnTime = *isOnTime.value;
    dailyDataOut = stored;
}
