#pragma once
// The game's single doorway to the remote database. Callers describe a read or a write in a
// request record they own; reads are routines the caller waits on, ending once the outcome is
// known; writes go to the durable outbox and nothing comes back. The request must outlive the
// routine that reads into it (run it nested in the caller's own routine).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Lifetime.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "data/DatabaseValue.h"
#include "data/Transport.h"
#include "data/GameData.h"
#include "kit/DateTime.h"

class FirebaseDatabaseScript : public engine::ComponentOf<FirebaseDatabaseScript> {
public:
    template <typename T>
    struct Request {
        std::string path;
        std::optional<int64_t> childsCount;
        T value{};

    protected:
        Request() = default;
    };

    template <typename T>
    struct ReadRequest : Request<T> {
        std::string key;
        // Set once the database has answered (with a value or with nothing stored), so a
        // caller can tell "nothing stored" from "no answer".
        bool answered = false;
        ReadRequest(std::string path, std::string key) : key(std::move(key)) {
            this->path = std::move(path);
        }
    };

    template <typename T>
    struct WriteRequest : Request<T> {
        bool isValueJson = false;
        WriteRequest(std::string pathWithKey, T value, bool isValueJson)
            : isValueJson(isValueJson) {
            this->path = std::move(pathWithKey);
            this->value = std::move(value);
        }
    };

    // The newest component (no singleton guard).
    struct SceneLevel {
        engine::Ref<FirebaseDatabaseScript> instance;
    };
    static inline engine::Ref<FirebaseDatabaseScript>& Instance =
        engine::Lifetime::Scene().Get<SceneLevel>().instance;

    template <typename T>
    static void WriteValue(const WriteRequest<T>& writeRequest);
    template <typename T>
    static engine::Routine ReadValue(ReadRequest<T>& readRequest);
    static engine::Routine ReadValueList(ReadRequest<online::database::IntList>& readRequest);
    template <typename T>
    static engine::Routine GetChildCount(ReadRequest<T>& readRequest);
    // The player's stored result of that day's challenge into dailyDataOut; nothing there when
    // none is stored (no isOnTime), so that a first win can be told from a later one.
    engine::Routine GetDailyData(DateTime date,
                                 std::optional<GameData::DailyGameResult>& dailyDataOut);

    // The identifier's decimal text, empty while it is absent.
    static std::string PlayerIdText();

protected:
    void Awake() override;
    // Writes the worker threads' log lines.
    void Update() override;

private:
    // The stored JSON at path/key, read on a worker; nothing on a path that cannot be sent.
    static std::shared_ptr<const online::Call> StartRead(const std::string& path,
                                                         const std::string& key, bool shallow);
    // The value that arrived, or nothing (with a log line) when the read failed.
    static std::optional<nlohmann::json> Outcome(const online::Call& call,
                                                 const std::string& what);
    static void HandOver(const std::string& path, bool isValueJson, const std::string& text,
                         nlohmann::json plain);
    // Reads path/key into the request's value.
    template <typename T>
    static engine::Routine ReadInto(ReadRequest<T>& readRequest, std::string key);
};

template <typename T>
void FirebaseDatabaseScript::WriteValue(const WriteRequest<T>& writeRequest) {
    const std::string text = online::database::Text(writeRequest.value);
    engine::Log::Info("Value " + text + "was saved on the server");
    HandOver(writeRequest.path, writeRequest.isValueJson, text,
             online::database::ToJson(writeRequest.value));
}

template <typename T>
engine::Routine FirebaseDatabaseScript::ReadInto(ReadRequest<T>& readRequest, std::string key) {
    const std::string label = key.empty() ? readRequest.path : readRequest.path + "/" + key;
    std::shared_ptr<const online::Call> call = StartRead(readRequest.path, key, false);
    while (call && !call->Done()) co_await engine::NextFrame();
    if (!call) co_return;
    std::optional<nlohmann::json> stored = Outcome(*call, label);
    if (!stored) co_return;
    readRequest.answered = true;
    if (stored->is_null()) co_return;
    T value{};
    if (online::database::Convert(*stored, value)) {
        readRequest.value = std::move(value);
    } else {
        engine::Log::Warning("Database: the value at " + label + " does not convert: " +
                             stored->dump().substr(0, 200));
    }
}

template <typename T>
engine::Routine FirebaseDatabaseScript::ReadValue(ReadRequest<T>& readRequest) {
    engine::Log::Info("Reading from the database value: " + readRequest.path + "   " +
                      readRequest.key);
    co_await ReadInto(readRequest, readRequest.key);
}

template <typename T>
engine::Routine FirebaseDatabaseScript::GetChildCount(ReadRequest<T>& readRequest) {
    if (readRequest.childsCount) co_return;
    std::shared_ptr<const online::Call> call = StartRead(readRequest.path, "", true);
    while (call && !call->Done()) co_await engine::NextFrame();
    if (call) {
        if (std::optional<nlohmann::json> keys = Outcome(*call, readRequest.path))
            readRequest.childsCount = keys->is_object() ? static_cast<int64_t>(keys->size()) : 0;
    }
    // A count the database never gives keeps the caller waiting, as it always has.
    while (!readRequest.childsCount) co_await engine::NextFrame();
}
