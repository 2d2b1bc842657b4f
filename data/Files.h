#pragma once
// The parameter file: "Solataire.txt" in the data folder, one value per line, the line number
// being the key. Nothing is cached: every read goes to the file and every save rewrites it whole,
// crash-safely. Reads never fail outward (a missing or unreadable value is the empty text).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Lifetime.h"
#include "engine/Component.h"
#include "kit/SingletonGuard.h"

class Files : public engine::ComponentOf<Files>, public GuardedSingleton<Files> {
  public:
    // The value is the line number, so this order is the file format: append, never reorder.
    enum class Param : int32_t {
        Coins = 0,
        IsLeftHandMode = 1,
        IsDrawThree = 2,
        PlayerId = 3,
        BackId = 4,
        WinningDeal = 5,
        GameSeed = 6,
        ScoreBest = 7,
        StepsBest = 8,
        TimeBest = 9,
        BackgroundId = 10,
        IsVegasMode = 11,
        Complexity = 12,
        Trophy = 13,
        Statistic = 14,
        // The secret that proves PlayerId to our services; its value never reaches the log.
        PlayerToken = 15,
    };

    // Longest line we read or store; anything longer in the file is junk, not a value.
    static constexpr size_t MAX_LINE_BYTES = 1 << 20;
    // Largest file we read, or write (so that what we write reads back): a line for every key
    // and then some. Anything larger, or anything that is no plain file, reads as no file.
    static constexpr size_t MAX_FILE_BYTES = 16 * MAX_LINE_BYTES;

    struct ClassLevel {
        std::string savePath;
    };
    static inline std::string& savePath = engine::Lifetime::Installation().Get<ClassLevel>().savePath;

    // The key's value, or "" when it has none (logged as a warning).
    static std::string ReadParam(Param param);

    // Each save returns false, with an error line naming the key and the reason, when the value
    // cannot be stored; the file is then left as it was.
    static bool SaveParam(Param param, std::string_view value);
    // A literal would otherwise pick the yes/no form.
    static bool SaveParam(Param param, const char* value) {
        return SaveParam(param, std::string_view(value));
    }
    // Stored as "1" or "0", so the modes survive a restart.
    static bool SaveParam(Param param, bool value);
    // Stored as decimal digits, so coins and choices survive a restart.
    static bool SaveParam(Param param, int value);

    // The key's name as the log lines show it ("Coins", "PlayerId"...).
    static std::string ParamName(Param param);

  protected:
    void Awake() override;
};
