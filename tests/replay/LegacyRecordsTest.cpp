// The game as it stood when tests/held was made: its held match records still replay to the
// summaries it printed then and get the services' verdicts they got then, and its key frames
// still come out pixel for pixel. Only the programs are run, never the game's classes, so
// these hold however the game's code is laid out. tests/held/README.md says when to renew them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/harness/Program.h"

namespace {

namespace fs = std::filesystem;
using harness::RunProgram;

const fs::path kData = fs::path(__FILE__).parent_path().parent_path() / "held";

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The last line of a program's output that is a JSON object (its warnings come before it).
nlohmann::json LastJson(const std::string& out) {
    size_t start = out.rfind("\n{");
    start = start == std::string::npos ? 0 : start + 1;
    return nlohmann::json::parse(out.substr(start), nullptr, false);
}

// A folder of this test's own, gone with it.
struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "cardivo-legacy-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Each held record, its summary from --replay --json then (all but the replay's wall-clock
// time), and the line --verify printed then, with its exit status (0 accepted, 1 refused).
TEST(LegacyRecords, ReplayToTheirSummariesAndGetTheirVerdicts) {
    const char* names[] = {
        "bot-seed7",     "bot-seed1234", "bot-frame-time", "bot-first-run",
        "bot-landscape", "script-seed7", "never-reported", "window-first-run",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path record = kData / "records" / (std::string(name) + ".rec");
        ASSERT_TRUE(fs::exists(record)) << record;
        const nlohmann::json summary = nlohmann::json::parse(
            ReadText(kData / "records" / (std::string(name) + ".replay.json")));
        const nlohmann::json verdict = nlohmann::json::parse(
            ReadText(kData / "records" / (std::string(name) + ".verify.json")));

        auto replayed = RunProgram(CARDIVO_BINARY, "--headless --replay " + Quoted(record) + " --json");
        ASSERT_EQ(replayed.status, 0) << replayed.out;
        nlohmann::json now = LastJson(replayed.out);
        ASSERT_TRUE(now.is_object()) << replayed.out;
        now.erase("wallSeconds");
        EXPECT_EQ(now, summary) << "replayed: " << now.dump() << "\nheld:     " << summary.dump();

        auto verified = RunProgram(CARDIVO_SERVICES_BINARY, "--verify " + Quoted(record));
        EXPECT_EQ(verified.status, verdict["accepted"] == true ? 0 : 1) << verified.out;
        nlohmann::json said = LastJson(verified.out);
        // Made before records were bound to entries: each says so, beside what it said then.
        EXPECT_EQ(said["binding"], "bound to no entry") << said.dump();
        EXPECT_TRUE(said["entry"].is_null()) << said.dump();
        said.erase("binding");
        said.erase("entry");
        EXPECT_EQ(said, verdict) << "now:  " << said.dump() << "\nheld: " << verdict.dump();
    }
}

// SHA-256 of a PNG's pixels as RGBA bytes, row after row; empty when it cannot be read.
std::string PixelDigest(const fs::path& png, int& width, int& height) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(png.c_str()),
                                                                   SDL_FreeSurface);
    if (!loaded) return "";
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    if (!rgba) return "";
    width = rgba->w;
    height = rgba->h;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sha(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(sha.get(), EVP_sha256(), nullptr);
    for (int y = 0; y < rgba->h; ++y)
        EVP_DigestUpdate(sha.get(), static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch,
                         static_cast<size_t>(rgba->w) * 4);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(sha.get(), digest, &length);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// Each key frame of keyframes/frames.txt (a name and the game's arguments, run from that
// folder) shot again has the digest keyframes/digests.txt holds. A frame that differs is kept
// in the working folder for a look.
TEST(LegacyRecords, KeyFramesComeOutPixelForPixel) {
    const fs::path folder = kData / "keyframes";
    std::map<std::string, std::string> held;
    {
        std::istringstream lines(ReadText(folder / "digests.txt"));
        for (std::string digest, name; lines >> digest >> name;) held[name] = digest;
    }
    ASSERT_FALSE(held.empty()) << folder / "digests.txt";
    ScratchFolder shots;
    ASSERT_FALSE(shots.path.empty());
    std::istringstream frames(ReadText(folder / "frames.txt"));
    std::map<std::string, bool> shot;
    for (std::string line; std::getline(frames, line);) {
        std::istringstream words(line);
        std::string name, args;
        if (!(words >> name) || name[0] == '#') continue;
        std::getline(words, args);
        SCOPED_TRACE(name + ":" + args);
        shot[name] = true;
        const fs::path png = shots.path / (name + ".png");
        auto run = RunProgram("cd " + Quoted(folder) + " && " + CARDIVO_BINARY,
                              args + " --screenshot " + Quoted(png));
        ASSERT_EQ(run.status, 0) << run.out;
        int width = 0, height = 0;
        const std::string digest = PixelDigest(png, width, height);
        ASSERT_FALSE(digest.empty()) << IMG_GetError();
        EXPECT_EQ(width * height, 1080 * 1920);
        ASSERT_EQ(held.count(name), 1u) << "no held digest";
        if (digest != held[name]) {
            const fs::path kept = fs::current_path() / ("legacy-keyframe-" + name + ".png");
            std::error_code ignored;
            fs::copy_file(png, kept, fs::copy_options::overwrite_existing, ignored);
            ADD_FAILURE() << "the frame's pixels changed (" << digest << "); kept as " << kept;
        }
    }
    for (const auto& [name, digest] : held) EXPECT_TRUE(shot[name]) << name << " was not shot";
}

}  // namespace
