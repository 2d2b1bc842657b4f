/*
 * Logs each Play in a history that Stop leaves intact, while a set holds the active sources, each
 * counted once.
 */
#include "engine/headless/HeadlessBackend.h"

#include "engine/widgets/AudioSource.h"

namespace engine {

void HeadlessAudioDevice::Play(uint64_t source, const AudioClip& clip, float volume, bool loop,
                               float) {
    played_.push_back({source, clip.name, volume, loop});
    active_.insert(source);
}

void HeadlessAudioDevice::Stop(uint64_t source) { active_.erase(source); }

}  // namespace engine
