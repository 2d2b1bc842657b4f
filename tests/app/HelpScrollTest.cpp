// The help page's long texts reach their last line in a landscape window, whichever way the
// player scrolls: the wheel, a drag, the keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/widgets/ScrollView.h"
#include "screens/hud/UI.h"
#include "tests/app/PlayedTable.h"
#include "tests/harness/Harness.h"

namespace {

using Menu = UI::Menu;

std::string At(engine::Vector2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

TEST(HelpScroll, TheRulesInLandscapeReachTheirLastLineByWheelDragAndKeys) {
    harness::TempFolder folder;
    auto session = apptest::PlayTable(
        folder.path(), true, "key Escape\nsettle\nbutton HELP\nsettle\nbutton RULES\nsettle\n");
    ASSERT_EQ(UI::menuCurrent, Menu::InfoPage);
    engine::GameObject* view = engine::GameObject::Find("FullInfoView");
    ASSERT_NE(view, nullptr);
    auto* scroll = view->GetComponent<engine::ScrollView>();
    const engine::Rect shown = view->rectTransform().WorldRect();
    ASSERT_GT(scroll->maxOffset(), 0) << "the rules are longer than the landscape page";
    const engine::Vector2 middle{shown.x + shown.width / 2, shown.y + shown.height / 2};
    const engine::Vector2 low{middle.x, shown.y + 40}, high{middle.x, shown.y + shown.height - 40};
    struct Way {
        const char* name;
        std::string step;  // one player's move, repeated until the end shows
    } ways[] = {
        {"wheel", "move " + At(middle) + "\nwheel -1\n"},
        {"drag", "press " + At(low) + "\nmove " + At(middle) + "\nmove " + At(high) +
                     "\nrelease " + At(high) + "\n"},
        {"keys", "key PageDown\n"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        app::RunPlayScript(app::ParsePlayScript("key Home\n"), *session);
        ASSERT_EQ(scroll->offset(), 0);
        int moves = 0;
        while (scroll->offset() < scroll->maxOffset() && moves < 40) {
            const float before = scroll->offset();
            app::RunPlayScript(app::ParsePlayScript(way.step), *session);
            ASSERT_GT(scroll->offset(), before) << "move " << moves;
            ++moves;
        }
        EXPECT_EQ(scroll->offset(), scroll->maxOffset());
        // The text's last line sits at the bottom of the page, inside it.
        const engine::Rect text = engine::GameObject::Find("FullInfoText")->rectTransform().WorldRect();
        EXPECT_NEAR(text.y, shown.y, 0.01f);
        app::RunPlayScript(app::ParsePlayScript(way.step), *session);
        EXPECT_EQ(scroll->offset(), scroll->maxOffset()) << "held at the end";
    }
    EXPECT_EQ(UI::menuCurrent, Menu::InfoPage);
}

}  // namespace
