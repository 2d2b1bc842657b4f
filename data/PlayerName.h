#pragma once
// The rules of a player's display name, the same in the game (a clear reason before anything is
// sent) and on the services (the word that counts): 2 to 20 characters once trimmed, letters and
// digits of any script with the marks they combine with, spaces inside, and - _ . ' only. No
// control or invisible characters. Length counts code points as given: no normalisation, so a
// letter typed as a base and a combining accent counts two.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace online {

class Call;
struct HttpResponse;

inline constexpr size_t kNameMinChars = 2;
inline constexpr size_t kNameMaxChars = 20;

struct NameCheck {
    std::string name;    // the name as it is kept (trimmed); empty when refused
    std::string reason;  // why it is refused, in the player's words; empty when accepted
    bool accepted() const { return reason.empty(); }
};

// `refusedWords` (a setting of the services) are compared without case, with each word of the
// name and with the whole name run together.
NameCheck CheckPlayerName(std::string_view given, const std::vector<std::string>& refusedWords = {});

// The name a player goes by until they choose one.
std::string MadeUpName(int64_t player);

// The name this device keeps for the player: the one chosen, or `MadeUpName` of the player.
std::string KeptPlayerName(int64_t player);

// Sends `name` as the player's to the services; none when this device has no player yet (then
// only the kept name counts, and the registration writes it).
std::shared_ptr<const Call> SendPlayerName(const std::string& name);
// What came of it: accepted, refused with the services' reason, or not heard (nothing arrived,
// or the services could not say): kept and sent again through the outbox.
struct NameAnswer {
    enum class Kind { Accepted, Refused, NotHeard } kind = Kind::NotHeard;
    std::string reason;
};
NameAnswer ReadNameAnswer(const HttpResponse& response);
// Keeps the name as the player's on this device, and sends it through the outbox when it was
// not heard.
void KeepPlayerName(const std::string& name, bool sendLater);

}  // namespace online
