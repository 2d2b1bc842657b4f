#pragma once
// Pictures and sounds as the engine holds them: plain pixel and sample buffers that any backend
// can upload or mix. Procedural art and decoded files both end up here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    // Packed 0xRRGGBBAA (red in the high byte), row 0 at the top, for a texture made with its
    // pixels. One made on first use keeps them with its painting: read them through `Pixels()`.
    std::vector<uint32_t> pixels;
    struct Painting;  // how the pixels are made, and once made, the pixels
    std::shared_ptr<Painting> painting;

    // Painted now if not yet (or waited for, while the painter thread is at it); the same
    // pixels whichever thread paints them. Safe from any thread.
    const std::vector<uint32_t>& Pixels() const;
    bool made() const;

    // A texture of a known size whose pixels are made only when something first needs them
    // (a draw, a sound device...), so a run that never shows it never pays for it. Paintings
    // run one at a time, under one lock, on whichever thread asks first: one may read other
    // textures (through `Pixels()`) and the fonts, and nothing else the main thread changes.
    // A painting `alone` uses none of that (no fonts, no state shared with other paintings, no
    // other texture): it runs outside the lock, so a frame that needs it never waits for the
    // painter's other work, and where two threads paint it at once the first to finish gives
    // the pixels (the same either way).
    static std::shared_ptr<const Texture> OnFirstUse(std::string name, int width, int height,
                                                     std::function<std::vector<uint32_t>()> make,
                                                     bool alone = false);

    // Hands these textures to the painter thread, in this order, so that a frame finds them
    // painted rather than painting them itself: after what it has already, or `first`, before
    // it (what a screen shown now may bring up). Textures painted already, made with their
    // pixels, or gone by their turn are passed over. With no `Painter` running (a headless run),
    // nothing is done: each is painted on first use as before.
    static void PaintAhead(const std::vector<std::shared_ptr<const Texture>>& textures,
                           bool first = false);
};

// The painter thread: paints the textures handed to `Texture::PaintAhead` and runs the jobs
// posted to it. The engine's Runtime (engine/Runtime.h) starts it and joins it; its end waits
// for the painting under way only, and what is still queued is painted on first use.
class Painter {
public:
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    // Whether the painter has nothing queued or under way (tests, benchmarks).
    static bool Idle();
    // Whether a painter takes work now.
    static bool Running();
    // Runs `job` on the painter thread before anything queued; false (and nothing run) when no
    // painter is running. A job still queued when the painter stops is dropped, so it must own
    // or share what it uses.
    static bool Post(std::function<void()> job);

    struct State;

private:
    friend class Runtime;
    Painter();
    std::unique_ptr<State> state_;
};

struct Sprite {
    std::string name;
    std::shared_ptr<const Texture> texture;
    Rect rect;  // the part of the texture this sprite shows, in texture pixels, rows from the top

    static std::shared_ptr<const Sprite> FromTexture(std::shared_ptr<const Texture> texture) {
        auto s = std::make_shared<Sprite>();
        s->name = texture->name;
        s->rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
        s->texture = std::move(texture);
        return s;
    }
};

class AudioClip {
public:
    using Samples = std::shared_ptr<const std::vector<int16_t>>;
    std::string name;
    float length = 0;  // seconds
    int sampleRate = 44100;
    int channels = 1;
    struct Ahead;  // a synthesis under way on another thread
    mutable std::shared_ptr<Ahead> ahead;
    // Interleaved; empty for a silent clip. A clip made on first use has none until
    // `Sampled()` is first asked for (a device that really plays it); readers ask through it.
    mutable Samples samples;
    mutable std::function<Samples()> synthesise;

    // Made now if made on first play; one being made ahead is waited for.
    const Samples& Sampled() const;
    // Made, or on its way.
    bool synthesised() const { return !synthesise; }
    // False while it is still being made ahead (Sampled() would wait for it).
    bool ready() const;

    // Hands these clips to the sound maker, which synthesises them one after another on its
    // thread, so that a first play finds them made (or waits only for the rest of one), rather
    // than stopping a frame. Clips made already are left as they are. With no sound maker
    // running, nothing is done: each is made on its first play.
    static void SynthesiseAhead(const std::vector<std::shared_ptr<const AudioClip>>& clips);

    // A clip of a known length and format made when first played on a real device: a run with
    // no sound never synthesises it.
    static std::shared_ptr<const AudioClip> OnFirstPlay(std::string name, float seconds,
                                                        int sampleRate, int channels,
                                                        std::function<Samples()> make) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->length = seconds;
        c->sampleRate = sampleRate;
        c->channels = channels;
        c->synthesise = std::move(make);
        return c;
    }

    static std::shared_ptr<const AudioClip> Silent(std::string name, float seconds) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->length = seconds;
        return c;
    }
};

// The sound maker's thread, started and joined by the engine's Runtime: synthesises the clips
// handed to `AudioClip::SynthesiseAhead`. Its end waits for the clip under way only; the clips
// still queued are made on their first play (a game that quits does not wait for sounds it will
// never play).
class SoundMaker {
public:
    ~SoundMaker();
    SoundMaker(const SoundMaker&) = delete;
    SoundMaker& operator=(const SoundMaker&) = delete;

    struct State;

private:
    friend class Runtime;
    SoundMaker();
    std::unique_ptr<State> state_;
};

}  // namespace engine
