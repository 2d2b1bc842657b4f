// The help screens: a choice of rules, news and questions with links and a mail to support,
// and the page that shows the chosen text.
#include "assets/Theme.h"
#include "data/Addresses.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/ScrollView.h"
#include "screens/help/Info.h"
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
    // Legible on a phone: the text fills the page between the title and the way back, and
    // scrolls where it is longer than that.
    GameObject* view = Node("FullInfoView", page, {0, 0}, {960, 1400});
    view->AddComponent<engine::RectMask>();
    InLandscape(view, {0, -70}, {1760, 880});
    engine::Text* text = Label("FullInfoText", view, {0, 0}, {960, 1400}, "", 42);
    text->alignment = engine::TextAnchor::UpperLeft;
    auto* scroll = view->AddComponent<engine::ScrollView>();
    scroll->content = &text->rectTransform();
    scroll->sizedBy = text;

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
    // Landscape: the five in one column 150 apart, between the title and the bottom edge.
    float y = 420, wideY = 300;
    for (const Entry& e : entries) {
        const int id = e.id;
        engine::Button* b = LabelledButton(e.name, help, {0, y}, {560, 140}, e.label, theme::kStay);
        b->onClick += [ref, id] {
            if (ref) ref->OpenInfo(id);
        };
        InLandscape(&b->gameObject(), {0, wideY});
        y -= 190;
        wideY -= 150;
    }
    engine::Button* mail =
        LabelledButton("MailButton", help, {0, y - 60}, {560, 120}, "MAIL SUPPORT", kLinkGreen);
    mail->onClick += [ref] {
        if (ref) ref->SendMail();
    };
    InLandscape(&mail->gameObject(), {0, wideY});
    engine::Button* home =
        LabelledButton("HomeLink", help, {0, y - 220}, {560, 120}, "OUR WEBSITE", kLinkGreen);
    home->onClick += [ref] {
        if (ref) ref->OpenLink(0);
    };
    InLandscape(&home->gameObject(), {0, wideY - 150});
    // The page goes back to the choice of texts.
    if (GameObject* back = page->FindChild("BackAnchor"))
        if (GameObject* button = back->FindChild("BackButton")) {
            auto* b = button->GetComponent<engine::Button>();
            b->onClick.Clear();
            b->onClick += [] { UI::ShowMenu(Menu::Info); };
        }
}

}  // namespace scenes::screens
