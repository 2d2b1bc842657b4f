// The tutorial video's costs per picture at its size (540 x 960): decoding one (the player's
// worker), uploading one to the software renderer (the frame loop, once per new picture), and
// encoding one (the recorder).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "engine/media/MediaReader.h"
#include "engine/media/MediaWriter.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/sdl/TextureCache.h"

namespace {

// Picture() makes the test pictures for everything here. The decode and upload benchmarks read the
// one clip that Clip() writes on its first call, while the encode benchmark feeds a writer and
// file of its own. They all share one layout: kWidth * kHeight packed pixels, rows kWidth * 4
// bytes apart.
constexpr int kWidth = 540, kHeight = 960, kFrames = 60;

// A picture with detail that moves, so the encoder has real work (0xAARRGGBB).
std::vector<uint32_t> Picture(int frame) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Kept to one byte, so the slope wraps: x = 100, y = 10, frame = 2 gives 364, which
            // becomes 108.
            const auto v = static_cast<uint32_t>((x * 3 + y * 5 + frame * 7) & 0xFF);
            // Green changes every 64 columns and its edge moves left one column a frame: x = 60 is
            // 0x20 at frame 3 and 0xC0 at frame 4.
            pixels[static_cast<size_t>(y) * kWidth + x] =
                0xFF000000u | (v << 16) | (((x + frame) & 0x40 ? 0xC0u : 0x20u) << 8) | (y & 0xFF);
        }
    return pixels;
}

std::unique_ptr<engine::media::MediaWriter> Writer(const std::string& path) {
    std::string error;
    auto writer = engine::media::MediaWriter::Create(path, {kWidth, kHeight, 30, 26}, &error);
    // Callers use the writer without checking it, so a failed create ends the run here.
    if (!writer) std::abort();
    return writer;
}

// This run's folder, removed at its end.
const bench::BenchFolder& Folder() {
    static const bench::BenchFolder folder("video");
    return folder;
}

// Two seconds of such pictures, written once.
const std::string& Clip() {
    static const std::string path = [] {
        std::string p = Folder() / "clip.mp4";
        auto writer = Writer(p);
        std::string error;
        std::vector<int16_t> silence(1470 * 2, 0);
        for (int f = 0; f < kFrames; ++f) {
            writer->AddFrame(Picture(f).data(), kWidth, kHeight, kWidth * 4, &error);
            writer->AddAudio(silence.data(), 1470, &error);
        }
        writer->Finish(&error);
        return p;
    }();
    return path;
}

void BM_VideoDecodePicture(benchmark::State& state) {
    std::string error;
    auto reader = engine::media::MediaReader::Open(Clip(), &error);
    for (auto _ : state) {
        auto frame = reader->NextFrame(&error);
        // The clip has run out: reopening it is not timed, but the retry is, so the pass still
        // covers a decoded picture.
        if (!frame) {
            state.PauseTiming();
            reader = engine::media::MediaReader::Open(Clip(), &error);
            state.ResumeTiming();
            frame = reader->NextFrame(&error);
        }
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_VideoDecodePicture)->Unit(benchmark::kMillisecond);

void BM_VideoPictureUpload(benchmark::State& state) {
    // Declared before the renderer that draws into it, so it is destroyed after it.
    engine::sdl::SurfacePtr target(
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, engine::sdl::kRenderPixelFormat));
    engine::sdl::RendererPtr renderer(SDL_CreateSoftwareRenderer(target.get()));
    engine::sdl::TextureCache cache(renderer.get());
    std::string error;
    auto reader = engine::media::MediaReader::Open(Clip(), &error);
    // Decoded once before the loop, which keeps decoding out of the upload time.
    auto frame = reader->NextFrame(&error);
    for (auto _ : state) {
        // A new picture is a new texture, as the player makes it.
        auto texture = std::make_shared<engine::Texture>();
        texture->width = frame->width;
        texture->height = frame->height;
        texture->pixels = frame->pixels;
        benchmark::DoNotOptimize(cache.Get(texture));
        state.PauseTiming();
        // Let go before the purge, so this loop no longer holds the texture when the cache looks
        // for expired ones.
        texture.reset();
        cache.PurgeExpired();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VideoPictureUpload)->Unit(benchmark::kMillisecond);

void BM_VideoEncodePicture(benchmark::State& state) {
    const std::string path = Folder() / "out.mp4";
    auto writer = Writer(path);
    std::vector<std::vector<uint32_t>> pictures;
    for (int f = 0; f < 8; ++f) pictures.push_back(Picture(f));
    std::string error;
    size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(writer->AddFrame(pictures[k++ % pictures.size()].data(), kWidth,
                                                  kHeight, kWidth * 4, &error));
    writer->Finish(&error);
    std::filesystem::remove(path);
}
BENCHMARK(BM_VideoEncodePicture)->Unit(benchmark::kMillisecond);

}  // namespace
