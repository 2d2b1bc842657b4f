#include "scenes/NameScreen.h"

#include "assets/Theme.h"
#include "data/GameData.h"
#include "data/PlayerName.h"
#include "engine/widgets/BackKeyButton.h"
#include "engine/widgets/TextField.h"
#include "scenes/SceneKit.h"
#include "screens/menus/MenuManager.h"
#include "screens/settings/NameEntry.h"

namespace scenes {

using engine::Color;
using engine::GameObject;

namespace {
constexpr Color kFieldColour{0.05f, 0.12f, 0.09f, 1};
constexpr Color kPlaceholder{1, 1, 1, 0.4f};
constexpr Color kReason{1, 0.78f, 0.55f, 1};
}  // namespace

NameEntry* BuildNameScreen(GameObject* root) {
    GameObject* screen = FullScreen("NameScreen", root);
    AddImage(screen, theme::kShade);
    GameObject* panel = Node("Panel", screen, {0, 60}, {960, 820});
    AddPanel(panel);
    AddText(Node("Title", panel, {0, 310}, {880, 110}), "YOUR NAME", 80, theme::kGold)->bold =
        true;
    AddText(Node("Rule", panel, {0, 215}, {880, 60}),
            "2 to 20 letters, digits or spaces, and - _ . '", 36, {1, 1, 1, 0.75f});

    // The box: the typed line from the left, the caret in it, a hint while it is empty.
    GameObject* box = Node("NameField", panel, {0, 90}, {880, 130});
    AddImage(box, kFieldColour);
    engine::Text* line = AddText(Node("Line", box, {0, 0}, {820, 110}), "", 52);
    line->alignment = engine::TextAnchor::MiddleLeft;
    engine::Text* hint = AddText(Node("Hint", box, {0, 0}, {820, 110}), "Type your name", 52,
                                 kPlaceholder);
    hint->alignment = engine::TextAnchor::MiddleLeft;
    auto* field = box->AddComponent<engine::TextField>();
    field->textComponent = line;
    field->placeholder = hint;
    field->maxChars = online::kNameMaxChars;
    // Twenty wide letters (Chinese, Japanese, Korean) fit the box as twenty Latin ones do.
    field->maxColumns = 2 * online::kNameMaxChars;

    engine::Text* reason = AddText(Node("Reason", panel, {0, -40}, {900, 110}), "", 36, kReason);
    auto* entry = screen->AddComponent<NameEntry>();
    entry->field = field;
    entry->reason = reason;
    engine::Ref<NameEntry> self(entry);
    field->onSubmit += [self](const std::string&) {
        if (self) self->Confirm();
    };
    // A reason stands for the name it was given for: typing on takes it away.
    engine::Ref<engine::Text> said(reason);
    field->onChanged += [said](const std::string&) {
        if (said) said->text.clear();
    };
    engine::Button* ok = LabelledButton("NameConfirm", panel, {150, -230}, {400, 140}, "OK",
                                        theme::kStay);
    ok->onClick += [self] {
        if (self) self->Confirm();
    };
    entry->confirm = ok;
    engine::Button* skip =
        LabelledButton("NameSkip", panel, {-250, -230}, {300, 120}, "SKIP", theme::kPanel);
    skip->onClick += [self] {
        if (self) self->Skip();
    };
    skip->gameObject().AddComponent<engine::BackKeyButton>();
    if (GameObject* label = skip->gameObject().FindChild("Label"))
        entry->skipLabel = label->GetComponent<engine::Text>();
    PanelInLandscape(panel, {0, 40}, {1300, 800});
    screen->SetActive(false);
    return entry;
}

void AskNameBeforePlay(engine::Button& play, NameEntry* entry, MenuManager* menu) {
    play.onClick += [self = engine::Ref<NameEntry>(entry), m = engine::Ref<MenuManager>(menu)] {
        if (!m) return;
        if (self && self->open()) return;
        if (!self || NameEntry::Asked()) return m->StartGame();
        self->Open(true, [m] {
            if (m) m->StartGame();
        });
    };
}

void AddNameControl(GameObject* settingsScreen, NameEntry* entry) {
    GameObject* settingsPanel = settingsScreen ? settingsScreen->FindChild("Panel") : nullptr;
    if (!settingsPanel || !entry) return;
    // In the place of the left-hand switch, which the menu has no table for.
    engine::Button* button = LabelledButton("NameButton", settingsPanel, {0, -36}, {680, 120},
                                            "", theme::kStay);
    GameObject* label = button->gameObject().FindChild("Label");
    engine::Ref<engine::Text> text(label ? label->GetComponent<engine::Text>() : nullptr);
    auto show = [text] {
        if (text) text->text = "NAME: " + online::KeptPlayerName(GameData::playerId.value_or(0));
    };
    show();
    engine::Ref<NameEntry> self(entry);
    button->onClick += [self, show] {
        if (self) self->Open(false, show);
    };
    InLandscape(&button->gameObject(), {450, 270});
}

}  // namespace scenes
