// The tutorial button on a device without the video: the game downloads it from the services'
// file store into its data folder, checked, and plays it; a later press plays the kept copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/Constants.h"
#include "screens/settings/Settings.h"
#include "tests/harness/SmallVideo.h"
#include "tests/data/LiveServices.h"

namespace {

using testnet::Device;
using testnet::LiveServices;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(TutorialDownload, TheFirstPressFetchesTheVideoFromTheFileStoreAndPlaysIt) {
    LiveServices services;
    const std::string files = services.folder() + "/files";
    std::filesystem::create_directories(files + "/Resources");
    harness::WriteSmallVideo(files + "/Resources/Tutorial.mp4", 15);
    // A catalogue in place: the store does not paint the shop first.
    std::filesystem::create_directories(files + "/Data");
    for (const char* list : {"/Data/Backs", "/Data/Backgrounds"})
        std::ofstream(files + list) << "100\n";

    Device device(services);
    device.Open();
    const std::string local = Constants::RESOURCES_PATH + "/Resources/Tutorial.mp4";
    ASSERT_FALSE(std::filesystem::exists(local));
    Settings& s = *Settings::Instance;
    s.ShowTutorial();
    ASSERT_TRUE(device.FramesUntil([&] { return s.videoPlayer && s.videoPlayer->isPlaying(); }));
    EXPECT_EQ(Bytes(local), Bytes(files + "/Resources/Tutorial.mp4"));
    ASSERT_TRUE(device.FramesUntil([&] { return !s.videoPlayer; })) << "EndReached closes it";
}

}  // namespace
