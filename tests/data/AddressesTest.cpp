// The support mail link built from a setting: whatever the setting holds, the link has one
// recipient and one subject.
#include "data/Addresses.h"

#include <gtest/gtest.h>

#include "tests/harness/ScopedEnv.h"

namespace {

TEST(Addresses, TheSupportMailboxIsPercentEncodedIntoItsMailtoLink) {
    const std::pair<const char*, const char*> cases[] = {
        {"support@cardivo.games", "mailto:support@cardivo.games?subject=Cardivo"},
        {"help+games@example.org", "mailto:help%2Bgames@example.org?subject=Cardivo"},
        {"a@b.c?cc=all@corp.example&body=hi",
         "mailto:a@b.c%3Fcc%3Dall@corp.example%26body%3Dhi?subject=Cardivo"},
        {"a@b.c#frag", "mailto:a@b.c%23frag?subject=Cardivo"},
        {"x y@z.w", "mailto:x%20y@z.w?subject=Cardivo"},
        {"100%@z.w", "mailto:100%25@z.w?subject=Cardivo"},
        {"a@b.c\r\nBcc: all@corp", "mailto:a@b.c%0D%0ABcc%3A%20all@corp?subject=Cardivo"},
        {"j\xc3\xb6rg@z.w", "mailto:j%C3%B6rg@z.w?subject=Cardivo"},
    };
    for (const auto& [mailbox, link] : cases) {
        harness::ScopedEnv env("CARDIVO_SUPPORT_MAIL", mailbox);
        EXPECT_EQ(online::addresses::SupportMailLink("Cardivo"), link) << mailbox;
    }
    EXPECT_EQ(online::addresses::SupportMailLink("Cardivo & friends?"),
              "mailto:support@cardivo.games?subject=Cardivo%20%26%20friends%3F");
}

}  // namespace
