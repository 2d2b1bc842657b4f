#include "app/MatchRecorder.h"

#include <cmath>
#include <stdexcept>

#include "app/HeadlessSession.h"

namespace app {

MatchRecorder::MatchRecorder(HeadlessSession& session, const std::string& path,
                             engine::media::WriterSettings settings, double seconds)
    : session_(session),
      path_(path),
      settings_(settings),
      totalFrames_(std::lround(seconds * settings.frameRate)),
      sound_([&session] { return session.engine().time(); }, session.engine().time()) {
    std::string error;
    writer_ = engine::media::MediaWriter::Create(path, settings, &error);
    if (!writer_) throw std::runtime_error("record " + path + ": " + error);
    session_.backend().SetAudioDevice(&sound_);
    session_.backend().SetScreenSize(
        {static_cast<float>(settings.width), static_cast<float>(settings.height)});
    session_.Frame();  // the canvas takes the new size in a frame, before anything is pressed
}

MatchRecorder::~MatchRecorder() {
    session_.backend().SetAfterFrame(nullptr);
    session_.backend().SetAudioDevice(nullptr);
}

void MatchRecorder::Start() {
    start_ = session_.engine().time();
    sound_.MixUntil(start_);  // what sounded before the start is not on the track
    started_ = true;
    session_.backend().SetAfterFrame([this] { AfterFrame(); });
    AfterFrame();
}

bool MatchRecorder::full() const {
    return writer_->framesWritten() >= totalFrames_;
}

void MatchRecorder::AfterFrame() {
    if (!error_.empty() || full()) return;
    const double now = session_.engine().time();
    // A picture for every 1/30 s the game has reached (the same one again after a long frame).
    while (!full() &&
           start_ + static_cast<double>(writer_->framesWritten()) / settings_.frameRate <=
               now + 1e-9) {
        const SDL_Surface* frame = renderer_.Render(session_.engine(), &error_);
        if (!frame) return;
        if (!writer_->AddFrame(frame->pixels, frame->w, frame->h, frame->pitch, &error_)) return;
    }
    const double end = start_ + static_cast<double>(writer_->framesWritten()) / settings_.frameRate;
    const std::vector<int16_t> samples = sound_.MixUntil(std::min(now, end));
    writer_->AddAudio(samples.data(), samples.size() / 2, &error_);
}

void MatchRecorder::Finish() {
    session_.backend().SetAfterFrame(nullptr);
    if (error_.empty() && started_) {
        // The sound runs to the end of the last picture.
        const double end =
            start_ + static_cast<double>(writer_->framesWritten()) / settings_.frameRate;
        const std::vector<int16_t> samples = sound_.MixUntil(end);
        writer_->AddAudio(samples.data(), samples.size() / 2, &error_);
    }
    if (error_.empty()) writer_->Finish(&error_);
    if (!error_.empty()) throw std::runtime_error("record " + path_ + ": " + error_);
}

}  // namespace app
