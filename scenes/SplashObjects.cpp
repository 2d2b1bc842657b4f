#include "scenes/SplashObjects.h"

#include "assets/Theme.h"
#include "data/FirebaseDatabaseScript.h"
#include "data/FirebaseStorageScript.h"
#include "data/Network.h"
#include "screens/bonus/DailyBonus.h"
#include "screens/menus/SplashScreen.h"
#include "scenes/SceneKit.h"

namespace scenes {

void BuildOnlineServices(engine::GameObject* services) {
    services->AddComponent<FirebaseDatabaseScript>();
    services->AddComponent<FirebaseStorageScript>();
    auto* network = services->AddComponent<Network>();
    // The identifier's routine ends by asking the daily bonus for its data.
    Network::dailyBonusDue.Connect(*network, [] { DailyBonus::GetInfoFromServer(); });
}

void BuildSplash(engine::GameObject* canvas) {
    engine::GameObject* root = FullScreen("SplashScreen", canvas);
    // Goes over the siblings present at this call, so the rest of the canvas should be built
    // first.
    root->SetAsLastSibling();
    engine::GameObject* picture = FullScreen("SplashPicture", root);
    // A cover to look at, not a wall: taps reach the table (or the first-time tutorial) under it.
    engine::Image* image = AddImage(picture, engine::Color{0, 0, 0, 1}, false);
    // front() needs a list with at least one picture. The tint set above is black, so the picture
    // shows only once the colour changes.
    image->sprite = theme::Backgrounds().front();
    engine::GameObject* logo = Node("Logo", root, {0, 120}, {420, 588});
    engine::Image* logoImage = AddImage(logo, engine::Color{0, 0, 0, 1}, false);
    logoImage->sprite = theme::CardBacks().front();
    auto* splash = root->AddComponent<SplashScreen>();
    splash->image = image;
    splash->Logo = logoImage;
}

}  // namespace scenes
