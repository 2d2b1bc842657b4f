#pragma once
// The sound effects, synthesised: 44100 Hz mono, each as long as it sounds and no longer,
// since the game drops an effect's source after its clip's length.
#include <memory>

#include "engine/Assets.h"

namespace sound {

using ClipPtr = std::shared_ptr<const engine::AudioClip>;

ClipPtr CardFlick();       // a card turned from the stock
ClipPtr CardThud();        // a card landing on a lane
ClipPtr BrightChord();     // a lane reaching 21
ClipPtr Oops();            // a lane going bust: two falling notes
ClipPtr StayBlip();        // a lane stayed
ClipPtr Fanfare();         // the match completed
ClipPtr Buzzer();          // the clock ran out
ClipPtr RisingArpeggio();  // a streak bonus
ClipPtr Click();           // a button
ClipPtr ScoreRoll();       // the final score counting up: a run of rising ticks
ClipPtr HighScoreJingle();

}  // namespace sound
