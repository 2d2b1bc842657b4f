#pragma once
// The catalogue's record of one downloadable file and where it lives: under the data folder
// on the device, and under the same relative path in the remote file store.
#include <cstdint>
#include <optional>
#include <string>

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

        std::string fileName;
        std::string pathRelativeFolder;  // ends in "/"
        int32_t cost = 0;
        std::optional<bool> isDownloaded;

    private:
        Type _type;
    };
};
