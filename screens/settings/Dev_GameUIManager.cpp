#include "screens/settings/Dev_GameUIManager.h"

#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/widgets/ScrollSnap.h"
#include "kit/Dev_GameManager.h"
#include "data/PreferenceKeys.h"
#include "sound/Dev_SoundManager.h"
#include "sound/Volumes.h"

using engine::Preferences;

void Dev_GameUIManager::Awake() {
    Preferences::SetString(PrefKeys::Sound, "True");
    sManager = engine::Engine::Current().FindObjectOfType<Dev_SoundManager>();
}

void Dev_GameUIManager::OnEnable() {
    if (!firstEnabled_) {
        firstEnabled_ = true;
        // The stored volumes, or the audible defaults for a player who never set one.
        if (musicSlider) {
            musicSlider->SetValueWithoutNotify(volumes::Music());
            Preferences::SetFloat(PrefKeys::MusicVolume, musicSlider->value());
        }
        if (soundEffectSlider) {
            soundEffectSlider->SetValueWithoutNotify(volumes::Effects());
            Preferences::SetFloat(PrefKeys::SoundEffectVolume, soundEffectSlider->value());
        }
        if (sManager && sManager->bgAudioSource)
            sManager->bgAudioSource->SetVolume(volumes::Music());
    }
    SetPaused(true);
    ShowStoredVolumes();
}

void Dev_GameUIManager::OnDisable() { SetPaused(false); }

void Dev_GameUIManager::SetPaused(bool paused) {
    if (auto* dev = engine::Engine::Current().FindObjectOfType<Dev_GameManager>())
        dev->isPaused = paused;
}

void Dev_GameUIManager::ShowStoredVolumes() {
    if (musicSlider) musicSlider->SetValueWithoutNotify(volumes::Music());
    if (soundEffectSlider) soundEffectSlider->SetValueWithoutNotify(volumes::Effects());
}

void Dev_GameUIManager::OpenSettingsPanel() {
    if (mainMenuPanel) mainMenuPanel->SetActive(false);
    SetPaused(true);
    ShowStoredVolumes();
    if (settingsPanel) settingsPanel->SetActive(true);
    Click();
}

void Dev_GameUIManager::CloseSettingsPanel() {
    if (mainMenuPanel) mainMenuPanel->SetActive(true);
    SetPaused(false);
    if (settingsPanel) settingsPanel->SetActive(false);
    Click();
}

void Dev_GameUIManager::UpdateMusicSlider() {
    if (!musicSlider) return;
    Preferences::SetFloat(PrefKeys::MusicVolume, musicSlider->value());
    if (musicAudioSource) musicAudioSource->SetVolume(musicSlider->value());
    if (sManager && sManager->bgAudioSource)
        sManager->bgAudioSource->SetVolume(Preferences::GetFloat(PrefKeys::MusicVolume));
}

void Dev_GameUIManager::UpdateSoundEffectSlider() {
    if (!soundEffectSlider) return;
    Preferences::SetFloat(PrefKeys::SoundEffectVolume, soundEffectSlider->value());
    const float stored = Preferences::GetFloat(PrefKeys::SoundEffectVolume);
    if (sManager && sManager->aSource) sManager->aSource->SetVolume(stored);
    if (sManager && sManager->clickAudioSource) sManager->clickAudioSource->SetVolume(stored);
}

void Dev_GameUIManager::OpenTutorial() {
    if (TutorialScreen) TutorialScreen->SetActive(true);
    Click();
}

void Dev_GameUIManager::HideTutorialScreen() {
    if (TutorialScreen) {
        TutorialScreen->SetActive(false);
        if (auto* pages = TutorialScreen->GetComponentInChildren<engine::ScrollSnap>(true))
            pages->GoToScreen(0, false);
    }
    Click();
}

void Dev_GameUIManager::Click() {
    if (sManager) sManager->ButtonClickSound();
}

void Dev_GameUIManager::OpenUrl(const std::string& url) {
    if (!engine::Engine::Current().backend().OpenURL(url))
        engine::Log::Warning("Could not open " + url);
    Click();
}

void Dev_GameUIManager::RemapRefs(const engine::CloneMap& map) {
    map.Remap(sManager);
    map.Remap(mainMenuPanel);
    map.Remap(mainMenuPanel_iPad);
    map.Remap(settingsPanel);
    map.Remap(musicSlider);
    map.Remap(soundEffectSlider);
    map.Remap(musicAudioSource);
    map.Remap(TutorialScreen);
}
