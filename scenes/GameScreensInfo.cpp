// The help screens: a choice of rules, news and questions with links and a mail to support,
// and the page that shows the chosen text.
#include "assets/Theme.h"
#include "online/Addresses.h"
#include "presentation/Info.h"
#include "scenes/GameScreensKit.h"
#include "scenes/SceneKit.h"

namespace scenes::screens {

using engine::GameObject;
using Menu = UI::Menu;

namespace {
constexpr engine::Color kLinkGreen{0.16f, 0.58f, 0.32f, 1};
}

void BuildInfoScreens(GameObject* uiObject, UI& ui) {
    GameObject* page = ShellScreen(Menu::InfoPage, uiObject, ui, "HOW TO PLAY");
    // Legible on a phone: the text fills the page between the title and the way back.
    engine::Text* text = Label("FullInfoText", page, {0, 0}, {960, 1400}, "", 42);
    text->alignment = engine::TextAnchor::UpperLeft;

    GameObject* help = ShellScreen(Menu::Info, uiObject, ui, "HELP");
    auto* info = help->AddComponent<Info>();
    info->fullInfoText = text;
    if (GameObject* title = page->FindChild("Title")) info->pageTitle = title->GetComponent<engine::Text>();
    info->links = {online::addresses::HomePage(), online::addresses::SocialPage()};
    engine::Ref<Info> ref(info);
    struct Entry {
        const char* name;
        const char* label;
        int id;
    };
    const Entry entries[] = {{"RulesButton", "RULES", static_cast<int>(Info::InfoText::Rules)},
                             {"WhatsNewButton", "WHAT'S NEW",
                              static_cast<int>(Info::InfoText::WhatsNew)},
                             {"FaqButton", "QUESTIONS", static_cast<int>(Info::InfoText::FAQ)}};
    float y = 420;
    for (const Entry& e : entries) {
        const int id = e.id;
        LabelledButton(e.name, help, {0, y}, {560, 140}, e.label, theme::kStay)->onClick +=
            [ref, id] {
                if (ref) ref->OpenInfo(id);
            };
        y -= 190;
    }
    LabelledButton("MailButton", help, {0, y - 60}, {560, 120}, "MAIL SUPPORT", kLinkGreen)
        ->onClick += [ref] {
        if (ref) ref->SendMail();
    };
    LabelledButton("HomeLink", help, {0, y - 220}, {560, 120}, "OUR WEBSITE", kLinkGreen)
        ->onClick += [ref] {
        if (ref) ref->OpenLink(0);
    };
    // The page goes back to the choice of texts.
    if (GameObject* back = page->FindChild("BackAnchor"))
        if (GameObject* button = back->FindChild("BackButton")) {
            auto* b = button->GetComponent<engine::Button>();
            b->onClick.Clear();
            b->onClick += [] { UI::ShowMenu(Menu::Info); };
        }
}

}  // namespace scenes::screens
