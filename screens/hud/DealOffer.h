#pragma once
// A control that deals again (saving the deal settings, a daily PLAY) is offered only while the
// match may be dealt again: in a tournament match its one deal is the match. While it may not,
// the control is greyed out and the reason shows in its place.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/widgets/Button.h"

class DealOffer : public engine::ComponentOf<DealOffer> {
public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::GameObject> reason;  // shown while the deal is not offered

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    // Every frame the screen shows: a match can become a tournament's deal while it is open.
    void Update() override;
};
