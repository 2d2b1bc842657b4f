// Every number that comes from outside (the command line, a play script) is finite and within
// the bounds --help states; anything else is refused with a message that quotes it safely.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"
#include "app/PlayScript.h"
#include "engine/TextExcerpt.h"

namespace {

// Feeds bad and good values to the option parser and the play script parser and compares their
// messages. OptionError and ScriptError turn either parser into a function from text to message,
// where an empty string means accepted. Both parsers get the same list of texts that are not
// numbers, and each test adds values just inside and outside its own bounds. The expected quotes
// mostly come from engine::Excerpt, whose own form the last test pins down with literal strings.
std::string OptionError(std::vector<std::string> args) {
    std::string error;
    auto options = app::ParseOptions(args, error);
    return options ? "" : error;
}

// Several of these get through a plain strtod: it takes nan, inf and 0x10, turns 1e400 into
// infinity, and reads 3s as 3 with the rest left over. The empty text must be refused as well.
const char* const kNotNumbers[] = {"nan", "-nan", "NAN", "inf", "-inf", "infinity",
                                   "1e400", "0x10", "", "1,5", "3s"};

TEST(OutsideNumbers, EveryNumericOptionRefusesNaNInfinitiesNegativesAndHugeValues) {
    struct Option {
        const char* name;
        std::vector<std::string> also;  // what else the option needs
        // Also holds texts in a form the option does not take, such as 1e3 and +5 for a seed.
        std::vector<const char*> outOfBounds;
        std::vector<const char*> accepted;
    };
    // The seeds are 64-bit: 18446744073709551615 is the largest that fits and one more is refused.
    // A time of -0 is accepted, as it equals 0.
    const Option options[] = {
        {"--seconds", {}, {"-1", "-0.001", "3600.5", "1e300"}, {"0", "-0", "3600", "0.5"}},
        {"--at", {"--screenshot", "x.png"}, {"-1", "3601", "1e300"}, {"0", "180"}},
        {"--frame-time", {}, {"0", "-0.01", "1e-300", "0.0009", "1.5", "1e300"},
         {"0.001", "1", "0.015625"}},
        {"--platform-seed", {}, {"-1", "18446744073709551616", "1e3", "1.5"},
         {"0", "18446744073709551615"}},
        {"--engine-seed", {}, {"-1", "18446744073709551616", "+5"}, {"0", "42"}},
    };
    for (const Option& o : options) {
        // A fresh copy for each option, so one option's bounds do not leak into the next.
        std::vector<const char*> refused(std::begin(kNotNumbers), std::end(kNotNumbers));
        refused.insert(refused.end(), o.outOfBounds.begin(), o.outOfBounds.end());
        for (const char* value : refused) {
            std::vector<std::string> args = {o.name, value};
            args.insert(args.end(), o.also.begin(), o.also.end());
            std::string error = OptionError(args);
            // Only the start and the end of the message are checked here, as the range between
            // them differs by option. Two whole messages follow the loop.
            EXPECT_TRUE(error.starts_with(std::string(o.name) + ": not a "))
                << o.name << " " << value << ": " << error;
            EXPECT_TRUE(error.ends_with(": " + engine::Excerpt(value))) << error;
        }
        for (const char* value : o.accepted) {
            std::vector<std::string> args = {o.name, value};
            args.insert(args.end(), o.also.begin(), o.also.end());
            EXPECT_EQ(OptionError(args), "") << o.name << " " << value;
        }
    }
    EXPECT_EQ(OptionError({"--frame-time", "nan"}),
              "--frame-time: not a number of seconds from 0.001 to 1: \"nan\"");
    EXPECT_EQ(OptionError({"--seconds", "1e300"}),
              "--seconds: not a number of seconds from 0 to 3600: \"1e300\"");
}

TEST(OutsideNumbers, HelpStatesTheBoundsOfARunAndAScript) {
    const std::string help = app::HelpText();
    // One of these phrases spans a line break of the help text, so wrapping that paragraph
    // differently fails the test too.
    for (const char* bound : {"at most 3600 s of game time", "--frame-time is 0.001 to 1 s",
                              "at most\n  10000 lines and 1048576 bytes",
                              "a draws file at most 1048576 bytes"})
        EXPECT_NE(help.find(bound), std::string::npos) << bound << "\n" << help;
}

// Only a ScriptError becomes text. Any other exception escapes and fails the test. The second
// argument is the name the messages begin with.
std::string ScriptError(const std::string& text) {
    try {
        app::ParsePlayScript(text, "script s.txt");
    } catch (const app::ScriptError& e) {
        return e.what();
    }
    return "";
}

TEST(OutsideNumbers, AScriptWaitIsFiniteAndTheScriptBounded) {
    for (const char* value : kNotNumbers) {
        EXPECT_EQ(ScriptError(std::string("draw\nwait ") + value),
                  std::string("script s.txt, line 2: wait needs a number of seconds from 0 to 3600") +
                      (*value ? ", not " + engine::Excerpt(value) : ""))
            << value;
    }
    for (const char* value : {"-1", "-1e-9", "3601", "1e300"})
        EXPECT_NE(ScriptError(std::string("wait ") + value), "") << value;
    for (const char* value : {"0", "-0", "3600", "0.25"})
        EXPECT_EQ(ScriptError(std::string("wait ") + value), "") << value;

    // A finger's point: both coordinates finite and within reach of the screen.
    for (const char* command : {"press", "move", "release"}) {
        std::vector<std::string> refused(std::begin(kNotNumbers), std::end(kNotNumbers));
        refused.insert(refused.end(), {"1e300", "-1e300", "100001", "-100001"});
        for (const std::string& value : refused) {
            // The bad value stands once as X and once as Y beside a good 0, so checking just one
            // coordinate would not pass.
            for (const std::string& point : {value + " 0", "0 " + value}) {
                EXPECT_EQ(ScriptError(std::string(command) + " " + point),
                          "script s.txt, line 1: " + std::string(command) +
                              " needs a point X Y in canvas units")
                    << command << " " << point;
            }
        }
        // Negative and fractional coordinates are fine.
        EXPECT_EQ(ScriptError(std::string(command) + " -540.5 960"), "") << command;
    }

    EXPECT_EQ(ScriptError("wait 3000\ndraw\nwait 600.5\n"),
              "script s.txt, line 3: the waits add up to more than 3600 s of game time");
    std::string many;
    // Comment lines count as lines. At 17 bytes each they come to 170000, far below the limit of
    // 1048576 bytes, so it is the line count that refuses the script.
    for (size_t i = 0; i < app::kMaxScriptLines; ++i) many += "# a comment line\n";
    EXPECT_EQ(ScriptError(many), "");
    EXPECT_EQ(ScriptError(many + "draw\n"),
              "script s.txt, line 10001: a script has at most 10000 lines");
}

TEST(OutsideNumbers, ErrorsQuoteAShortEscapedExcerptOfWhatWasWrong) {
    using namespace std::string_literals;
    const std::string huge(500000, 'x');
    struct Case {
        std::string script, error;
    };
    const Case cases[] = {
        {"draw\0junk"s, "script s.txt, line 1: unknown command: \"draw\\x00junk\""},
        {"\x1b[2J\x1b]0;owned\x07", "script s.txt, line 1: unknown command: "
                                    "\"\\x1b[2J\\x1b]0;owned\\x07\""},
        {"turns \xff\xfeZ", "script s.txt, line 1: not a card: \"\\xff\\xfeZ\""},
        {"draw \"quoted\\\"", "script s.txt, line 1: \"draw\" takes no argument"},
        {"turns AS " + huge, "script s.txt, line 1: not a card: \"" + std::string(40, 'x') +
                                 "...\" (500000 bytes)"},
        {huge, "script s.txt, line 1: unknown command: \"" + std::string(40, 'x') +
                   "...\" (500000 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptError(c.script), c.error);
    EXPECT_EQ(engine::Excerpt("say \"hi\" \\ now"), "\"say \\\"hi\\\" \\\\ now\"");
    EXPECT_EQ(engine::Excerpt("caf\xc3\xa9"), "\"caf\\xc3\\xa9\"");
    EXPECT_EQ(OptionError({"--speed\x1b[31m"}), "unknown option \"--speed\\x1b[31m\" (see --help)");
    EXPECT_EQ(OptionError({"--kind", huge}),
              "--kind: expected timeattack, daily or regular, not \"" + std::string(40, 'x') +
                  "...\" (500000 bytes)");
}

}  // namespace
