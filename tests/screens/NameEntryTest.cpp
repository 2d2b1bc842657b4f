// The name screen as a player meets it in the menu: asked before the first match, typed through
// the engine's text input, a plain mistake said at once, the services' own refusal said as it
// comes, and the name kept on the services and on the device before the match goes ahead.
#include <gtest/gtest.h>

#include "data/Files.h"
#include "data/GameData.h"
#include "data/PreferenceKeys.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/widgets/Text.h"
#include "match/Game.h"
#include "tests/data/LiveServices.h"

namespace {

using testnet::Device;
using testnet::LiveServices;

std::string Said() {
    engine::GameObject* o = engine::GameObject::Find("Reason");
    auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "";
}

bool NameScreenOpen() {
    engine::GameObject* o = engine::GameObject::Find("NameScreen");
    return o && o->activeInHierarchy();
}

TEST(NameEntry, AskedBeforeTheFirstMatchCheckedHereAndOnTheServicesThenKept) {
    LiveServices services(0, std::nullopt, {"admin"});
    Device device(services);
    app::HeadlessSession& session = device.Open();  // a registered player, back in the menu next
    ASSERT_TRUE(device.FramesUntil([] { return GameData::playerId.has_value(); }));
    const std::string me = std::to_string(*GameData::playerId);
    const std::string token = Files::ReadParam(Files::Param::PlayerToken);
    // Until they choose, the registration names them with a made-up name.
    ASSERT_TRUE(device.FramesUntil(
        [&] { return services.Read("users/" + me + "/name", token) == "Player " + me; }));
    session.engine().RequestSceneLoad("0_MainMenu");
    session.Advance(0.5);
    engine::Preferences::DeleteKey(PrefKeys::NameAsked);

    session.PressNamed("PlayButton");
    ASSERT_TRUE(NameScreenOpen());
    EXPECT_FALSE(Game::Instance) << "no match before the name";
    session.Type("x");
    session.PressKey("ENTER");
    EXPECT_NE(Said().find("2 to 20 characters"), std::string::npos) << Said();
    session.PressKey("BACKSPACE");
    session.Type("The Admin");
    session.PressKey("ENTER");
    ASSERT_TRUE(device.FramesUntil([] { return Said().find("not allowed") != std::string::npos; }))
        << Said();
    for (int i = 0; i < 4; ++i) session.PressKey("BACKSPACE");  // "The A" stays
    session.Type("da Lovelace  ");
    session.PressNamed("NameConfirm");
    ASSERT_TRUE(device.FramesUntil([] { return !NameScreenOpen(); })) << Said();
    EXPECT_EQ(services.Read("users/" + me + "/name", token), "The Ada Lovelace");
    EXPECT_EQ(engine::Preferences::GetString(PrefKeys::PlayerName), "The Ada Lovelace");
    // PLAY goes ahead once the name is kept: this round is played, so a practice is offered.
    ASSERT_TRUE(device.FramesUntil([] {
        engine::GameObject* practice = engine::GameObject::Find("PracticeChoice");
        return practice && practice->activeInHierarchy();
    }));

    // Asked once: the next PLAY goes straight to the match.
    session.engine().RequestSceneLoad("0_MainMenu");
    session.Advance(0.5);
    session.PressNamed("PlayButton");
    EXPECT_FALSE(NameScreenOpen());
}

}  // namespace
