#pragma once
// Whether the device can reach our services, and the player's identifier. The connectivity
// check is one short HTTP exchange made in the calling frame, bounded by HttpLimits (about two
// seconds at worst). The identifier comes from the parameter store, or, on a first start, from
// our services' registration, which hands out 0, 1, 2 ... atomically with a secret token.
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "kit/SingletonGuard.h"

// The shop's two lists (Shop::Type): table backgrounds and card backs.
enum class ShopList { Backgrounds = 0, Backs = 1 };

namespace online {
class Call;
}

class Network : public engine::ComponentOf<Network>, public GuardedSingleton<Network> {
public:
    // True when the reachability address answers with a 2xx status; every failure is false.
    // Once an answer came, a missing identifier is asked for (on this component).
    static bool IsInternetConnected();
    // The answer for a status that arrived.
    static bool IsReachableStatus(long status) { return status >= 200 && status <= 299; }

    // The identifier routine; the caller runs it.
    static engine::Routine GetPlayerId();
    // The player's identifier and token for what needs them before the game scene asks (a
    // tournament entry): the known ones, the stored ones, or a new registration, which the
    // identifier routine then takes over. `player` stays absent (and the token unknown) when
    // none can be had.
    static engine::Routine EnsurePlayer(std::shared_ptr<std::optional<int64_t>> player);

    // Asked for at the end of the identifier routine in place of the daily bonus's fetch, when
    // set (tests watch the asking through it).
    static inline std::function<void()> dailyBonusFetch;
    // Otherwise the daily bonus is told its data is due (the scene connects it).
    static inline engine::Signal<> dailyBonusDue;

    // The shop's catalogue: the two price lists, then every miniature and card back that is
    // not on the device. Loaded once per run of the application, before the shop opens or any
    // purchase is registered (OnEnable starts it when it has not run yet).
    engine::Routine DownloadMiniatures();
    // Both purchase downloads, started on this component.
    void DownloadData();
    // The player's purchases of one kind, read from the database once the catalogue is loaded
    // and the identifier known; pending writes of this device are added (they are newer).
    engine::Routine DownloadPurchasesData(ShopList type);
    // The player's purchases of one list have been asked for: `answered` when the database
    // answered, with what it holds; `playerId` is whose they are. The shop takes them in.
    static inline engine::Signal<ShopList, bool, const std::vector<int32_t>&, const std::string&>
        purchasesRead;

protected:
    void Awake() override { ClaimInstance(this); }
    void OnEnable() override;

private:
    // The registration in flight, shared by every copy of the identifier routine, so that two
    // copies started close together register one player, not two.
    static std::shared_ptr<const online::Call> Registration();
    static void AskDailyBonus();
};
