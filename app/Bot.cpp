#include "app/Bot.h"

#include "app/HeadlessSession.h"
#include "match/Game.h"
#include "screens/bonus/DailyBonus.h"
#include "screens/hud/UI.h"
#include "table/Card.h"
#include "table/ClosedStack.h"
#include "table/FinalStack.h"
#include "table/OpenedStack.h"

namespace app {

namespace {
// The lane's total after this card, by the lane's own rule.
int TotalAfter(const FinalStack& lane, const Card& card) {
    int value = FinalStack::Score(card);
    int internal = lane.intenalTotal + value;
    int score = lane.stackScore;
    bool soft = lane.hasAce;
    bool adjust = card.cardData.number == CardData::Number::Ace || soft;
    if (adjust) {
        if (internal >= 22) score -= 10;
    }
    return score + value;
}

int ChooseLane(const Card& card) {
    int best = -1, bestTotal = -1, lowest = 0, lowestTotal = 1000;
    for (int i = 0; i < 3; ++i) {
        const FinalStack* lane = FinalStack::Instance[static_cast<size_t>(i)].get();
        if (!lane || lane->isCollapsing()) continue;
        int total = TotalAfter(*lane, card);
        if (total == 21) return i;
        if (total < 21 && total > bestTotal) {
            best = i;
            bestTotal = total;
        }
        if (lane->stackScore < lowestTotal) {
            lowest = i;
            lowestTotal = lane->stackScore;
        }
    }
    return best >= 0 ? best : lowest;
}

bool FinishShowing() {
    UI* ui = UI::Instance.get();
    return ui && ui->finishPopUp && ui->finishPopUp->activeSelf();
}

// A screen over the table or the results (the daily bonus opens on its own): take what is
// due, then back.
void TakeScreen(HeadlessSession& session) {
    if (UI::menuCurrent == UI::Menu::DailyBonus && DailyBonus::IsShouldShowBonus() &&
        !Game::MatchUnreported()) {
        session.PressLabelled("CLAIM");
    } else {
        session.Back();
    }
}
}  // namespace

void PlayBotMatch(HeadlessSession& session, double thinkSeconds) {
    // A first-time player reads the tutorial and closes it (paging on where it pages).
    for (int i = 0; i < 10 && session.TutorialShowing(); ++i)
        if (!session.PressLabelled("GOT IT")) session.PressLabelled("NEXT");
    int placements = 0;
    bool resultsRead = false;
    for (int turn = 0; turn < 4000; ++turn) {
        session.Settle(10);
        Game* game = Game::Instance.get();
        if (!game) return;  // the report took the player back to the menu
        if (game->scoreReported()) {
            // The platform's results screen, with what opens over it once the match is over.
            if (UI::menuCurrent != UI::Menu::Game) {
                TakeScreen(session);
            } else if (!resultsRead) {
                session.Advance(1);  // read for a moment
                resultsRead = true;
            } else {
                session.PressNamed("ExitTournament");  // then leave them as a player would
                session.Advance(0.1);
            }
            continue;
        }
        if (FinishShowing()) {
            session.PressNamed("Submit");
            continue;
        }
        if (UI::menuCurrent != UI::Menu::Game) {
            TakeScreen(session);
            continue;
        }
        if (Game::state == Game::State::Win || Game::state == Game::State::Loss ||
            game->isGameWon) {
            session.Advance(0.25);  // the end sequence runs towards the finish screen
            continue;
        }
        Card* waiting = OpenedStack::Instance ? OpenedStack::Instance->GetLastCard() : nullptr;
        if (waiting) {
            int lane = ChooseLane(*waiting);
            if (thinkSeconds > 0) session.Advance(thinkSeconds);
            if (++placements % 4 == 0) {
                session.TapLane(lane);
            } else {
                session.Drop(lane);
            }
            session.Settle(10);
            for (int i = 0; i < 3; ++i) {
                FinalStack* l = FinalStack::Instance[static_cast<size_t>(i)].get();
                if (l && !l->cards.empty() && l->stackScore >= 17 && l->stackScore <= 20)
                    session.Stay(i);
            }
            continue;
        }
        if (ClosedStack::Instance && ClosedStack::Instance->CardCount() > 0) {
            if (thinkSeconds > 0) session.Advance(thinkSeconds);
            session.Draw();
            continue;
        }
        session.Advance(0.25);
    }
}

}  // namespace app
