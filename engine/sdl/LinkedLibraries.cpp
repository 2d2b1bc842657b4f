// The browser build links SDL_image and SDL_mixer into the program; their tables are filled from
// this list instead of from files opened at run time.
#ifdef __EMSCRIPTEN__
#include "engine/Library.h"
#include "engine/sdl/SdlLibraries.h"

namespace engine {

#define CARDIVO_LINKED_IMAGE(function) {"libSDL2_image-2.0.so.0", #function, reinterpret_cast<void*>(&::function)},
#define CARDIVO_LINKED_MIXER(function) {"libSDL2_mixer-2.0.so.0", #function, reinterpret_cast<void*>(&::function)},
const LinkedFunction kLinkedFunctions[] = {
    CARDIVO_SDL_IMAGE_FUNCTIONS(CARDIVO_LINKED_IMAGE) CARDIVO_SDL_MIXER_FUNCTIONS(CARDIVO_LINKED_MIXER)};
const size_t kLinkedFunctionCount = std::size(kLinkedFunctions);

}  // namespace engine
#endif
