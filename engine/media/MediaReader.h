#pragma once
// Reads an MP4 file (H.264 pictures, AAC or MP3 sound) with FFmpeg. The file is untrusted: only
// the MP4 family of containers and these codecs are opened, its size, picture size, length and
// sound format are bounded, and a file shorter than its own index says (cut off in a download)
// is refused before anything plays.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::media {

inline constexpr int64_t kMaxFileBytes = 64ll << 20;
inline constexpr int kMaxSide = 2048;
inline constexpr double kMaxSeconds = 600;
inline constexpr int kSampleRate = 44100;  // the sound comes out at this rate, in stereo

struct VideoFrame {
    double time = 0;  // seconds from the start of the video
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // packed 0xRRGGBBAA, row 0 at the top (the engine's textures)
};

class MediaReader {
public:
    // Nothing (and the reason) when the file is missing, too large, not an MP4, without a
    // picture track, of an unsupported codec or bounds, or cut off.
    static std::unique_ptr<MediaReader> Open(const std::string& path, std::string* error);
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    int width() const;
    int height() const;
    double length() const;     // seconds, as the file says
    double frameRate() const;  // frames per second, as the file says (0 when it does not)
    bool hasAudio() const;

    // The next picture in display order; nothing at the end of the pictures, or when the data
    // cannot be decoded (then `error` says why; it stays empty at a clean end).
    std::optional<VideoFrame> NextFrame(std::string* error);

    // The whole first sound track as interleaved stereo 16-bit samples at kSampleRate (read
    // through a second handle on the file, so pictures and sound do not wait for each other).
    // Nothing, and the reason, when there is none or it cannot be decoded.
    std::optional<std::vector<int16_t>> ReadAudio(std::string* error) const;

private:
    struct Impl;
    explicit MediaReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::media
