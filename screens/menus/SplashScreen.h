#pragma once
// The start-up cover of the game scene: it asks for the server's date and the player's
// identifier, shows the table, fades the splash picture and the logo in and out, and then
// restores the saved game and goes away.
#include "engine/Lifetime.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/widgets/Image.h"
#include "kit/SingletonGuard.h"

class SplashScreen : public engine::ComponentOf<SplashScreen>,
                     public GuardedSingleton<SplashScreen> {
public:
    // The splash picture (on its own object) and the logo.
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Image> Logo;

    // Seconds of the fade in, of the hold and of the fade out.
    static constexpr float FADE_SECONDS = 1;
    static constexpr float HOLD_SECONDS = 2;

    // The cover is shown only where this is set (nothing in the game sets it now): every match
    // is a fresh start of this scene, and four seconds of cover would hide the table while its
    // clock already runs. Without the cover the same requests are made and the restore follows
    // at once, as in a replay.
    struct ClassLevel {
        bool showCover = false;
    };
    static inline bool& showCover = engine::Lifetime::Installation().Get<ClassLevel>().showCover;

protected:
    void Awake() override { ClaimInstance(this); }
    void OnEnable() override;

private:
    void EndAction();
    bool wasEnabled_ = false;
};
