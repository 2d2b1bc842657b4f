#pragma once
// The doorway to the remote file store. A download is fetched on a worker, checked (size, and
// that it is the kind of file its name says: a picture that decodes, a video, a price list),
// written under a temporary name and renamed into place, so a failed download never leaves a
// half file where the game looks for it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Lifetime.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "data/ResourcesGame.h"

class FirebaseStorageScript : public engine::ComponentOf<FirebaseStorageScript> {
public:
    // Downloads in progress; the shop and the screens hold back behind a popup while above 0.
    struct ClassLevel {
        int32_t filesDownloading = 0;
    };
    static inline int32_t& filesDownloading = engine::Lifetime::Installation().Get<ClassLevel>().filesDownloading;

    // Ends once the transfer has ended (one frame at the least); the file is then at the
    // resource's PathLocal, or the download did not happen.
    static engine::Routine DownloadFile(ResourcesGame::MyResource resource);

    // Why these bytes may not be stored under that file name, or "" when they may.
    static std::string WhyRefused(const std::string& fileName, const std::string& bytes);

protected:
    void OnEnable() override;
};
