// Keyboard play: each key is a tap on what it names, through the same input path.
#include <gtest/gtest.h>

#include <string>

#include "app/PlayScript.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessBackend.h"
#include "screens/hud/KeyboardPlay.h"
#include "screens/hud/UI.h"
#include "table/ClosedStack.h"
#include "tests/match/MatchPlay.h"

using matchplay::Match;

namespace {

// A deck that makes 21s, a three-Sevens hand, a bust and a stay on the way to the 52nd card.
const char* kTurns =
    "10H AS 7C 7D 7H 9S 9C 5D 2H 3H 4C 6S KH QH JD 8S 8D AD 2S 3S 4D 5S 6D 7S 8H 9H 10C JC QC "
    "KC AH 2C 3C 4H 5H 6H 8C 9D 10D JH QD KD AC 2D 3D 4S 5C 6C 10S JS QS KS";

// The same moves, written once for taps and once for keys. A key takes one frame more than
// its tap (the key is read, then its tap goes out), so the tap script waits that frame first.
std::string Moves(bool keys) {
    const std::string frame = "wait 0.015625\n";
    auto draw = [&] { return keys ? std::string("key SPACE\n") : frame + "draw\n"; };
    auto tap = [&](int lane) {
        return keys ? "key " + std::to_string(lane + 1) + "\n"
                    : frame + "tap " + std::to_string(lane) + "\n";
    };
    auto stay = [&](int lane) {
        return keys ? std::string("key ") + "QWE"[lane] + "\n"
                    : frame + "stay " + std::to_string(lane) + "\n";
    };
    const int lanes[] = {0, 0, 1, 1, 1, 2, 2, 0, 0, 0, 1, 1, 2, 2};
    std::string s;
    int placed = 0;
    for (int lane : lanes) {
        s += draw() + tap(lane) + "settle\n";
        ++placed;
    }
    s += stay(2) + "settle\n";
    for (; placed < 52; ++placed) {
        s += draw() + tap(placed % 3) + "settle\n";
        if (placed % 5 == 0) s += stay(placed % 3) + "settle\n";
    }
    return s + "wait 6\n";
}

TEST(KeyboardPlay, AWholeMatchPlayedByKeysEndsExactlyAsTheSameTaps) {
    nlohmann::json results[2];
    for (bool keys : {false, true}) {
        Match m(kTurns);
        m.Play(Moves(keys));
        results[keys] = m.session().Summary();
        ASSERT_EQ(results[keys]["steps"], 52) << (keys ? "keys" : "taps");
        EXPECT_EQ(Game::state, Game::State::Win);
    }
    for (const char* field : {"state", "scorev", "finalScore", "twentyOnes", "lanes"})
        EXPECT_EQ(results[1][field], results[0][field]) << field;
    // The clocks agree to a few frames: a key's tap goes out a frame after the key.
    EXPECT_NEAR(results[1]["timeAttackTime"].get<double>(),
                results[0]["timeAttackTime"].get<double>(), 0.2);
    EXPECT_GT(results[1]["scorev"].get<int>(), 1000);
}

TEST(KeyboardPlay, KeysReachOnlyWhatATapWouldAndEscapeIsTheBackKey) {
    Match m("10H AS 5C");
    m.Play("key 1\n");  // nothing on the waste yet
    EXPECT_EQ(Game::Steps(), 0);
    m.Play("key SPACE\nkey 2\nsettle\n");
    EXPECT_EQ(Game::Steps(), 1);
    EXPECT_EQ(m.session().Summary()["lanes"][1]["total"], 10);

    m.Play("key ESCAPE\n");
    EXPECT_EQ(UI::menuCurrent, UI::Menu::Main);
    const int stock = ClosedStack::Instance->CardCount();
    m.Play("key SPACE\nkey W\n");  // the menu covers the table
    EXPECT_EQ(ClosedStack::Instance->CardCount(), stock);
    EXPECT_EQ(m.session().Summary()["lanes"][1]["total"], 10);
    m.Play("key ESCAPE\nkey W\nsettle\n");
    EXPECT_EQ(m.Scorev(), 10) << "W stays lane 2";
}

TEST(KeyboardPlay, ScriptsNameOnlyKeysThatPlay) {
    for (const char* bad : {"key", "key X", "key SPACE 1", "key 4"})
        EXPECT_THROW(app::ParsePlayScript(bad), app::ScriptError) << bad;
    app::PlayScript keys = app::ParsePlayScript("key q\nkey Escape\nkey space\n");
    ASSERT_EQ(keys.commands.size(), 3u);
    EXPECT_TRUE(app::HeadlessSession::IsKeyName(keys.commands[1].text));
}

TEST(KeyboardPlay, TheKeyHintsShowOnADesktop) {
    Match m;
    const engine::GameObject* hints = engine::GameObject::Find("KeyboardPlay");
    ASSERT_NE(hints, nullptr);
    const KeyboardPlay* play = hints->GetComponent<KeyboardPlay>();
    ASSERT_EQ(play->hints.size(), 7u);
    for (const auto& hint : play->hints) EXPECT_TRUE(hint->activeInHierarchy());
}

}  // namespace
