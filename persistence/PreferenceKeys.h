#pragma once
// The keys of the engine's stored preferences, in one place.
#include <string_view>

struct PrefKeys {
    static constexpr std::string_view AnyName = "AnyName";            // int: first-launch mark
    static constexpr std::string_view RateUs = "RateUs";              // int: rated, or no asking
    static constexpr std::string_view CardBG = "CardBG";              // int: chosen card back
    static constexpr std::string_view WallBG = "WallBG";              // int: chosen background
    static constexpr std::string_view FirstTime = "first_time";       // int: tutorial screen seen
    static constexpr std::string_view IGT = "IGT";                    // int: in-game tutorial seen
    static constexpr std::string_view HighScorePP = "HighScore_PP";   // int: best final score
    static constexpr std::string_view Highscore = "highscore";        // int: earlier best, read only
    static constexpr std::string_view Sound = "Sound";                // text: "True" or "False"
    static constexpr std::string_view MusicVolume = "MusicVolume";    // float: music volume
    static constexpr std::string_view SoundEffectVolume = "SoundEffectVolume";  // float: effects
    static constexpr std::string_view StartTime = "start_time";       // text: end of the 24h lock
    static constexpr std::string_view HourComplete24 = "24HourComplete";  // int: lock lifted
};
