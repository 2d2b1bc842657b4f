#pragma once
// The catalogue of downloadable card backs and table backgrounds: a record of each file and
// where it lives (under the data folder on the device, under the same relative path in the
// remote file store), the lists of each kind, and the price lists they are built from.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Assets.h"

class ResourcesGame {
public:
    enum class Type { Data = 0, BackgroundMiniature = 1, Background = 2, Back = 3 };

    struct MyResource {
        MyResource(Type type, std::string fileName, std::string pathRelativeFolder,
                   int32_t cost = 0);

        Type type() const { return _type; }
        std::string PathFolder() const;
        std::string PathLocal() const;
        std::string PathServer() const;
        bool IsExistOnDevice() const;
        // The position in the list of its type; -1 (with an error line) for any other type or
        // a record that is not in its list.
        int Id() const;

        std::string fileName;
        std::string pathRelativeFolder;  // ends in "/"
        int32_t cost = 0;
        std::optional<bool> isDownloaded;

    private:
        Type _type;
    };

    // Deques, so a registered resource stays where it is while the list grows.
    static inline std::deque<MyResource> backs;
    static inline std::deque<MyResource> backgrounds;
    static inline std::deque<MyResource> backgroundsMiniatures;
    static inline std::optional<MyResource> backsData;
    static inline std::optional<MyResource> backgroundsData;

    // Where the catalogue load of this run of the application stands. The shop and the
    // purchases wait for it: before it has ended there are no lists to show or to register in.
    enum class Catalogue { NotLoaded, Loading, Loaded };
    static inline Catalogue catalogue = Catalogue::NotLoaded;

    // Appends a resource to the list of its type and returns it; a file already in that list
    // is not added twice (the catalogue and the purchases both register what a player owns).
    static MyResource& Register(Type type, std::string fileName, std::string pathRelativeFolder,
                                int32_t cost);
    // The list of a type; nullptr for Data.
    static std::deque<MyResource>* ListOf(Type type);
    // The item of a kind by its catalogue number, or nullptr.
    static const MyResource* Find(Type type, int id);

    // The prices of a local price list, one per line; nothing (with the reason logged) when the
    // file is missing or a line is no decimal price.
    static std::optional<std::vector<int32_t>> ReadPrices(const MyResource& priceList);

    // Registers the purchased items of one kind (Back or Background): downloads those that are
    // not on the device, and applies the chosen one when it is.
    static void Initialize(Type type);

    // The picture of a downloaded file, decoded once and kept for the run; nullptr (with the
    // reason logged) when it is missing or does not decode. A file that does not decode is
    // removed, so that it is downloaded again.
    static std::shared_ptr<const engine::Texture> LoadPicture(const MyResource& resource);

    // A new run of the application: nothing is loaded yet.
    static void ForgetAll();

    // File names of catalogue item k (from 0).
    static std::string BackFileName(int k) { return "Back_" + std::to_string(k + 1) + ".png"; }
    static std::string BackgroundFileName(int k) {
        return "Background_" + std::to_string(k + 1) + ".png";
    }
    static constexpr const char* kDataFolder = "Data/";
    static constexpr const char* kBacksFolder = "Backs/";
    static constexpr const char* kBackgroundsFolder = "Backgrounds/";
    static constexpr const char* kMiniaturesFolder = "Backgrounds/Miniatures/";
};
