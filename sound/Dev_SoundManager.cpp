#include "sound/Dev_SoundManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NamedOperations.h"
#include "sound/Volumes.h"

void Dev_SoundManager::Awake() {
    if (!aSource) aSource = gameObject().GetComponent<engine::AudioSource>();
}

void Dev_SoundManager::OnEnable() {
    if (wasEnabled_) return;
    wasEnabled_ = true;
    // The stored volumes hold from the first sound on, before any settings panel opens.
    if (aSource) aSource->SetVolume(volumes::Effects());
    if (clickAudioSource) clickAudioSource->SetVolume(volumes::Effects());
    engine::AudioSource* bg = bgAudioSource.get();
    if (bg) bg->SetVolume(volumes::Music());
    if (!bg || listOfBackgroundMusic.empty()) return;
    bg->clip = listOfBackgroundMusic.front();
    bg->Play();
    engine::Log::Info("Choose Background Music");
}

void Dev_SoundManager::PlaySound(std::shared_ptr<const engine::AudioClip> aClip) {
    engine::AudioSource* source = aSource.get();
    if (!source) return;
    source->clip = std::move(aClip);
    source->Play();
}

void Dev_SoundManager::StopSound() {
    engine::AudioSource* source = aSource.get();
    if (!source) return;
    source->loop = false;
    source->Stop();
}

void Dev_SoundManager::ButtonClickSound() {
    engine::AudioSource* click = clickAudioSource.get();
    if (!click) return;
    click->clip = buttonClickSound;
    click->Play();
}

void Dev_SoundManager::PlayCardShuffleSound() { engine::Log::Info("Start Sound"); }
void Dev_SoundManager::StopCardShuffleSound() { engine::Log::Info("Stop Sound"); }

bool Dev_SoundManager::CallOperation(std::string_view name, const engine::EventArg&) {
    static const engine::NamedOperation<Dev_SoundManager> operations[] = {
        {"ButtonClickSound", &Dev_SoundManager::ButtonClickSound},
        {"StopSound", &Dev_SoundManager::StopSound},
        {"PlayCardShuffleSound", &Dev_SoundManager::PlayCardShuffleSound},
        {"StopCardShuffleSound", &Dev_SoundManager::StopCardShuffleSound},
        {"PlayCardReturnStackSound", &Dev_SoundManager::PlayCardReturnStackSound},
    };
    return engine::CallNamed(*this, name, operations);
}

void Dev_SoundManager::RemapRefs(const engine::CloneMap& map) {
    map.Remap(aSource);
    map.Remap(bgAudioSource);
    map.Remap(clickAudioSource);
}
