#include "kit/Popup.h"

#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "kit/Templates.h"

engine::Ref<engine::GameObject> Popup::Template() {
    return Templates::Instance ? Templates::Instance->popupTemplate : nullptr;
}

bool Popup::FindParts() {
    engine::GameObject* box = gameObject().FindChild("PopupBackground");
    engine::GameObject* text = box ? box->FindChild("Text") : nullptr;
    engine::GameObject* left = box ? box->FindChild("LeftButton") : nullptr;
    engine::GameObject* right = box ? box->FindChild("RightButton") : nullptr;
    if (!text || !left || !right) return false;
    background = &gameObject();
    panel = box;
    textMain = text->GetComponent<engine::Text>();
    textLeft = left->GetComponentInChildren<engine::Text>(true);
    textRight = right->GetComponentInChildren<engine::Text>(true);
    buttonLeft = left->GetComponent<engine::Button>();
    buttonRight = right->GetComponent<engine::Button>();
    return textMain && textLeft && textRight && buttonLeft && buttonRight;
}

Popup* Popup::CreatePopup(const std::string& mainText, const std::string& leftText,
                          popupButtonDelegate leftEvent, const std::string& rightText,
                          popupButtonDelegate rightEvent, float lifetime) {
    engine::GameObject* copy = Templates::CopyAboveScreens(Template());
    Popup* popup = copy ? copy->GetComponent<Popup>() : nullptr;
    if (!popup || !popup->FindParts()) {
        engine::Log::Error(
            "The popup template lacks PopupBackground, Text, LeftButton or "
            "RightButton: no popup for \"" +
            mainText + "\"");
        if (copy) engine::GameObject::Destroy(copy);
        return nullptr;
    }
    popup->textMain->text = mainText;
    popup->textLeft->text = leftText;
    popup->textRight->text = rightText;
    engine::Ref<Popup> self(popup);
    popup->buttonLeft->onClick += [self, leftEvent] {
        if (self) self->Close(leftEvent);
    };
    popup->buttonRight->onClick += [self, rightEvent] {
        if (self) self->Close(rightEvent);
    };
    if (rightText.empty()) {
        popup->buttonLeft->rectTransform().SetAnchoredX(0);
        engine::GameObject::Destroy(&popup->buttonRight->gameObject());
    }
    if (lifetime != 0) popup->StartRoutine(popup->DestroyPopup(lifetime));
    return popup;
}

void Popup::Close(const popupButtonDelegate& action) {
    // A press and the lifetime can meet in one frame; the popup answers only the first.
    if (closing_) return;
    closing_ = true;
    if (action) action();
    engine::GameObject::Destroy(&gameObject());
}

engine::Routine Popup::DestroyPopup(float lifetime) {
    for (;;) {
        lifetime -= engine::Time::deltaTime();
        if (lifetime <= 0) break;
        co_await engine::NextFrame();
    }
    // Timing out counts as pressing the left button, with every action bound to it.
    if (buttonLeft) buttonLeft->onClick();
    engine::GameObject::Destroy(&gameObject());
}

void Popup::RemapRefs(const engine::CloneMap& map) {
    map.Remap(background);
    map.Remap(panel);
    map.Remap(textMain);
    map.Remap(textLeft);
    map.Remap(textRight);
    map.Remap(buttonLeft);
    map.Remap(buttonRight);
}
