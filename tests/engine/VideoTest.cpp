// The video player and the media reader on real MP4 files made by our writer: pictures that
// move at the video's pace, the sound track, the end, and files that must never start.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/GameObject.h"
#include "engine/media/MediaReader.h"
#include "engine/widgets/AudioSource.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/VideoPlayer.h"
#include "tests/harness/Harness.h"
#include "tests/harness/SmallVideo.h"

using engine::GameObject;

namespace {

// One second of the small video, made once for every test in this process.
const std::string& SmallVideo() {
    // The folder is constructed before the path and lives until the process ends, so the video
    // stays on disk for each test that asks for it and is removed at exit.
    static harness::TempFolder folder;
    static const std::string path = [] {
        std::string p = folder.path() + "/small.mp4";
        harness::WriteSmallVideo(p, harness::kSmallVideoRate);
        return p;
    }();
    return path;
}

// Reads the file in binary so that no byte is translated; a file that cannot be opened gives an
// empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Root mean square, the loudness of the samples: silence gives 0, and a sine of amplitude 12000
// gives about 8485. The squares are summed as doubles because a second of sound would overflow an
// int, and an empty list gives 0 instead of dividing by zero.
double Rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// Where the bar is in a decoded picture: the column of the brightest pixel of the middle row.
int BarColumn(const std::vector<uint32_t>& pixels, int width, int height) {
    // Only the top byte of each pixel is compared. The strict comparison keeps the leftmost of
    // equally bright columns, so the result is the bar's left edge, and a row with no red at all
    // gives 0.
    int best = 0;
    uint32_t brightest = 0;
    for (int x = 0; x < width; ++x) {
        const uint32_t red = pixels[static_cast<size_t>(height / 2 * width + x)] >> 24;
        if (red > brightest) brightest = red, best = x;
    }
    return best;
}

TEST(MediaReader, ReadsEveryPictureInOrderAndTheSoundOfAFileWeWrote) {
    std::string error;
    auto reader = engine::media::MediaReader::Open(SmallVideo(), &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->width(), harness::kSmallVideoWidth);
    EXPECT_EQ(reader->height(), harness::kSmallVideoHeight);
    EXPECT_NEAR(reader->length(), 1.0, 0.05);
    EXPECT_DOUBLE_EQ(reader->frameRate(), 30);
    int count = 0;
    double last = -1;
    std::vector<int> bars;
    // The loop ends when NextFrame gives no picture; the empty error checked afterwards is what
    // tells the end of the file from a failure in the middle.
    while (auto frame = reader->NextFrame(&error)) {
        EXPECT_GT(frame->time, last);
        last = frame->time;
        bars.push_back(BarColumn(frame->pixels, frame->width, frame->height));
        ++count;
    }
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(count, 30);
    // Must stop the test here if too few pictures came, since bars[10] is read below.
    ASSERT_GE(bars.size(), 11u);
    // The bar moves 8 pixels a picture, so dividing by 8 turns a column into a step number and
    // absorbs a few pixels of blur from the compression: columns 80 to 87 all count as step 10.
    EXPECT_EQ(bars[0] / 8, 0);
    EXPECT_EQ(bars[10] / 8, 10) << "the bar moves one step a frame";

    auto sound = reader->ReadAudio(&error);
    ASSERT_TRUE(sound) << error;
    // Samples of the two channels are interleaved, so one second is about 88200 values; the
    // division by 2 and by 44100 gives seconds.
    EXPECT_NEAR(static_cast<double>(sound->size()) / 2 / 44100, 1.0, 0.05);
    EXPECT_NEAR(Rms(*sound), 12000 / std::sqrt(2.0), 1500) << "the tone, not silence";
}

// The objects belong to the engine, so the pointers hold only while the test's Headless lives. The
// counters are raised by handlers that each test adds itself.
struct Played {
    GameObject* object;
    engine::VideoPlayer* player;
    engine::Image* picture;
    engine::AudioSource* sound;
    int ends = 0, errors = 0;
};

// Wires the picture and sound targets before anything plays and leaves Play to the caller.
// Handlers that capture the result must be added after it is returned, so that they point at the
// caller's variable.
Played MakePlayer(const std::string& url) {
    Played p;
    p.object = GameObject::Create("video");
    p.picture = p.object->AddComponent<engine::Image>();
    p.sound = p.object->AddComponent<engine::AudioSource>();
    p.player = p.object->AddComponent<engine::VideoPlayer>();
    p.player->url = url;
    p.player->targetImage = p.picture;
    p.player->SetTargetAudioSource(0, p.sound);
    return p;
}

TEST(VideoPlayer, PlaysThePicturesAtTheVideosPaceWithItsSoundAndReportsTheEndOnce) {
    harness::Headless h;
    Played p = MakePlayer(SmallVideo());
    p.player->loopPointReached += [&p](engine::VideoPlayer&) { ++p.ends; };
    p.player->Play();
    // The first frame is what the test allows for opening the file and showing the first picture;
    // the checks on the sprite and the track below depend on it.
    h.Frame();
    ASSERT_TRUE(p.player->isPrepared());
    ASSERT_TRUE(p.picture->sprite);
    EXPECT_EQ(p.picture->sprite->texture->width, harness::kSmallVideoWidth);
    // The starting column is measured, not assumed, so the later check is about the distance moved
    // and not about which picture was first.
    const int startBar = BarColumn(p.picture->sprite->texture->Pixels(), harness::kSmallVideoWidth,
                                   harness::kSmallVideoHeight);
    EXPECT_TRUE(p.sound->isPlaying());
    ASSERT_EQ(p.player->audioTrackCount(), 1);
    EXPECT_GT(Rms(*p.player->audioClip()->samples), 5000);
    EXPECT_EQ(h.backend().headlessAudio().activeCount(), 1);

    h.Advance(0.5);  // 15 frames of the video
    const int laterBar = BarColumn(p.picture->sprite->texture->Pixels(), harness::kSmallVideoWidth,
                                   harness::kSmallVideoHeight);
    // Half a second at 30 pictures a second is 15 steps, or 120 pixels; one step of slack allows
    // for engine frames that do not line up with the pictures.
    EXPECT_NEAR((laterBar - startBar) / 8, 15, 1) << "pictures keep the video's own pace";
    EXPECT_TRUE(p.player->isPlaying());
    EXPECT_EQ(p.ends, 0);
    // 0.6 s rounds up to 39 frames, which takes the total to 72 frames or 1.125 s, just past the
    // end of the one-second video.
    h.Advance(0.6);
    EXPECT_EQ(p.ends, 1);
    EXPECT_FALSE(p.player->isPlaying());
    // Engine frames come at 64 a second against 30 pictures, so each picture has a frame to be
    // shown in and none need be skipped.
    EXPECT_EQ(p.player->framesShown(), 30) << "every picture shown once";
    // Time goes on after the end to show that the event is not raised again.
    h.Advance(0.5);
    EXPECT_EQ(p.ends, 1);
}

TEST(VideoPlayer, AFileThatCannotBePlayedIsNeverPreparedAndReportsOneError) {
    harness::TempFolder folder;
    const std::string good = Bytes(SmallVideo());
    struct Case {
        const char* name;
        std::string bytes;  // written as the file; "-" for no file at all
    };
    // The damage runs from no file at all to one that starts well and breaks off, so failures at
    // opening and at reading are both met. The strings built with a length keep their zero bytes,
    // which a plain literal would cut short.
    const Case cases[] = {
        {"missing", "-"},
        {"empty", ""},
        {"garbage", std::string(5000, '\x5A')},
        {"MP4 header then garbage", good.substr(0, 40) + std::string(20000, '\x01')},
        {"first half of a good file", good.substr(0, good.size() / 2)},
        {"a picture renamed", "\x89PNG\r\n\x1a\n" + std::string(100, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so that a player from the case before cannot add to the
        // counts.
        harness::Headless h;
        const std::string path = folder.path() + "/" + c.name + ".mp4";
        if (c.bytes != "-") std::ofstream(path, std::ios::binary) << c.bytes;
        Played p = MakePlayer(path);
        p.player->loopPointReached += [&p](engine::VideoPlayer&) { ++p.ends; };
        p.player->errorReceived += [&p](engine::VideoPlayer&, const std::string&) { ++p.errors; };
        p.player->Play();
        // Longer than the whole good video, so an error repeated each frame or a late end event
        // would show in the counts.
        h.Advance(1.5);
        EXPECT_FALSE(p.player->isPrepared());
        EXPECT_FALSE(p.player->isPlaying());
        EXPECT_FALSE(p.sound->isPlaying());
        EXPECT_EQ(p.errors, 1);
        EXPECT_EQ(p.ends, 0);
    }
}

}  // namespace
