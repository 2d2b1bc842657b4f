#pragma once
// A small MP4 video made with the game's own writer, for the player's tests: a white bar that
// moves right one step a frame over a dark ground, and a steady 440 Hz tone.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/media/MediaWriter.h"

namespace harness {

inline constexpr int kSmallVideoWidth = 160, kSmallVideoHeight = 96, kSmallVideoRate = 30;

inline void WriteSmallVideo(const std::string& path, int frames) {
    std::string error;
    auto writer = engine::media::MediaWriter::Create(
        path, {kSmallVideoWidth, kSmallVideoHeight, kSmallVideoRate, 23}, &error);
    if (!writer) throw std::runtime_error(error);
    std::vector<uint32_t> pixels(kSmallVideoWidth * kSmallVideoHeight);
    const int samplesPerFrame = 44100 / kSmallVideoRate;
    std::vector<int16_t> tone(static_cast<size_t>(samplesPerFrame) * 2);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < kSmallVideoHeight; ++y)
            for (int x = 0; x < kSmallVideoWidth; ++x)
                pixels[static_cast<size_t>(y * kSmallVideoWidth + x)] =
                    (x / 8 == f % (kSmallVideoWidth / 8)) ? 0xFFFFFFFFu : 0xFF202040u;
        for (int i = 0; i < samplesPerFrame; ++i) {
            const double t = static_cast<double>(f * samplesPerFrame + i) / 44100;
            const auto v = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * t));
            tone[static_cast<size_t>(i) * 2] = tone[static_cast<size_t>(i) * 2 + 1] = v;
        }
        if (!writer->AddFrame(pixels.data(), kSmallVideoWidth, kSmallVideoHeight,
                              kSmallVideoWidth * 4, &error) ||
            !writer->AddAudio(tone.data(), static_cast<size_t>(samplesPerFrame), &error))
            throw std::runtime_error(error);
    }
    if (!writer->Finish(&error)) throw std::runtime_error(error);
}

}  // namespace harness
