// The leaderboard page in a real browser (headless Chromium), at a phone's width and a
// desktop's: the ranks it shows after its own script has refreshed them, player names shown as
// text, the viewer's own row marked, times in the viewer's own zone, and a screenshot of each
// to look at.
#include <unistd.h>

#include <cstdio>
#include <future>
#include <regex>

#include "engine/Base64.h"
#include "services/Tournaments.h"
#include "tests/harness/Program.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Json = nlohmann::json;

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Chromium's standard output for these arguments (its own chatter goes to standard error).
std::string Chromium(const std::string& arguments) {
    // Root (CI) has no sandbox to give it; the page is our own.
    // A viewer in Nepal (UTC+05:45): the page's times are theirs, not the server's.
    const std::string command = "TZ=Asia/Kathmandu timeout 90 chromium --headless --no-sandbox "
                                "--disable-gpu "
                                "--hide-scrollbars " + arguments + " 2>/dev/null";
    return harness::CommandOutput(command);
}

struct Row {
    std::string rank, player, score;
    bool you = false;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const std::string& dom) {
    static const std::regex row(
        R"(<tr( class="you")?><td class="rank">([^<]*)</td><td class="player">([^<]*)</td><td class="score">([^<]*)</td>)");
    std::vector<Row> rows;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator();
         ++it)
        rows.push_back({(*it)[2], (*it)[3], (*it)[4], (*it)[1].matched});
    return rows;
}

TEST(LeaderboardPage, AChromiumOnAPhoneAndOnADesktopShowsTheRanks) {
    // CI installs Chromium (scripts/setup): without it this test fails, it does not skip.
    ASSERT_TRUE(OnPath("chromium")) << "chromium is not installed; bash scripts/setup installs it";
    Services s(Backend::Sqlite, [](services::ServerOptions& o) {
        o.tournaments.adminToken = "admin";
        o.verifier = [](const services::ReportToVerify&) {
            return services::VerifyResult{services::VerifyResult::Kind::Accepted, ""};
        };
    });
    const int64_t endsAt = services::NowMs() + 2 * 3600 * 1000;
    ASSERT_EQ(s.Call("POST", "/tournaments",
                     Json{{"id", "winter-cup"},
                          {"startsAt", services::UtcText(services::NowMs() - 60000)},
                          {"endsAt", services::UtcText(endsAt)}}
                         .dump(),
                     "admin")
                  .status,
              201);
    const std::pair<const char*, int> players[] = {
        {"Ann", 1500}, {"O'Brien", 900}, {"Zoë Ωmega", 1200}};
    int64_t viewer = -1;
    for (const auto& [name, score] : players) {
        auto [id, token] = s.Register();
        if (score == 1200) viewer = id;
        s.Call("PUT", "/db/users/" + std::to_string(id) + "/name.json", Json(name).dump(), token);
        ASSERT_EQ(s.Call("POST", "/tournaments/winter-cup/entries", "", token).status, 200);
        ASSERT_EQ(s.Call("POST", "/tournaments/winter-cup/reports",
                         Json{{"score", score}, {"record", engine::EncodeBase64(name)}}.dump(),
                         token)
                      .status,
                  200);
    }
    // Opened from the game: the player's number names the viewer.
    const std::string url = "http://127.0.0.1:" + std::to_string(s.Port()) +
                            "/tournaments/winter-cup?player=" + std::to_string(viewer);
    const std::vector<Row> expected = {
        {"1", "Ann", "1500"}, {"2", "Zoë Ωmega", "1200", true}, {"3", "O'Brien", "900"}};
    const char* tmp = std::getenv("TMPDIR");
    const std::string shots = tmp && *tmp ? tmp : "/tmp";
    struct Width {
        const char* name;
        const char* size;
    };
    const Width widths[] = {{"phone", "390,844"}, {"desktop", "1280,900"}};
    std::vector<std::future<std::string>> doms, pictures;
    for (const Width& w : widths) {
        // Virtual time lets the page's own refresh run: the rows below are the script's.
        doms.push_back(std::async(std::launch::async, Chromium,
                                  std::string("--window-size=") + w.size +
                                      " --virtual-time-budget=7000 --dump-dom " + url));
        const std::string file = shots + "/cardivo-leaderboard-" + w.name + "-" +
                                 std::to_string(getpid()) + ".png";
        pictures.push_back(std::async(std::launch::async, [=] {
            std::remove(file.c_str());
            Chromium(std::string("--window-size=") + w.size + " --screenshot=" + file + " " + url);
            return file;
        }));
    }
    for (size_t i = 0; i < doms.size(); ++i) {
        SCOPED_TRACE(widths[i].name);
        const std::string dom = doms[i].get();
        EXPECT_EQ(Rows(dom), expected) << dom;
        EXPECT_NE(dom.find("data-updates=\""), std::string::npos) << "the page refreshed itself";
        EXPECT_NE(dom.find("<b id=\"entrants\">3</b>"), std::string::npos);
        char minute[8];
        std::snprintf(minute, sizeof minute, ":%02d", static_cast<int>((endsAt / 60000 + 45) % 60));
        EXPECT_TRUE(std::regex_search(
            dom, std::regex(std::string(R"(id="time-left">ends in 1 h 5\d min · [^<]*)") + minute)))
            << "about two hours left, then the end in the viewer's time\n"
            << dom.substr(dom.find("time-left"), 120);
        EXPECT_NE(dom.find("<li class=\"here\""), std::string::npos) << "the tournaments listed";
        const std::string picture = pictures[i].get();
        EXPECT_GT(std::filesystem::exists(picture) ? std::filesystem::file_size(picture) : 0u,
                  10000u)
            << picture;
        std::printf("leaderboard screenshot (%s): %s\n", widths[i].name, picture.c_str());
    }
}

}  // namespace
}  // namespace servicestest
