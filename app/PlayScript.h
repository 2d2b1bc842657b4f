#pragma once
// Play scripts: one command a line ("#" starts a comment, blank lines are skipped):
//   turns C1 C2 ...   the first cards the stock yields (at most once, before anything else)
//   draw | drop L | tap L | stay L | wait S | settle | end | submit | back | print
//   button LABEL      press the showing control whose text reads LABEL
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "table/GameLogic.h"

namespace app {

class HeadlessSession;

struct ScriptCommand {
    enum class Kind { Draw, Drop, Tap, Stay, Wait, Settle, End, Submit, Back, Print, Button };
    Kind kind;
    int lane = 0;
    double seconds = 0;
    int line = 0;
    std::string text;  // a button's label
};

struct PlayScript {
    std::optional<GameLogic::DeckSerialized> turns;  // the whole deck, index 0 first
    std::vector<ScriptCommand> commands;
};

// A script that cannot be run; the message names the line.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

PlayScript ParsePlayScript(const std::string& text);
PlayScript LoadPlayScript(const std::string& path);
// Runs the commands; `print` lines go to standard output.
void RunPlayScript(const PlayScript& script, HeadlessSession& session);

}  // namespace app
