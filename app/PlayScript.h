#pragma once
// Play scripts: one command a line ("#" starts a comment, blank lines are skipped):
//   turns C1 C2 ...   the first cards the stock yields (at most once, before anything else)
//   draw | drop L | tap L | stay L | wait S | settle | end | submit | back | print
//   button LABEL      press the showing control whose text reads LABEL
//   press X Y | move X Y | release X Y   a finger at a point of the canvas (canvas units)
//   key NAME          a keyboard key through the engine's input (Escape: the back key)
//   wheel N           the mouse wheel turned N notches where the pointer is (negative: towards
//                     the player, which scrolls a long text down)
//   type TEXT         TEXT (the rest of the line, UTF-8) typed into the field taking the
//                     keyboard
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "table/GameLogic.h"

namespace app {

class HeadlessSession;

// A script is a tool's input: bounded, so a wrong file is an error, not a long hang.
inline constexpr size_t kMaxScriptBytes = 1u << 20;
inline constexpr size_t kMaxScriptLines = 10000;

struct ScriptCommand {
    enum class Kind {
        Draw, Drop, Tap, Stay, Wait, Settle, End, Submit, Back, Print, Button,
        Press, Move, Release, Key, Wheel, Type
    };
    Kind kind;
    int lane = 0;
    double seconds = 0;
    int line = 0;
    std::string text;      // a button's label, a key's name, the text to type
    engine::Vector2 at{};  // a finger's point on the canvas
    int wheelSteps = 0;
};

struct PlayScript {
    std::string name = "script";  // "script FILE" in messages
    std::optional<GameLogic::DeckSerialized> turns;  // the whole deck, index 0 first
    std::vector<ScriptCommand> commands;
};

// A script that cannot be run; the message names the file and the line.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `name` is what messages call the script ("script FILE").
PlayScript ParsePlayScript(const std::string& text, const std::string& name = "script");
PlayScript LoadPlayScript(const std::string& path);
// Runs the commands; `print` lines go to standard output. A script whose play passes
// kMaxGameSeconds of game time stops there with a ScriptError.
void RunPlayScript(const PlayScript& script, HeadlessSession& session);

}  // namespace app
