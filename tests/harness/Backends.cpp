// The test program paints and talks as the game does: the game's backends are installed before
// any test runs, also for tests that paint art or send requests without a run of the game.
#include <gtest/gtest.h>

#include "app/GameRuntime.h"

namespace {

class GameBackends : public ::testing::Environment {
public:
    void SetUp() override { app::InstallBackends(); }
};

[[maybe_unused]] const ::testing::Environment* const kInstalled =
    ::testing::AddGlobalTestEnvironment(new GameBackends);

}  // namespace
