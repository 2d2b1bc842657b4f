// Both programs' command lines: a value after "=" or as the next word, --version, and one
// error style for what they do not know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/Version.h"
#include "tests/harness/Program.h"

namespace {

TEST(OptionSpelling, AValueMayFollowAnEqualsSignOrComeAsTheNextWord) {
    std::string error;
    auto o = app::ParseOptions({"--seconds=2.5", "--data-dir=/tmp/a=b", "--kind", "daily",
                                "--window-size=300x400", "--services-url=http://h/?q=1"},
                               error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->seconds, 2.5);
    EXPECT_EQ(o->dataDir, "/tmp/a=b");  // only the first "=" splits
    EXPECT_EQ(o->kind, app::DealKind::Daily);
    EXPECT_EQ(o->windowSize, std::make_pair(300, 400));
    EXPECT_EQ(o->servicesUrl, "http://h/?q=1");

    // A following word that looks like "--a=b" is still the value of the option before it.
    o = app::ParseOptions({"--data-dir", "--x=y"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->dataDir, "--x=y");

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case refused[] = {
        {{"--headless=yes"}, "--headless takes no value: \"--headless=yes\""},
        {{"--seconds="}, "--seconds: not a number of seconds from 0 to 3600: \"\""},
        {{"--nope=3"}, "unknown option \"--nope\" (see --help)"},
        {{"-x"}, "unknown option \"-x\" (see --help)"},
        {{"--seconds"}, "\"--seconds\" needs a number of seconds"},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(app::ParseOptions(c.args, error)) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
}

TEST(OptionSpelling, BothProgramsTellTheirVersionAndRefuseUnknownOptionsAlike) {
    for (const std::string program : {"cardivo", "cardivo-services"}) {
        const std::string binary = program == "cardivo" ? CARDIVO_BINARY : CARDIVO_SERVICES_BINARY;
        auto r = harness::RunProgram(binary, "--version");
        EXPECT_EQ(r.status, 0) << program;
        EXPECT_EQ(r.out, program + " " + engine::kVersion + "\n");

        r = harness::RunProgram(binary, "--frobnicate=1");
        EXPECT_EQ(r.status, 2) << program;
        EXPECT_EQ(r.out, program + ": unknown option \"--frobnicate\" (see --help)\n");

        r = harness::RunProgram(binary, "--help");
        EXPECT_EQ(r.status, 0) << program;
        EXPECT_NE(r.out.find("--version"), std::string::npos) << program;
    }
    // The services take "=" too: a bad address after it is refused as after a space.
    auto r = harness::RunProgram(CARDIVO_SERVICES_BINARY, "--listen=nowhere");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "cardivo-services: --listen takes HOST:PORT\n");
    r = harness::RunProgram(CARDIVO_SERVICES_BINARY, "--help=me");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "cardivo-services: --help takes no value (see --help)\n");
}

}  // namespace
