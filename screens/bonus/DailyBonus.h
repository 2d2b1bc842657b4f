#pragma once
// The daily bonus: coins for coming back on the day after the last claim, growing over a
// series of six visits (50 to 300). The date of the latest claim and the place in the series
// are kept in the remote database under the player's identifier; "today" is the services'
// date. A visit after a gap of two days or more starts the series again at its first day.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Assets.h"
#include "engine/Lifetime.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/Text.h"
#include "kit/DateTime.h"
#include "kit/SingletonGuard.h"

class DailyBonus : public engine::ComponentOf<DailyBonus>, public GuardedSingleton<DailyBonus> {
public:
    enum class SeriesEnters { Day1 = 0, Day2 = 1, Day3 = 2, Day4 = 3, Day5 = 4, DayFinal = 5 };
    static constexpr int kBoxes = 6;

    std::map<std::optional<SeriesEnters>, int> rewards;
    std::shared_ptr<const engine::Sprite> boxDefaultSprite, boxShadowSprite, boxUnlockedSprite,
        coinsUnlockedSprite;
    // Day1 first; each has a child image named "CoinsImage".
    std::array<engine::Ref<engine::Image>, kBoxes> boxes{};
    engine::Ref<engine::ParticleSystem> coinsShower;
    // What the screen says of today's bonus, and the claim control.
    engine::Ref<engine::Text> statusText;
    engine::Ref<engine::Button> claimButton;

    // The minimum date until the fetch has run (nothing is due then); absent when nothing is
    // stored.
    struct ClassLevel {
        std::optional<DateTime> latestEnter = DateTime{};
        std::optional<SeriesEnters> entersSeries;
    };
    static inline std::optional<DateTime>& latestEnter = engine::Lifetime::Installation().Get<ClassLevel>().latestEnter;
    static inline std::optional<SeriesEnters>& entersSeries = engine::Lifetime::Installation().Get<ClassLevel>().entersSeries;

    // A bonus is due: the services' date is known and the latest claim was yesterday, or two
    // or more days ago (the series then starts again), or there was none.
    static bool IsShouldShowBonus();
    // The series the next claim advances from: none after a gap of two days or more.
    static std::optional<SeriesEnters> SeriesBeforeClaim();

    // Reads the stored claim (once the identifier is known), draws the boxes and opens the
    // screen when a bonus is due.
    static void GetInfoFromServer();
    // Bound to the claim control: pays the bonus that is due, once; nothing when none is.
    void GetBonus();
    // The boxes and the status as the stored claim and today make them.
    void DrawBoxes();

    void RemapRefs(const engine::CloneMap& map) override;

protected:
    void Awake() override;

private:
    engine::Routine GettingInfo();
    void SendInfoToServer();
};
