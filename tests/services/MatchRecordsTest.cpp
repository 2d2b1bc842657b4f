// The accepted matches the services keep: each player's record of a tournament served as it was
// accepted, marked on the board, and a video of it made by the game itself the first time it is
// asked for, once however many ask for it (and one at a time), served with its length and byte
// ranges.
#include <fstream>
#include <future>
#include <thread>

#include "engine/Base64.h"
#include "engine/FileIO.h"
#include "replay/MatchRecord.h"
#include "services/ByteRanges.h"
#include "tests/harness/Program.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;
constexpr const char* kAdmin = "admin";
// The shortest held record: a few seconds of a match (a render costs seconds per second).
const std::filesystem::path kShortRecord =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "held/records/never-reported.rec";

void AcceptEverything(services::ServerOptions& o) {
    o.tournaments.adminToken = kAdmin;
    o.verifier = [](const services::ReportToVerify&) {
        return services::VerifyResult{services::VerifyResult::Kind::Accepted, ""};
    };
}

// A tournament "cup" running now, in which each of `records` is one player's accepted match
// (an empty one: entered, never reported). Returns the players, and the tokens in `tokens`.
std::vector<int64_t> Cup(Services& s, const std::vector<std::string>& records,
                         std::vector<std::string>* tokens = nullptr) {
    const int64_t now = services::NowMs();
    EXPECT_EQ(s.Call("POST", "/tournaments",
                     Json{{"id", "cup"},
                          {"startsAt", services::UtcText(now - 60000)},
                          {"endsAt", services::UtcText(now + 3600 * 1000)}}
                         .dump(),
                     kAdmin)
                  .status,
              201);
    std::vector<int64_t> players;
    int32_t score = 100;
    for (const std::string& record : records) {
        auto [id, token] = s.Register();
        players.push_back(id);
        if (tokens) tokens->push_back(token);
        EXPECT_EQ(s.Call("POST", "/tournaments/cup/entries", "", token).status, 200);
        if (record.empty()) continue;
        const Json report{{"score", score += 100}, {"record", engine::EncodeBase64(record)}};
        EXPECT_EQ(s.Call("POST", "/tournaments/cup/reports", report.dump(), token).status, 200);
    }
    return players;
}

class MatchRecordsTest : public testing::TestWithParam<Backend> {};
SERVICES_ON_BOTH_STORES(MatchRecordsTest);

TEST_P(MatchRecordsTest, EachAcceptedRecordIsServedAsItCameAndMarkedOnTheBoard) {
    Services s(GetParam(), AcceptEverything);
    if (!s.Ok()) GTEST_SKIP() << "PostgreSQL cannot run here: " << s.WhyNot();
    // Bytes a text path would spoil: a NUL, a high byte, a line break.
    const std::string record("rec\0\xff\r\nord", 10);
    std::vector<std::string> tokens;
    const std::vector<int64_t> players = Cup(s, {record, ""}, &tokens);
    const std::string kept = "/tournaments/cup/records/" + std::to_string(players[0]);
    // Every entrant plays the same deal: while the round runs, its matches are shown only to
    // those who have played it.
    EXPECT_EQ(s.Call("GET", kept).status, 403);
    EXPECT_EQ(s.Call("GET", kept, {}, tokens[1]).status, 403) << "entered, not yet played";
    EXPECT_EQ(s.Call("GET", "/tournaments/cup.json").Json()["standings"][0]["watch"], false);
    const Reply got = s.Call("GET", kept, {}, tokens[0]);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.contentType, "application/octet-stream");
    EXPECT_EQ(got.body, record);

    const std::string none = std::to_string(players[1]);
    const std::string missings[] = {
        "/tournaments/cup/records/" + none, "/tournaments/cup/records/987654",
        "/tournaments/cup/records/" + none + "/video.mp4",
        "/tournaments/other" + kept.substr(std::string("/tournaments/cup").size())};
    for (const std::string& missing : missings) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(s.Call("GET", missing, {}, tokens[0]).status, 404);
    }
    // These services have no game to make videos with.
    EXPECT_EQ(s.Call("GET", kept + "/video.mp4", {}, tokens[0]).status, 404);

    const Json board = s.Call("GET", "/tournaments/cup.json", {}, tokens[0]).Json();
    ASSERT_EQ(board["standings"].size(), 1u);
    EXPECT_EQ(board["standings"][0]["player"], players[0]);
    EXPECT_EQ(board["standings"][0]["watch"], true);

    // Once a round has ended, its matches are everyone's to watch.
    const int64_t now = services::NowMs();
    ASSERT_EQ(s.Call("POST", "/tournaments",
                     Json{{"id", "sprint"},
                          {"startsAt", services::UtcText(now - 60000)},
                          {"endsAt", services::UtcText(now + 1500)}}
                         .dump(),
                     kAdmin)
                  .status,
              201);
    auto [id, token] = s.Register();
    ASSERT_EQ(s.Call("POST", "/tournaments/sprint/entries", "", token).status, 200);
    const Json report{{"score", 300}, {"record", engine::EncodeBase64("sprint record")}};
    ASSERT_EQ(s.Call("POST", "/tournaments/sprint/reports", report.dump(), token).status, 200);
    const std::string sprint = "/tournaments/sprint/records/" + std::to_string(id);
    EXPECT_EQ(s.Call("GET", sprint).status, 403);
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_EQ(s.Call("GET", sprint).body, "sprint record");
    EXPECT_EQ(s.Call("GET", "/tournaments/sprint.json").Json()["standings"][0]["watch"], true);
}

TEST(MatchVideoTest, RenderedOnceForTwoAtOnceAndServedWithItsLengthAndRanges) {
    TempFolder folder;
    // The real game behind a script that counts its runs, and lingers a second first so that
    // another video is asked for while this one is being made.
    const std::filesystem::path runs = folder.Path() / "runs";
    const std::filesystem::path recorder = folder.Path() / "recorder.sh";
    std::ofstream(recorder) << "#!/bin/sh\necho run >> '" << runs.string() << "'\nsleep 1\nexec '"
                            << CARDIVO_BINARY << "' \"$@\"\n";
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    Services s(Backend::Sqlite, [&](services::ServerOptions& o) {
        AcceptEverything(o);
        o.tutorialRecorder = recorder.string();
    });
    const std::optional<std::string> read = engine::fileio::ReadAll(kShortRecord.string());
    ASSERT_TRUE(read);
    const std::string bytes = *read;
    std::string reason;
    const std::optional<replay::MatchRecord> record = replay::Decode(bytes, reason);
    ASSERT_TRUE(record) << reason;
    // The second player's own bytes (a record counts once): the same match, sealed for an entry.
    replay::MatchRecord sealed = *record;
    sealed.entry = replay::RecordEntry{2, 1, "the second entry's secret", {}};
    std::vector<std::string> tokens;
    const std::vector<int64_t> players = Cup(s, {bytes, replay::Encode(sealed)}, &tokens);
    auto videoOf = [](int64_t player) {
        return "/tournaments/cup/records/" + std::to_string(player) + "/video.mp4";
    };
    const std::string video = videoOf(players[0]);

    auto get = [&](const std::string& range, const std::string& target) {
        httplib::Client client("127.0.0.1", s.Port());
        client.set_read_timeout(std::chrono::seconds(120));
        httplib::Headers headers{{"Authorization", "Bearer " + tokens[0]}};
        if (!range.empty()) headers.emplace("Range", range);
        return client.Get(target.c_str(), headers);
    };
    auto first = std::async(std::launch::async, get, "", video),
         second = std::async(std::launch::async, get, "", video);
    for (int i = 0; i < 600 && !std::filesystem::exists(runs); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Meanwhile another match's video waits for its turn without holding a worker.
    const httplib::Result other = get("", videoOf(players[1]));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 503);
    EXPECT_EQ(other->get_header_value("Retry-After"), "10");
    const httplib::Result a = first.get(), b = second.get();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->status, 200) << a->body;
    EXPECT_EQ(b->status, 200);
    EXPECT_EQ(a->body, b->body);
    EXPECT_EQ(a->get_header_value("Content-Type"), "video/mp4");
    EXPECT_EQ(a->get_header_value("Content-Length"), std::to_string(a->body.size()));
    EXPECT_EQ(a->get_header_value("Accept-Ranges"), "bytes");

    const std::filesystem::path file = folder.Path() / "match.mp4";
    std::ofstream(file, std::ios::binary) << a->body;
    const Json probe = Json::parse(harness::CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name "
        "-show_entries format=duration -of json '" + file.string() + "'"));
    EXPECT_EQ(probe["streams"][0]["codec_name"], "h264");
    // To within a few of its 1/30 s pictures.
    EXPECT_NEAR(std::stod(probe["format"]["duration"].get<std::string>()), record->Seconds(), 0.15);

    const std::string size = std::to_string(a->body.size());
    const httplib::Result part = get("bytes=100-199", video);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-199/" + size);
    EXPECT_EQ(part->body, a->body.substr(100, 100));
    const httplib::Result past = get("bytes=" + size + "-", video);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->status, 416);
    EXPECT_EQ(past->get_header_value("Content-Range"), "bytes */" + size);

    std::ifstream counted(runs);
    int n = 0;
    for (std::string line; std::getline(counted, line);) ++n;
    EXPECT_EQ(n, 1) << "one render for every request";
}

TEST(ByteRangeTest, TheOneRangeAskedForOrNone) {
    using Range = std::optional<std::pair<size_t, size_t>>;
    const std::pair<const char*, Range> cases[] = {
        {"bytes=0-9", std::pair<size_t, size_t>{0, 9}},
        {"bytes=2-", std::pair<size_t, size_t>{2, 9}},
        {"bytes=5-500", std::pair<size_t, size_t>{5, 9}},  // cut at the end
        {"bytes=-3", std::pair<size_t, size_t>{7, 9}},     // the last three
        {"bytes=-30", std::pair<size_t, size_t>{0, 9}},
        {"bytes=10-", std::pair<size_t, size_t>{10, 10}},  // none of them: 416
        {"bytes=-0", std::pair<size_t, size_t>{10, 10}},
        // Served whole: another unit, several ranges, nonsense.
        {"items=0-1", std::nullopt},
        {"bytes=0-1,4-5", std::nullopt},
        {"bytes=5-2", std::nullopt},
        {"bytes=a-b", std::nullopt},
        {"bytes=-", std::nullopt},
        {"bytes=+1-2", std::nullopt},
        {"bytes=99999999999999999999999-", std::nullopt},
    };
    for (const auto& [header, expected] : cases) {
        SCOPED_TRACE(header);
        EXPECT_EQ(services::ByteRange(header, 10), expected);
    }
}

}  // namespace
}  // namespace servicestest
