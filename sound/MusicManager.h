#pragma once
// The game scene's sounds: the table music on the manager's own audio source, the numbered
// effects of a match (each on a short-lived source of its own, so they overlap freely), and one
// looping effect source. The numbered effects obey the sound switch ("Sound").
#include <memory>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/widgets/AudioSource.h"
#include "engine/widgets/Image.h"
#include "kit/SingletonGuard.h"

class MusicManager : public engine::ComponentOf<MusicManager>, public GuardedSingleton<MusicManager> {
public:
    // Each value is also the index of its clip in sfxArray.
    enum class Sfx {
        NewCard = 0,
        CardToColumn = 1,
        Score21 = 2,
        OopsOnRoll = 3,
        OnStay = 4,
        OnGameComplete = 5,
        OnTimesUp = 6,
        OnRoll = 7,
    };

    engine::Ref<engine::AudioSource> ShortAudioSource;
    std::vector<std::shared_ptr<const engine::AudioClip>> sfxArray;
    engine::Ref<engine::Image> musicImage;
    std::shared_ptr<const engine::Sprite> musicOn, musicOff;
    bool isSoundEnabled = true;

    void PlaySFX(Sfx sfx);
    void PlayCaChingSound(Sfx sfxCaching);
    void PlaySFXLoop(Sfx sfxLoop);
    void BGMusic();
    void SwitchSoundEnabled();
    void DestroyMusicManager();

    // The source that plays the table music (the first one on the manager's object).
    engine::AudioSource* musicSource() const { return musicSource_.get(); }

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;

private:
    void PlayOneShot(Sfx sfx);
    const engine::AudioClip* ClipFor(Sfx sfx) const;
    engine::Ref<engine::AudioSource> musicSource_;
};
