// The cardivo-services program: its options, its listening line and a clean stop on SIGTERM.
#include <signal.h>

#include "tests/services/ServicesFixture.h"
#include "tests/services/ServicesProgram.h"

namespace servicestest {
namespace {

TEST(ProgramTest, HelpListsEveryOption) {
    ServicesProgram p({"--help"});
    // The output is read to its end before the exit code is asked for.
    std::string text;
    while (const auto line = p.ReadLine()) text += *line + "\n";
    for (const char* option : {"--listen", "--data-dir", "--database", "--date", "--help"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    EXPECT_EQ(p.Wait(), 0);
}

TEST(ProgramTest, ServesOnTheLineItPrintsAndStopsCleanlyOnSigterm) {
    TempFolder folder;
    // Port 0 lets the system pick a free port, so the real number has to come from the line the
    // program prints.
    ServicesProgram p(
        {"--listen", "127.0.0.1:0", "--data-dir", folder.Path().string(), "--date", "2024-03-07"});
    const int port = p.WaitListening();
    ASSERT_GT(port, 0);
    const Reply time =
        RawRequest(port, "GET /in.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The date given as 2024-03-07 comes back day first.
    EXPECT_NE(time.body.find("Date=07-03-2024"), std::string::npos) << time.body;
    EXPECT_EQ(
        RawRequest(
            port,
            "POST /players HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}")
            .status,
        200);

    // A second program cannot take the same port.
    ServicesProgram rival(
        {"--listen", "127.0.0.1:" + std::to_string(port), "--data-dir", folder.Path().string()});
    // The rival must end by itself while the first program still holds the port, so this comes
    // before the SIGTERM.
    EXPECT_EQ(rival.Wait(), 1);

    // The order matters: signal, then the last line, then the exit code.
    p.Signal(SIGTERM);
    EXPECT_EQ(p.ReadLine(), "stopped");
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "services.sqlite"));
}

TEST(ProgramTest, BadOptionsAreRefused) {
    TempFolder folder;
    // Among these are a missing port, a port above 65535, an option without its value, a
    // thirteenth month and an unknown database scheme.
    const std::vector<std::vector<std::string>> cases = {
        {"--listen", "127.0.0.1"},
        {"--listen", "127.0.0.1:99999"},
        {"--listen"},
        {"--no-such-option"},
        {"--date", "2024-13-01", "--data-dir", folder.Path().string()},
        {"--database", "mysql://x", "--data-dir", folder.Path().string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        ServicesProgram p(args);
        const auto code = p.Wait();
        // Wait may return no code, so that is checked before the code is read.
        ASSERT_TRUE(code);
        EXPECT_NE(*code, 0);
    }
}

}  // namespace
}  // namespace servicestest
