#include "screens/hud/DealOffer.h"

#include "engine/CloneMap.h"
#include "match/Game.h"

void DealOffer::Update() {
    const bool offered = Game::MayDealAgain();
    if (button && button->interactable() != offered) button->SetInteractable(offered);
    if (reason && reason->activeSelf() == offered) reason->SetActive(!offered);
}

void DealOffer::RemapRefs(const engine::CloneMap& map) {
    map.Remap(button);
    map.Remap(reason);
}
