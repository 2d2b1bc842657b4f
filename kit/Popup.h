#pragma once
// A message box with a text and up to two buttons, copied from Templates' popup template; it
// closes when a button is pressed or, when given a lifetime, by itself (as if its left button
// had been pressed).
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"

class Popup : public engine::ComponentOf<Popup> {
public:
    using popupButtonDelegate = std::function<void()>;

    engine::Ref<engine::GameObject> background, panel;
    engine::Ref<engine::Text> textMain, textLeft, textRight;
    engine::Ref<engine::Button> buttonLeft, buttonRight;

    static engine::Ref<engine::GameObject> Template();

    // An empty right text leaves one centred left button; a lifetime of 0 means none. Nullptr
    // when the template lacks one of its parts.
    static Popup* CreatePopup(const std::string& mainText, const std::string& leftText,
                              popupButtonDelegate leftEvent, const std::string& rightText,
                              popupButtonDelegate rightEvent, float lifetime);
    engine::Routine DestroyPopup(float lifetime);

    void RemapRefs(const engine::CloneMap& map) override;

private:
    bool FindParts();
    void Close(const popupButtonDelegate& action);
    bool closing_ = false;
};
