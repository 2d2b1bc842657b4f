#include "engine/widgets/VideoPlayer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/media/MediaReader.h"
#include "engine/widgets/AudioSource.h"
#include "engine/widgets/Image.h"

namespace engine {

namespace {
constexpr size_t kPicturesAhead = 4;  // decoded and waiting: at most 4 x 16 MB

std::string PathOf(const std::string& url) {
    // Searching from position 0 backwards tests the prefix alone; other strings go to the reader
    // unchanged.
    return url.rfind("file://", 0) == 0 ? url.substr(7) : url;
}
}  // namespace

// What the worker shares with the player. The worker holds it too, so a player destroyed while
// the worker finishes a picture leaves it nothing dangling.
struct VideoPlayer::Decoding {
    std::mutex mutex;  // guards everything below that the worker and the player share
    std::condition_variable changed;
    bool opened = false;  // the outcome of opening is known
    std::string error;    // why it cannot play; empty when it can
    int width = 0, height = 0;
    double length = 0, frameRate = 0;
    std::shared_ptr<const AudioClip> audio;
    std::deque<media::VideoFrame> pictures;
    bool finished = false;  // no more pictures come
    bool stop = false;
    std::vector<std::string> warnings;  // for the log, which only the main thread writes
    std::thread worker;

    void Warn(std::string text) {
        std::lock_guard lock(mutex);
        warnings.push_back(std::move(text));
    }

    // The worker's whole life. It announces the outcome only after the first picture and the sound
    // are decoded, so a file that opens but has no picture counts as failed. Decoding happens
    // outside the lock, which keeps the main thread from waiting on it.
    void Run(const std::string& path) {
        std::string why;
        std::unique_ptr<media::MediaReader> reader = media::MediaReader::Open(path, &why);
        std::optional<media::VideoFrame> first;
        if (reader) {
            first = reader->NextFrame(&why);
            if (!first && why.empty()) why = "it has no picture";
        }
        std::shared_ptr<AudioClip> clip;
        if (first && reader->hasAudio()) {
            std::string soundError;
            if (auto samples = reader->ReadAudio(&soundError)) {
                clip = std::make_shared<AudioClip>();
                clip->name = path;
                clip->sampleRate = media::kSampleRate;
                clip->channels = 2;
                // Two channels are interleaved, so 960 samples are 480 moments of sound.
                clip->length = static_cast<float>(samples->size() / 2) / media::kSampleRate;
                clip->samples = std::make_shared<const std::vector<int16_t>>(std::move(*samples));
            } else {
                Warn("The video " + path + " plays without sound: " + soundError);
            }
        }
        {
            std::lock_guard lock(mutex);
            opened = true;
            if (!first) {
                error = why;
                finished = true;
            } else {
                width = reader->width();
                height = reader->height();
                length = reader->length();
                frameRate = reader->frameRate();
                audio = std::move(clip);
                pictures.push_back(std::move(*first));
            }
        }
        changed.notify_all();
        if (!first) return;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                // Sleeps while the queue is full, until ShowDuePictures takes a picture or
                // StopDecoding asks for the end.
                changed.wait(lock, [&] { return stop || pictures.size() < kPicturesAhead; });
                if (stop) break;
            }
            std::optional<media::VideoFrame> next = reader->NextFrame(&why);
            // No picture and no reason is the normal end. Warn takes the mutex itself, so it has
            // to run before the lock below or the worker would block on itself.
            if (!next && !why.empty()) Warn("The video " + path + " stops early: " + why);
            std::lock_guard lock(mutex);
            if (!next) break;
            pictures.push_back(std::move(*next));
            changed.notify_all();
        }
        std::lock_guard lock(mutex);
        // Also reached after a stop or an early end; a headless wait for pictures relies on it to
        // return.
        finished = true;
        changed.notify_all();
    }
};

VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : ComponentOf<VideoPlayer>(o),
      FrameTicked(o),
      url(o.url),
      targetImage(o.targetImage),
      isLooping(o.isLooping),
      playOnAwake(o.playOnAwake),
      audioEnabled_(o.audioEnabled_),
      audio_(o.audio_) {}

// Joins the worker, since destroying a thread that is still joinable ends the program.
VideoPlayer::~VideoPlayer() {
    StopDecoding();
}

void VideoPlayer::Awake() {
    Engine::Current().AddTicked(this, handle());
    if (playOnAwake) Play();
}

// Begins again at the first picture of url and leaves the phase alone, so a rewind does not count
// as a new preparation. A shownTime_ of -1 means this run has shown nothing yet.
void VideoPlayer::StartDecoding() {
    StopDecoding();
    decoding_ = std::make_shared<Decoding>();
    decoding_->worker = std::thread([d = decoding_, path = PathOf(url)] { d->Run(path); });
    shownTime_ = -1;
}

void VideoPlayer::StopDecoding() {
    if (!decoding_) return;
    {
        std::lock_guard lock(decoding_->mutex);
        // Set under the lock so that it cannot slip in between the worker's check and its sleep,
        // which would lose the wake-up and hang the join.
        decoding_->stop = true;
    }
    decoding_->changed.notify_all();
    // The worker stops after the picture it is on: a few milliseconds at most.
    if (decoding_->worker.joinable()) decoding_->worker.join();
    decoding_.reset();
}

void VideoPlayer::Prepare() {
    // From idle or after a failure, a call starts afresh.
    if (phase_ == Phase::Preparing || phase_ == Phase::Ready) return;
    phase_ = Phase::Preparing;
    StartDecoding();
}

void VideoPlayer::Play() {
    if (prepared_) {
        playing_ = true;
        AudioSource* a = audio_.get();
        if (a && audioEnabled_ && audioClip_) {
            if (a->clip != audioClip_ || !a->isPlaying()) {
                // A time above 0 on a silent source means it was paused midway. One that was
                // stopped or ran out is back at 0 and starts over.
                if (a->clip == audioClip_ && a->time() > 0) {
                    a->UnPause();
                } else {
                    a->clip = audioClip_;
                    a->Play();
                }
            }
        }
        return;
    }
    playWhenPrepared_ = true;
    Prepare();
}

void VideoPlayer::Pause() {
    playing_ = false;
    // The source may have been given another clip since; that one plays on.
    if (AudioSource* a = audio_.get(); a && a->clip == audioClip_) a->Pause();
}

void VideoPlayer::Stop() {
    playing_ = false;
    playWhenPrepared_ = false;
    // Dropping the prepared state makes the next Play open the file again.
    prepared_ = false;
    phase_ = Phase::Idle;
    time_ = 0;
    StopDecoding();
    if (AudioSource* a = audio_.get()) a->Stop();
}

void VideoPlayer::SetTime(double t) {
    const double to = t < 0 ? 0 : t;
    // With the picture at 5 s showing, a jump to 2 s needs a new worker. A jump forward keeps the
    // old one, and ShowDuePictures skips up to the new time.
    if (prepared_ && to < shownTime_) StartDecoding();  // earlier pictures are gone: again
    time_ = to;
    if (to == 0 && playing_)
        if (AudioSource* a = audio_.get(); a && audioEnabled_ && a->clip == audioClip_) a->Play();
}

void VideoPlayer::EnableAudioTrack(int track, bool enabled) {
    if (track == 0) audioEnabled_ = enabled;
}

void VideoPlayer::SetTargetAudioSource(int track, AudioSource* source) {
    if (track == 0) audio_ = source;
}

AudioSource* VideoPlayer::targetAudioSource() const {
    return audio_.get();
}

void VideoPlayer::PollPrepared() {
    Decoding& d = *decoding_;
    std::unique_lock lock(d.mutex);
    // Headless, preparing finishes on the same tick however slow the decoding is.
    if (!Engine::Current().backend().realTime()) d.changed.wait(lock, [&] { return d.opened; });
    if (!d.opened) return;  // asked again next frame
    if (!d.error.empty()) {
        const std::string why = d.error;
        // StopDecoding locks this mutex and then lets go of the object behind d, so the reason is
        // copied and the lock released first.
        lock.unlock();
        phase_ = Phase::Failed;
        StopDecoding();
        Log::Error("VideoPlayer cannot play url : " + url + " (" + why + ")");
        errorReceived(*this, why);
        return;
    }
    width_ = d.width;
    height_ = d.height;
    length_ = d.length;
    // At 25 pictures per second a step is 0.04 s; an unknown rate counts as 30.
    frameStep_ = d.frameRate > 0 ? 1 / d.frameRate : 1.0 / 30;
    audioClip_ = d.audio;
    lock.unlock();
    phase_ = Phase::Ready;
    prepared_ = true;
    framesShown_ = 0;
    ShowDuePictures();  // the first picture shows at once
    prepareCompleted(*this);
    // The flag is read after the handler ran, so a handler that calls Stop also cancels the
    // pending start.
    if (playWhenPrepared_) Play();
}

// Takes every due picture but shows only the last: at 0.1 s, with 0.04, 0.08 and 0.12 queued, it
// shows 0.08 and leaves 0.12. The small tolerance absorbs rounding in the summed time.
void VideoPlayer::ShowDuePictures() {
    if (!decoding_) return;
    Decoding& d = *decoding_;
    const bool wait = !Engine::Current().backend().realTime();
    std::optional<media::VideoFrame> due;
    {
        std::unique_lock lock(d.mutex);
        for (;;) {
            // Everything due; before the first picture, the first picture whatever its time.
            while (!d.pictures.empty() &&
                   (d.pictures.front().time <= time_ + 1e-6 || (shownTime_ < 0 && !due))) {
                due = std::move(d.pictures.front());
                d.pictures.pop_front();
            }
            // The worker may be asleep on a full queue, so it has to be woken before the wait
            // below.
            d.changed.notify_all();
            // Headless, a picture that is due but not decoded yet is waited for.
            if (!wait || d.finished || !d.pictures.empty()) break;
            // A picture left at the front is later than time_, which proves that no due one is
            // still to come.
            d.changed.wait(lock, [&] { return d.finished || !d.pictures.empty(); });
        }
    }
    if (!due) return;
    shownTime_ = due->time;
    ++framesShown_;
    if (Image* image = targetImage.get()) {
        auto texture = std::make_shared<Texture>();
        texture->name = "video";
        texture->width = due->width;
        texture->height = due->height;
        texture->pixels = std::move(due->pixels);
        image->sprite = Sprite::FromTexture(std::move(texture));
        if (!image->enabled()) image->SetEnabled(true);
    }
}

void VideoPlayer::Tick(float dt) {
    if (decoding_) {
        std::vector<std::string> warnings;
        {
            std::lock_guard lock(decoding_->mutex);
            // Swapped out so that logging happens without holding up the worker.
            warnings.swap(decoding_->warnings);
        }
        for (const std::string& w : warnings) Log::Warning(w);
    }
    if (phase_ == Phase::Preparing && decoding_) PollPrepared();
    // Checked again because PollPrepared or a handler it called may have dropped the decoding or
    // started playback.
    if (!playing_ || !decoding_) return;
    time_ += dt;
    ShowDuePictures();
    // An unknown length of 0 leaves the end to the last picture: shown at 2.96 s with a step of
    // 0.04, it ends at 3 s.
    bool over = length_ > 0 && time_ >= length_;
    {
        std::lock_guard lock(decoding_->mutex);
        // A file shorter than its header says ends with its last picture.
        over = over || (decoding_->finished && decoding_->pictures.empty() &&
                        time_ >= shownTime_ + frameStep_);
    }
    if (!over) return;
    if (isLooping) {
        time_ = 0;
        StartDecoding();
        ShowDuePictures();
        if (AudioSource* a = audio_.get(); a && audioEnabled_ && a->clip == audioClip_) a->Play();
    } else {
        playing_ = false;
    }
    // Runs at each loop turn as well as at the final end, once the state is settled, so a handler
    // may stop or restart the player.
    loopPointReached(*this);
}

void VideoPlayer::RemapRefs(const CloneMap& map) {
    map.Remap(audio_);
    map.Remap(targetImage);
}

}  // namespace engine
