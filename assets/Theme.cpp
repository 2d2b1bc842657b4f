#include "assets/Theme.h"

#include <string>

namespace theme {

namespace {
uint32_t Pack(engine::Color c) {
    auto ch = [](float v) { return static_cast<uint32_t>(engine::Clamp01(v) * 255 + 0.5f); };
    return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

// A plain card-sized picture of one colour with a border, until the painted art arrives.
std::shared_ptr<const engine::Sprite> Plain(const std::string& name, engine::Color fill,
                                            engine::Color border) {
    auto t = std::make_shared<engine::Texture>();
    t->name = name;
    t->width = 24;
    t->height = 34;
    t->pixels.assign(static_cast<size_t>(t->width * t->height), Pack(fill));
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x)
            if (x == 0 || y == 0 || x == t->width - 1 || y == t->height - 1)
                t->pixels[static_cast<size_t>(y * t->width + x)] = Pack(border);
    return engine::Sprite::FromTexture(t);
}
}  // namespace

const SpriteList& CardFaces() {
    static const SpriteList faces = [] {
        SpriteList list;
        for (int i = 0; i < 52; ++i) {
            bool red = i / 13 == 1 || i / 13 == 2;
            list.push_back(Plain("face" + std::to_string(i), {0.98f, 0.97f, 0.94f, 1},
                                 red ? engine::Color{0.8f, 0.1f, 0.1f, 1} : engine::Color::Black()));
        }
        return list;
    }();
    return faces;
}

const SpriteList& CardBacks() {
    static const SpriteList backs = {Plain("back0", {0.15f, 0.25f, 0.6f, 1}, engine::Color::White()),
                                     Plain("back1", {0.6f, 0.1f, 0.15f, 1}, engine::Color::White())};
    return backs;
}

const SpriteList& Backgrounds() {
    static const SpriteList walls = {Plain("wall0", kTable, kTable),
                                     Plain("wall1", {0.2f, 0.1f, 0.3f, 1}, {0.2f, 0.1f, 0.3f, 1})};
    return walls;
}

const ClipList& EffectClips() {
    static const ClipList clips = [] {
        const float lengths[8] = {0.2f, 0.25f, 0.8f, 0.6f, 0.5f, 1.5f, 1.2f, 0.7f};
        ClipList list;
        for (int i = 0; i < 8; ++i)
            list.push_back(engine::AudioClip::Silent("sfx" + std::to_string(i), lengths[i]));
        return list;
    }();
    return clips;
}

std::shared_ptr<const engine::AudioClip> MusicClip() {
    static auto clip = engine::AudioClip::Silent("table music", 32);
    return clip;
}

std::shared_ptr<const engine::AudioClip> ClickClip() {
    static auto clip = engine::AudioClip::Silent("click", 0.08f);
    return clip;
}

std::shared_ptr<const engine::AudioClip> ScoreClip() {
    static auto clip = engine::AudioClip::Silent("score", 1.0f);
    return clip;
}

}  // namespace theme
