#include "app/PlayScript.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <set>
#include <sstream>

#include "app/CardNotation.h"
#include "app/HeadlessSession.h"
#include "app/Options.h"
#include "engine/FileIO.h"
#include "engine/Input.h"
#include "engine/TextExcerpt.h"

namespace app {

namespace {
// Callers rely on this not returning: the code after a failed check goes on to use the very words
// and values that were checked.
[[noreturn]] void Fail(int line, const std::string& what) {
    throw ScriptError("line " + std::to_string(line) + ": " + what);
}

int ParseLane(int line, const std::vector<std::string>& words) {
    // Whole words are compared, so "3", "01" and "1x" are all refused and one digit is left to
    // convert below.
    if (words.size() != 2 || (words[1] != "0" && words[1] != "1" && words[1] != "2"))
        Fail(line, words[0] + " needs a lane 0, 1 or 2");  // words[0] is a known command
    return words[1][0] - '0';
}

// A point of the canvas: two finite numbers of canvas units, well within reach of the screen.
engine::Vector2 ParsePoint(int line, const std::vector<std::string>& words) {
    // from_chars stops at the first character it cannot use, so `r.ptr` must have reached the end:
    // "12px" is refused although 12 was read. It also accepts "inf" and "nan", which isfinite
    // turns away.
    auto number = [&](const std::string& text, float& out) {
        auto r = std::from_chars(text.data(), text.data() + text.size(), out);
        return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out) &&
               std::abs(out) <= 100000;
    };
    engine::Vector2 p;
    if (words.size() != 3 || !number(words[1], p.x) || !number(words[2], p.y))
        Fail(line, words[0] + " needs a point X Y in canvas units");
    return p;
}

// The listed cards are turned first (the first listed is deck index 51); the rest follow in
// Clubs, Diamonds, Hearts, Spades order, Ace to King each.
GameLogic::DeckSerialized DeckFromTurns(int line, const std::vector<std::string>& words) {
    std::vector<GameLogic::CardSerialized> yield;
    std::set<std::pair<int, int>> named;
    // Starts past the command word. A bare "turns" names no card and gives the plain filler order,
    // Ace of Clubs first.
    for (size_t i = 1; i < words.size(); ++i) {
        auto card = ParseCard(words[i]);
        if (!card) Fail(line, "not a card: " + engine::Excerpt(words[i]));
        GameLogic::CardSerialized c{static_cast<int>(card->first), static_cast<int>(card->second)};
        // Refusing repeats keeps the deck at 52 different cards: three listed cards leave 49 for
        // the loop below to add.
        if (!named.insert({c.number, c.suit}).second)
            Fail(line, "card named twice: " + engine::Excerpt(words[i]));
        yield.push_back(c);
    }
    for (int suit = 0; suit < 4; ++suit)
        for (int number = 0; number < 13; ++number)
            if (!named.count({number, suit})) yield.push_back({number, suit});
    GameLogic::DeckSerialized deck;
    // Reversed because `yield` is in turning order while the stock is turned from the last index
    // down: yield[0] lands at index 51, and the King of Spades, unless listed, at index 0.
    deck.cardsSerialized.assign(yield.rbegin(), yield.rend());
    return deck;
}

PlayScript ParseLines(const std::string& text) {
    PlayScript script;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    double waits = 0;  // game time the script asks for
    while (std::getline(in, raw)) {
        if (++line > static_cast<int>(kMaxScriptLines))
            Fail(line, "a script has at most " + std::to_string(kMaxScriptLines) + " lines");
        if (size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        const std::string& c = w[0];
        using K = ScriptCommand::Kind;
        auto plain = [&](K kind) {
            if (w.size() != 1) Fail(line, engine::Excerpt(c) + " takes no argument");
            script.commands.push_back({kind, 0, 0, line, {}});
        };
        if (c == "turns") {
            if (script.turns || !script.commands.empty())
                Fail(line, "turns must come once, before anything else");
            script.turns = DeckFromTurns(line, w);
        } else if (c == "draw") {
            plain(K::Draw);
        } else if (c == "drop" || c == "tap" || c == "stay") {
            K kind = c == "drop" ? K::Drop : c == "tap" ? K::Tap : K::Stay;
            script.commands.push_back({kind, ParseLane(line, w), 0, line, {}});
        } else if (c == "wait") {
            double s = -1;
            if (w.size() == 2) {
                auto r = std::from_chars(w[1].data(), w[1].data() + w[1].size(), s);
                if (r.ec != std::errc() || r.ptr != w[1].data() + w[1].size()) s = -1;
            }
            // NaN fails every comparison, so the test is written to let only good values pass.
            if (!(std::isfinite(s) && s >= 0 && s <= kMaxGameSeconds))
                Fail(line, "wait needs a number of seconds from 0 to " +
                               std::to_string(static_cast<int>(kMaxGameSeconds)) +
                               (w.size() == 2 ? ", not " + engine::Excerpt(w[1]) : ""));
            waits += s;
            if (waits > kMaxGameSeconds)
                Fail(line, "the waits add up to more than " +
                               std::to_string(static_cast<int>(kMaxGameSeconds)) +
                               " s of game time");
            script.commands.push_back({K::Wait, 0, s, line, {}});
        } else if (c == "settle") {
            plain(K::Settle);
        } else if (c == "end") {
            plain(K::End);
        } else if (c == "submit") {
            plain(K::Submit);
        } else if (c == "back") {
            plain(K::Back);
        } else if (c == "print") {
            plain(K::Print);
        } else if (c == "button") {
            if (w.size() < 2) Fail(line, "button needs the label of a control");
            std::string label = w[1];
            for (size_t i = 2; i < w.size(); ++i) label += " " + w[i];
            script.commands.push_back({K::Button, 0, 0, line, label});
        } else if (c == "press" || c == "move" || c == "release") {
            ScriptCommand pointer{c == "press" ? K::Press : c == "move" ? K::Move : K::Release, 0,
                                  0, line, {}};
            pointer.at = ParsePoint(line, w);
            script.commands.push_back(pointer);
        } else if (c == "type") {
            // The text as written, inner spaces and all, from the first character after "type ".
            const size_t at = raw.find(c) + c.size();
            std::string typed = raw.substr(std::min(raw.size(), at + 1));
            while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\r')) typed.pop_back();
            if (w.size() < 2) Fail(line, "type needs the text to type");
            script.commands.push_back({K::Type, 0, 0, line, typed});
        } else if (c == "key") {
            if (w.size() != 2 || !HeadlessSession::IsKeyName(w[1]))
                Fail(line, "key needs the name of a key (" + HeadlessSession::KeyNames() + ")");
            script.commands.push_back({K::Key, 0, 0, line, w[1]});
        } else if (c == "wheel") {
            int steps = 0;
            const bool number =
                w.size() == 2 &&
                std::from_chars(w[1].data(), w[1].data() + w[1].size(), steps).ec == std::errc() &&
                std::to_string(steps) == w[1] && std::abs(steps) <= engine::kMaxWheelSteps;
            if (!number)
                Fail(line, "wheel needs a whole number of notches from -" +
                               std::to_string(engine::kMaxWheelSteps) + " to " +
                               std::to_string(engine::kMaxWheelSteps));
            ScriptCommand wheel{K::Wheel, 0, 0, line, {}};
            wheel.wheelSteps = steps;
            script.commands.push_back(wheel);
        } else {
            Fail(line, "unknown command: " + engine::Excerpt(c));
        }
    }
    return script;
}
}  // namespace

PlayScript ParsePlayScript(const std::string& text, const std::string& name) {
    try {
        PlayScript script = ParseLines(text);
        script.name = name;
        return script;
    } catch (const ScriptError& e) {
        throw ScriptError(name + ", " + e.what());
    }
}

PlayScript LoadPlayScript(const std::string& path) {
    std::string error;
    auto text = engine::fileio::ReadAll(path, &error, kMaxScriptBytes);
    // A file that cannot be read has no line to name, so this error does not go through
    // ParsePlayScript.
    if (!text) throw ScriptError("script: " + error);
    return ParsePlayScript(*text, "script " + path);
}

void RunPlayScript(const PlayScript& script, HeadlessSession& session) {
    using K = ScriptCommand::Kind;
    const double start = session.engine().time();
    for (const ScriptCommand& c : script.commands) {
        // Waits are bounded when parsed; this bounds the time that settling and gestures take.
        if (session.engine().time() - start > kMaxGameSeconds)
            throw ScriptError(script.name + ", line " + std::to_string(c.line) +
                              ": the play passes " +
                              std::to_string(static_cast<int>(kMaxGameSeconds)) +
                              " s of game time");
        switch (c.kind) {
            case K::Draw: session.Draw(); break;
            case K::Drop: session.Drop(c.lane); break;
            case K::Tap: session.TapLane(c.lane); break;
            case K::Stay: session.Stay(c.lane); break;
            case K::Wait: session.Advance(c.seconds); break;
            case K::Settle: session.Settle(); break;
            case K::End: session.PressNamed("EndMatch"); break;
            case K::Submit: session.PressNamed("Submit"); break;
            case K::Back: session.Back(); break;
            case K::Print: std::printf("%s\n", session.Summary().dump().c_str()); break;
            case K::Button: session.PressLabelled(c.text); break;
            case K::Press: session.Finger(engine::Input::EventKind::Down, c.at); break;
            case K::Move: session.Finger(engine::Input::EventKind::Move, c.at); break;
            case K::Release: session.Finger(engine::Input::EventKind::Up, c.at); break;
            case K::Key: session.PressKey(c.text); break;
            case K::Wheel: session.Wheel(c.wheelSteps); break;
            case K::Type: session.Type(c.text); break;
        }
    }
}

}  // namespace app
