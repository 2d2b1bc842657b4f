# The real backend on SDL2: window, renderer, text, images, sound, input, opening addresses.
find_package(SDL2 2.26 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)  # no version: Debian's version file for it is broken
find_package(SDL2_ttf 2.20 CONFIG REQUIRED)
find_package(SDL2_mixer 2.6 CONFIG REQUIRED)

file(GLOB SDL_BACKEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_library(cardivo_sdl STATIC ${SDL_BACKEND_SOURCES})
target_link_libraries(cardivo_sdl PUBLIC cardivo_engine SDL2::SDL2 SDL2_ttf::SDL2_ttf)
# SDL_image and SDL_mixer are opened when first used (SdlLibraries.h): their headers only.
target_include_directories(cardivo_sdl SYSTEM PUBLIC
                           $<TARGET_PROPERTY:SDL2_image::SDL2_image,INTERFACE_INCLUDE_DIRECTORIES>
                           $<TARGET_PROPERTY:SDL2_mixer::SDL2_mixer,INTERFACE_INCLUDE_DIRECTORIES>)
