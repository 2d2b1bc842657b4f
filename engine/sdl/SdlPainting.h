#pragma once
// What SDL gives the engine's painting seams: SDL_image decodes pictures (engine/Pictures.h) and
// SDL_ttf letters the art (engine/Lettering.h)
// and measures text blocks (engine/TextMeasure.h). The game installs them once at its start; the
// services, whose replays never paint, do not link SDL at all.
namespace engine::sdl {

void InstallPainting();

}  // namespace engine::sdl
