// A play script's `type` step: the rest of its line as written, inner spaces and other
// scripts' letters included, the comment and the spaces at its end left out.
#include <gtest/gtest.h>

#include "app/PlayScript.h"

namespace {

TEST(PlayScriptType, TypesTheRestOfTheLineAsWritten) {
    const app::PlayScript script =
        app::ParsePlayScript("type Ada  Lovelace   # the name\n  type Zoë Ωmega\ntype  x\n");
    ASSERT_EQ(script.commands.size(), 3u);
    EXPECT_EQ(script.commands[0].kind, app::ScriptCommand::Kind::Type);
    EXPECT_EQ(script.commands[0].text, "Ada  Lovelace");
    EXPECT_EQ(script.commands[1].text, "Zoë Ωmega");
    EXPECT_EQ(script.commands[2].text, " x");  // what follows "type " is the text
    EXPECT_THROW(app::ParsePlayScript("type   \n"), app::ScriptError);
}

}  // namespace
