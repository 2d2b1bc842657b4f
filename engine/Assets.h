#pragma once
// Pictures and sounds as the engine holds them: plain pixel and sample buffers that any backend
// can upload or mix. Procedural art and decoded files both end up here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    // Packed 0xRRGGBBAA (red in the high byte), row 0 at the top.
    std::vector<uint32_t> pixels;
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
    std::string name;
    float length = 0;  // seconds
    int sampleRate = 44100;
    int channels = 1;
    std::shared_ptr<const std::vector<int16_t>> samples;  // interleaved; empty for a silent clip

    static std::shared_ptr<const AudioClip> Silent(std::string name, float seconds) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->length = seconds;
        return c;
    }
};

}  // namespace engine
