// The recorder: a bot's match as an MP4 video, checked with our own reader and with ffprobe.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/media/MediaReader.h"
#include "tests/harness/Harness.h"

namespace {

// Runs the built program as a separate process through Shell and judges it by its exit status, its
// output and the file it leaves. One test records two seconds of a match, then reads every frame
// and the sound back. The other passes arguments that must be refused.
struct Result {
    int status;
    std::string out;
};

// Error output is merged into the text, so messages are found on either stream. The pipe is read
// to its end before pclose, which waits for the command to exit. A command that did not exit
// normally gives -1, which matches no expected status.
Result Shell(const std::string& command) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Recorder, ABotMatchBecomesAnMp4WithPicturesThatChangeAndSound) {
    harness::TempFolder folder;
    const std::string video = folder.path() + "/Resources/Tutorial.mp4";
    const Result r =
        Shell(std::string(CARDIVO_BINARY) + " --headless --bot --platform-seed 5 --record " +
              video + " --seconds 2");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() + "/Resources"))
        EXPECT_EQ(entry.path().filename(), "Tutorial.mp4") << "nothing half-written is left";

    std::string error;
    auto reader = engine::media::MediaReader::Open(video, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->width(), 540);
    EXPECT_EQ(reader->height(), 960);
    EXPECT_DOUBLE_EQ(reader->frameRate(), 30);
    EXPECT_NEAR(reader->length(), 2.0, 0.1);
    int frames = 0;
    std::vector<uint32_t> first, last;
    while (auto frame = reader->NextFrame(&error)) {
        // The first frame is copied because the next line moves the pixels out, for this frame
        // too.
        if (frames++ == 0) first = frame->pixels;
        last = std::move(frame->pixels);
    }
    // 2 s at 30 frames a second.
    EXPECT_EQ(frames, 60);
    EXPECT_NE(first, last) << "the match moves";
    auto sound = reader->ReadAudio(&error);
    ASSERT_TRUE(sound) << error;
    // The samples of two channels lie in one row, so half their number over the rate is the length
    // in seconds.
    EXPECT_NEAR(static_cast<double>(sound->size()) / 2 / engine::media::kSampleRate, 2.0, 0.1);
    double sum = 0;
    for (int16_t s : *sound) sum += static_cast<double>(s) * s;
    // The root mean square of the 16-bit samples: silence gives 0.
    EXPECT_GT(std::sqrt(sum / static_cast<double>(sound->size())), 100) << "the game is heard";

    const Result probe =
        Shell("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " + video);
    // The names must be the whole output, so a warning from ffprobe fails this as well.
    EXPECT_EQ(probe.out, "h264\naac\n");
}

TEST(Recorder, RefusesWhatItCannotRecord) {
    harness::TempFolder folder;
    const std::string binary = CARDIVO_BINARY;
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"--headless --record x.mp4", 2, "--record needs --bot"},
        {"--watch x.rec --record x.mp4", 2, "--record needs --bot, or --watch with --headless"},
        {"--headless --watch x.rec --record x.mp4 --seconds 5", 2, "as long as the match"},
        {"--headless --watch /nonexistent/x.rec --record x.mp4", 2, "/nonexistent/x.rec"},
        {"--bot --record x.mp4 --seconds 500", 2, "a recording lasts 1 to 120 s"},
        // A file where its folder should be.
        {"--bot --record " + binary + "/x.mp4 --seconds 1", 1, "record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Shell(binary + " " + c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
