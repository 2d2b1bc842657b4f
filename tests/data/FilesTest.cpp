#include "data/Files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/FileIO.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "tests/harness/Harness.h"
#include "tests/harness/UnusualFiles.h"

using namespace std::string_literals;
using engine::GameObject;
using engine::LogLevel;
using P = Files::Param;
namespace fileio = engine::fileio;

namespace {

void BuildScene(engine::Scene&) {
    GameObject::Create("Files")->AddComponent<Files>();
}

// Whatever a test does to the rename hook, the next test starts without it.
struct HookReset {
    ~HookReset() { fileio::SetBeforeRenameHookForTests({}); }
};

struct FilesScene : ::testing::Test {
    harness::Headless h;
    HookReset hookReset;

    void SetUp() override {
        h.AddScene("s", BuildScene);
        h.Boot("s");
    }
    std::string FileText() const { return fileio::ReadAll(Files::savePath).value_or("<none>"); }
    void SetFileText(const std::string& text) const {
        ASSERT_TRUE(fileio::WriteAtomically(Files::savePath, text));
    }
    bool LoggedStarting(const std::string& start, LogLevel level) const {
        for (const engine::LogLine& l : engine::Log::Captured())
            if (l.level == level && l.text.starts_with(start)) return true;
        return false;
    }
};

TEST_F(FilesScene, AFreshInstallHasAnEmptyFileAndEveryKeyReadsEmptyWithTheWarning) {
    EXPECT_EQ(Files::savePath, h.dataFolder() + "/Solataire.txt");
    EXPECT_EQ(FileText(), "");
    // The value is the line number, so names and order are the file format.
    const std::vector<std::pair<P, std::string>> keys = {
        {P::Coins, "Coins"},
        {P::IsLeftHandMode, "IsLeftHandMode"},
        {P::IsDrawThree, "IsDrawThree"},
        {P::PlayerId, "PlayerId"},
        {P::BackId, "BackId"},
        {P::WinningDeal, "WinningDeal"},
        {P::GameSeed, "GameSeed"},
        {P::ScoreBest, "ScoreBest"},
        {P::StepsBest, "StepsBest"},
        {P::TimeBest, "TimeBest"},
        {P::BackgroundId, "BackgroundId"},
        {P::IsVegasMode, "IsVegasMode"},
        {P::Complexity, "Complexity"},
        {P::Trophy, "Trophy"},
        {P::Statistic, "Statistic"},
        {P::PlayerToken, "PlayerToken"},
    };
    for (size_t line = 0; line < keys.size(); ++line) {
        const auto& [param, name] = keys[line];
        SCOPED_TRACE(name);
        EXPECT_EQ(static_cast<size_t>(param), line);
        EXPECT_EQ(Files::ReadParam(param), "");
        EXPECT_TRUE(h.Logged(name + "   is not exist in the file!", LogLevel::Warning));
    }
}

TEST_F(FilesScene, AnExistingFileIsKeptWhenTheGameStarts) {
    SetFileText("250\n");
    h.Restart();
    h.Boot("s");
    EXPECT_EQ(FileText(), "250\n");
}

TEST_F(FilesScene, SavingTheLastKeyIntoAnEmptyFilePadsWithEmptyLinesThatReadEmptyQuietly) {
    const std::string json = R"({"gamesPlayed":3,"gamesWon":1})";
    EXPECT_TRUE(Files::SaveParam(P::Statistic, json));
    EXPECT_EQ(FileText(), std::string(14, '\n') + json + "\n");

    h.ClearLog();
    EXPECT_EQ(Files::ReadParam(P::Statistic), json);
    EXPECT_TRUE(h.Logged("Statistic  =  " + json, LogLevel::Info));
    EXPECT_EQ(Files::ReadParam(P::Coins), "");
    EXPECT_TRUE(h.Logged("Coins  =  ", LogLevel::Info));
    EXPECT_FALSE(h.Logged("Coins   is not exist in the file!"));
}

TEST_F(FilesScene, SavingOneKeyLeavesEveryOtherLineByteForByte) {
    // Windows line ends, an unreadable line and a line past the last key all stay as they were.
    const std::string before =
        "100\r\n\n1\r\n999\n\x01junk\nx\nseed\n\n\n\n\n\n\n{}\n{\"a\":1}\nextra\n";
    SetFileText(before);
    EXPECT_TRUE(Files::SaveParam(P::PlayerId, "4242"));
    EXPECT_EQ(FileText(),
              "100\r\n\n1\r\n4242\n\x01junk\nx\nseed\n\n\n\n\n\n\n{}\n{\"a\":1}\nextra\n");
}

TEST_F(FilesScene, EveryFormStoresItsValueAndItSurvivesARestart) {
    EXPECT_TRUE(Files::SaveParam(P::Coins, 250));
    EXPECT_TRUE(Files::SaveParam(P::BackId, -1));
    EXPECT_TRUE(Files::SaveParam(P::IsDrawThree, true));
    EXPECT_TRUE(Files::SaveParam(P::IsVegasMode, false));
    EXPECT_TRUE(Files::SaveParam(P::PlayerId, std::string("80012345")));
    EXPECT_TRUE(Files::SaveParam(P::Trophy, "{}"));  // a literal is text, not a yes
    EXPECT_TRUE(h.Logged("Saving param   IsDrawThree", LogLevel::Info));
    EXPECT_TRUE(h.Logged("Saving param   IsVegasMode", LogLevel::Info));

    h.Restart();
    h.Boot("s");
    EXPECT_EQ(Files::ReadParam(P::Coins), "250");
    EXPECT_EQ(Files::ReadParam(P::BackId), "-1");
    EXPECT_EQ(Files::ReadParam(P::IsDrawThree), "1");
    EXPECT_EQ(Files::ReadParam(P::IsVegasMode), "0");
    EXPECT_EQ(Files::ReadParam(P::PlayerId), "80012345");
    EXPECT_EQ(Files::ReadParam(P::Trophy), "{}");
}

TEST_F(FilesScene, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
    ASSERT_TRUE(Files::SaveParam(P::PlayerId, "old"));
    const std::string before = FileText();

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fileio::SetBeforeRenameHookForTests([] { _exit(1); });
        Files::SaveParam(P::PlayerId, "new");
        _exit(0);  // the hook never ran: the parent sees the wrong status
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(Files::ReadParam(P::PlayerId), "old");
}

TEST_F(FilesScene, AWriteThatFailsBeforeTheRenameReportsFalseAndKeepsTheOldFile) {
    ASSERT_TRUE(Files::SaveParam(P::Coins, 250));
    const std::string before = FileText();
    fileio::SetBeforeRenameHookForTests([] { throw std::runtime_error("power cut"); });
    EXPECT_FALSE(Files::SaveParam(P::Coins, 300));
    EXPECT_TRUE(h.Logged("Files: Coins was not saved: power cut", LogLevel::Error));
    EXPECT_EQ(FileText(), before);

    fileio::SetBeforeRenameHookForTests({});
    EXPECT_TRUE(Files::SaveParam(P::Coins, 300));
    EXPECT_EQ(Files::ReadParam(P::Coins), "300");
}

// The results of a match are saved key by key in one frame; the file is written once, at the
// frame's end, and every read meanwhile sees what was saved.
TEST_F(FilesScene, SavesMadeInOneFrameAreWrittenOnceAtItsEnd) {
    ASSERT_TRUE(Files::SaveParam(P::Coins, 100));
    const std::string before = FileText();
    int renames = 0;
    fileio::SetBeforeRenameHookForTests([&] { ++renames; });
    std::string onDiskDuringFrame;
    h.engine().Post([&] {
        EXPECT_TRUE(Files::SaveParam(P::Coins, 350));
        EXPECT_TRUE(Files::SaveParam(P::ScoreBest, 2589));
        EXPECT_TRUE(Files::SaveParam(P::Statistic, "{\"games\":1}"));
        EXPECT_EQ(Files::ReadParam(P::Coins), "350");
        EXPECT_EQ(Files::ReadParam(P::ScoreBest), "2589");
        std::ifstream in(Files::savePath);
        onDiskDuringFrame.assign(std::istreambuf_iterator<char>(in), {});
    });
    h.Frame();
    EXPECT_EQ(onDiskDuringFrame, before);
    EXPECT_EQ(renames, 1);
    fileio::SetBeforeRenameHookForTests({});
    h.Restart();
    EXPECT_EQ(Files::ReadParam(P::Coins), "350");
    EXPECT_EQ(Files::ReadParam(P::ScoreBest), "2589");
    EXPECT_EQ(Files::ReadParam(P::Statistic), "{\"games\":1}");
}

TEST_F(FilesScene, AMissingFileIsMadeAgainButOneThatCannotBeReadIsNeverReplaced) {
    ASSERT_TRUE(fileio::Remove(Files::savePath));
    EXPECT_TRUE(Files::SaveParam(P::BackId, 3));
    EXPECT_EQ(FileText(), "\n\n\n\n3\n");

    ASSERT_TRUE(fileio::Remove(Files::savePath));
    ASSERT_TRUE(fileio::CreateDirectories(Files::savePath));  // something in the file's way
    EXPECT_FALSE(Files::SaveParam(P::BackId, 4));
    EXPECT_TRUE(LoggedStarting("Files: BackId was not saved: ", LogLevel::Error));
    EXPECT_TRUE(fileio::IsDirectory(Files::savePath));
    EXPECT_EQ(Files::ReadParam(P::BackId), "");
    EXPECT_TRUE(h.Logged("BackId   is not exist in the file!", LogLevel::Warning));
}

TEST_F(FilesScene, AValueThatIsNoSingleLineIsRefusedAndTheFileStaysAsItWas) {
    ASSERT_TRUE(Files::SaveParam(P::Statistic, "{}"));
    const std::string before = FileText();
    struct Case {
        const char* label;
        P param;
        std::string value;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"line feed", P::PlayerId, "12\n34",
         "PlayerId was not saved: the value holds a line break"},
        {"carriage return", P::Trophy, "{}\r",
         "Trophy was not saved: the value holds a line break"},
        {"NUL", P::PlayerId,
         "12\0"s
         "34",
         "PlayerId was not saved: the value holds a NUL byte"},
        {"control byte", P::PlayerId, "\x1b[2J",
         "PlayerId was not saved: the value holds the "
         "control byte 27"},
        {"not UTF-8", P::Trophy, "\xff\xfe", "Trophy was not saved: the value is not UTF-8 text"},
        {"too long", P::Trophy, std::string(Files::MAX_LINE_BYTES + 1, 'x'),
         "Trophy was not saved: the value is longer than 1048576 bytes"},
        {"no key", static_cast<P>(16), "1",
         "Param(16) was not saved: it is no key of the "
         "parameter file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(Files::SaveParam(c.param, c.value));
        EXPECT_TRUE(h.Logged("Files: " + c.reason, LogLevel::Error));
        EXPECT_EQ(FileText(), before);
    }
}

TEST_F(FilesScene, OddFileContentReadsWithoutShiftingAnyKey) {
    struct Case {
        const char* label;
        std::string content;
        std::vector<std::string> values;  // lines 0 to 3 as the game reads them
        bool skipsLine1;                  // line 1 is junk: warned about, read as empty
    };
    const std::string cap(Files::MAX_LINE_BYTES, '7');
    const std::vector<Case> cases = {
        {"overlong line",
         "250\n" + std::string(Files::MAX_LINE_BYTES + 1, 'x') + "\n1\n42\n",
         {"250", "", "1", "42"},
         true},
        {"line at the cap", "250\n" + cap + "\n1\n42\n", {"250", cap, "1", "42"}, false},
        {"no trailing line break", "250\n\n1\n42", {"250", "", "1", "42"}, false},
        {"CR LF", "250\r\n\r\n1\r\n42\r\n", {"250", "", "1", "42"}, false},
        {"NUL bytes", "250\n7\0\0 9\n1\n42\n"s, {"250", "", "1", "42"}, true},
        {"control bytes", "250\n\x1b[2J\x07\n1\n42\n", {"250", "", "1", "42"}, true},
        {"stray CR", "250\nab\rcd\n1\n42\n", {"250", "", "1", "42"}, true},
        {"not UTF-8", "250\n\xff\xfe\xc0\xaf\n1\n42\n", {"250", "", "1", "42"}, true},
        {"UTF-8 text",
         "250\nJos\xc3\xa9 \xe2\x99\xa0\n1\n42\n",
         {"250", "Jos\xc3\xa9 \xe2\x99\xa0", "1", "42"},
         false},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "250\n\n1\n42\n",
         {"250", "", "1", "42"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetFileText(c.content);
        h.ClearLog();
        for (int pass = 0; pass < 2; ++pass) {  // before and after a save of a later key
            for (size_t line = 0; line < c.values.size(); ++line)
                EXPECT_EQ(Files::ReadParam(static_cast<P>(line)), c.values[line])
                    << "line " << line;
            EXPECT_EQ(LoggedStarting("IsLeftHandMode   skipped: line 1 of ", LogLevel::Warning),
                      c.skipsLine1);
            EXPECT_FALSE(LoggedStarting("PlayerId   is not exist", LogLevel::Warning));
            ASSERT_TRUE(Files::SaveParam(P::Complexity, 50));
            EXPECT_EQ(Files::ReadParam(P::Complexity), "50");
        }
    }
}

TEST_F(FilesScene, AValueStartingWithAByteOrderMarkReadsBackAsSaved) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* label;
        P param;
        std::string value;
    };
    const Case cases[] = {
        {"mark and digit in line 0", P::Coins, bom + "7"},
        {"bare mark in line 0", P::Coins, bom},
        {"two marks in line 0", P::Coins, bom + bom + "x"},
        {"mark in a later line", P::PlayerId, bom + "80012345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetFileText("");
        ASSERT_TRUE(Files::SaveParam(c.param, c.value));
        EXPECT_EQ(Files::ReadParam(c.param), c.value);
        ASSERT_TRUE(Files::SaveParam(P::Statistic, "{}"));  // a rewrite that keeps line 0
        EXPECT_EQ(Files::ReadParam(c.param), c.value);
        h.Restart();
        h.Boot("s");
        EXPECT_EQ(Files::ReadParam(c.param), c.value);
    }
    // An editor's mark in front of a plain first value still reads as no part of it.
    SetFileText(bom + "250\n");
    EXPECT_EQ(Files::ReadParam(P::Coins), "250");
}

TEST_F(FilesScene, AParameterFileThatIsNoPlainFileReadsEmptyAndIsNeverReplaced) {
    for (const harness::UnusualFileCase& c : harness::UnusualFileCases()) {
        SCOPED_TRACE(c.label);
        harness::MakeUnusualFile(c.kind, Files::savePath, Files::MAX_FILE_BYTES, '\n');
        h.ClearLog();
        EXPECT_EQ(Files::ReadParam(P::PlayerId), "");
        EXPECT_TRUE(LoggedStarting("Files: cannot read the parameter file: " + Files::savePath +
                                       " " + c.reason,
                                   LogLevel::Warning));
        EXPECT_TRUE(h.Logged("PlayerId   is not exist in the file!", LogLevel::Warning));
        EXPECT_FALSE(Files::SaveParam(P::PlayerId, "7"));
        EXPECT_TRUE(LoggedStarting("Files: PlayerId was not saved: " + Files::savePath + " " +
                                       c.reason,
                                   LogLevel::Error));
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(
                         Files::savePath)) &&
                     c.kind != harness::UnusualFile::OverSize);
    }
    // What would grow past the size the game reads is not written.
    std::filesystem::remove_all(Files::savePath);
    SetFileText(std::string(15, '\n') + std::string(Files::MAX_FILE_BYTES - 100, 'j') + "\n");
    EXPECT_FALSE(Files::SaveParam(P::Trophy, std::string(1000, '{')));
    EXPECT_TRUE(h.Logged("Files: Trophy was not saved: the file would be larger than 16777216 bytes",
                         LogLevel::Error));
    EXPECT_TRUE(Files::SaveParam(P::Trophy, "{}"));
    EXPECT_EQ(Files::ReadParam(P::Trophy), "{}");
}

TEST_F(FilesScene, ASecondFilesGoesWithALogLineAndTheFirstKeepsServing) {
    Files* first = Files::Instance.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Files::SaveParam(P::PlayerId, "7"));
    GameObject::Create("Files (2)")->AddComponent<Files>();
    h.Frame();
    EXPECT_TRUE(h.Logged("Instansing of the second singleton: Files (2)", LogLevel::Error));
    EXPECT_EQ(GameObject::Find("Files (2)"), nullptr);
    EXPECT_EQ(Files::Instance.get(), first);
    EXPECT_EQ(Files::ReadParam(P::PlayerId), "7");
    EXPECT_TRUE(Files::SaveParam(P::Coins, 5));
    EXPECT_EQ(Files::ReadParam(P::Coins), "5");
}

TEST(FilesWithoutDataFolder, NothingIsWrittenOutsideAFolderAndReadsStayEmpty) {
    engine::HeadlessBackend backend({1080, 1920});
    engine::Log::StartCapture();
    engine::Log::ClearCaptured();
    {
        engine::Engine engine(backend, engine::EngineConfig{});
        engine.RegisterScene("s", BuildScene);
        engine.LoadSceneNow("s");
        EXPECT_EQ(Files::savePath, "");
        EXPECT_FALSE(Files::SaveParam(P::Coins, 1));
        EXPECT_EQ(Files::ReadParam(P::Coins), "");
        EXPECT_TRUE(engine::Log::Contains("Coins   is not exist in the file!", LogLevel::Warning));
    }
    engine::Log::StopCapture();
}

}  // namespace
