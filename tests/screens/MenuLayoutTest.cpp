#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/RectTransform.h"
#include "engine/sdl/Offscreen.h"
#include "tests/screens/MenuTestScene.h"

namespace {

using menutest::MenuTestScene;

// Every control showing on `layer` lies on the screen and is what a press at its centre reaches.
void ExpectEveryControlReachable(MenuTestScene& scene, const engine::GameObject& layer,
                                 const std::string& where) {
    engine::Engine& engine = scene.h().engine();
    const engine::Vector2 canvas = engine.canvas().size();
    const std::vector<engine::Button*> buttons = MenuTestScene::ShownButtons(layer);
    ASSERT_FALSE(buttons.empty()) << where;
    for (engine::Button* button : buttons) {
        const engine::GameObject& o = button->gameObject();
        const engine::Rect r = o.rectTransform().WorldRect();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= canvas.x && r.y + r.height <= canvas.y)
            << where << ": " << o.name() << " runs off the screen";
        const engine::GameObject* hit = engine.Raycast(scene.h().ScreenPointOf(o));
        EXPECT_TRUE(hit && (hit == &o || hit->IsDescendantOf(&o)))
            << where << ": " << o.name() << " is covered by " << (hit ? hit->name() : "nothing");
    }
}

TEST(MenuLayout, EveryControlIsOnScreenAndUncoveredOnEveryShape) {
    const engine::Vector2 screens[] = {{1080, 1920}, {1920, 1080}, {1080, 2400}, {720, 1280}};
    for (engine::Vector2 screen : screens) {
        harness::Options options;
        options.screen = screen;
        MenuTestScene scene(options);
        if (screen.x > screen.y) scene.h().engine().canvas().SetReferenceResolution({1920, 1080});
        scene.Boot();
        const std::string shape =
            std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
        MenuManager& menu = scene.menu();
        ExpectEveryControlReachable(scene, *engine::GameObject::Find("Menu"), shape + " menu");

        menu.OpenShop();
        scene.h().Advance(0.5);
        ExpectEveryControlReachable(scene, *menu.ShopPanel, shape + " shop");
        menu.CloseShop();
        scene.h().Advance(0.5);

        menu.OpenRateUsPanel();
        ExpectEveryControlReachable(scene, *menu.RatePanel, shape + " rate panel");
    }
}

// The shop's tiles stay large enough to press on every shape: the game's own canvas (1080 x
// 1920 units, wider in landscape) and a landscape reference of 1920 x 1080. Set CARDIVO_SHOTS_DIR
// to keep the frames.
TEST(MenuLayout, ShopTilesAreAtLeast120UnitsBothWaysOnEveryShape) {
    struct Shape {
        engine::Vector2 screen, reference;
        const char* name;
    };
    const Shape shapes[] = {{{1080, 1920}, {1080, 1920}, "portrait"},
                            {{1920, 1080}, {1080, 1920}, "landscape"},
                            {{1920, 1080}, {1920, 1080}, "landscape-reference"},
                            {{800, 450}, {1080, 1920}, "small-landscape"}};
    for (const Shape& shape : shapes) {
        harness::Options options;
        options.screen = shape.screen;
        MenuTestScene scene(options);
        scene.h().engine().canvas().SetReferenceResolution(shape.reference);
        scene.Boot();
        scene.menu().OpenShop();
        scene.h().Advance(0.5);
        ExpectEveryControlReachable(scene, *scene.menu().ShopPanel, shape.name);
        std::vector<engine::Ref<engine::GameObject>> tiles = scene.menu().cardList;
        tiles.insert(tiles.end(), scene.menu().backGroundList.begin(),
                     scene.menu().backGroundList.end());
        ASSERT_FALSE(tiles.empty());
        for (const auto& tile : tiles) {
            const engine::Rect r = tile->rectTransform().WorldRect();
            EXPECT_GE(r.width, 120) << shape.name << ": " << tile->name();
            EXPECT_GE(r.height, 120) << shape.name << ": " << tile->name();
        }
        if (const char* dir = std::getenv("CARDIVO_SHOTS_DIR")) {
            std::string error;
            engine::sdl::SaveScreenshot(scene.h().engine(),
                                        std::string(dir) + "/menu-shop-" + shape.name + ".png",
                                        &error);
        }
    }
}

}  // namespace
