#pragma once
// SDL_image and SDL_mixer, opened when first used: pictures are decoded only from downloads and
// written only for screenshots, and the mixer is needed only where a sound device opens. Each
// brings its own codec libraries (AVIF, JPEG XL, FluidSynth...), which a run that never needs
// them should not pay for at start.
#include <SDL_image.h>
#include <SDL_mixer.h>

#include "engine/Library.h"

namespace engine::sdl {

// clang-format off
#define CARDIVO_SDL_IMAGE_FUNCTIONS(X) X(IMG_Load_RW) X(IMG_SavePNG)
CARDIVO_LIBRARY_TABLE(SdlImageLibrary, CARDIVO_SDL_IMAGE_FUNCTIONS);

#define CARDIVO_SDL_MIXER_FUNCTIONS(X)                                                       \
    X(Mix_AllocateChannels) X(Mix_CloseAudio) X(Mix_FreeChunk) X(Mix_HaltChannel)            \
    X(Mix_OpenAudio) X(Mix_Pause) X(Mix_Paused) X(Mix_PlayChannel) X(Mix_Playing)            \
    X(Mix_QuerySpec) X(Mix_QuickLoad_RAW) X(Mix_Resume) X(Mix_Volume)
// clang-format on
CARDIVO_LIBRARY_TABLE(SdlMixerLibrary, CARDIVO_SDL_MIXER_FUNCTIONS);

}  // namespace engine::sdl
