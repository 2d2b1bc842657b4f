// A scratch folder owned by its maker: made under the first parent folder that takes it,
// marked while it lives, and gone with everything inside at its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/FileIO.h"
#include "tests/harness/Harness.h"

namespace fileio = engine::fileio;

namespace {

TEST(ScratchFolder, IsMadeUnderTheFirstParentThatTakesItAndGoesWithAllInside) {
    harness::TempFolder folder;
    const std::string missing = folder.path() + "/missing";
    std::string made;
    {
        fileio::ScratchFolder scratch({missing, folder.path()}, "cardivo-x-");
        made = scratch.path();
        EXPECT_TRUE(made.starts_with(folder.path() + "/cardivo-x-")) << made;
        EXPECT_EQ(made.size(), (folder.path() + "/cardivo-x-XXXXXX").size());
        EXPECT_TRUE(fileio::IsDirectory(made));
        EXPECT_TRUE(fileio::InScratchFolder(made + "/tournament.sqlite"));
        std::filesystem::create_directories(made + "/Resources");
        EXPECT_TRUE(fileio::WriteAtomically(made + "/Resources/picture.png", "png"));
        // A second one beside it is a folder of its own.
        fileio::ScratchFolder other({folder.path()}, "cardivo-x-");
        EXPECT_NE(other.path(), made);
    }
    EXPECT_FALSE(std::filesystem::exists(made));
    EXPECT_FALSE(fileio::InScratchFolder(made + "/tournament.sqlite"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    try {
        fileio::ScratchFolder none({missing, missing + "-too"}, "cardivo-x-");
        ADD_FAILURE() << "made " << none.path();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), ("cannot make a folder cardivo-x-XXXXXX (" + missing +
                                ": No such file or directory; " + missing +
                                "-too: No such file or directory)")
                                   .c_str());
    }
}

}  // namespace
