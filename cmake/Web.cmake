# The browser build, with Emscripten (scripts/web builds the libraries into its sysroot first).
# Threads everywhere: the painter, the writer and the network's workers are threads in the
# browser too, which is why the page must be served cross-origin isolated.
# Exceptions are caught (Emscripten ignores them by default).
target_compile_options(cardivo_options INTERFACE -pthread -mtail-call -fexceptions
                       -Wno-unknown-warning-option -Wno-deprecated-experimental-coroutine
                       -include ${CMAKE_CURRENT_SOURCE_DIR}/engine/web/StdCompat.h)
# <coroutine> for a libc++ that has only <experimental/coroutine>.
target_include_directories(cardivo_options SYSTEM BEFORE INTERFACE
                           ${CMAKE_CURRENT_SOURCE_DIR}/engine/web/include)
target_link_options(cardivo_options INTERFACE -pthread -mtail-call -fexceptions)
set(CARDIVO_WEB_OUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page goes")
# SDL_image's CMake file asks for libpng whenever PNG is on, though its PNG code here is its own
# built-in one (stb and miniz): an empty stand-in answers it.
add_library(PNG::PNG INTERFACE IMPORTED)
# The libraries are static only here; the build names them as it does natively.
find_package(SDL2 2.26 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf 2.20 CONFIG REQUIRED)
find_package(SDL2_mixer 2.6 CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
foreach(library SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer
                nlohmann_json::nlohmann_json SQLite::SQLite3 ZLIB::ZLIB)
  if(NOT TARGET ${library} AND TARGET ${library}-static)
    add_library(${library} ALIAS ${library}-static)
  endif()
  # The sysroot's own include folder, named again, would come before the compiler's headers.
  get_target_property(target ${library} ALIASED_TARGET)
  if(NOT target)
    set(target ${library})
  endif()
  get_target_property(folders ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(folders)
    list(REMOVE_ITEM folders "${EMSCRIPTEN_SYSROOT}/include")
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${folders}")
  endif()
endforeach()
