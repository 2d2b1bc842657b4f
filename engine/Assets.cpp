#include "engine/Assets.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace engine {

namespace {

// One painting at a time (but those alone), whichever thread runs it: paintings share fonts and
// what a group of pictures painted together keeps, and none of that is made for two threads at
// once. Recursive, since a painting may read another texture.
std::recursive_mutex& PaintLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

struct Texture::Painting {
    // Under the paint lock, and emptied once run; kept for a painting alone, which two threads
    // may run at once.
    std::function<std::vector<uint32_t>()> make;
    bool alone = false;
    std::mutex publishing;         // a painting alone: its pixels given once
    std::vector<uint32_t> pixels;  // written once, before `done`
    std::atomic<bool> done{false};
    bool queued = false;  // under `painterMutex`: handed to a painter once at most
};

namespace {

void Paint(Texture::Painting& p) {
    if (p.alone) {
        std::vector<uint32_t> made = p.make();
        std::lock_guard<std::mutex> lock(p.publishing);
        if (p.done.load(std::memory_order_relaxed)) return;  // the other thread was first
        p.pixels = std::move(made);
        p.done.store(true, std::memory_order_release);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(PaintLock());
    if (p.done.load(std::memory_order_relaxed)) return;
    auto make = std::move(p.make);
    p.make = nullptr;
    p.pixels = make();
    p.done.store(true, std::memory_order_release);
}

}  // namespace

std::shared_ptr<const Texture> Texture::OnFirstUse(std::string name, int width, int height,
                                                   std::function<std::vector<uint32_t>()> make,
                                                   bool alone) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->width = width;
    t->height = height;
    t->painting = std::make_shared<Painting>();
    t->painting->make = std::move(make);
    t->painting->alone = alone;
    return t;
}

const std::vector<uint32_t>& Texture::Pixels() const {
    if (!painting) return pixels;
    if (!painting->done.load(std::memory_order_acquire)) Paint(*painting);
    return painting->pixels;
}

bool Texture::made() const {
    return !painting || painting->done.load(std::memory_order_acquire);
}

struct Painter::State {
    std::condition_variable work;
    std::deque<std::function<void()>> jobs;  // before the textures
    std::deque<std::weak_ptr<const Texture>> queue;
    bool running = true;
    bool busy = false;
    std::thread thread;
};

namespace {

// Guards `painter` (which painter runs, if one does) and all of its state but its thread: the
// queues, its flags, and each queued texture's `queued`.
std::mutex painterMutex;
Painter::State* painter = nullptr;

void PaintQueued(Painter::State& s) {
    std::unique_lock<std::mutex> lock(painterMutex);
    for (;;) {
        s.work.wait(lock, [&] { return !s.running || !s.jobs.empty() || !s.queue.empty(); });
        if (!s.running) return;
        if (!s.jobs.empty()) {
            std::function<void()> job = std::move(s.jobs.front());
            s.jobs.pop_front();
            s.busy = true;
            lock.unlock();
            job();
            job = nullptr;  // what it holds goes outside the queue's lock
            lock.lock();
            s.busy = false;
            continue;
        }
        std::shared_ptr<const Texture> next = s.queue.front().lock();
        s.queue.pop_front();
        if (!next || next->made()) continue;
        s.busy = true;
        lock.unlock();
        Paint(*next->painting);
        next.reset();  // the last holder may be this thread: let it go outside the queue's lock
        lock.lock();
        s.busy = false;
    }
}

}  // namespace

void Texture::PaintAhead(const std::vector<std::shared_ptr<const Texture>>& textures,
                         bool first) {
    std::lock_guard<std::mutex> lock(painterMutex);
    if (!painter) return;
    std::deque<std::weak_ptr<const Texture>> added;
    for (const auto& t : textures) {
        if (!t || t->made() || t->painting->queued) continue;
        t->painting->queued = true;
        added.push_back(t);
    }
    painter->queue.insert(first ? painter->queue.begin() : painter->queue.end(), added.begin(),
                          added.end());
    painter->work.notify_one();
}

Painter::Painter() : state_(std::make_unique<State>()) {
    std::lock_guard<std::mutex> lock(painterMutex);
    if (painter) throw std::logic_error("a painter runs already");
    painter = state_.get();
    state_->thread = std::thread(PaintQueued, std::ref(*state_));
}

Painter::~Painter() {
    {
        std::lock_guard<std::mutex> lock(painterMutex);
        painter = nullptr;
        state_->running = false;
        for (const auto& queued : state_->queue)
            if (auto t = queued.lock()) t->painting->queued = false;
        state_->queue.clear();
        state_->jobs.clear();
        state_->work.notify_all();
    }
    state_->thread.join();
}

bool Painter::Running() {
    std::lock_guard<std::mutex> lock(painterMutex);
    return painter != nullptr;
}

bool Painter::Idle() {
    std::lock_guard<std::mutex> lock(painterMutex);
    return !painter || (!painter->busy && painter->queue.empty() && painter->jobs.empty());
}

bool Painter::Post(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(painterMutex);
    if (!painter) return false;
    painter->jobs.push_back(std::move(job));
    painter->work.notify_one();
    return true;
}

struct AudioClip::Ahead {
    std::function<Samples()> make;  // the sound maker's until `ready`; left to the clip if not run
    std::mutex mutex;  // guards `ready`, `made` and `samples`
    std::condition_variable done;
    bool ready = false;  // made, or handed back to be made on first play
    bool made = false;
    Samples samples;
};

const AudioClip::Samples& AudioClip::Sampled() const {
    if (ahead) {
        std::unique_lock<std::mutex> lock(ahead->mutex);
        ahead->done.wait(lock, [&] { return ahead->ready; });
        const bool made = ahead->made;
        samples = std::move(ahead->samples);
        lock.unlock();
        if (!made) samples = ahead->make();  // the sound maker stopped before it
        ahead.reset();
    } else if (synthesise) {
        auto make = std::move(synthesise);
        synthesise = nullptr;
        samples = make();
    }
    return samples;
}

bool AudioClip::ready() const {
    if (!ahead) return true;
    std::lock_guard<std::mutex> lock(ahead->mutex);
    return ahead->ready;
}

struct SoundMaker::State {
    std::condition_variable work;
    std::deque<std::shared_ptr<AudioClip::Ahead>> queue;
    bool running = true;
    std::thread thread;
};

namespace {

// Guards `soundMaker` (which one runs, if one does) and its queue and flag.
std::mutex soundMakerMutex;
SoundMaker::State* soundMaker = nullptr;

void MakeQueued(SoundMaker::State& s) {
    std::unique_lock<std::mutex> lock(soundMakerMutex);
    for (;;) {
        s.work.wait(lock, [&] { return !s.running || !s.queue.empty(); });
        if (!s.running) return;
        std::shared_ptr<AudioClip::Ahead> state = std::move(s.queue.front());
        s.queue.pop_front();
        lock.unlock();
        AudioClip::Samples made = state->make();
        state->make = nullptr;
        {
            std::lock_guard<std::mutex> clip(state->mutex);
            state->samples = std::move(made);
            state->made = true;
            state->ready = true;
            state->done.notify_all();
        }
        state.reset();
        lock.lock();
    }
}

}  // namespace

void AudioClip::SynthesiseAhead(const std::vector<std::shared_ptr<const AudioClip>>& clips) {
    std::lock_guard<std::mutex> lock(soundMakerMutex);
    if (!soundMaker) return;
    for (const auto& clip : clips) {
        if (!clip || !clip->synthesise) continue;
        auto state = std::make_shared<Ahead>();
        state->make = std::move(clip->synthesise);
        clip->synthesise = nullptr;
        clip->ahead = state;
        soundMaker->queue.push_back(std::move(state));
    }
    soundMaker->work.notify_one();
}

SoundMaker::SoundMaker() : state_(std::make_unique<State>()) {
    std::lock_guard<std::mutex> lock(soundMakerMutex);
    if (soundMaker) throw std::logic_error("a sound maker runs already");
    soundMaker = state_.get();
    state_->thread = std::thread(MakeQueued, std::ref(*state_));
}

SoundMaker::~SoundMaker() {
    std::deque<std::shared_ptr<AudioClip::Ahead>> left;
    {
        std::lock_guard<std::mutex> lock(soundMakerMutex);
        soundMaker = nullptr;
        state_->running = false;
        left.swap(state_->queue);
        state_->work.notify_all();
    }
    state_->thread.join();
    // Not made here: a first play makes it, if one ever comes.
    for (const auto& state : left) {
        std::lock_guard<std::mutex> clip(state->mutex);
        state->ready = true;
        state->done.notify_all();
    }
}

}  // namespace engine
