// The file store's tutorial video: made by the recorder program the first time it is asked for,
// once, and served from then on; a recorder that fails leaves a plain "no such file".
#include <httplib.h>

#include <fstream>

#include "services/Server.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

// A stand-in for the game's recorder: writes a tiny MP4 head where it is told (or fails), and
// counts its runs beside it.
std::string Recorder(const std::filesystem::path& folder, bool works) {
    const auto script = folder / "recorder.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "echo run >> '" << (folder / "runs").string() << "'\n"
                          << "[ \"$1 $2 $3 $5 $6\" = '--headless --bot --record --seconds 30' ]"
                             " || exit 9\n"
                          << (works ? "printf '\\000\\000\\000\\030ftypmp42' > \"$4\"\n"
                                    : "exit 3\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script.string();
}

int Runs(const std::filesystem::path& folder) {
    std::ifstream in(folder / "runs");
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

TEST(TutorialVideoTest, TheFirstRequestRecordsItOnceAndAFailedRecordingIsANotFound) {
    for (const bool works : {true, false}) {
        SCOPED_TRACE(works ? "recorder works" : "recorder fails");
        TempFolder folder;
        services::ServerOptions options;
        options.dataDir = folder.Path() / "data";
        options.tutorialRecorder = Recorder(folder.Path(), works);
        // A catalogue in place already: the store does not paint the shop first.
        for (const char* list : {"Data/Backs", "Data/Backgrounds"}) {
            std::filesystem::create_directories(options.dataDir / "files/Data");
            std::ofstream(options.dataDir / "files" / list) << "100\n";
        }
        services::Server server(options);
        const int port = server.Start();
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(std::chrono::seconds(60));
        for (int request = 0; request < 2; ++request) {
            const auto reply = client.Get("/files/Resources/Tutorial.mp4");
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, works ? 200 : 404);
            if (works) {
                EXPECT_EQ(reply->get_header_value("Content-Type"), "video/mp4");
                EXPECT_EQ(reply->body.substr(4, 4), "ftyp");
            }
        }
        EXPECT_EQ(Runs(folder.Path()), 1) << "made once, and a failure is not retried";
        server.Stop();
    }
}

}  // namespace
}  // namespace servicestest
