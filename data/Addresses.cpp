#include "data/Addresses.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace online::addresses {
namespace {

// With no services chosen (the game itself always chooses: its own embedded ones, or the
// ones it was pointed at) nothing is guessed: the game is offline.
constexpr const char* kServices = "";

std::string Setting(const char* variable, std::string fallback) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') return fallback;
    return value;
}

std::mutex rootMutex;  // guards `chosenRoot`
std::optional<std::shared_future<std::string>> chosenRoot;

// A services address: its own variable, else built on the services root (nothing when the game
// has no services).
std::string ServicesAddress(const char* variable, const char* path) {
    if (const char* own = std::getenv(variable); own != nullptr && *own != '\0') return own;
    std::string root = ServicesRoot();
    return root.empty() ? std::string() : root + path;
}

}  // namespace

std::string ServicesRoot() {
    std::optional<std::shared_future<std::string>> root;
    {
        std::lock_guard<std::mutex> lock(rootMutex);
        root = chosenRoot;
    }
    std::string url = root ? root->get() : Setting("CARDIVO_SERVICES_URL", kServices);
    while (url.ends_with('/')) url.pop_back();
    return url;
}

bool NoServices() {
    std::optional<std::shared_future<std::string>> root;
    {
        std::lock_guard<std::mutex> lock(rootMutex);
        root = chosenRoot;
    }
    if (root && root->wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    return ServicesRoot().empty();
}

void UseServices(std::string root) {
    std::promise<std::string> ready;
    ready.set_value(std::move(root));
    UseServices(ready.get_future().share());
}

void UseServices(std::shared_future<std::string> root) {
    std::lock_guard<std::mutex> lock(rootMutex);
    chosenRoot = std::move(root);
}

void ForgetServices() {
    std::lock_guard<std::mutex> lock(rootMutex);
    chosenRoot.reset();
}

std::string Database() { return ServicesAddress("CARDIVO_DATABASE_URL", "/db/"); }
std::string Players() { return ServicesAddress("CARDIVO_PLAYERS_URL", "/players"); }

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
std::string TermsPage() { return Setting("CARDIVO_TERMS_URL", "https://cardivo.games/terms"); }
std::string PolicyPage() { return Setting("CARDIVO_POLICY_URL", "https://cardivo.games/privacy"); }
std::string LicensesPage() {
    return Setting("CARDIVO_LICENSES_URL", "https://cardivo.games/licenses");
}
std::string SupportMailbox() {
    return Setting("CARDIVO_SUPPORT_MAIL", "support@cardivo.games");
}
namespace {
// Everything but letters, digits, "-._~" and the address's "@" is written as %XX.
std::string PercentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}
}  // namespace

std::string SupportMailLink(const std::string& subject) {
    return "mailto:" + PercentEncoded(SupportMailbox()) + "?subject=" + PercentEncoded(subject);
}

std::string Reachability() { return ServicesAddress("CARDIVO_REACHABILITY_URL", "/ping"); }
std::string TimeEndpoint() { return ServicesAddress("CARDIVO_TIME_URL", "/in.php"); }
std::string FileStoreRoot() { return ServicesAddress("CARDIVO_FILE_STORE_URL", "/files/"); }

}  // namespace online::addresses
