// Libraries opened when first used: a table loads whole or not at all, says why once, and the
// game's own tables find every function they list in the installed libraries.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "engine/Log.h"
#include "engine/media/Ffmpeg.h"
#include "engine/sdl/SdlLibraries.h"
#include "tests/harness/Harness.h"

// Declared only to be named in a table: no library has it.
extern "C" int cardivo_no_such_function(int);

namespace {

#define ZLIB_FUNCTIONS(X) X(crc32) X(zlibVersion)
CARDIVO_LIBRARY_TABLE(Zlib, ZLIB_FUNCTIONS);
CARDIVO_LIBRARY_LOADER(Zlib, ZLIB_FUNCTIONS, "zlib", "libz.so.1")

#define MISSING_FILE_FUNCTIONS(X) X(crc32)
CARDIVO_LIBRARY_TABLE(MissingFile, MISSING_FILE_FUNCTIONS);
CARDIVO_LIBRARY_LOADER(MissingFile, MISSING_FILE_FUNCTIONS, "the missing library", "libz.so.1",
                       "libcardivo-not-installed.so.3")

#define MISSING_FUNCTION_FUNCTIONS(X) X(crc32) X(cardivo_no_such_function)
CARDIVO_LIBRARY_TABLE(MissingFunction, MISSING_FUNCTION_FUNCTIONS);
CARDIVO_LIBRARY_LOADER(MissingFunction, MISSING_FUNCTION_FUNCTIONS, "the short library",
                       "libz.so.1")

int LinesNaming(const std::string& text, engine::LogLevel level) {
    int n = 0;
    for (const engine::LogLine& l : engine::Log::Captured())
        if (l.level == level && l.text.rfind("Libraries: ", 0) == 0 &&
            l.text.find(text) != std::string::npos)
            ++n;
    return n;
}

using harness::CapturedLog;

TEST(Library, ALoadedTableCallsTheLibrary) {
    std::string error;
    const Zlib* z = Zlib::Get(&error);
    ASSERT_NE(z, nullptr) << error;
    const unsigned char text[] = "abc";
    EXPECT_EQ(z->crc32(0, text, 3), 0x352441C2u);
    EXPECT_EQ(Zlib::Get(nullptr), z);
}

TEST(Library, AMissingFileOrFunctionRefusesTheWholeTableWithOneWarning) {
    CapturedLog log;
    struct Case {
        const void* (*get)(std::string*);
        const char* named;  // what the reason must name
    };
    const Case cases[] = {
        {[](std::string* e) -> const void* { return MissingFile::Get(e); },
         "libcardivo-not-installed.so.3"},
        {[](std::string* e) -> const void* { return MissingFunction::Get(e); },
         "cardivo_no_such_function"},
    };
    for (const Case& c : cases) {
        std::string first, second;
        EXPECT_EQ(c.get(&first), nullptr);
        EXPECT_EQ(c.get(&second), nullptr);  // asked again: the same answer, no new try
        EXPECT_NE(first.find("is not available"), std::string::npos) << first;
        EXPECT_NE(first.find(c.named), std::string::npos) << first;
        EXPECT_EQ(second, first);
        EXPECT_EQ(LinesNaming(c.named, engine::LogLevel::Warning), 1) << c.named;
    }
    EXPECT_EQ(MissingFile::Get(nullptr), nullptr);  // no reason asked for: still no crash
}

// A function the installed version lacks would otherwise turn off the video or the sound on
// this machine without a test noticing.
TEST(Library, TheGamesTablesLoadWhole) {
    std::string error;
    EXPECT_NE(engine::media::FfmpegLibrary::Get(&error), nullptr) << error;
    EXPECT_NE(engine::sdl::SdlImageLibrary::Get(&error), nullptr) << error;
    EXPECT_NE(engine::sdl::SdlMixerLibrary::Get(&error), nullptr) << error;
}

}  // namespace
