#pragma once
// Writes an MP4 file with FFmpeg: H.264 pictures (libx264) and AAC sound (FFmpeg's own
// encoder), the index first so the file plays while it downloads. The file is written under a
// hidden name beside its place and renamed into place by Finish: an interrupted recording never
// leaves a half video where it would be served.
#include <cstdint>
#include <memory>
#include <string>

namespace engine::media {

struct WriterSettings {
    int width = 540;
    int height = 960;
    int frameRate = 30;
    int quality = 26;  // x264's constant rate factor: lower is better and larger
};

class MediaWriter {
public:
    // Nothing, and the reason, when the size is odd or out of bounds or the file or an encoder
    // cannot be opened.
    static std::unique_ptr<MediaWriter> Create(const std::string& path, WriterSettings settings,
                                               std::string* error);
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // One picture, the next in time: packed 32-bit 0xAARRGGBB pixels (the renderer's surfaces),
    // `pitch` bytes a row, scaled to the video's size.
    bool AddFrame(const void* pixels, int width, int height, int pitch, std::string* error);
    // Interleaved stereo 16-bit samples at 44100 Hz, the next in time.
    bool AddAudio(const int16_t* samples, size_t frames, std::string* error);
    // Ends both tracks, writes the index, and puts the file in place.
    bool Finish(std::string* error);
    int64_t framesWritten() const;

private:
    struct Impl;
    explicit MediaWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::media
