#include "engine/widgets/VideoPlayer.h"

#include "engine/FileIO.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/widgets/AudioSource.h"
#include "engine/widgets/Image.h"

namespace engine {

namespace {
std::optional<double> ProbeFile(const std::string& url) {
    std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
    if (!fileio::Exists(path) || fileio::IsDirectory(path)) return std::nullopt;
    auto bytes = fileio::ReadAll(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    return 0.0;  // the file is there; its length is unknown without a decoder
}

VideoPlayer::MediaProbe& Probe() {
    static VideoPlayer::MediaProbe probe = ProbeFile;
    return probe;
}
}  // namespace

void VideoPlayer::SetMediaProbe(MediaProbe probe) { Probe() = probe ? std::move(probe) : ProbeFile; }

VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : ComponentOf<VideoPlayer>(o), FrameTicked(o), url(o.url), targetImage(o.targetImage), isLooping(o.isLooping),
      playOnAwake(o.playOnAwake), audio_(o.audio_) {}

void VideoPlayer::Awake() {
    Engine::Current().AddTicked(this, handle());
    if (playOnAwake) Play();
}

void VideoPlayer::Prepare() {
    if (phase_ == Phase::Preparing || phase_ == Phase::Ready) return;
    phase_ = Phase::Preparing;
}

void VideoPlayer::Play() {
    if (prepared_) {
        playing_ = true;
        if (AudioSource* a = audio_.get(); a && audioEnabled_ && !a->isPlaying()) a->Play();
        return;
    }
    playWhenPrepared_ = true;
    Prepare();
}

void VideoPlayer::Stop() {
    playing_ = false;
    playWhenPrepared_ = false;
    time_ = 0;
    if (AudioSource* a = audio_.get()) a->Stop();
}

void VideoPlayer::EnableAudioTrack(int track, bool enabled) {
    if (track == 0) audioEnabled_ = enabled;
}

void VideoPlayer::SetTargetAudioSource(int track, AudioSource* source) {
    if (track == 0) audio_ = source;
}

AudioSource* VideoPlayer::targetAudioSource() const { return audio_.get(); }

void VideoPlayer::Tick(float dt) {
    if (phase_ == Phase::Preparing) {
        std::optional<double> length = Probe()(url);
        if (!length) {
            phase_ = Phase::Failed;
            Log::Error("VideoPlayer cannot play url : " + url);
            errorReceived(*this, "cannot open " + url);
            return;
        }
        phase_ = Phase::Ready;
        prepared_ = true;
        length_ = *length;
        prepareCompleted(*this);
        if (playWhenPrepared_) Play();
        return;
    }
    if (!playing_) return;
    time_ += dt;
    if (length_ > 0 && time_ >= length_) {
        if (isLooping) {
            time_ -= length_;
        } else {
            playing_ = false;
        }
        loopPointReached(*this);
    }
}

void VideoPlayer::RemapRefs(const CloneMap& map) {
    map.Remap(audio_);
    map.Remap(targetImage);
}

}  // namespace engine
