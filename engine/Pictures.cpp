#include "engine/Pictures.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<ImageDecoder> decoder{nullptr};
}  // namespace

void SetImageDecoder(ImageDecoder d) {
    decoder.store(d);
}

std::shared_ptr<Texture> DecodeImage(const std::vector<uint8_t>& bytes, std::string* error) {
    if (ImageDecoder d = decoder.load()) return d(bytes, error);
    if (error) *error = "this program decodes no pictures";
    return nullptr;
}

}  // namespace engine
