#pragma once
// Button clicks, the background music list and the single effects source on which the finish
// screen plays its score sounds. Unlike MusicManager's effects, these ignore the sound switch.
#include <memory>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/widgets/AudioSource.h"

class Dev_SoundManager : public engine::ComponentOf<Dev_SoundManager> {
public:
    engine::Ref<engine::AudioSource> aSource;
    engine::Ref<engine::AudioSource> bgAudioSource;
    engine::Ref<engine::AudioSource> clickAudioSource;
    std::vector<std::shared_ptr<const engine::AudioClip>> listOfBackgroundMusic;
    std::shared_ptr<const engine::AudioClip> scoreSound, bonusSound, highScoreSound,
        buttonClickSound;

    void PlaySound(std::shared_ptr<const engine::AudioClip> aClip);
    void StopSound();
    void ButtonClickSound();
    void PlayCardShuffleSound();
    void StopCardShuffleSound();
    void PlayCardReturnStackSound() {}

    bool CallOperation(std::string_view name, const engine::EventArg& arg) override;
    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    bool wasEnabled_ = false;
};
