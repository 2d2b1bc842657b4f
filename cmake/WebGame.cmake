# The game's page: the program as cardivo.html, .js, .wasm and .data (the fonts) in
# CARDIVO_WEB_OUT. No embedded services: the page talks to the services that served it.

# The include check runs under node, reading the real source folder.
target_link_options(cardivo_layer_check PRIVATE -sNODERAWFS=1 -sPROXY_TO_PTHREAD=0)

file(GLOB APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
list(REMOVE_ITEM APP_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/EmbeddedServices.cpp)
add_executable(cardivo ${APP_SOURCES})
add_dependencies(cardivo cardivo_layers)
target_link_libraries(cardivo PRIVATE cardivo_replay cardivo_sdl cardivo_http
                      SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer
                      nlohmann_json::nlohmann_json)
# SDL's sound needs these of Emscripten's own functions; their names begin with a "$", which
# does not survive the build tool's command line, so they go in a response file.
file(WRITE ${CMAKE_BINARY_DIR}/web-link.rsp
     "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
set(fonts /usr/share/fonts/truetype/dejavu)
set_target_properties(cardivo PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${CARDIVO_WEB_OUT})
target_link_options(cardivo PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB -sPTHREAD_POOL_SIZE=8
  -sFETCH=1 -lidbfs.js -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1
  # Debian's Emscripten calls its HTML minifier wrongly; the page is small anyway.
  -sMINIFY_HTML=0
  -sEXPORTED_RUNTIME_METHODS=callMain,FS
  "@${CMAKE_BINARY_DIR}/web-link.rsp"
  "SHELL:--shell-file ${CMAKE_CURRENT_SOURCE_DIR}/engine/web/shell.html"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSerif-Bold.ttf@${fonts}/DejaVuSerif-Bold.ttf")
# The page is made from the shell at link time: a change to it links again.
set_property(TARGET cardivo APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/web/shell.html)
