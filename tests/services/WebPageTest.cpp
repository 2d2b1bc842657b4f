// The game's browser build served at /play/: isolated for its threads, typed for the browser,
// gzipped when asked, revalidated by its tag, and nothing outside the build's own files.
#include <httplib.h>
#include <zlib.h>

#include <fstream>

#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

std::string Gunzip(const std::string& in) {
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return result == Z_STREAM_END ? out : "(not gzip)";
}

TEST(WebPageTest, TheBuildIsServedIsolatedTypedAndCompressedOnRequest) {
    TempFolder page;
    const std::string wasm(200000, '\x01');
    std::ofstream(page.Path() / "cardivo.html") << "<!doctype html><title>Cardivo</title>";
    std::ofstream(page.Path() / "cardivo.wasm", std::ios::binary) << wasm;
    std::ofstream(page.Path() / "notes.txt") << "not part of the build";
    Services s(Backend::Sqlite,
               [&](services::ServerOptions& options) { options.webRoot = page.Path(); });
    httplib::Client client("127.0.0.1", s.Port());
    client.set_decompress(false);  // the bytes as sent

    auto html = client.Get("/play/");
    ASSERT_TRUE(html);
    EXPECT_EQ(html->status, 200);
    EXPECT_EQ(html->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(html->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
    EXPECT_EQ(html->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
    EXPECT_EQ(html->get_header_value("Cache-Control"), "no-cache");
    EXPECT_NE(html->body.find("Cardivo"), std::string::npos);

    auto plain = client.Get("/play/cardivo.wasm", {{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->get_header_value("Content-Type"), "application/wasm");
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    EXPECT_TRUE(plain->body == wasm);

    auto zipped = client.Get("/play/cardivo.wasm", {{"Accept-Encoding", "br, gzip"}});
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->get_header_value("Content-Encoding"), "gzip");
    EXPECT_LT(zipped->body.size(), wasm.size() / 10);
    EXPECT_TRUE(Gunzip(zipped->body) == wasm);
    auto refused = client.Get("/play/cardivo.wasm", {{"Accept-Encoding", "gzip;q=0"}});
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->has_header("Content-Encoding"));

    // The tag answers an unchanged file with 304, a changed one in full.
    const std::string tag = plain->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    auto same = client.Get("/play/cardivo.wasm", {{"If-None-Match", tag}});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 304);
    EXPECT_TRUE(same->body.empty());
    std::ofstream(page.Path() / "cardivo.wasm", std::ios::binary) << wasm << "more";
    auto changed = client.Get("/play/cardivo.wasm", {{"If-None-Match", tag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body.size(), wasm.size() + 4);
}

TEST(WebPageTest, OnlyTheBuildsOwnFilesAreServed) {
    TempFolder page;
    std::ofstream(page.Path() / "cardivo.html") << "page";
    std::ofstream(page.Path() / "notes.txt") << "not part of the build";
    std::filesystem::create_directory(page.Path() / "sub");
    std::ofstream(page.Path() / "sub" / "x.js") << "nested";
    Services s(Backend::Sqlite,
               [&](services::ServerOptions& options) { options.webRoot = page.Path(); });
    for (const char* target : {"/play/notes.txt", "/play/missing.js", "/play/sub/x.js",
                               "/play/../cardivo.html", "/play/%2e%2e%2fcardivo.html",
                               "/play/.html", "/play/sub"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(s.Call("GET", target).status, 404);
    }
    EXPECT_EQ(s.Call("GET", "/play/cardivo.html").status, 200);
}

TEST(WebPageTest, WithoutAWebRootThereIsNoPage) {
    Services s(Backend::Sqlite);
    EXPECT_EQ(s.Call("GET", "/play/").status, 404);
}

}  // namespace
}  // namespace servicestest
