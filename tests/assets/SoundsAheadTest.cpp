// Sounds synthesised ahead on a worker are the sounds a first play would have made, and a play
// that comes before the worker is done waits for its clip.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "assets/Music.h"
#include "engine/Assets.h"

namespace {

using engine::AudioClip;

std::shared_ptr<const AudioClip> Counting(const char* name, int16_t value, int* made) {
    return AudioClip::OnFirstPlay(name, 1, 1000, 1, [value, made] {
        ++*made;
        return std::make_shared<const std::vector<int16_t>>(1000, value);
    });
}

TEST(SoundsAhead, EachClipIsMadeOnceOnTheWorkerAndAPlayWaitsForIt) {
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
    auto ahead = sound::TableMusic(), played = sound::TableMusic();
    AudioClip::SynthesiseAhead({ahead});
    ASSERT_NE(played->Sampled(), nullptr);
    ASSERT_NE(ahead->Sampled(), nullptr);
    EXPECT_EQ(ahead->Sampled()->size(), played->Sampled()->size());
    EXPECT_TRUE(*ahead->Sampled() == *played->Sampled());
}

}  // namespace
