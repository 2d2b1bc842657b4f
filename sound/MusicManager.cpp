#include "sound/MusicManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NamedOperations.h"
#include "engine/Preferences.h"
#include "data/PreferenceKeys.h"
#include "sound/Volumes.h"

using engine::Preferences;

namespace {
bool SoundSwitchOn() { return Preferences::GetString(PrefKeys::Sound, "True") == "True"; }
float EffectsVolume() { return volumes::Effects(); }
}  // namespace

void MusicManager::Awake() {
    // Every start of the game scene turns the effects back on, before the guard runs.
    Preferences::SetString(PrefKeys::Sound, "True");
    if (!ClaimInstance(this)) return;
    for (engine::AudioSource* s : gameObject().GetComponents<engine::AudioSource>()) {
        if (s != ShortAudioSource.get()) {
            musicSource_ = s;
            break;
        }
    }
    if (SoundSwitchOn()) Invoke("BGMusic", 1);
}

const engine::AudioClip* MusicManager::ClipFor(Sfx sfx) const {
    auto index = static_cast<size_t>(sfx);
    if (index >= sfxArray.size() || !sfxArray[index]) {
        engine::Log::Error("MusicManager: no clip for sound effect " + std::to_string(index));
        return nullptr;
    }
    return sfxArray[index].get();
}

void MusicManager::PlayOneShot(Sfx sfx) {
    const engine::AudioClip* clip = ClipFor(sfx);
    if (!clip) return;
    engine::AudioSource* source = gameObject().AddComponent<engine::AudioSource>();
    source->clip = sfxArray[static_cast<size_t>(sfx)];
    source->SetVolume(EffectsVolume());
    source->Play();
    // A one-shot effect ends the looping one.
    if (engine::AudioSource* loop = ShortAudioSource.get(); loop && loop->isPlaying()) loop->Stop();
    engine::GameObject::Destroy(source, clip->length);
}

void MusicManager::PlaySFX(Sfx sfx) {
    if (SoundSwitchOn()) PlayOneShot(sfx);
}

void MusicManager::PlayCaChingSound(Sfx sfxCaching) { PlayOneShot(sfxCaching); }

void MusicManager::PlaySFXLoop(Sfx sfxLoop) {
    if (!SoundSwitchOn()) return;
    engine::AudioSource* loop = ShortAudioSource.get();
    if (!loop || !ClipFor(sfxLoop)) return;
    loop->clip = sfxArray[static_cast<size_t>(sfxLoop)];
    loop->SetVolume(EffectsVolume());
    loop->loop = true;
    loop->Play();
}

void MusicManager::BGMusic() {
    if (engine::AudioSource* music = musicSource_.get())
        music->SetVolume(volumes::Music());
}

void MusicManager::SwitchSoundEnabled() {
    isSoundEnabled = !isSoundEnabled;
    Preferences::SetString(PrefKeys::Sound, isSoundEnabled ? "True" : "False");
    BGMusic();
}

void MusicManager::DestroyMusicManager() { engine::GameObject::Destroy(&gameObject()); }

bool MusicManager::CallOperation(std::string_view name, const engine::EventArg&) {
    static const engine::NamedOperation<MusicManager> operations[] = {
        {"BGMusic", &MusicManager::BGMusic},
        {"SwitchSoundEnabled", &MusicManager::SwitchSoundEnabled},
        {"DestroyMusicManager", &MusicManager::DestroyMusicManager},
    };
    return engine::CallNamed(*this, name, operations);
}

void MusicManager::RemapRefs(const engine::CloneMap& map) {
    map.Remap(ShortAudioSource);
    map.Remap(musicImage);
    map.Remap(musicSource_);
}
