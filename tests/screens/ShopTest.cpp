// The shop against our real services on 127.0.0.1: the catalogue built from the file store's
// price lists, purchases made through the shop's controls (enough coins, too few, a picture
// that cannot be downloaded), what the database and the table show afterwards, and the
// purchases read back when the game starts again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/sdl/Offscreen.h"
#include "match/Game.h"
#include "screens/bonus/DailyBonus.h"
#include "data/FirebaseStorageScript.h"
#include "data/Outbox.h"
#include "data/ResourcesGame.h"
#include "screens/shop/Shop.h"
#include "screens/shop/ShopElement.h"
#include "data/Files.h"
#include "data/GameData.h"
#include "data/PreferenceKeys.h"
#include "kit/Popup.h"
#include "screens/hud/UI.h"
#include "services/Png.h"
#include "table/Card.h"
#include "table/ClosedStack.h"
#include "tests/data/LiveServices.h"
#include "tests/screens/ScreenProbe.h"

namespace {

using testnet::Device;
using testnet::LiveServices;
using Kind = Shop::Type;
namespace fs = std::filesystem;

constexpr uint32_t kBackColour = 0x20C0E0FF;
constexpr uint32_t kBackgroundColour = 0xC02080FF;

void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string SolidPng(int width, int height, uint32_t rgba) {
    engine::Texture t;
    t.width = width;
    t.height = height;
    t.pixels.assign(static_cast<size_t>(width) * height, rgba);
    return services::EncodePng(t);
}

// A small catalogue of one colour per kind, in place before the services' first file request
// (they paint their own only into an empty store): backs cost 15 and 20, backgrounds 15 and 30.
void SmallCatalogue(const LiveServices& services) {
    const fs::path files = fs::path(services.folder()) / "files";
    for (int k = 1; k <= 2; ++k) {
        const std::string n = std::to_string(k);
        WriteFile(files / ("Backs/Back_" + n + ".png"), SolidPng(240, 336, kBackColour));
        WriteFile(files / ("Backgrounds/Background_" + n + ".png"),
                  SolidPng(1080, 1920, kBackgroundColour));
        WriteFile(files / ("Backgrounds/Miniatures/Background_" + n + ".png"),
                  SolidPng(216, 384, kBackgroundColour));
    }
    WriteFile(files / "Data/Backs", "15\n20\n");
    WriteFile(files / "Data/Backgrounds", "15\n30\n");
}

std::string LogText() {
    std::string text;
    for (const engine::LogLine& line : engine::Log::Captured()) text += line.text + "\n";
    return text;
}

class ShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::StartCapture();
        engine::Log::ClearCaptured();
    }
    void TearDown() override { engine::Log::StopCapture(); }

    // Opens the game and waits until the catalogue and the player's purchases are in.
    static bool OpenReady(Device& device, bool landscape = false) {
        device.Open(landscape);
        // The services paint their own catalogue on the first request: slow on a busy machine.
        const bool ready = device.FramesUntil(
            [] {
                return ResourcesGame::catalogue == ResourcesGame::Catalogue::Loaded &&
                       FirebaseStorageScript::filesDownloading == 0 && Shop::Instance &&
                       Shop::Instance->backsKnown && Shop::Instance->backgroundsKnown &&
                       DailyBonus::latestEnter != DateTime{};
            },
            std::chrono::seconds(90));
        // The daily bonus, due on every visit here, opens over the table: left unclaimed.
        if (UI::menuCurrent == UI::Menu::DailyBonus) UI::ShowMenu(UI::Menu::Game);
        return ready;
    }
    // From the table, through the menus, to one list of the shop.
    static bool OpenList(Device& device, Kind kind) {
        app::HeadlessSession& s = device.session();
        s.Back();
        if (!s.PressLabelled("SHOP")) return false;
        s.Frame();
        if (!s.PressLabelled(kind == Kind::Backs ? "CARD BACKS" : "TABLE BACKGROUNDS")) return false;
        return device.FramesUntil([kind] {
            return UI::menuCurrent == UI::Menu::Shop && Shop::Instance->type == kind &&
                   !Shop::Instance->elements.empty();
        });
    }
    // Chooses item `id` and presses DONE; true once the shop has answered (the table again, or
    // a popup with its reason).
    static bool Buy(Device& device, int id) {
        app::HeadlessSession& s = device.session();
        s.Tap(s.ScreenPointOf(Shop::Instance->elements[static_cast<size_t>(id)]->gameObject()));
        if (!s.PressLabelled("DONE")) return false;
        return device.FramesUntil([] {
            return UI::menuCurrent == UI::Menu::Game || PopupText().has_value();
        });
    }
    static std::optional<std::string> PopupText() {
        const auto open = screenprobe::OpenPopups<Popup>();
        if (open.empty() || !open.front()->textMain) return std::nullopt;
        return open.front()->textMain->text;
    }
    static bool OutboxEmpty(const Device& device) {
        return online::outbox::Stored(device.folder()).empty();
    }
    static std::string Token(const Device& device) {
        return device.Param(static_cast<int>(Files::Param::PlayerToken));
    }
    // The colour of one screen pixel (y up, as the input's points) of a frame drawn as the window
    // draws it (static layer on).
    static uint32_t PixelAt(engine::sdl::OffscreenRenderer& renderer, engine::Vector2 at) {
        std::string error;
        const SDL_Surface* frame = renderer.Render(engine::Engine::Current(), &error);
        EXPECT_NE(frame, nullptr) << error;
        if (!frame) return 0;
        Uint32 raw = 0;
        std::memcpy(&raw,
                    static_cast<const Uint8*>(frame->pixels) +
                        (frame->h - 1 - static_cast<int>(at.y)) * frame->pitch +
                        static_cast<int>(at.x) * 4,
                    4);
        Uint8 r, g, b, a;
        SDL_GetRGBA(raw, frame->format, &r, &g, &b, &a);
        return (uint32_t{r} << 24) | (uint32_t{g} << 16) | (uint32_t{b} << 8) | 0xFF;
    }
};

TEST_F(ShopTest, TheCatalogueComesFromThePriceListsWithItsMiniaturesAndCardBacks) {
    LiveServices services;  // the services' own catalogue, painted on the first request
    Device device(services);
    ASSERT_TRUE(OpenReady(device)) << LogText();

    const int backPrices[] = {50, 75, 100, 150, 200, 300};
    const int backgroundPrices[] = {100, 150, 200, 250, 300, 400};
    ASSERT_EQ(ResourcesGame::backs.size(), 6u);
    ASSERT_EQ(ResourcesGame::backgrounds.size(), 6u);
    ASSERT_EQ(ResourcesGame::backgroundsMiniatures.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        const std::string n = std::to_string(k + 1);
        const auto& back = ResourcesGame::backs[static_cast<size_t>(k)];
        const auto& full = ResourcesGame::backgrounds[static_cast<size_t>(k)];
        const auto& mini = ResourcesGame::backgroundsMiniatures[static_cast<size_t>(k)];
        EXPECT_EQ(back.pathRelativeFolder + back.fileName, "Backs/Back_" + n + ".png");
        EXPECT_EQ(full.pathRelativeFolder + full.fileName, "Backgrounds/Background_" + n + ".png");
        EXPECT_EQ(mini.pathRelativeFolder + mini.fileName,
                  "Backgrounds/Miniatures/Background_" + n + ".png");
        EXPECT_EQ(back.cost, backPrices[k]);
        EXPECT_EQ(full.cost, backgroundPrices[k]);
        EXPECT_EQ(mini.cost, backgroundPrices[k]);
        EXPECT_EQ(back.Id(), k);
        EXPECT_EQ(back.PathLocal(), device.folder() + "/Backs/Back_" + n + ".png");
        // Miniatures and card backs come with the catalogue; full backgrounds only when chosen.
        EXPECT_TRUE(back.IsExistOnDevice()) << n;
        EXPECT_TRUE(mini.IsExistOnDevice()) << n;
        EXPECT_FALSE(full.IsExistOnDevice()) << n;
    }
    EXPECT_EQ(ResourcesGame::MyResource(ResourcesGame::Type::Data, "Backs", "Data/").Id(), -1);
    // A picture damaged on the device is not used and not kept (the next load fetches it).
    WriteFile(ResourcesGame::backs[1].PathLocal(), "\x89PNG\r\n\x1a\n cut short");
    EXPECT_FALSE(Card::SetCardsBack(1));
    EXPECT_FALSE(ResourcesGame::backs[1].IsExistOnDevice());
    EXPECT_TRUE(engine::Log::Contains("Type of the resource is not valid"));

    // The list: five to a row, 250 apart; the sixth opens the second row.
    ASSERT_TRUE(OpenList(device, Kind::Backgrounds)) << LogText();
    Shop& shop = *Shop::Instance;
    ASSERT_EQ(shop.elements.size(), 6u);
    EXPECT_EQ(shop.titleText->text, "Backgrounds");
    const engine::RectTransform& sixth = shop.elements[5]->rectTransform();
    EXPECT_FLOAT_EQ(sixth.anchoredPosition.x, shop.elementsParentWidth * 0.1f);
    EXPECT_FLOAT_EQ(sixth.anchoredPosition.y, -250);
    EXPECT_FLOAT_EQ(shop.elementsParent->sizeDelta.y, 500);
    EXPECT_EQ(shop.elements[5]->costText->text, "400");
    EXPECT_GE(shop.elements[0]->rectTransform().size().x, 120);
    EXPECT_GE(shop.elements[0]->rectTransform().size().y, 120);

    // Choosing a background downloads its full picture.
    device.session().Tap(device.session().ScreenPointOf(shop.elements[2]->gameObject()));
    ASSERT_TRUE(device.FramesUntil(
        [] {
            return ResourcesGame::backgrounds[2].IsExistOnDevice() &&
                   FirebaseStorageScript::filesDownloading == 0;
        },
        std::chrono::seconds(30)));
    EXPECT_TRUE(ShopElement::shopElementShadowCurrent);
    EXPECT_FALSE(ResourcesGame::backgrounds[3].IsExistOnDevice());

    // The other list replaces this one.
    ASSERT_TRUE(OpenList(device, Kind::Backs));
    EXPECT_EQ(shop.titleText->text, "Cards' Backgrounds");
    EXPECT_EQ(shop.elements[0]->costText->text, "50");
}

struct PurchaseCase {
    const char* name;
    Kind kind;
    int coins;
    int item;
    bool brokenOnServer;  // the full picture the file store serves is no picture
    bool bought;
    int coinsAfter;
    const char* reason;  // what the refusal says
};

void PrintTo(const PurchaseCase& c, std::ostream* os) { *os << c.name; }

class Purchase : public ShopTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(Purchase, CoinsGoOnlyForAPictureOnTheDevice) {
    const PurchaseCase& c = GetParam();
    LiveServices services;
    SmallCatalogue(services);
    if (c.brokenOnServer)
        WriteFile(fs::path(services.folder()) / "files/Backgrounds/Background_1.png",
                  "\x89PNG\r\n\x1a\n but then nothing of a picture");
    Device device(services);
    ASSERT_TRUE(OpenReady(device)) << LogText();
    GameData::SetCoins(c.coins);
    ASSERT_TRUE(OpenList(device, c.kind)) << LogText();
    ASSERT_TRUE(Buy(device, c.item)) << LogText();

    EXPECT_EQ(GameData::Coins(), c.coinsAfter);
    const bool backs = c.kind == Kind::Backs;
    const std::vector<int32_t> expected =
        c.bought ? std::vector<int32_t>{c.item} : std::vector<int32_t>{};
    EXPECT_EQ(Shop::Instance->ListOf(c.kind), expected);
    const Files::Param choice = backs ? Files::Param::BackId : Files::Param::BackgroundId;
    EXPECT_EQ(device.Param(static_cast<int>(choice)), c.bought ? std::to_string(c.item) : "");
    const ResourcesGame::MyResource& full =
        *Shop::FullPicture(c.kind, c.item);
    if (c.bought) {
        EXPECT_EQ(UI::menuCurrent, UI::Menu::Game);
        EXPECT_FALSE(PopupText().has_value());
        EXPECT_FALSE(Shop::Instance->elements.empty() ? false
                                                      : Shop::Instance->elements[c.item]->costText
                                                            ->gameObject()
                                                            .activeSelf());
        // The table wears it.
        const auto picture = ResourcesGame::LoadPicture(full);
        ASSERT_TRUE(picture);
        if (backs) {
            ASSERT_TRUE(Game::Instance->cardSuit);
            EXPECT_EQ(Game::Instance->cardSuit->texture, picture);
            int faceDown = 0;
            for (const auto& card : Card::cards)
                if (card && !card->IsOpened()) {
                    EXPECT_EQ(card->image->sprite->texture, picture);
                    ++faceDown;
                }
            EXPECT_GT(faceDown, 0);
        } else {
            EXPECT_TRUE(Game::Instance->backgroundImage->gameObject().activeInHierarchy());
            EXPECT_EQ(Game::Instance->backgroundImage->sprite->texture, picture);
        }
        // The purchase reaches the database through the outbox.
        ASSERT_TRUE(device.FramesUntil([&] { return OutboxEmpty(device); }));
        const nlohmann::json stored = services.Read("users/0/purchases", Token(device));
        EXPECT_EQ(stored[backs ? "backs" : "backgrounds"], nlohmann::json(expected)) << stored;
    } else {
        ASSERT_TRUE(PopupText().has_value());
        EXPECT_NE(PopupText()->find(c.reason), std::string::npos) << *PopupText();
        EXPECT_FALSE(Game::Instance->backgroundImage->gameObject().activeSelf());
        EXPECT_TRUE(device.FramesUntil([&] { return OutboxEmpty(device); }))
            << online::outbox::Stored(device.folder()).front().path;
        EXPECT_TRUE(services.Read("users/0/purchases", Token(device)).is_null());
        if (c.brokenOnServer) {
            EXPECT_FALSE(full.IsExistOnDevice());
            for (const auto& entry : fs::directory_iterator(full.PathFolder()))
                EXPECT_EQ(entry.path().filename().string().find("download"), std::string::npos)
                    << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shop, Purchase,
    ::testing::Values(
        PurchaseCase{"ABackWithExactlyItsPrice", Kind::Backs, 15, 0, false, true, 0, ""},
        PurchaseCase{"ABackgroundWithCoinsToSpare", Kind::Backgrounds, 100, 1, false, true, 70, ""},
        PurchaseCase{"TooFewCoins", Kind::Backs, 12, 0, false, false, 12, "Not enough coins"},
        PurchaseCase{"APictureThatCannotBeDownloaded", Kind::Backgrounds, 100, 0, true, false, 100,
                     "could not be downloaded"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ShopTest, ABoughtBackgroundDressesTheDrawnTableAndComesBackAfterARestart) {
    LiveServices services;
    SmallCatalogue(services);
    Device device(services);
    ASSERT_TRUE(OpenReady(device)) << LogText();
    // A spot at the table's edge where only the background shows.
    const engine::Vector2 edge{6, 960};
    engine::sdl::OffscreenRenderer renderer;
    for (int i = 0; i < 3; ++i) PixelAt(renderer, edge);  // the table is in the layer by now
    EXPECT_NE(PixelAt(renderer, edge), kBackgroundColour);

    const engine::Vector2 stock =
        device.session().ScreenPointOf(ClosedStack::Instance->gameObject());
    EXPECT_NE(PixelAt(renderer, stock), kBackColour);

    GameData::SetCoins(60);
    ASSERT_TRUE(OpenList(device, Kind::Backgrounds));
    ASSERT_TRUE(Buy(device, 1)) << LogText();
    ASSERT_EQ(UI::menuCurrent, UI::Menu::Game) << PopupText().value_or("");
    device.session().Frame();
    EXPECT_EQ(PixelAt(renderer, edge), kBackgroundColour);
    ASSERT_TRUE(OpenList(device, Kind::Backs));
    ASSERT_TRUE(Buy(device, 0)) << LogText();
    device.session().Frame();
    EXPECT_EQ(PixelAt(renderer, stock), kBackColour);
    EXPECT_EQ(GameData::Coins(), 15);
    ASSERT_TRUE(device.FramesUntil([&] { return OutboxEmpty(device); }));
    device.Close();

    // A new run: the purchase is read back, the background is shown again, and buying it once
    // more costs nothing.
    ASSERT_TRUE(OpenReady(device)) << LogText();
    EXPECT_EQ(Shop::Instance->purshases.backgrounds, std::vector<int32_t>{1});
    // A slow machine meets the table while its deal still flies over the spots looked at.
    ASSERT_TRUE(device.session().Settle());
    engine::sdl::OffscreenRenderer again;
    EXPECT_EQ(PixelAt(again, edge), kBackgroundColour);
    EXPECT_EQ(PixelAt(again, stock), kBackColour);
    EXPECT_EQ(GameData::Coins(), 15);
    const int coins = GameData::Coins();
    ASSERT_TRUE(OpenList(device, Kind::Backgrounds));
    EXPECT_TRUE(Shop::Instance->elements[1]->ownedMark->activeSelf());
    EXPECT_FALSE(Shop::Instance->elements[1]->costText->gameObject().activeSelf());
    ASSERT_TRUE(Buy(device, 1));
    EXPECT_EQ(UI::menuCurrent, UI::Menu::Game);
    EXPECT_EQ(GameData::Coins(), coins);
    EXPECT_TRUE(OutboxEmpty(device));
}

// The shop in either orientation, with the services' own pictures: every item and control is
// at least 120 units both ways and on the screen. Set CARDIVO_SHOTS_DIR to keep the frames.
class ShopShots : public ShopTest, public ::testing::WithParamInterface<bool> {
protected:
    void Shoot(engine::sdl::OffscreenRenderer& renderer, const std::string& name) {
        std::string error;
        ASSERT_NE(renderer.Render(engine::Engine::Current(), &error), nullptr) << error;
        if (const char* dir = std::getenv("CARDIVO_SHOTS_DIR"))
            renderer.SavePng(std::string(dir) + "/" + name + (GetParam() ? "-landscape" : "-portrait") +
                                 ".png",
                             &error);
    }
    static void ExpectControlsFit(engine::GameObject& screen) {
        const engine::Vector2 canvas = engine::Engine::Current().canvas().size();
        std::vector<engine::GameObject*> open{&screen};
        while (!open.empty()) {
            engine::GameObject* o = open.back();
            open.pop_back();
            if (!o->activeInHierarchy()) continue;
            if (o->GetComponent<engine::Button>()) {
                const engine::Rect r = o->rectTransform().WorldRect();
                EXPECT_GE(r.width, 120) << o->name();
                EXPECT_GE(r.height, 120) << o->name();
                EXPECT_GE(r.x, 0) << o->name();
                EXPECT_LE(r.x + r.width, canvas.x) << o->name();
                EXPECT_GE(r.y, 0) << o->name();
                EXPECT_LE(r.y + r.height, canvas.y) << o->name();
            }
            for (const auto& child : o->children()) open.push_back(child.get());
        }
    }
};

TEST_P(ShopShots, TheShopAndTheDressedTable) {
    LiveServices services;
    Device device(services);
    ASSERT_TRUE(OpenReady(device, GetParam())) << LogText();
    engine::sdl::OffscreenRenderer renderer;
    GameData::SetCoins(500);
    engine::Preferences::SetInt(PrefKeys::RateUs, 0);  // the lock's countdown shows too

    ASSERT_TRUE(OpenList(device, Kind::Backgrounds));
    device.session().Tap(device.session().ScreenPointOf(Shop::Instance->elements[4]->gameObject()));
    ASSERT_TRUE(device.FramesUntil([] { return FirebaseStorageScript::filesDownloading == 0; }));
    device.session().Advance(0.6);  // the highlight has faded in
    Shoot(renderer, "shop-backgrounds-chosen");
    ExpectControlsFit(*UI::Instance->menus[static_cast<size_t>(UI::Menu::Shop)]);
    ASSERT_TRUE(Buy(device, 4)) << LogText();
    ASSERT_EQ(UI::menuCurrent, UI::Menu::Game) << PopupText().value_or("");

    ASSERT_TRUE(OpenList(device, Kind::Backs));
    ASSERT_TRUE(Buy(device, 2)) << LogText();
    ASSERT_EQ(UI::menuCurrent, UI::Menu::Game) << PopupText().value_or("");
    device.session().Frame();
    Shoot(renderer, "table-dressed");

    ASSERT_TRUE(OpenList(device, Kind::Backs));
    Shoot(renderer, "shop-backs-owned");
    ExpectControlsFit(*UI::Instance->menus[static_cast<size_t>(UI::Menu::Shop)]);
    GameData::SetCoins(10);
    ASSERT_TRUE(Buy(device, 5)) << LogText();
    Shoot(renderer, "shop-too-few-coins");
    UI::ShowMenu(UI::Menu::ShopMenu);
    Shoot(renderer, "shop-menu");
    ExpectControlsFit(*UI::Instance->menus[static_cast<size_t>(UI::Menu::ShopMenu)]);
}

INSTANTIATE_TEST_SUITE_P(Orientation, ShopShots, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Landscape" : "Portrait";
                         });

}  // namespace
