/*
 * Checks the synthesised effects and the music by measuring their samples: length, loudness, how
 * they start and end, and whether two makings agree. A clip knows its length from the start, but
 * its samples are made on demand, so Sampled() is called before `samples` is read. Effects must
 * begin and end near silence, while the music must join its own start, so each has its own test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "assets/Music.h"
#include "assets/SoundEffects.h"
#include "assets/Theme.h"

namespace {

// The largest 16-bit sample. The limits below are shares of it: a quarter is 8191, 96 hundredths
// are 31456 and one hundredth is 327.
constexpr int kFullScale = 32767;

struct Expected {
    const char* what;
    std::function<theme::ClipPtr()> clip;
    float minSeconds, maxSeconds;
};

// The greatest distance from zero, or 0 for no samples. It works in int because -32768 has no
// positive counterpart in 16 bits.
int Peak(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

// at() throws on an index past the end, so a list that is too short fails the test instead of
// reading beyond it.
theme::ClipPtr Effect(size_t i) {
    return theme::EffectClips().at(i);
}

}  // namespace

// Each effect is as long as it sounds (the game drops its source after the clip's length),
// loud enough to hear, never clipped, and starts and ends at silence so it cannot click.
TEST(Sounds, EffectsHaveTheirLengthsAreAudibleUnclippedAndStartAndEndSilent) {
    // The table below names effects by their place in this list, so a changed order or count has
    // to be matched there.
    ASSERT_EQ(theme::EffectClips().size(), 8u);
    const Expected effects[] = {
        {"new card", [] { return Effect(0); }, 0.1f, 0.3f},
        {"card to column", [] { return Effect(1); }, 0.1f, 0.35f},
        {"score 21", [] { return Effect(2); }, 0.6f, 1.2f},
        {"oops", [] { return Effect(3); }, 0.4f, 0.8f},
        {"stay", [] { return Effect(4); }, 0.15f, 0.5f},
        {"game complete", [] { return Effect(5); }, 1.0f, 2.5f},
        {"time's up", [] { return Effect(6); }, 0.6f, 1.5f},
        {"streak", [] { return Effect(7); }, 0.4f, 0.9f},
        {"click", theme::ClickClip, 0.02f, 0.1f},
        {"score roll", theme::ScoreClip, 0.8f, 2.0f},
        {"high score", theme::HighScoreClip, 0.8f, 2.0f},
    };
    for (const Expected& e : effects) {
        SCOPED_TRACE(e.what);
        const theme::ClipPtr clip = e.clip();
        ASSERT_TRUE(clip);
        const float lengthBefore = clip->length;  // known before anything is synthesised
        ASSERT_TRUE(clip->Sampled());
        const std::vector<int16_t>& s = *clip->samples;
        EXPECT_EQ(clip->length, lengthBefore);
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_EQ(clip->channels, 1);
        ASSERT_FALSE(s.empty());
        // The tolerance is about four samples at 44100 a second.
        EXPECT_NEAR(clip->length, static_cast<float>(s.size()) / 44100, 1e-4);
        EXPECT_GE(clip->length, e.minSeconds);
        EXPECT_LE(clip->length, e.maxSeconds);
        EXPECT_GT(Peak(s), kFullScale / 4);
        EXPECT_LT(Peak(s), kFullScale * 96 / 100);
        EXPECT_LT(std::abs(s.front()), kFullScale / 100);
        EXPECT_LT(std::abs(s.back()), kFullScale / 100);
    }
}

// The music loops: its last sample runs into its first as smoothly as any two neighbours do,
// and its start is not a fade from silence.
TEST(Sounds, TheMusicIsASoftLoopWhoseEndsMeet) {
    const theme::ClipPtr music = theme::MusicClip();
    ASSERT_TRUE(music && music->Sampled());
    const std::vector<int16_t>& s = *music->samples;
    EXPECT_EQ(music->sampleRate, 44100);
    EXPECT_EQ(music->channels, 1);
    EXPECT_GE(music->length, 8.0f);
    EXPECT_LE(music->length, 16.0f);
    EXPECT_NEAR(music->length, static_cast<float>(s.size()) / 44100, 1e-4);
    EXPECT_GT(Peak(s), kFullScale / 4);
    EXPECT_LT(Peak(s), kFullScale * 96 / 100);

    // `step` becomes the average jump between neighbouring samples, over one pair fewer than there
    // are samples; `energy` sums the squares for the overall loudness.
    double step = 0, energy = 0;
    for (size_t i = 1; i < s.size(); ++i) step += std::abs(s[i] - s[i - 1]);
    for (int16_t v : s) energy += static_cast<double>(v) * v;
    step /= static_cast<double>(s.size() - 1);
    const double rms = std::sqrt(energy / static_cast<double>(s.size()));
    EXPECT_LT(rms, kFullScale * 0.25);  // soft, under the effects
    // The jump from the last sample back to the first may be four times the average, plus 16 so
    // that very quiet neighbours do not make the limit too strict: an average of 100 allows 416.
    EXPECT_LE(std::abs(s.back() - s.front()), 4 * step + 16);

    double opening = 0;
    // The first 2205 samples are a twentieth of a second at 44100 a second.
    for (size_t i = 0; i < 2205; ++i) opening += static_cast<double>(s[i]) * s[i];
    EXPECT_GT(std::sqrt(opening / 2205), rms * 0.05);
}

TEST(Sounds, AreTheSameOnEveryRun) {
    const std::pair<const char*, std::function<theme::ClipPtr()>> clips[] = {
        {"card flick", sound::CardFlick},
        {"card thud", sound::CardThud},
        {"oops", sound::Oops},
        {"fanfare", sound::Fanfare},
        {"buzzer", sound::Buzzer},
        {"music", sound::TableMusic},
    };
    for (const auto& [what, make] : clips) {
        SCOPED_TRACE(what);
        // Calls `make` twice and compares the samples by value, so the two results must agree in
        // length and in each sample.
        EXPECT_EQ(*make()->Sampled(), *make()->Sampled());
    }
}
