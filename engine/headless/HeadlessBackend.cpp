#include "engine/headless/HeadlessBackend.h"

#include "engine/widgets/AudioSource.h"

namespace engine {

void HeadlessAudioDevice::Play(uint64_t source, const AudioClip& clip, float volume, bool loop,
                               float) {
    played_.push_back({source, clip.name, volume, loop});
    ++active_;
}

void HeadlessAudioDevice::Stop(uint64_t) {
    if (active_ > 0) --active_;
}

}  // namespace engine
