// Sounds synthesised ahead on the sound maker are the sounds a first play would have made, and a
// play that comes before the maker is done waits for its clip.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "assets/Music.h"
#include "engine/Assets.h"
#include "engine/Runtime.h"

namespace {

using engine::AudioClip;

std::shared_ptr<const AudioClip> Counting(const char* name, int16_t value, int* made) {
    return AudioClip::OnFirstPlay(name, 1, 1000, 1, [value, made] {
        ++*made;
        return std::make_shared<const std::vector<int16_t>>(1000, value);
    });
}

TEST(SoundsAhead, EachClipIsMadeOnceOnTheWorkerAndAPlayWaitsForIt) {
    engine::Runtime sounds(engine::Runtime::kSounds);
    int madeA = 0, madeB = 0, madeC = 0;
    auto a = Counting("a", 3, &madeA), b = Counting("b", 4, &madeB), c = Counting("c", 5, &madeC);
    const auto already = c->Sampled();  // made before: left as it is
    AudioClip::SynthesiseAhead({a, b, c, nullptr});
    EXPECT_TRUE(a->synthesised());
    EXPECT_TRUE(b->synthesised());
    ASSERT_NE(b->Sampled(), nullptr);  // may wait for the worker
    EXPECT_EQ(b->Sampled()->back(), 4);
    EXPECT_EQ(a->Sampled()->front(), 3);
    EXPECT_EQ(c->Sampled(), already);
    EXPECT_EQ(madeA, 1);
    EXPECT_EQ(madeB, 1);
    EXPECT_EQ(madeC, 1);
    AudioClip::SynthesiseAhead({a});  // made: nothing to do
    EXPECT_EQ(madeA, 1);
}

TEST(SoundsAhead, TheTableMusicMadeAheadIsTheMusicMadeOnFirstPlay) {
    engine::Runtime sounds(engine::Runtime::kSounds);
    auto ahead = sound::TableMusic(), played = sound::TableMusic();
    AudioClip::SynthesiseAhead({ahead});
    ASSERT_NE(played->Sampled(), nullptr);
    ASSERT_NE(ahead->Sampled(), nullptr);
    EXPECT_EQ(ahead->Sampled()->size(), played->Sampled()->size());
    EXPECT_TRUE(*ahead->Sampled() == *played->Sampled());
}

// A game that quits does not wait for sounds nobody will play: the maker's end waits for the clip
// under way only, and those still queued are made by their first play, if one comes. With no
// maker, nothing is made ahead.
TEST(SoundsAhead, ClipsStillQueuedWhenTheMakerEndsAreMadeOnTheirFirstPlay) {
    auto sounds = std::make_unique<engine::Runtime>(engine::Runtime::kSounds);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> underWay{false};
    int madeA = 0, madeB = 0;
    auto a = AudioClip::OnFirstPlay("a", 1, 1000, 1, [&, released] {
        underWay = true;
        released.wait();
        ++madeA;
        return std::make_shared<const std::vector<int16_t>>(1000, int16_t{3});
    });
    auto b = Counting("b", 4, &madeB);
    AudioClip::SynthesiseAhead({a, b});
    while (!underWay) std::this_thread::yield();
    std::thread ending([&] { sounds.reset(); });
    // Once the maker has gone, a clip handed over is left to its first play.
    std::vector<std::shared_ptr<const AudioClip>> probes;
    int probesMade = 0;
    for (;;) {
        probes.push_back(Counting("probe", 1, &probesMade));
        AudioClip::SynthesiseAhead({probes.back()});
        if (!probes.back()->synthesised()) break;
        std::this_thread::yield();
    }
    EXPECT_FALSE(a->ready());
    release.set_value();
    ending.join();
    EXPECT_TRUE(a->ready());
    EXPECT_EQ(madeA, 1);
    EXPECT_TRUE(b->ready());  // handed back, not made
    EXPECT_EQ(madeB, 0);
    ASSERT_NE(b->Sampled(), nullptr);
    EXPECT_EQ(b->Sampled()->front(), 4);
    EXPECT_EQ(madeB, 1);
    EXPECT_EQ(a->Sampled()->front(), 3);
    EXPECT_EQ(madeA, 1);
}

}  // namespace
