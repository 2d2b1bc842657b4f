#include <gtest/gtest.h>

#include <optional>

#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "sound/Dev_SoundManager.h"
#include "sound/MusicManager.h"
#include "kit/Technical.h"
#include "sound/Volumes.h"
#include "tests/harness/Harness.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::Preferences;
using Sfx = MusicManager::Sfx;

namespace {

// The game scene's sound objects: the manager with its music source and its loop source.
struct AudioScene : ::testing::Test {
    harness::Headless h;
    MusicManager* music = nullptr;

    void SetUp() override {
        h.AddScene("game", [](engine::Scene&) {
            GameObject* o = GameObject::Create("MusicManager");
            auto* table = o->AddComponent<AudioSource>();
            table->clip = AudioClip::Silent("table music", 30);
            table->loop = true;
            table->playOnAwake = true;
            auto* manager = o->AddComponent<MusicManager>();
            manager->ShortAudioSource = GameObject::Create("loop")->AddComponent<AudioSource>();
            for (int i = 0; i < 8; ++i)
                manager->sfxArray.push_back(AudioClip::Silent("sfx" + std::to_string(i),
                                                              0.25f * static_cast<float>(i + 1)));
        });
        h.Boot("game");
        music = MusicManager::Instance.get();
        ASSERT_NE(music, nullptr);
    }

    std::vector<std::string> EffectSources() const {
        std::vector<std::string> clips;
        for (AudioSource* s : music->gameObject().GetComponents<AudioSource>())
            if (s != music->musicSource()) clips.push_back(s->clip ? s->clip->name : "?");
        return clips;
    }
};

TEST_F(AudioScene, TheSoundSwitchSilencesEffectsButNotTheCaChing) {
    Preferences::SetString("Sound", "False");
    music->PlaySFX(Sfx::Score21);
    EXPECT_TRUE(EffectSources().empty());
    music->PlayCaChingSound(Sfx::Score21);
    EXPECT_EQ(EffectSources(), std::vector<std::string>{"sfx2"});
}

TEST_F(AudioScene, EffectsInOneFrameOverlapEachOnASourceRemovedAfterItsClip) {
    Preferences::SetFloat("SoundEffectVolume", 0.4f);
    music->PlaySFX(Sfx::NewCard);       // 0.25 s
    music->PlaySFX(Sfx::CardToColumn);  // 0.5 s
    EXPECT_EQ(EffectSources(), (std::vector<std::string>{"sfx0", "sfx1"}));
    for (AudioSource* s : music->gameObject().GetComponents<AudioSource>()) {
        if (s != music->musicSource()) {
            EXPECT_FLOAT_EQ(s->volume(), 0.4f);
        }
    }
    h.Advance(0.25);
    EXPECT_EQ(EffectSources(), std::vector<std::string>{"sfx1"});
    h.Advance(0.25);
    EXPECT_TRUE(EffectSources().empty());
}

TEST_F(AudioScene, AOneShotEndsTheLoopingEffect) {
    music->PlaySFXLoop(Sfx::OnRoll);
    ASSERT_TRUE(music->ShortAudioSource->isPlaying());
    EXPECT_TRUE(music->ShortAudioSource->loop);
    music->PlaySFX(Sfx::NewCard);
    EXPECT_FALSE(music->ShortAudioSource->isPlaying());
}

TEST_F(AudioScene, TheSceneTurnsSoundBackOnAndSetsTheMusicVolumeASecondLater) {
    music->SwitchSoundEnabled();
    EXPECT_EQ(Preferences::GetString("Sound"), "False");
    Preferences::SetFloat("MusicVolume", 0.3f);
    engine::SceneManager::LoadScene("game");
    h.Frame();
    EXPECT_EQ(Preferences::GetString("Sound"), "True");
    music = MusicManager::Instance.get();
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->musicSource()->volume(), 1);
    h.Advance(1.02);
    EXPECT_FLOAT_EQ(music->musicSource()->volume(), 0.3f);
    EXPECT_TRUE(music->musicSource()->isPlaying());
}

TEST_F(AudioScene, ASecondManagerStillResetsTheSwitchBeforeItGoes) {
    Preferences::SetString("Sound", "False");
    GameObject::Create("MusicManager (2)")->AddComponent<MusicManager>();
    EXPECT_EQ(Preferences::GetString("Sound"), "True");
    h.Frame();
    EXPECT_TRUE(h.Logged("Instansing of the second singleton: MusicManager (2)"));
    EXPECT_NE(MusicManager::Instance.get(), nullptr);
}

// A fresh install sounds: a volume never stored reads as its audible default and is stored
// then; the player's own volume, 0 included, is kept as it was stored.
TEST(Volumes, NeverStoredReadsAudibleAndIsStoredOnceWhileAPlayersOwnVolumeStays) {
    harness::Headless h;
    struct Case {
        const char* key;
        float (*read)();
        std::optional<float> stored;
        float expected;
    };
    const Case cases[] = {
        {"MusicVolume", volumes::Music, std::nullopt, volumes::kDefaultMusic},
        {"SoundEffectVolume", volumes::Effects, std::nullopt, volumes::kDefaultEffects},
        {"MusicVolume", volumes::Music, 0.0f, 0},
        {"SoundEffectVolume", volumes::Effects, 0.0f, 0},
        {"SoundEffectVolume", volumes::Effects, 0.35f, 0.35f},
        {"MusicVolume", volumes::Music, 7.0f, 1},  // a hand-edited file: a share of full at most
        {"SoundEffectVolume", volumes::Effects, -2.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.stored ? std::to_string(*c.stored) : "unset"));
        Preferences::DeleteKey(c.key);
        if (c.stored) Preferences::SetFloat(c.key, *c.stored);
        EXPECT_FLOAT_EQ(c.read(), c.expected);
        ASSERT_TRUE(Preferences::HasKey(c.key));
        EXPECT_FLOAT_EQ(Preferences::GetFloat(c.key), c.stored.value_or(c.expected));
        EXPECT_FLOAT_EQ(c.read(), c.expected);
    }
    EXPECT_GT(volumes::kDefaultMusic, 0.3f);
    EXPECT_GT(volumes::kDefaultEffects, 0.3f);
}

// In a scene the manager may wake before its music source and start it then; leaving the scene
// must still stop that music, or it would play on under the next scene's.
TEST(DevSoundManager, MusicStartedBeforeItsSourceWokeStopsWithItsScene) {
    harness::Headless h;
    h.engine().BeginBuild();
    GameObject* o = GameObject::Create("Sound");
    auto* sound = o->AddComponent<Dev_SoundManager>();
    auto* bg = GameObject::Create("Music")->AddComponent<AudioSource>();
    sound->bgAudioSource = bg;
    sound->listOfBackgroundMusic = {AudioClip::Silent("menu theme", 20)};
    h.engine().EndBuild();
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_EQ(h.backend().headlessAudio().activeCount(), 1);
    GameObject::Destroy(&bg->gameObject());
    h.Frame();
    EXPECT_EQ(h.backend().headlessAudio().activeCount(), 0);
}

TEST(DevSoundManager, PlaysTheFirstMusicClipAndRestartsTheClick) {
    harness::Headless h;
    GameObject* o = GameObject::Create("Sound");
    auto* effects = o->AddComponent<AudioSource>();
    auto* bg = GameObject::Create("bg")->AddComponent<AudioSource>();
    auto* click = GameObject::Create("click")->AddComponent<AudioSource>();
    h.engine().BeginBuild();  // wire the references before the manager wakes, as a scene does
    auto* sound = o->AddComponent<Dev_SoundManager>();
    sound->bgAudioSource = bg;
    sound->clickAudioSource = click;
    sound->listOfBackgroundMusic = {AudioClip::Silent("menu theme", 20)};
    sound->buttonClickSound = AudioClip::Silent("click", 0.2f);
    h.engine().EndBuild();
    EXPECT_EQ(sound->aSource.get(), effects);
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_TRUE(h.Logged("Choose Background Music"));

    sound->ButtonClickSound();
    h.Advance(0.1);
    sound->ButtonClickSound();
    EXPECT_FLOAT_EQ(click->time(), 0);
    h.Advance(0.15);
    EXPECT_TRUE(click->isPlaying());  // restarted, so still within its 0.2 s

    sound->PlaySound(AudioClip::Silent("score roll", 2));
    sound->StopSound();
    EXPECT_FALSE(effects->isPlaying());
}

}  // namespace
