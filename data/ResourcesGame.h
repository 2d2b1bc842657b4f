#pragma once
// The catalogue of downloadable card backs and table backgrounds: a record of each file and
// where it lives (under the data folder on the device, under the same relative path in the
// remote file store), the lists of each kind, and the price lists they are built from.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Lifetime.h"
#include "engine/Signal.h"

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

    // Where the catalogue load of this run of the application stands. The shop and the
    // purchases wait for it: before it has ended there are no lists to show or to register in.
    enum class Catalogue { NotLoaded, Loading, Loaded };
    // The run's catalogue and the pictures decoded from it live in the installation's lifetime.
    // Deques, so a registered resource stays where it is while a list grows.
    struct ClassLevel {
        std::deque<MyResource> backs, backgrounds, backgroundsMiniatures;
        std::optional<MyResource> backsData, backgroundsData;
        Catalogue catalogue = Catalogue::NotLoaded;
        std::map<std::string, std::shared_ptr<const engine::Texture>> pictures;
    };
    static ClassLevel& Run() { return engine::Lifetime::Installation().Get<ClassLevel>(); }
    static inline std::deque<MyResource>& backs = Run().backs;
    static inline std::deque<MyResource>& backgrounds = Run().backgrounds;
    static inline std::deque<MyResource>& backgroundsMiniatures = Run().backgroundsMiniatures;
    static inline std::optional<MyResource>& backsData = Run().backsData;
    static inline std::optional<MyResource>& backgroundsData = Run().backgroundsData;
    static inline Catalogue& catalogue = Run().catalogue;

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
    // Asked by Initialize: the shop answers with the purchased items of that kind (no answer,
    // no shop: nothing to register).
    static inline engine::Signal<Type, std::optional<std::vector<int32_t>>&> askPurchased;
    // The chosen card back (Back) or table background (Background) with that number is on the
    // device: the table shows it.
    static inline engine::Signal<Type, int> chosenPictureIn;

    // The picture of a downloaded file, decoded once and kept for the run; nullptr (with the
    // reason logged) when it is missing or does not decode. A file that does not decode is
    // removed, so that it is downloaded again.
    static std::shared_ptr<const engine::Texture> LoadPicture(const MyResource& resource);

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
