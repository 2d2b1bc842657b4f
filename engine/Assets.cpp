#include "engine/Assets.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {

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
