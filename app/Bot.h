#pragma once
namespace app {

class HeadlessSession;

// A built-in player for one whole match: it waits for the table to settle like a person, turns
// the stock, places each card where it makes 21 or the highest total that does not bust (by
// drag, or now and then by a tap on the lane), stays on 17 to 20, and reports the final score.
// `thinkSeconds` pass before each turn of the stock and each placement: 0 plays as fast as the
// table allows; a recording plays at a person's pace.
void PlayBotMatch(HeadlessSession& session, double thinkSeconds = 0);

}  // namespace app
