// The include check refuses what would tie the layers back into a knot, and names the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/harness/Harness.h"
#include "tests/harness/Program.h"

namespace {

namespace fs = std::filesystem;

// A small tree of three layers: engine < table < screens (with two screen families).
const char* const kLayers = "engine table screens";

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

harness::ProgramResult Check(const harness::TempFolder& tree) {
    return harness::RunProgram(CARDIVO_LAYER_CHECK, tree.path() + " " + kLayers);
}

TEST(LayerCheck, RefusesEachWayOfReachingUpOrAcross) {
    struct Case {
        const char* file;
        const char* include;
        const char* reason;
    };
    const Case cases[] = {
        {"engine/Loop.cpp", "table/Card.h", "of a higher layer"},
        {"table/Card.cpp", "screens/hud/UI.h", "of a higher layer"},
        {"screens/shop/Shop.cpp", "screens/daily/Daily.h", "the screen family shop includes"},
        {"table/Card.cpp", "engine/sdl/Window.h", "includes the backend engine/sdl"},
    };
    for (const Case& c : cases) {
        harness::TempFolder tree;
        const fs::path root = tree.path();
        Write(root / "engine/Engine.h", "#pragma once\n");
        Write(root / "table/Card.h", "#pragma once\n#include \"engine/Engine.h\"\n");
        Write(root / "screens/hud/UI.h", "#pragma once\n#include \"table/Card.h\"\n");
        Write(root / "screens/daily/Daily.h", "#pragma once\n#include \"screens/hud/UI.h\"\n");
        Write(root / "engine/sdl/Window.h", "#pragma once\n");
        Write(root / c.file, std::string("#include \"") + c.include + "\"\n");
        const harness::ProgramResult r = Check(tree);
        EXPECT_EQ(r.status, 1) << c.file << " -> " << c.include;
        EXPECT_NE(r.out.find(std::string(c.file) + ":1: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    }
}

TEST(LayerCheck, TheGamesOwnTreeHoldsItsLayersAndADownwardTreePasses) {
    harness::TempFolder tree;
    const fs::path root = tree.path();
    Write(root / "engine/Engine.h", "#pragma once\n#include <vector>\n");
    Write(root / "table/Card.cpp", "#include \"table/Card.h\"\n#include \"engine/Engine.h\"\n");
    Write(root / "screens/daily/Daily.cpp", "#include \"screens/hud/UI.h\"\n");
    EXPECT_EQ(Check(tree).status, 0);
}

}  // namespace
