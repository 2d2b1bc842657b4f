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
set(fonts /usr/share/fonts/truetype/dejavu)
set_target_properties(cardivo PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${CARDIVO_WEB_OUT})
target_link_options(cardivo PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sSTACK_SIZE=1MB -sPTHREAD_POOL_SIZE=8
  -sFETCH=1 -lidbfs.js -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=callMain,FS
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall"
  --shell-file ${CMAKE_CURRENT_SOURCE_DIR}/engine/web/shell.html
  --preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf
  --preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf
  --preload-file ${fonts}/DejaVuSerif-Bold.ttf@${fonts}/DejaVuSerif-Bold.ttf)
