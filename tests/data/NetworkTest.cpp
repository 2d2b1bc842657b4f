#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "data/Addresses.h"
#include "data/Http.h"
#include "data/Network.h"
#include "tests/data/LocalHttpServer.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testnet::LocalHttpServer;
using testnet::Reply;

// Points one address setting somewhere else for the length of a test.
class Setting {
public:
    Setting(const char* variable, const std::string& value) : variable_(variable) {
        setenv(variable_, value.c_str(), 1);
    }
    ~Setting() { unsetenv(variable_); }

private:
    const char* variable_;
};

bool ConnectedThrough(const std::string& url) {
    Setting reachability("CARDIVO_REACHABILITY_URL", url);
    return Network::IsInternetConnected();
}

struct StatusCase {
    int status;
    bool connected;
};

TEST(Network, AnySuccessStatusMeansOnlineAndEveryOtherStatusOffline) {
    // 299 is still a success; only the 2xx class counts as reaching the page.
    const StatusCase cases[] = {{200, true},  {204, true},  {298, true},  {299, true},
                                {300, false}, {404, false}, {500, false}, {503, false}};
    for (const StatusCase& c : cases) {
        LocalHttpServer server({Reply(c.status, "pong")});
        EXPECT_EQ(ConnectedThrough(server.Url("/ping")), c.connected) << "status " << c.status;
        ASSERT_EQ(server.requests().size(), 1u) << "status " << c.status;
        EXPECT_EQ(server.requests()[0], "GET /ping HTTP/1.1");
    }
}

TEST(Network, ARedirectIsFollowedOverHttpButNeverToAnotherKindOfAddress) {
    LocalHttpServer followed({Reply(302, "", "Location: /there\r\n"), Reply(200, "here")});
    EXPECT_TRUE(ConnectedThrough(followed.Url("/ping")));
    ASSERT_EQ(followed.requests().size(), 2u);
    EXPECT_EQ(followed.requests()[1], "GET /there HTTP/1.1");

    LocalHttpServer toFile({Reply(302, "", "Location: file:///etc/passwd\r\n")});
    EXPECT_FALSE(ConnectedThrough(toFile.Url("/ping")));
}

TEST(Network, NothingListeningMeansOfflineAtOnce) {
    const auto start = steady_clock::now();
    EXPECT_FALSE(
        ConnectedThrough("http://127.0.0.1:" + std::to_string(testnet::ClosedPort()) + "/ping"));
    EXPECT_LT(steady_clock::now() - start, milliseconds(1500));
}

TEST(Network, AServerThatNeverAnswersCostsNoMoreThanTheTimeLimit) {
    LocalHttpServer silent({""}, std::chrono::seconds(10));
    const auto start = steady_clock::now();
    EXPECT_FALSE(ConnectedThrough(silent.Url("/ping")));
    const auto waited = steady_clock::now() - start;
    EXPECT_GE(waited, online::HttpLimits{}.total - milliseconds(100));
    EXPECT_LT(waited, online::HttpLimits{}.total + milliseconds(1500));
}

TEST(Network, AddressesThatAreNotWebAddressesAreNeverFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/"})
        EXPECT_FALSE(ConnectedThrough(url)) << url;
}

TEST(HttpGet, ReturnsTheStatusAndTheBodyAndRefusesAnOversizedBody) {
    LocalHttpServer server({Reply(200, "Date=07-03-2024"), Reply(200, std::string(2 << 20, 'x'))});
    online::HttpResponse small = online::HttpGet(server.Url("/in.php"));
    EXPECT_TRUE(small.arrived);
    EXPECT_EQ(small.status, 200);
    EXPECT_EQ(small.body, "Date=07-03-2024");
    online::HttpResponse big = online::HttpGet(server.Url("/in.php"));
    EXPECT_FALSE(big.arrived);
    EXPECT_TRUE(big.body.empty());
    EXPECT_FALSE(big.error.empty());
}

struct AddressCase {
    const char* variable;
    std::string (*read)();
    const char* defaultStart;  // what the default must begin with
};

TEST(Addresses, TheServicesAddressesFollowTheChosenRootAndWithoutOneThereAreNone) {
    using namespace online::addresses;
    EXPECT_EQ(ServicesRoot(), "");
    EXPECT_EQ(TimeEndpoint(), "") << "no address is guessed";
    {
        Setting root("CARDIVO_SERVICES_URL", "http://127.0.0.1:9000/");
        EXPECT_EQ(ServicesRoot(), "http://127.0.0.1:9000");
        EXPECT_EQ(TimeEndpoint(), "http://127.0.0.1:9000/in.php");
        EXPECT_EQ(Reachability(), "http://127.0.0.1:9000/ping");
        EXPECT_EQ(FileStoreRoot(), "http://127.0.0.1:9000/files/");
        EXPECT_EQ(Database(), "http://127.0.0.1:9000/db/");
        EXPECT_EQ(Players(), "http://127.0.0.1:9000/players");
        UseServices("http://127.0.0.1:9100");  // the game's own choice comes first
        EXPECT_EQ(TimeEndpoint(), "http://127.0.0.1:9100/in.php");
        Setting own("CARDIVO_TIME_URL", "http://127.0.0.1:9200/in.php");
        EXPECT_EQ(TimeEndpoint(), "http://127.0.0.1:9200/in.php") << "an address's own setting";
        ForgetServices();
    }
    // A server still starting: callers wait for its address.
    std::promise<std::string> starting;
    UseServices(starting.get_future().share());
    std::thread later([&] { starting.set_value("http://127.0.0.1:9300"); });
    EXPECT_EQ(Players(), "http://127.0.0.1:9300/players");
    later.join();
    ForgetServices();
}

TEST(Addresses, EachAddressCanBeReplaced) {
    Setting root("CARDIVO_SERVICES_URL", "http://127.0.0.1:8642");
    const AddressCase cases[] = {
        {"CARDIVO_REACHABILITY_URL", online::addresses::Reachability, "http://127.0.0.1:"},
        {"CARDIVO_TIME_URL", online::addresses::TimeEndpoint, "http://127.0.0.1:"},
        {"CARDIVO_FILE_STORE_URL", online::addresses::FileStoreRoot, "http://127.0.0.1:"},
        {"CARDIVO_STORE_PAGE_URL", online::addresses::StorePage, "https://"},
        {"CARDIVO_SOCIAL_PAGE_URL", online::addresses::SocialPage, "https://"},
        {"CARDIVO_HOME_PAGE_URL", online::addresses::HomePage, "https://"},
        {"CARDIVO_SUPPORT_MAIL", online::addresses::SupportMailbox, "support@"},
    };
    EXPECT_TRUE(online::addresses::TimeEndpoint().ends_with("/in.php"));
    for (const AddressCase& c : cases) {
        const std::string fallback = c.read();
        EXPECT_EQ(fallback.rfind(c.defaultStart, 0), 0u) << c.variable << ": " << fallback;
        {
            Setting replaced(c.variable, "http://127.0.0.1:9/elsewhere");
            EXPECT_EQ(c.read(), "http://127.0.0.1:9/elsewhere") << c.variable;
        }
        {
            Setting blank(c.variable, "");
            EXPECT_EQ(c.read(), fallback) << c.variable;
        }
    }
}

}  // namespace
