#include "engine/Assets.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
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
    bool queued = false;  // under the painter's mutex: handed to it once at most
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

namespace {

struct PainterState {
    std::mutex mutex;
    std::condition_variable work;
    std::deque<std::function<void()>> jobs;  // before the textures
    std::deque<std::weak_ptr<const Texture>> queue;
    bool running = false;
    bool busy = false;
    std::thread thread;
};

PainterState& ThePainter() {
    static PainterState state;
    return state;
}

void PaintQueued() {
    PainterState& s = ThePainter();
    std::unique_lock<std::mutex> lock(s.mutex);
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
    PainterState& s = ThePainter();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running) return;
    std::deque<std::weak_ptr<const Texture>> added;
    for (const auto& t : textures) {
        if (!t || t->made() || t->painting->queued) continue;
        t->painting->queued = true;
        added.push_back(t);
    }
    s.queue.insert(first ? s.queue.begin() : s.queue.end(), added.begin(), added.end());
    s.work.notify_one();
}

Painter::Painter() {
    PainterState& s = ThePainter();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.running) return;  // one painter at a time; a second one adds nothing
    owns_ = true;
    s.running = true;
    s.thread = std::thread(PaintQueued);
}

Painter::~Painter() {
    PainterState& s = ThePainter();
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!owns_ || !s.thread.joinable()) return;
        s.running = false;
        for (const auto& queued : s.queue)
            if (auto t = queued.lock()) t->painting->queued = false;
        s.queue.clear();
        s.jobs.clear();
        thread = std::move(s.thread);
        s.work.notify_all();
    }
    thread.join();
}

bool Painter::Running() {
    PainterState& s = ThePainter();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.running;
}

bool Painter::Idle() {
    PainterState& s = ThePainter();
    std::lock_guard<std::mutex> lock(s.mutex);
    return !s.busy && s.queue.empty() && s.jobs.empty();
}

bool Painter::Post(std::function<void()> job) {
    PainterState& s = ThePainter();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running) return false;
    s.jobs.push_back(std::move(job));
    s.work.notify_one();
    return true;
}

struct AudioClip::Ahead {
    std::function<Samples()> make;
    std::mutex mutex;
    std::condition_variable done;
    bool ready = false;
    Samples samples;
};

const AudioClip::Samples& AudioClip::Sampled() const {
    if (ahead) {
        std::unique_lock<std::mutex> lock(ahead->mutex);
        ahead->done.wait(lock, [&] { return ahead->ready; });
        samples = std::move(ahead->samples);
        lock.unlock();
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

void AudioClip::SynthesiseAhead(const std::vector<std::shared_ptr<const AudioClip>>& clips) {
    std::vector<std::shared_ptr<Ahead>> work;
    for (const auto& clip : clips) {
        if (!clip || !clip->synthesise) continue;
        auto state = std::make_shared<Ahead>();
        state->make = std::move(clip->synthesise);
        clip->synthesise = nullptr;
        clip->ahead = state;
        work.push_back(std::move(state));
    }
    if (work.empty()) return;
    // Not joined: a game that quits before the worker is done does not wait for sounds it will
    // never play. The worker holds all it uses.
    std::thread([work = std::move(work)] {
        for (const auto& state : work) {
            Samples made = state->make();
            state->make = nullptr;
            std::lock_guard<std::mutex> lock(state->mutex);
            state->samples = std::move(made);
            state->ready = true;
            state->done.notify_all();
        }
    }).detach();
}

}  // namespace engine
