#include "online/Addresses.h"

#include <cstdlib>

namespace online::addresses {
namespace {

// Our own services. Until they are deployed they answer on this machine only, so a player
// without them is simply offline.
constexpr const char* kServices = "http://127.0.0.1:8642";

// An empty variable counts as unset, so setting one to nothing cannot blank out a default.
std::string Setting(const char* variable, std::string fallback) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return fallback;
    return value;
}

}  // namespace

std::string StorePage() {
    return Setting("CARDIVO_STORE_PAGE_URL",
                   "https://play.google.com/store/apps/details?id=com.cardivo.blackjack");
}
std::string SocialPage() {
    return Setting("CARDIVO_SOCIAL_PAGE_URL", "https://www.facebook.com/cardivo.game");
}
std::string HomePage() {
    return Setting("CARDIVO_HOME_PAGE_URL", "https://cardivo.games/");
}
std::string SupportMailbox() {
    return Setting("CARDIVO_SUPPORT_MAIL", "support@cardivo.games");
}
std::string Reachability() {
    return Setting("CARDIVO_REACHABILITY_URL", std::string(kServices) + "/ping");
}
std::string TimeEndpoint() {
    return Setting("CARDIVO_TIME_URL", std::string(kServices) + "/in.php");
}
std::string FileStoreRoot() {
    return Setting("CARDIVO_FILE_STORE_URL", std::string(kServices) + "/files/");
}

}  // namespace online::addresses
