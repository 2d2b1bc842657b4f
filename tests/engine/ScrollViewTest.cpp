// The scroll view: its content moves within bounds by keys, wheel and drag, stays put when it
// fits, follows its text's laid-out height, and leaves a tap on a control inside to the control.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/TextMeasure.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "tests/harness/Harness.h"

using engine::GameObject;
using engine::Key;

namespace {

// An 800 x 600 view in the middle of a 1080 x 1920 canvas (a pixel a unit) on content of
// `height`, a line 60 high.
struct View {
    explicit View(float height) {
        GameObject* o = GameObject::Create("view");
        o->rectTransform().sizeDelta = {800, 600};
        o->AddComponent<engine::RectMask>();
        content = GameObject::Create("content", o);
        content->rectTransform().sizeDelta = {0, height};
        scroll = o->AddComponent<engine::ScrollView>();
        scroll->content = &content->rectTransform();
        h.Frame();
        middle = h.ScreenPointOf(*o);
    }
    void Hit(engine::Key k) {
        h.engine().input().QueueKeyDown(k);
        h.Frame();
    }
    void Wheel(int steps, engine::Vector2 at) {
        h.Move(at);
        h.engine().input().QueueWheel(steps);
        h.Frame();
    }
    void Drag(float up) {
        h.Press(middle);
        h.Move({middle.x, middle.y + up / 2});
        h.Move({middle.x, middle.y + up});
        h.Release({middle.x, middle.y + up});
    }
    harness::Headless h;
    GameObject* content = nullptr;
    engine::ScrollView* scroll = nullptr;
    engine::Vector2 middle;
};

TEST(ScrollView, KeysWheelAndDragMoveTheContentWithinItsBounds) {
    struct Case {
        const char* name;
        float contentHeight;
        std::function<void(View&)> act;
        float offset;
    } cases[] = {
        {"Down: a line", 2000, [](View& v) { v.Hit(Key::Down); }, 60},
        {"Up at the top stays", 2000, [](View& v) { v.Hit(Key::Up); }, 0},
        {"PageDown: a page less a line", 2000, [](View& v) { v.Hit(Key::PageDown); }, 540},
        {"PageDown twice then PageUp", 2000,
         [](View& v) {
             v.Hit(Key::PageDown);
             v.Hit(Key::PageDown);
             v.Hit(Key::PageUp);
         },
         540},
        {"End: the last line at the bottom", 2000, [](View& v) { v.Hit(Key::End); }, 1400},
        {"Down past the end stays", 2000,
         [](View& v) {
             v.Hit(Key::End);
             v.Hit(Key::Down);
         },
         1400},
        {"Home after End", 2000,
         [](View& v) {
             v.Hit(Key::End);
             v.Hit(Key::Home);
         },
         0},
        {"a notch towards the player: three lines", 2000, [](View& v) { v.Wheel(-1, v.middle); },
         180},
        {"a notch away at the top stays", 2000, [](View& v) { v.Wheel(1, v.middle); }, 0},
        {"a long spin stops at the end", 2000, [](View& v) { v.Wheel(-1000, v.middle); }, 1400},
        {"the wheel off the view does nothing", 2000,
         [](View& v) { v.Wheel(-1, {v.middle.x, v.middle.y + 400}); }, 0},
        {"a drag up moves it with the finger", 2000, [](View& v) { v.Drag(250); }, 250},
        {"a drag down at the top stays", 2000, [](View& v) { v.Drag(-250); }, 0},
        {"a drag past the end stops there", 2000,
         [](View& v) {
             v.Drag(280);
             v.Drag(280);
             v.Drag(280);
             v.Drag(280);
             v.Drag(280);
             v.Drag(280);
         },
         1400},
        {"content that fits: End", 500, [](View& v) { v.Hit(Key::End); }, 0},
        {"content that fits: wheel", 500, [](View& v) { v.Wheel(-3, v.middle); }, 0},
        {"content that fits: drag", 500, [](View& v) { v.Drag(250); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v(c.contentHeight);
        c.act(v);
        EXPECT_FLOAT_EQ(v.scroll->offset(), c.offset);
        EXPECT_FLOAT_EQ(v.content->rectTransform().anchoredPosition.y, c.offset);
        // The content's top never comes below the view's, nor its bottom above it.
        const engine::Rect view = v.scroll->rectTransform().WorldRect();
        const engine::Rect content = v.content->rectTransform().WorldRect();
        EXPECT_GE(content.y + content.height, view.y + view.height - 1e-3f);
        if (c.contentHeight > 600) {
            EXPECT_LE(content.y, view.y + 1e-3f);
        }
    }
}

TEST(ScrollView, ATapOnAControlInsidePressesItAndADragFromItScrollsInstead) {
    View v(2000);
    GameObject* control = GameObject::Create("control", v.content);
    control->rectTransform().sizeDelta = {400, 150};
    // From the content's middle, 1000 below its top, up to the view's middle.
    control->rectTransform().anchoredPosition = {0, 700};
    control->AddComponent<engine::Image>();
    auto* button = control->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick += [&] { ++clicks; };
    v.h.Frame();
    const engine::Vector2 on = v.h.ScreenPointOf(*control);
    // A finger's wobble under the threshold is still a tap.
    v.h.Press(on);
    v.h.Move({on.x + 5, on.y + 10});
    v.h.Release({on.x + 5, on.y + 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(v.scroll->offset(), 0);
    // Past it the view takes the press over, from where the finger came down: no click.
    v.h.Press(on);
    v.h.Move({on.x, on.y + 30});
    v.h.Move({on.x, on.y + 120});
    v.h.Release({on.x, on.y + 120});
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(v.scroll->offset(), 120);
}

TEST(ScrollView, TheContentIsAsTallAsItsTextLaysOutAndANewTextOpensAtTheTop) {
    View v(600);
    auto* text = v.content->AddComponent<engine::Text>();
    text->fontSize = 42;
    text->alignment = engine::TextAnchor::UpperLeft;
    v.scroll->sizedBy = text;
    const std::string paragraph =
        "Make twenty-one on a lane for points; five cards that make it pay more, and three "
        "Sevens more again. ";
    std::string longText;
    for (int i = 0; i < 12; ++i) longText += paragraph + paragraph + "\n";
    text->text = longText;
    v.h.Frame();
    const std::optional<float> measured = engine::MeasureTextHeight({longText, 42, false, 800, 1});
    ASSERT_TRUE(measured) << "the test program measures text as the window does";
    EXPECT_FLOAT_EQ(v.content->rectTransform().rect().height, *measured);
    EXPECT_FLOAT_EQ(v.scroll->maxOffset(), *measured - 600);
    // Wrapped to the width: more lines than the twelve paragraphs, each a line of the font.
    const float line = *engine::MeasureTextHeight({"Ag", 42, false, 0, 1});
    EXPECT_GT(line, 42);
    EXPECT_LT(line, 63);
    EXPECT_GT(*measured, 24 * line);
    EXPECT_GT(*measured, *engine::MeasureTextHeight({longText, 42, false, 1600, 1}));
    EXPECT_FLOAT_EQ(v.scroll->lineHeight, line);
    v.Hit(Key::End);
    EXPECT_FLOAT_EQ(v.scroll->offset(), *measured - 600);
    text->text = paragraph;
    v.h.Frame();
    EXPECT_FLOAT_EQ(v.scroll->offset(), 0);
    EXPECT_FLOAT_EQ(v.scroll->maxOffset(), 0) << "two lines fit";
}

}  // namespace
