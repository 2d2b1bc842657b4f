#pragma once
// Every outside address the game knows, in one place. Each has a default and can be replaced by
// an environment variable (tests point them at a local server). They are settings only: nothing
// from the network or the player is ever turned into one.
#include <future>
#include <string>

namespace online::addresses {

// The root of our services ("http://127.0.0.1:PORT", no trailing slash) that every services
// address below is built on unless its own variable replaces it: the one the game was pointed at
// (UseServices), else CARDIVO_SERVICES_URL, else none. An empty root means no services at all:
// the game plays offline.
std::string ServicesRoot();
// True when the game has no services at all (known at once: services still starting count as
// services), so that work which could only fail is not even started.
bool NoServices();
// Points every services address at `root`; the future form is for a server still starting,
// whose address callers wait for.
void UseServices(std::string root);
void UseServices(std::shared_future<std::string> root);
// Back to CARDIVO_SERVICES_URL or the default.
void ForgetServices();

// The tree database's root, ending in "/": paths go after it, with ".json" at the end.
std::string Database();
// Player registration.
std::string Players();

// The game's page in the app store, opened by the rate button.        CARDIVO_STORE_PAGE_URL
std::string StorePage();
// The maker's social-network page.                                      CARDIVO_SOCIAL_PAGE_URL
std::string SocialPage();
// The maker's home page ("more games").                                 CARDIVO_HOME_PAGE_URL
std::string HomePage();
// The legal pages opened from the settings panel.   CARDIVO_TERMS_URL, CARDIVO_POLICY_URL,
// CARDIVO_LICENSES_URL
std::string TermsPage();
std::string PolicyPage();
std::string LicensesPage();
// The support mailbox, a bare address.                                 CARDIVO_SUPPORT_MAIL
std::string SupportMailbox();
// The mailto link to the support mailbox with a subject. Both are percent-encoded, so a setting
// such as "a@b.c?cc=x@y.z" stays one (odd) address and adds no recipient or other field.
std::string SupportMailLink(const std::string& subject);
// The page the connectivity check asks for; any 2xx answer means online.  CARDIVO_REACHABILITY_URL
std::string Reachability();
// The time endpoint; its path is "/in.php".                             CARDIVO_TIME_URL
std::string TimeEndpoint();
// The root of the remote file store, ending in "/".                     CARDIVO_FILE_STORE_URL
std::string FileStoreRoot();

}  // namespace online::addresses
