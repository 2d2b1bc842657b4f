#include "engine/Lettering.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<LetteringMaker> maker{nullptr};
}  // namespace

void SetLetteringMaker(LetteringMaker m) {
    maker.store(m);
}

std::unique_ptr<Lettering> MakeLettering(std::string* error) {
    if (LetteringMaker m = maker.load()) return m(error);
    if (error) *error = "this program draws no letters";
    return nullptr;
}

std::vector<std::string> DefaultFontFolders() {
    return {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
            "/usr/local/share/fonts/dejavu"};
}

}  // namespace engine
