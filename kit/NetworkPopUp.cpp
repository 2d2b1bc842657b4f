#include "kit/NetworkPopUp.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "kit/Templates.h"

NetworkPopUp* NetworkPopUp::CreatePopUpDownloading(const std::string& text,
                                                   ClosingConditional closingConditional,
                                                   EventAfterClosing eventAfterClosing) {
    engine::Log::Info("CreatePopUpDownloading()");
    if (!closingConditional || !eventAfterClosing) {
        engine::Log::Error("CreatePopUpDownloading needs a closing condition and an action");
        return nullptr;
    }
    engine::GameObject* copy = Templates::CopyAboveScreens(
        Templates::Instance ? Templates::Instance->networkPopUpTemplate : nullptr);
    NetworkPopUp* popup = copy ? copy->GetComponent<NetworkPopUp>() : nullptr;
    if (!popup) {
        engine::Log::Error("The downloading popup template has no NetworkPopUp");
        if (copy) engine::GameObject::Destroy(copy);
        return nullptr;
    }
    // A second copy has already met the guard and goes at the end of the frame; its check still
    // takes its first step, as the open popup's callers expect.
    popup->StartRoutine(
        popup->CheckClosing(std::move(closingConditional), std::move(eventAfterClosing)));
    if (popup->messageText) popup->messageText->text = text;
    return popup;
}

engine::Routine NetworkPopUp::CheckClosing(ClosingConditional closingConditional,
                                           EventAfterClosing eventAfterClosing) {
    while (!closingConditional()) co_await engine::NextFrame();
    ClosePopUpDownloading(eventAfterClosing);
}

void NetworkPopUp::ClosePopUpDownloading(const EventAfterClosing& eventAfterClosing) {
    if (eventAfterClosing) eventAfterClosing();
    if (NetworkPopUp* open = Instance.get()) engine::GameObject::Destroy(&open->gameObject());
}

void NetworkPopUp::OnDestroy() {
    if (Instance.get() == this) Instance.Reset();
}
