/*
 * Supplies the loader behind each function table, naming the shared library file that its
 * functions are looked up in.
 */
#include "engine/sdl/SdlLibraries.h"

namespace engine::sdl {

CARDIVO_LIBRARY_LOADER(SdlImageLibrary, CARDIVO_SDL_IMAGE_FUNCTIONS, "SDL_image",
                       "libSDL2_image-2.0.so.0")
CARDIVO_LIBRARY_LOADER(SdlMixerLibrary, CARDIVO_SDL_MIXER_FUNCTIONS, "SDL_mixer",
                       "libSDL2_mixer-2.0.so.0")

}  // namespace engine::sdl
