#pragma once
// The game-wide switches of the settings panel (Vegas scoring, draw three, time attack, the
// four-colour deck), the player's screen orientation with the re-layout and rescale of the table
// it brings, and the tutorial video.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/RectTransform.h"
#include "engine/Routine.h"
#include "engine/ScreenOrientation.h"
#include "engine/widgets/AudioSource.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/VideoPlayer.h"
#include "engine/Lifetime.h"
#include "kit/Carried.h"
#include "kit/SingletonGuard.h"

class Card;

class Settings : public engine::ComponentOf<Settings>, public GuardedSingleton<Settings> {
public:
    engine::Ref<engine::Text> isLeftHandModeText, isDrawThreeText, isVegasModeText, orientationText;
    engine::Ref<engine::Text> timeAttackText, fourColourText;
    engine::Ref<engine::Button> closeVideoButton;
    engine::Ref<engine::GameObject> mainCamera;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::AudioSource> audioSource;
    // Whether the table is scaled for landscape (its cards made smaller for the shorter canvas).
    bool isCardsSizeIncreased = false;
    engine::ScreenOrientation screenOrientation = engine::ScreenOrientation::Portrait;

    // What sits on the table besides the piles (Stay buttons, lane totals, the clock...), with
    // its place in each orientation and its scale in landscape (a factor of its portrait scale:
    // controls and numbers keep their size while the cards shrink to the shorter canvas).
    struct Placement {
        engine::Ref<engine::RectTransform> rect;
        engine::Vector2 portrait, landscape;
        engine::Vector3 portraitScale{1, 1, 1};
        float landscapeScale = 1;
    };
    std::vector<Placement> tablePlacements;

    bool IsVegasMode() const { return _isVegasMode; }
    void SetIsVegasMode(bool value);
    bool IsDrawThree() const { return _isDrawThree; }
    void SetIsDrawThree(bool value);
    // Stored with the settings; the faces change at once, face-up cards included.
    static bool IsFourColourDeck();
    void SetIsFourColourDeck(bool value);

    void SwitchVegasMode() { SetIsVegasMode(!IsVegasMode()); }
    void SwitchDrawThree() { SetIsDrawThree(!IsDrawThree()); }
    void SwitchTimeAttack();
    void SwitchFourColourDeck() { SetIsFourColourDeck(!IsFourColourDeck()); }
    void SwitchOrientation();
    void SetOrientation(engine::ScreenOrientation screenOrientationNew);
    void ResizeCards();

    void ShowTutorial();
    // Brings the tutorial video from the file store into the data folder when it is not there
    // yet; a second call while one download runs waits for that one.
    static engine::Routine FetchTutorialVideo();
    static std::string TutorialVideoPath();
    void CloseTutorialVideo();
    void EndReached(engine::VideoPlayer& vp);

    // The left-hand layout's half for the HUD: each placed control goes to the other side.
    void MirrorPlacements();

    // The screen's orientation as the game applied it last.
    static engine::ScreenOrientation CurrentScreenOrientation() { return currentScreen_; }
    // A replayed match takes up the orientation its record began in.
    static void RestoreScreenOrientation(engine::ScreenOrientation o) { currentScreen_ = o; }

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine ShowTutorialRoutine();
    // While the video plays over the table, the match's clock and the game's music wait.
    void HoldTableForVideo(bool hold);
    engine::Routine AutoRotationChecker();
    void PlacePiles(bool landscape);
    void RefreshLabels();

    bool _isVegasMode = false;
    bool _isDrawThree = true;
    engine::RoutineHandle autoRotation_;
    engine::Ref<engine::GameObject> videoObject_;
    bool tableHeld_ = false;
    bool musicHeld_ = false;
    struct ClassLevel {
        bool fetchingTutorial = false;
    };
    // The orientation the settings last applied is carried with the table's spacings.
    static inline engine::ScreenOrientation& currentScreen_ =
        engine::Lifetime::Installation().Get<CarriedState>().orientation;
    static inline bool& fetchingTutorial_ =
        engine::Lifetime::Installation().Get<ClassLevel>().fetchingTutorial;
};

// Starts its video with the sound when first enabled.
class sss : public engine::ComponentOf<sss> {
public:
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::AudioSource> audioSource;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void OnEnable() override;

private:
    engine::Routine StartVideo();
    bool started_ = false;
};
