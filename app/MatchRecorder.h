#pragma once
// Records what a headless session shows and sounds to an MP4 video: every 1/30 s of game time
// the off-screen renderer draws the frame and the encoder takes it, and the sound the game
// plays is mixed on the game's clock into the video's sound track. Ours is the tutorial video.
#include <memory>
#include <string>

#include "engine/media/MediaWriter.h"
#include "engine/media/MixdownAudioDevice.h"
#include "engine/sdl/Offscreen.h"

namespace app {

class HeadlessSession;

class MatchRecorder {
public:
    // Takes over the session's sound at once (so nothing played from now on is missed) and
    // its screen size (the video's). Throws std::runtime_error when the file cannot be made.
    MatchRecorder(HeadlessSession& session, const std::string& path,
                  engine::media::WriterSettings settings, double seconds);
    ~MatchRecorder();
    MatchRecorder(const MatchRecorder&) = delete;
    MatchRecorder& operator=(const MatchRecorder&) = delete;

    // Pictures and sound are taken from now on, after every frame, up to the length.
    void Start();
    bool full() const;
    // Ends the video (shorter when the match ended first) and puts it in place; throws
    // std::runtime_error when it cannot be written.
    void Finish();

private:
    void AfterFrame();

    HeadlessSession& session_;
    std::string path_;
    engine::media::WriterSettings settings_;
    long totalFrames_;
    std::unique_ptr<engine::media::MediaWriter> writer_;
    engine::media::MixdownAudioDevice sound_;
    engine::sdl::OffscreenRenderer renderer_;
    double start_ = 0;
    bool started_ = false;
    std::string error_;
};

}  // namespace app
