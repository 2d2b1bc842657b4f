#pragma once
// The keys of the engine's stored preferences, in one place. An absent key reads as 0 unless the
// reader passes its own default.
#include <string_view>

struct PrefKeys {
    // int: first-launch mark, set to 1 by the main menu on the launch that finds 0.
    static constexpr std::string_view AnyName = "AnyName";
    // int: 1 once the player rated the game or is not to be asked; 0 keeps the 24-hour lock on.
    static constexpr std::string_view RateUs = "RateUs";
    // int: index of the chosen card back.
    static constexpr std::string_view CardBG = "CardBG";
    // int: index of the chosen table background.
    static constexpr std::string_view WallBG = "WallBG";
    // int: 1 once the first-time tutorial screen was closed.
    static constexpr std::string_view FirstTime = "first_time";
    // int: 1 once the in-game tutorial was shown.
    static constexpr std::string_view IGT = "IGT";
    // int: best final score.
    static constexpr std::string_view HighScorePP = "HighScore_PP";
    // int: the earlier best-score key, only read.
    static constexpr std::string_view Highscore = "highscore";
    // text: "True" or "False", the sound-effects switch (absent reads "True").
    static constexpr std::string_view Sound = "Sound";
    // float: music volume.
    static constexpr std::string_view MusicVolume = "MusicVolume";
    // float: sound-effects volume.
    static constexpr std::string_view SoundEffectVolume = "SoundEffectVolume";
    // text: end of the 24-hour lock, the decimal text of an OLE Automation date.
    static constexpr std::string_view StartTime = "start_time";
    // int: 1 when the cards show each suit in its own colour (clubs green, diamonds blue).
    static constexpr std::string_view FourColourDeck = "FourColourDeck";
    // text: the display name the player chose (or was given when they skipped choosing).
    static constexpr std::string_view PlayerName = "PlayerName";
    // int: 1 once the player was asked for a name (chosen or skipped): asked once.
    static constexpr std::string_view NameAsked = "NameAsked";
    // int: 1 once the 24-hour lock was lifted.
    static constexpr std::string_view HourComplete24 = "24HourComplete";
};
