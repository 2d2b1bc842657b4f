#include "sound/Volumes.h"

#include <algorithm>
#include <cmath>

#include "engine/Preferences.h"
#include "data/PreferenceKeys.h"

namespace volumes {

namespace {
float Stored(std::string_view key, float fallback) {
    using engine::Preferences;
    if (!Preferences::HasKey(key)) {
        Preferences::SetFloat(key, fallback);
        return fallback;
    }
    const float v = Preferences::GetFloat(key, fallback);
    // A hand-edited preferences file may hold anything; a volume is a share of full.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : fallback;
}
}  // namespace

float Music() { return Stored(PrefKeys::MusicVolume, kDefaultMusic); }
float Effects() { return Stored(PrefKeys::SoundEffectVolume, kDefaultEffects); }

}  // namespace volumes
