// Pictures and sounds are made when first drawn or played: a headless match makes none, and a
// rendered frame makes only the card faces it shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Bot.h"
#include "app/HeadlessSession.h"
#include "assets/Theme.h"
#include "engine/sdl/Offscreen.h"
#include "tests/app/PlayedTable.h"
#include "tests/harness/Harness.h"

namespace {

long FacesMade() {
    const theme::SpriteList& faces = theme::CardFaces();
    return std::count_if(faces.begin(), faces.end(),
                         [](const theme::SpritePtr& f) { return f->texture->made(); });
}

TEST(ArtOnFirstUse, AHeadlessBotMatchMakesNoCardFacesPanelsOrSounds) {
    harness::TempFolder folder;
    app::Options options;
    options.headless = true;
    options.platformSeed = 4;
    app::HeadlessSession session(options, folder.path());
    ASSERT_TRUE(session.StartMatch());
    app::PlayBotMatch(session);
    EXPECT_LT(session.Summary()["stockCount"].get<int>(), 40) << "the bot played";
    EXPECT_EQ(FacesMade(), 0);
    EXPECT_FALSE(theme::Panel({900, 1100})->texture->made());
    EXPECT_FALSE(theme::MusicClip()->synthesised());
    for (const theme::ClipPtr& clip : theme::EffectClips()) {
        SCOPED_TRACE(clip->name);
        EXPECT_FALSE(clip->synthesised());
        EXPECT_GT(clip->length, 0) << "its length is known all the same";
    }
}

TEST(ArtOnFirstUse, ARenderedTableMakesOnlyTheFacesItShows) {
    harness::TempFolder folder;
    // Two cards placed face up, one turned: three faces show, the stock is face down.
    auto session = apptest::PlayTable(folder.path(), false,
                                      "turns 10H 5C 7D\ndraw\ndrop 0\ndraw\ndrop 1\ndraw\nsettle\n");
    ASSERT_EQ(FacesMade(), 0);
    engine::sdl::OffscreenRenderer renderer;
    std::string error;
    ASSERT_NE(renderer.Render(session->engine(), &error), nullptr) << error;
    EXPECT_GE(FacesMade(), 3);
    EXPECT_LE(FacesMade(), 4);
}

}  // namespace
