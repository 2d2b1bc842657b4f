#include "services/ShopCatalogue.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/ShopArt.h"
#include "services/Png.h"

namespace services {
namespace {

constexpr int kBackgroundWidth = 1080, kBackgroundHeight = 1920;  // the portrait canvas
constexpr int kMiniatureWidth = 216, kMiniatureHeight = 384;
// The position ties a price to its picture: entry k belongs to number k + 1, so Back_3.png costs
// 100.
constexpr int kBackPrices[] = {50, 75, 100, 150, 200, 300};
constexpr int kBackgroundPrices[] = {100, 150, 200, 250, 300, 400};

void WriteWhole(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    // A leading dot: the store never serves the half-written file.
    const auto part = file.parent_path() / ("." + file.filename().string() + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings a late write error, such as a full disk, into the stream's state before
        // the check below. The block then closes the file ahead of the rename.
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + part.string());
    }
    std::filesystem::rename(part, file);
}

template <size_t N>
std::string PriceList(const int (&prices)[N]) {
    std::string text;
    for (const int p : prices) text += std::to_string(p) + "\n";
    return text;
}

}  // namespace

void WriteShopCatalogue(const std::filesystem::path& root, const std::atomic<bool>& cancelled) {
    if (std::filesystem::exists(root / "Data/Backs") ||
        std::filesystem::exists(root / "Data/Backgrounds"))
        return;
    const auto backs = art::MakeShopBacks();
    static_assert(std::size(kBackPrices) == 6 && std::size(kBackgroundPrices) == 6);
    if (backs.size() != std::size(kBackPrices))
        throw std::logic_error("a card back without a price");
    for (size_t k = 0; k < backs.size() && !cancelled; ++k)
        WriteWhole(root / "Backs" / ("Back_" + std::to_string(k + 1) + ".png"),
                   EncodePng(*backs[k]->texture));
    if (art::ShopBackgroundCount() != static_cast<int>(std::size(kBackgroundPrices)))
        throw std::logic_error("a background without a price");
    // Full-size backgrounds take the longest; the first file asked for waits for them all.
    // Two at a time, each written as soon as it is painted: all six at once held six screens'
    // worth of canvases and encodings (some 90 MB) in the game's process on a first run.
    constexpr int kAtOnce = 2;
    auto paint = [&root, &cancelled](int k) {
        if (cancelled) return;
        const auto picture = art::MakeShopBackground(k, kBackgroundWidth, kBackgroundHeight);
        const std::string name = "Background_" + std::to_string(k + 1) + ".png";
        WriteWhole(root / "Backgrounds" / name, EncodePng(*picture->texture));
        const auto mini = art::MakeMiniature(*picture, kMiniatureWidth, kMiniatureHeight);
        WriteWhole(root / "Backgrounds/Miniatures" / name, EncodePng(*mini->texture));
    };
    for (int first = 0; first < art::ShopBackgroundCount() && !cancelled; first += kAtOnce) {
        std::vector<std::future<void>> painted;
        for (int k = first; k < std::min(first + kAtOnce, art::ShopBackgroundCount()); ++k)
            painted.push_back(std::async(std::launch::async, paint, k));
        for (auto& p : painted) p.get();  // rethrows a failed picture's error
    }
    if (cancelled) return;
    WriteWhole(root / "Data/Backgrounds", PriceList(kBackgroundPrices));
    WriteWhole(root / "Data/Backs", PriceList(kBackPrices));
}

}  // namespace services
