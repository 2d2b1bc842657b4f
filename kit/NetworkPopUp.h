#pragma once
// The downloading popup: a message that stays on screen, asks its closing condition every frame
// and, once it holds, runs the action after closing and goes. Only one is open at a time.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/widgets/Text.h"
#include "kit/SingletonGuard.h"

class NetworkPopUp : public engine::ComponentOf<NetworkPopUp>,
                     public GuardedSingleton<NetworkPopUp> {
public:
    using ClosingConditional = std::function<bool()>;  // true: close now
    using EventAfterClosing = std::function<void()>;

    engine::Ref<engine::Text> messageText;

    // Both callbacks are required; without them nothing opens (nullptr).
    static NetworkPopUp* CreatePopUpDownloading(const std::string& text,
                                                ClosingConditional closingConditional,
                                                EventAfterClosing eventAfterClosing);
    // Runs the action, then removes the open downloading popup.
    void ClosePopUpDownloading(const EventAfterClosing& eventAfterClosing);

    void RemapRefs(const engine::CloneMap& map) override { map.Remap(messageText); }

protected:
    void Awake() override { ClaimInstance(this); }
    void OnDestroy() override;

private:
    engine::Routine CheckClosing(ClosingConditional closingConditional,
                                 EventAfterClosing eventAfterClosing);
};
