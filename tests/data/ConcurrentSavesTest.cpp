// Two games saving into one data folder at once, both killed at random moments: the stored
// preferences and the parameter file are whole after every round, each holding what one of the
// writers wrote, never a mix inside a value, never empty.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/headless/HeadlessBackend.h"
#include "data/Files.h"
#include "tests/harness/Harness.h"

namespace {

using P = Files::Param;

// Long enough that a write takes a while, so kills land inside writes too.
std::string Payload(char writer, int round) {
    return std::string(1, writer) + std::to_string(round) + ":" +
           std::string(8000 + round % 500, writer);
}

bool IsPayload(const std::string& text) {
    size_t colon = text.find(':');
    if (text.empty() || colon == std::string::npos || colon < 2) return false;
    for (size_t i = 1; i < colon; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return text == Payload(text[0], std::stoi(text.substr(1, colon - 1)));
}

[[noreturn]] void Writer(const std::string& folder, char tag) {
    engine::Log::SetConsoleEnabled(false);
    engine::HeadlessBackend backend({1080, 1920});
    engine::EngineConfig config;
    config.dataFolder = folder;
    engine::Engine engine(backend, config);
    Files::savePath = folder + "/Solataire.txt";
    for (int round = 0;; ++round) {
        engine::Preferences::SetString("writer", std::string(1, tag));
        engine::Preferences::SetInt("round", round);
        engine::Preferences::SetString("payload", Payload(tag, round));
        engine::Preferences::Save();
        Files::SaveParam(P::Statistic, Payload(tag, round));
        Files::SaveParam(P::PlayerId, std::string(1, tag) + std::to_string(round));
    }
}

// The store as one writer's Save() writes it: its three keys in order, nothing else.
std::string PreferencesProblem(const std::string& text) {
    std::istringstream in(text);
    std::string payload, round, writer, extra;
    std::getline(in, payload);
    std::getline(in, round);
    std::getline(in, writer);
    if (std::getline(in, extra) || text.back() != '\n') return "wrong number of lines";
    if (!payload.starts_with("s\tpayload\t") || !round.starts_with("i\tround\t") ||
        !writer.starts_with("s\twriter\t"))
        return "wrong keys";
    payload = payload.substr(10);
    if (!IsPayload(payload)) return "torn payload";
    if (writer.substr(9) != payload.substr(0, 1) ||
        round.substr(8) != payload.substr(1, payload.find(':') - 1))
        return "keys from different writers";
    return "";
}

// Fifteen lines; each save rewrites the whole file from what it read, so the two keys may come
// from different writers, but each value is whole.
std::string ParameterProblem(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (text.empty()) return "";  // no save finished yet
    if (lines.size() != 15 || text.back() != '\n') return "wrong number of lines";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == 3 || i == 14) continue;
        if (!lines[i].empty()) return "line " + std::to_string(i) + " not empty";
    }
    if (!IsPayload(lines[14])) return "torn statistic line";
    // Empty when the first saves were killed between the two keys.
    if (!lines[3].empty() &&
        (lines[3].size() < 2 || (lines[3][0] != 'A' && lines[3][0] != 'B') ||
         lines[3].find_first_not_of("0123456789", 1) != std::string::npos))
        return "torn player id";
    return "";
}

TEST(ConcurrentSaves, TwoGamesSavingAtOnceAndKilledAtRandomLeaveEveryFileWhole) {
    harness::TempFolder folder;
    const std::string prefs = folder.path() + "/preferences.txt";
    const std::string params = folder.path() + "/Solataire.txt";
    std::mt19937 random(2026);
    constexpr int kRounds = 200;
    int kills = 0, checked = 0;
    for (int round = 0; round < kRounds; ++round) {
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = fork();
            ASSERT_GE(writers[w], 0);
            if (writers[w] == 0) Writer(folder.path(), w ? 'B' : 'A');
        }
        for (pid_t writer : writers) {
            usleep(std::uniform_int_distribution<int>(500, 6000)(random));
            kill(writer, SIGKILL);
        }
        for (pid_t writer : writers) {
            int status = 0;
            waitpid(writer, &status, 0);
            kills += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 1 : 0;
        }
        if (auto text = engine::fileio::ReadAll(prefs)) {
            ASSERT_EQ(PreferencesProblem(*text), "") << "round " << round;
            ++checked;
        }
        if (auto text = engine::fileio::ReadAll(params)) {
            ASSERT_EQ(ParameterProblem(*text), "") << "round " << round;
        }
    }
    EXPECT_EQ(kills, 2 * kRounds);
    EXPECT_GT(checked, kRounds / 2);  // most rounds got a save through before the kills
}

}  // namespace
