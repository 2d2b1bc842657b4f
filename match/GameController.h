#pragma once
// Receives the tournament platform's match callbacks: a match begins in the game scene and the
// player leaves the platform back to the menu scene.
#include "platform/MatchReceiver.h"

class GameController : public platform::MatchReceiver {
public:
    void OnMatchWillBegin(const platform::MatchInfo& matchInfo) override;
    void OnPlatformWillExit() override;
};
