#pragma once
// The stored music and effects volumes (0 to 1). A volume the player has never set reads as an
// audible default, and that default is stored the first time it is read, so the settings
// sliders show what is heard; a stored volume, 0 included, is the player's own and stays.
#include <string_view>

namespace volumes {

inline constexpr float kDefaultMusic = 0.7f;  // under the effects, which carry the play
inline constexpr float kDefaultEffects = 1.0f;

float Music();    // "MusicVolume"
float Effects();  // "SoundEffectVolume"

}  // namespace volumes
