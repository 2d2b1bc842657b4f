// The file store: the shop's catalogue painted on first use, the right types and lengths, and
// no way out of its folder.
#include <png.h>

#include <fstream>
#include <sstream>

#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

// An ofstream creates a file but not its folders, so the parents are made first. The stream is a
// temporary: it is flushed and closed at the end of its statement, before a server can read the
// file.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Width and height of PNG bytes that decode whole, else none.
std::optional<std::pair<int, int>> DecodedSize(const std::string& bytes) {
    // The zeroed struct and its version must be in place before libpng's first call, which reads
    // only the header.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // The format has to be chosen between the two reads, since it sets the buffer size: RGBA takes
    // 4 bytes a pixel, so a 240 by 336 back needs 322560 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // This is the call that decodes the rows, so data cut off after a good header fails here. A
    // stride of 0 means tightly packed rows.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return std::nullopt;
    return std::make_pair(static_cast<int>(image.width), static_cast<int>(image.height));
}

// One whole number a line: "10\n20\n" gives {10, 20}, with no extra entry for the last newline. A
// blank line or a word makes std::stoi throw, which fails the test.
std::vector<int> Prices(const std::string& text) {
    std::vector<int> prices;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) prices.push_back(std::stoi(line));
    return prices;
}

TEST(FileStoreTest, AFreshStoreServesTheShopCatalogue) {
    Services s(Backend::Sqlite);
    const Reply backs = s.Call("GET", "/files/Data/Backs");
    const Reply backgrounds = s.Call("GET", "/files/Data/Backgrounds");
    ASSERT_EQ(backs.status, 200);
    ASSERT_EQ(backgrounds.status, 200);
    EXPECT_EQ(backs.contentType, "text/plain; charset=utf-8");
    const auto backPrices = Prices(backs.body), backgroundPrices = Prices(backgrounds.body);
    // The lower bounds also keep the loops below from passing without a single round.
    EXPECT_GE(backPrices.size(), 6u);
    EXPECT_GE(backgroundPrices.size(), 6u);
    // The price list decides which pictures must exist: the price at index k belongs to the
    // picture numbered k + 1.
    for (size_t k = 0; k < backPrices.size(); ++k) {
        SCOPED_TRACE("back " + std::to_string(k + 1));
        const Reply png = s.Call("GET", "/files/Backs/Back_" + std::to_string(k + 1) + ".png");
        EXPECT_EQ(png.contentType, "image/png");
        EXPECT_EQ(DecodedSize(png.body), std::make_pair(240, 336));
    }
    for (size_t k = 0; k < backgroundPrices.size(); ++k) {
        SCOPED_TRACE("background " + std::to_string(k + 1));
        const std::string name = "Background_" + std::to_string(k + 1) + ".png";
        EXPECT_EQ(DecodedSize(s.Call("GET", "/files/Backgrounds/" + name).body),
                  std::make_pair(1080, 1920));
        // A miniature is the full picture at one fifth: 1080 / 5 = 216 and 1920 / 5 = 384.
        EXPECT_EQ(DecodedSize(s.Call("GET", "/files/Backgrounds/Miniatures/" + name).body),
                  std::make_pair(216, 384));
    }
    // With six prices this asks for Back_7.png, so there is no picture without a price.
    EXPECT_EQ(
        s.Call("GET", "/files/Backs/Back_" + std::to_string(backPrices.size() + 1) + ".png").status,
        404);
    // Nothing half-written is left beside the files.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(s.DataDir() / "files"))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST(FileStoreTest, FilesComeWithTheirTypeAndLength) {
    // Declared before the services, so it is destroyed after them and the server never outlives
    // its folder.
    TempFolder folder;
    const auto root = folder.Path() / "files";
    // Price lists already there: the store is stocked and is served as it stands.
    WriteFile(root / "Data/Backs", "10\n20\n");
    WriteFile(root / "Data/Backgrounds", "5\n");
    const std::string video(100000, '\x42');
    WriteFile(root / "Resources/Tutorial.mp4", video);
    // The type must follow from the file's name, as these bytes are no picture at all.
    WriteFile(root / "Backs/Back_1.png", "not really a png");
    Services s(folder.Path(), "");
    const struct {
        const char* path;
        const char* type;
        std::string body;
    } cases[] = {{"/files/Data/Backs", "text/plain; charset=utf-8", "10\n20\n"},
                 {"/files/Resources/Tutorial.mp4", "video/mp4", video},
                 {"/files/Backs/Back_1.png", "image/png", "not really a png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Reply r = s.Call("GET", c.path);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, c.type);
        EXPECT_EQ(r.body, c.body);
    }
    // Services::Call has no HEAD branch and would send OPTIONS, hence the raw request.
    const Reply head = RawRequest(
        s.Port(),
        "HEAD /files/Resources/Tutorial.mp4 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(head.status, 200);
    EXPECT_FALSE(
        std::filesystem::exists(root / "Backgrounds"));  // not repainted over what is there
}

TEST(FileStoreTest, NoPathLeavesTheStoreFolder) {
    TempFolder folder;
    const auto root = folder.Path() / "files";
    WriteFile(root / "Data/Backs", "1\n");
    // The file lies in the data folder, one level above the store's root, and its text is the
    // marker searched for in each answer.
    WriteFile(folder.Path() / "secret.txt", "SECRET");
    // A link inside the store that points out of it: its path has no dot segments for a check of
    // the text alone to catch.
    std::filesystem::create_directory_symlink(folder.Path(), root / "Out");
    Services s(folder.Path(), "");
    const std::vector<std::string> attempts = {
        "/files/../secret.txt",
        "/files/Data/../../secret.txt",
        "/files/%2E%2E/secret.txt",
        "/files/Data/%2e%2e/%2e%2e/secret.txt",
        "/files/..%2Fsecret.txt",
        "/files//secret.txt",
        "/files/Out/secret.txt",
        "/files/./Data/Backs",
        "/files/Data\\..\\..\\secret.txt",
        "/files/.hidden",
        "/files/",
        "/files/Data/Backs%00.png",
    };
    for (const auto& target : attempts) {
        SCOPED_TRACE(target);
        // The target goes out exactly as written, with no client library to tidy or encode it
        // first.
        const Reply r = RawRequest(
            s.Port(), "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // A dropped connection gives status 0, so it fails here instead of passing as a refusal.
        EXPECT_TRUE(r.status == 400 || r.status == 404) << r.status;
        EXPECT_EQ(r.body.find("SECRET"), std::string::npos);
    }
    // An ordinary file is still served, so the refusals above do not come from a store that
    // refuses everything.
    EXPECT_EQ(s.Call("GET", "/files/Data/Backs").body, "1\n");
}

}  // namespace
}  // namespace servicestest
