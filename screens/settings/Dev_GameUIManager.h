#pragma once
// The in-game settings panel: the music and effects volume sliders, the tutorial pages and the
// legal links. While the panel shows, the match's clocks are held.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/widgets/AudioSource.h"
#include "engine/widgets/Slider.h"

class Dev_SoundManager;

class Dev_GameUIManager : public engine::ComponentOf<Dev_GameUIManager> {
public:
    engine::Ref<Dev_SoundManager> sManager;
    engine::Ref<engine::GameObject> mainMenuPanel, mainMenuPanel_iPad, settingsPanel;
    engine::Ref<engine::Slider> musicSlider, soundEffectSlider;
    engine::Ref<engine::AudioSource> musicAudioSource;
    engine::Ref<engine::GameObject> TutorialScreen;
    std::string licensesUrl, policyUrl, termsUrl, moreGamesUrl;

    void OpenSettingsPanel();
    void CloseSettingsPanel();
    void UpdateMusicSlider();
    void UpdateSoundEffectSlider();
    void OpenTutorial();
    void HideTutorialScreen();
    void OpenTermsUrl() { OpenUrl(termsUrl); }
    void OpenLicensesUrl() { OpenUrl(licensesUrl); }
    void OpenPolicyUrl() { OpenUrl(policyUrl); }
    void OpenMoreGamesUrl() { OpenUrl(moreGamesUrl); }

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    // The panel is the settings screen: each opening refreshes the sliders and holds the
    // clocks; each closing lets them run.
    void OnEnable() override;
    void OnDisable() override;

private:
    void Click();
    void OpenUrl(const std::string& url);
    void SetPaused(bool paused);
    void ShowStoredVolumes();
    bool firstEnabled_ = false;
};
