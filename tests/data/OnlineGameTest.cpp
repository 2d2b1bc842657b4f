// The game against our real services on 127.0.0.1: registration and the identifier it keeps,
// reads and child counts, downloads, and writes that wait in the outbox while the services are
// down, also across a restart of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/Log.h"
#include "kit/RoutinesManager.h"
#include "data/FirebaseDatabaseScript.h"
#include "data/FirebaseStorageScript.h"
#include "data/Network.h"
#include "data/NetworkTime.h"
#include "data/Outbox.h"
#include "data/Files.h"
#include "data/GameData.h"
#include "kit/Technical.h"
#include "tests/data/LiveServices.h"
#include "tests/data/LocalHttpServer.h"

namespace {

using testnet::Device;
using testnet::LiveServices;
using DB = FirebaseDatabaseScript;

constexpr int kPlayerIdLine = static_cast<int>(Files::Param::PlayerId);
constexpr int kTokenLine = static_cast<int>(Files::Param::PlayerToken);

class OnlineGame : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::StartCapture();
        engine::Log::ClearCaptured();
        Network::dailyBonusFetch = [this] { ++dailyBonusAsked; };
    }
    void TearDown() override {
        Network::dailyBonusFetch = nullptr;
        engine::Log::StopCapture();
    }
    static std::string LogText() {
        std::string text;
        for (const engine::LogLine& line : engine::Log::Captured()) text += line.text + "\n";
        return text;
    }
    // Opens the game on a device and waits for its identifier.
    static bool OpenAndIdentify(Device& device) {
        device.Open();
        return device.FramesUntil([] { return GameData::playerId.has_value(); });
    }
    static bool LoggedStartingWith(const std::string& start) {
        for (const engine::LogLine& line : engine::Log::Captured())
            if (line.text.starts_with(start)) return true;
        return false;
    }
    static bool OutboxEmpty(const Device& device) {
        return online::outbox::Stored(device.folder()).empty();
    }

    // A registered player whose writes are all in, then the services go away.
    static bool RegisterThenLoseTheServices(LiveServices& services, Device& device,
                                            std::string& token) {
        if (!OpenAndIdentify(device)) return false;
        token = device.Param(kTokenLine);
        if (!device.FramesUntil([&] { return OutboxEmpty(device); })) return false;
        services.Stop();
        return true;
    }

    int dailyBonusAsked = 0;
};

engine::Routine Then(engine::Routine routine, bool& done) {
    co_await std::move(routine);
    done = true;
}

bool RunRoutine(Device& device, engine::Routine routine) {
    bool done = false;
    RoutinesManager::Instance->StartRoutine(Then(std::move(routine), done));
    return device.FramesUntil([&] { return done; });
}

TEST_F(OnlineGame, AFirstStartRegistersAndKeepsTheIdentifierWithItsTokenOutOfTheLog) {
    LiveServices services;
    Device device(services);
    ASSERT_TRUE(OpenAndIdentify(device)) << LogText();
    EXPECT_EQ(*GameData::playerId, 0);
    EXPECT_EQ(device.Param(kPlayerIdLine), "0");
    const std::string token = device.Param(kTokenLine);
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(LogText().find(token), std::string::npos) << "the token never reaches the log";
    EXPECT_TRUE(engine::Log::Contains("Users count: 0"));
    EXPECT_EQ(device.session().Summary()["playerId"], 0);
    EXPECT_EQ(dailyBonusAsked, 1);

    // The name and registration day arrive through the outbox, under the player's token.
    ASSERT_TRUE(device.FramesUntil([&] { return OutboxEmpty(device); })) << LogText();
    EXPECT_EQ(services.Read("users/0/name", token), "Player 0");
    ASSERT_TRUE(device.FramesUntil([] { return NetworkTime::DateCurrent().has_value(); }));
    const std::string registration = services.Read("users/0/registration", token);
    EXPECT_EQ(registration.size(), 10u) << registration;
    EXPECT_TRUE(engine::Log::Contains("Server date: " +
                                      Technical::ConvertDateTimeToDateString(
                                          *NetworkTime::DateCurrent())));
    EXPECT_TRUE(engine::Log::Contains("Value Player 0was saved on the server"));
}

TEST_F(OnlineGame, ALaterStartKeepsTheIdentifierAndGoesStraightToTheDailyBonus) {
    LiveServices services;
    Device first(services);
    ASSERT_TRUE(OpenAndIdentify(first));
    ASSERT_TRUE(first.FramesUntil([&] { return OutboxEmpty(first); }));
    first.Close();

    Device second(services);  // another installation: the next number
    ASSERT_TRUE(OpenAndIdentify(second));
    EXPECT_EQ(*GameData::playerId, 1);
    second.Close();

    engine::Log::ClearCaptured();
    dailyBonusAsked = 0;
    first.Open();
    ASSERT_TRUE(first.FramesUntil([] { return GameData::playerId.has_value(); }));
    EXPECT_EQ(*GameData::playerId, 0);
    EXPECT_EQ(dailyBonusAsked, 1);
    EXPECT_FALSE(engine::Log::Contains("Users count")) << "no second registration";
    EXPECT_EQ(services.Read("users", "", true).size(), 2u) << "two players, not three";
}

TEST_F(OnlineGame, AStoredIdentifierIsTakenAsItIsAndABrokenOneStaysAbsent) {
    struct Case {
        const char* stored;
        std::optional<int64_t> id;
    };
    const Case cases[] = {{"41", 41}, {"abc", std::nullopt}, {"2147483648", std::nullopt}};
    LiveServices services;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        dailyBonusAsked = 0;
        Device device(services);
        std::ofstream(device.folder() + "/Solataire.txt") << "\n\n\n" << c.stored << "\n";
        device.Open();
        device.FramesUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(GameData::playerId, c.id);
        EXPECT_EQ(dailyBonusAsked, c.id ? 1 : 0);
        EXPECT_EQ(engine::Log::Contains(std::string("PlayerId is not a 32-bit decimal number: ") +
                                        c.stored),
                  !c.id);
    }
    EXPECT_TRUE(services.Read("users", "", true).is_null()) << "nobody registered";
}

TEST_F(OnlineGame, TwoIdentifierRoutinesAtOnceRegisterOnePlayer) {
    LiveServices services;
    Device device(services);
    device.Open();  // the splash starts one
    RoutinesManager::Instance->StartRoutine(Network::GetPlayerId());
    ASSERT_TRUE(device.FramesUntil([&] { return dailyBonusAsked == 2; })) << LogText();
    EXPECT_EQ(*GameData::playerId, 0);
    EXPECT_EQ(services.Read("users", "", true).size(), 1u);
}

TEST_F(OnlineGame, ReadValueLogsOnceAndReadsWhatTheOutboxDelivered) {
    LiveServices services;
    Device device(services);
    ASSERT_TRUE(OpenAndIdentify(device));
    DB::WriteValue(DB::WriteRequest<std::string>("users/0/crowns", "7", false));
    EXPECT_TRUE(engine::Log::Contains("Value 7was saved on the server"));
    DB::WriteValue(DB::WriteRequest<std::string>(
        "/users/0/purchases", R"({"backs":[0,2],"backgrounds":[]})", true));
    ASSERT_TRUE(device.FramesUntil([&] { return OutboxEmpty(device); })) << LogText();

    DB::ReadRequest<int32_t> crowns("users/0", "crowns");
    ASSERT_TRUE(RunRoutine(device, DB::ReadValue(crowns)));
    EXPECT_EQ(crowns.value, 7);
    EXPECT_EQ(engine::Log::Count("Reading from the database value: users/0   crowns"), 1);

    DB::ReadRequest<online::database::IntList> backs("users/0/purchases/backs", "");
    ASSERT_TRUE(RunRoutine(device, DB::ReadValueList(backs)));
    EXPECT_EQ(backs.value, (online::database::IntList{0, 2}));

    // Nothing stored, and another player's data: the default stays.
    DB::ReadRequest<int32_t> absent("users/0", "entersSeries");
    ASSERT_TRUE(RunRoutine(device, DB::ReadValue(absent)));
    EXPECT_EQ(absent.value, 0);
    DB::ReadRequest<std::string> foreign("users/5", "crowns");
    foreign.value = "untouched";
    ASSERT_TRUE(RunRoutine(device, DB::ReadValue(foreign)));
    EXPECT_EQ(foreign.value, "untouched");
}

TEST_F(OnlineGame, AKnownChildCountEndsAtOnceAndAnUnknownOneIsAskedFor) {
    LiveServices services;
    Device device(services);
    ASSERT_TRUE(OpenAndIdentify(device));

    DB::ReadRequest<std::string> known("users", "0");
    known.childsCount = 41;
    engine::RoutineHandle h = RoutinesManager::Instance->StartRoutine(DB::GetChildCount(known));
    EXPECT_FALSE(device.session().engine().routines().IsRunning(h)) << "ended in its own frame";
    EXPECT_EQ(known.childsCount, 41);

    DB::ReadRequest<std::string> unknown("users", "");
    ASSERT_TRUE(RunRoutine(device, DB::GetChildCount(unknown)));
    EXPECT_EQ(unknown.childsCount, 1);
}

TEST_F(OnlineGame, TheDailyResultOfADayIsReadIntoTheCallersRecordAndNoneStaysNone) {
    LiveServices services;
    Device device(services);
    ASSERT_TRUE(OpenAndIdentify(device));
    DB::WriteValue(DB::WriteRequest<std::string>(
        "daily/2024-03-07/users/0", R"({"isOnTime":false,"steps":40,"time":95.5})", true));
    ASSERT_TRUE(device.FramesUntil([&] { return OutboxEmpty(device); }));
    std::optional<GameData::DailyGameResult> result;
    ASSERT_TRUE(RunRoutine(device, DB::Instance->GetDailyData(DateTime{2024, 3, 7}, result)));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->isOnTime);
    EXPECT_EQ(result->steps, 40);
    EXPECT_FLOAT_EQ(result->time, 95.5f);

    ASSERT_TRUE(RunRoutine(device, DB::Instance->GetDailyData(DateTime{2024, 3, 8}, result)));
    EXPECT_FALSE(result.has_value()) << "nothing stored for that day";
}

TEST_F(OnlineGame, ADownloadStoresACheckedPictureAndAMissingFileLeavesNothingBehind) {
    LiveServices services;
    Device device(services);
    device.Open();
    ResourcesGame::MyResource back(ResourcesGame::Type::Back, "Back_1.png", "Backs/");
    ResourcesGame::MyResource missing(ResourcesGame::Type::Back, "Back_999.png", "Backs/");
    // The catalogue's own downloads first (the services paint their shop on the first file
    // asked for, which takes a while); then this picture again.
    ASSERT_TRUE(device.FramesUntil(
        [] {
            return ResourcesGame::catalogue == ResourcesGame::Catalogue::Loaded &&
                   FirebaseStorageScript::filesDownloading == 0;
        },
        std::chrono::seconds(90)));
    std::filesystem::remove(back.PathLocal());
    bool done = false;
    RoutinesManager::Instance->StartRoutine(Then(FirebaseStorageScript::DownloadFile(back), done));
    EXPECT_EQ(FirebaseStorageScript::filesDownloading, 1);
    ASSERT_TRUE(device.FramesUntil([&] { return done; }));
    EXPECT_EQ(FirebaseStorageScript::filesDownloading, 0);
    EXPECT_TRUE(back.IsExistOnDevice()) << LogText();

    ASSERT_TRUE(RunRoutine(device, FirebaseStorageScript::DownloadFile(missing)));
    EXPECT_FALSE(missing.IsExistOnDevice());
    EXPECT_TRUE(engine::Log::Contains("Download of Backs/Back_999.png failed: status 404"));
    for (const auto& entry : std::filesystem::directory_iterator(back.PathFolder()))
        EXPECT_EQ(entry.path().filename().string().find(".download-"), std::string::npos)
            << "no temporary file is left: " << entry.path();
    EXPECT_FALSE(std::filesystem::exists(missing.PathLocal()));

    // A download stopped half-way (the scene goes) still lowers the count.
    RoutinesManager::Instance->StartRoutine(FirebaseStorageScript::DownloadFile(missing));
    EXPECT_EQ(FirebaseStorageScript::filesDownloading, 1);
    device.Close();
    EXPECT_EQ(FirebaseStorageScript::filesDownloading, 0);
}

TEST_F(OnlineGame, AWriteMadeWhileTheServicesAreDownArrivesOnceTheyAreBack) {
    LiveServices services(testnet::ClosedPort());  // a fixed address, to come back on
    Device device(services);
    std::string token;
    ASSERT_TRUE(RegisterThenLoseTheServices(services, device, token)) << LogText();
    DB::WriteValue(DB::WriteRequest<std::string>("users/0/crowns", "3", false));
    DB::WriteValue(DB::WriteRequest<std::string>("users/0/crowns", "4", false));
    device.FramesUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(online::outbox::Stored(device.folder()).size(), 2u);

    services.Start();
    ASSERT_TRUE(device.FramesUntil([&] { return OutboxEmpty(device); })) << LogText();
    EXPECT_EQ(services.Read("users/0/crowns", token), "4") << "in the order they were made";
}

TEST_F(OnlineGame, AWriteStillInTheOutboxWhenTheGameClosesArrivesAfterTheNextStart) {
    LiveServices services(testnet::ClosedPort());  // a fixed address, to come back on
    Device device(services);
    std::string token;
    ASSERT_TRUE(RegisterThenLoseTheServices(services, device, token)) << LogText();
    DB::WriteValue(DB::WriteRequest<std::string>("users/0/crowns", "9", false));
    device.Close();
    const auto kept = online::outbox::Stored(device.folder());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, "users/0/crowns");
    EXPECT_EQ(kept[0].body, R"("9")");

    services.Start();
    device.Open();
    ASSERT_TRUE(device.FramesUntil([&] { return OutboxEmpty(device); })) << LogText();
    EXPECT_EQ(services.Read("users/0/crowns", token), "9");
}

TEST_F(OnlineGame, AWriteTheServicesRefuseIsDroppedWithAReasonAndTheNextOneStillGoes) {
    LiveServices services;
    Device device(services);
    ASSERT_TRUE(OpenAndIdentify(device));
    const std::string token = device.Param(kTokenLine);
    DB::WriteValue(DB::WriteRequest<std::string>("users/5/crowns", "1", false));  // not ours
    DB::WriteValue(DB::WriteRequest<std::string>("users/0/crowns", "2", false));
    ASSERT_TRUE(device.FramesUntil([&] { return OutboxEmpty(device); })) << LogText();
    EXPECT_EQ(services.Read("users/0/crowns", token), "2");
    EXPECT_TRUE(device.FramesUntil([] {
        return LoggedStartingWith("Outbox: the server refused the write to users/5/crowns (status 403");
    }));
    // A path with the identifier missing is never sent at all.
    DB::WriteValue(DB::WriteRequest<std::string>("users//crowns", "1", false));
    EXPECT_TRUE(engine::Log::Contains("Database: users//crowns is no database path; the write is dropped"));
}

}  // namespace
