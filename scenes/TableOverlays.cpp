#include "scenes/TableOverlays.h"

#include <memory>
#include <string>

#include "assets/Theme.h"
#include "engine/Preferences.h"
#include "engine/widgets/Animator.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/ScrollSnap.h"
#include "match/Game.h"
#include "data/PreferenceKeys.h"
#include "screens/help/InGameTutorial.h"
#include "scenes/SceneKit.h"
#include "scenes/TableLayout.h"

namespace scenes {

namespace L = layout;
using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

GameObject* Cover(const std::string& name, GameObject* root) {
    GameObject* o = FullScreen(name, root);
    AddImage(o, theme::kShade);
    o->SetActive(false);
    return o;
}

engine::Text* LabelOf(engine::Button* button) {
    GameObject* label = button->gameObject().FindChild("Label");
    return label ? label->GetComponent<engine::Text>() : nullptr;
}

constexpr int kPages = 3;
constexpr Color kDotOff{1, 1, 1, 0.45f};

// The page dots and the one button follow the page: NEXT until the last page, GOT IT there.
void FollowPage(int page, engine::Text* label, GameObject* dots) {
    if (label) label->text = page + 1 < kPages ? "NEXT" : "GOT IT";
    for (int i = 0; i < kPages; ++i)
        if (GameObject* dot = dots->FindChild("Dot" + std::to_string(i)))
            if (auto* image = dot->GetComponent<engine::Image>())
                image->color = i == page ? theme::kGold : kDotOff;
}

}  // namespace

void BuildTutorialScreen(GameObject* root, Game& game) {
    GameObject* screen = Cover("TutorialScreen", root);
    GameObject* panel = Node("Panel", screen, {0, 0}, {900, 1200});
    AddPanel(panel);
    AddText(Node("Title", panel, {0, 500}, {800, 110}), "HOW TO PLAY", 80, theme::kGold)->bold =
        true;
    GameObject* view = Node("Pages", panel, {0, 110}, {820, 600});
    view->AddComponent<engine::RectMask>();
    AddImage(view, Color::Clear());
    GameObject* content = Node("Content", view, {0, 0}, {820, 600});
    // Short lines, broken by hand, so that no line leaves a word on its own.
    const char* pages[kPages] = {
        "Tap the stock\nto turn a card.\nDrag it onto a lane,\nor tap the lane.",
        "Make 21 on a lane\nfor 400 points.\nFive-card 21s and\nthree Sevens pay more.",
        "Over 21 costs 10 seconds.\nStay banks a lane's total.\nYou have 180 seconds!",
    };
    for (int i = 0; i < kPages; ++i)
        AddText(Node("Page" + std::to_string(i), content, {820.0f * i, 0}, {800, 600}), pages[i],
                56);
    auto* snap = view->AddComponent<engine::ScrollSnap>();
    snap->content = &content->rectTransform();
    game.scrollSnap = snap;

    GameObject* dots = Node("PageDots", panel, {0, -250}, {240, 50});
    for (int i = 0; i < kPages; ++i)
        AddImage(Node("Dot" + std::to_string(i), dots, {80.0f * (i - 1), 0}, {44, 44}), kDotOff,
                 false)
            ->sprite = theme::ParticleDot();

    engine::Button* next =
        LabelledButton("TutorialClose", panel, {0, -380}, {480, 140}, "NEXT", theme::kStay);
    engine::Ref<engine::ScrollSnap> pager(snap);
    next->onClick += [pager] {
        if (pager && pager->currentPage() + 1 < pager->pageCount()) {
            pager->NextScreen();
            return;
        }
        Game* g = Game::Instance.get();
        if (!g) return;
        // The same pages open again from the table later; only a first run deals when they close.
        if (engine::Preferences::GetInt(PrefKeys::FirstTime, 0) == 0) {
            g->HideFirstTimeTutorialScreen();
        } else {
            g->HideTutorial();
        }
    };
    engine::Button* skip =
        LabelledButton("TutorialSkip", panel, {0, -520}, {300, 120}, "SKIP", theme::kPanel);
    skip->onClick += [] {
        if (Game::Instance) Game::Instance->HideTutorialfromImageClick();
    };
    engine::Ref<engine::Text> label(LabelOf(next));
    engine::Ref<GameObject> dotsRef(dots);
    snap->onPageChanged += [label, dotsRef](int page) {
        if (dotsRef) FollowPage(page, label.get(), dotsRef.get());
    };
    FollowPage(0, label.get(), dots);
    // On a landscape canvas the pages stand on the left and the dots and buttons on the right.
    PanelInLandscape(panel, {0, 0}, {1600, 860});
    InLandscape(panel->FindChild("Title"), {0, 340});
    InLandscape(view, {-330, -20});
    InLandscape(dots, {480, 150});
    InLandscape(&next->gameObject(), {480, 0});
    InLandscape(&skip->gameObject(), {480, -180});
    game.TutorialScreen = screen;
}

namespace {

// One tap of the hand: it presses down and lifts, then reports the tap.
std::shared_ptr<engine::AnimationClip> TapClip() {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "Tap";
    clip->length = 0.8f;
    clip->tracks.push_back(
        {"", engine::AnimatedProperty::Scale, {{0, 1}, {0.25f, 0.8f}, {0.45f, 1}, {0.8f, 1}}});
    clip->tracks.push_back({"Ring", engine::AnimatedProperty::Alpha,
                            {{0, 0}, {0.25f, 0.6f}, {0.6f, 0}, {0.8f, 0}}});
    clip->events.push_back({0.75f, "AnimationCompleted", engine::EventArg{}});
    return clip;
}

GameObject* Hint(const std::string& name, GameObject* root, const std::string& text) {
    GameObject* o = Node(name, root, {0, -230}, {980, 130});
    AddImage(o, theme::kPanel, false);
    engine::Text* t = AddText(FullScreen("Text", o), text, 50, theme::kLabel);
    t->bold = true;
    o->SetActive(false);
    return o;
}

}  // namespace

void BuildInGameTutorial(GameObject* root, Game& game, CardsStack& waste) {
    // Nothing of it takes a press: the player plays through it.
    GameObject* overlay = FullScreen("InGameTutorial", root);
    GameObject* tapOnDeck = Hint("TaponDack", overlay, "Tap the stock to turn a card");
    tapOnDeck->SetActive(true);
    GameObject* first = Hint("FirstText", overlay, "Now drag the card onto a lane");
    GameObject* second = Hint("SecondText", overlay, "Make 21! Going over costs 10 s");

    // The hand glides between the lanes at the height of their first card; it starts on the stock.
    const float laneY = L::kLaneTop - L::kCardSize.y / 2;
    GameObject* track = Node("HandTrack", overlay, {0, laneY}, {0, 0});
    GameObject* hand = Node("Hand", track, {L::kStock.x, L::kStock.y - laneY}, {200, 200});
    // A dark disc behind the gold finger keeps it plain on any card or table; a halo around it
    // flashes with each tap.
    GameObject* ring = Node("Ring", hand, {0, 10}, {280, 280});
    AddImage(ring, Color::White(), false)->sprite = theme::ParticleDot();
    GameObject* disc = Node("Disc", hand, {0, 10}, {190, 190});
    AddImage(disc, {0.1f, 0.13f, 0.2f, 0.85f}, false)->sprite = theme::ParticleDot();
    AddText(FullScreen("Finger", hand), "\xE2\x98\x9D", 190, theme::kGold)->bold = true;  // U+261D
    auto* animator = hand->AddComponent<engine::Animator>();
    animator->AddState("Tap", TapClip(), "Tap");
    auto* tutorial = hand->AddComponent<InGameTutorial>();
    tutorial->TaponDack = tapOnDeck;
    tutorial->FirstText = first;
    tutorial->SecondText = second;
    tutorial->Parent = overlay;
    tutorial->handTransform = &hand->rectTransform();
    tutorial->animator = animator;
    tutorial->waste = &waste;
    overlay->SetActive(false);
    game.InGameTutorialObj = overlay;
}

void BuildPauseMenu(GameObject* root, Game& game) {
    GameObject* pause = Cover("PauseMenu", root);
    GameObject* panel = Node("Panel", pause, {0, 0}, {820, 560});
    AddPanel(panel);
    AddText(Node("Title", panel, {0, 160}, {760, 120}), "PAUSED", 80, theme::kGold)->bold = true;
    LabelledButton("ResumeButton", panel, {0, -90}, {480, 140}, "RESUME", theme::kStay)->onClick +=
        [] {
            if (Game::Instance) Game::Instance->ResumeFromPause();
        };
    game.PauseMenu = pause;
}

}  // namespace scenes
