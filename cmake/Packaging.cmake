# Installing and packaging. `cmake --install` lays the two programs out as a distribution does;
# `cpack` (run in the build folder) makes two Debian packages: cardivo (the game, its desktop
# entry, icons, metainfo and man page) and cardivo-services (the server, its man page and
# systemd unit), each with a -dbgsym package of the debug symbols stripped from its binary.
include(GNUInstallDirs)
# The files made for the packages (icons, screenshots, man pages) take the game's own runs at
# build time: the play and sanitizer builds go without them.
option(CARDIVO_PACKAGE_FILES "Make the icons, screenshots and man pages the packages hold" ON)

set(CARDIVO_APP_ID org.cardivo.Cardivo)
set(CARDIVO_HOMEPAGE "https://cardivo.example.org" CACHE STRING
    "Where the game is published; the metainfo's screenshots are looked for under it")
set(CARDIVO_MAINTAINER_MAIL "cardivo@example.org" CACHE STRING "The packages' maintainer mail")
# The release's date: the metainfo and the changelog give it, and a package should come out
# the same from the same sources, so it is not the day of the build.
set(CARDIVO_RELEASE_DATE 2027-01-05)
set(CARDIVO_CHANGELOG_DATE "Tue, 05 Jan 2027 00:00:00 +0000")
set(pkg ${CMAKE_CURRENT_BINARY_DIR}/packaging)

# The game goes where Debian keeps games, the services to bin. The game runs the
# cardivo-services beside itself to replay its matches: a link in the game's folder leads there.
install(TARGETS cardivo RUNTIME DESTINATION games COMPONENT game)
install(TARGETS cardivo-services RUNTIME DESTINATION bin COMPONENT services)
file(MAKE_DIRECTORY ${pkg})
file(CREATE_LINK ../bin/cardivo-services ${pkg}/cardivo-services SYMBOLIC)
install(FILES ${pkg}/cardivo-services DESTINATION games COMPONENT game)
install(FILES packaging/cardivo.lintian-overrides DESTINATION share/lintian/overrides
        RENAME cardivo COMPONENT game)

# The icon, painted by our own art code in the icon theme's usual sizes.
add_executable(cardivo_icon_painter tools/IconPainter.cpp)
target_link_libraries(cardivo_icon_painter PRIVATE cardivo_art cardivo_engine PNG::PNG)
set(CARDIVO_ICON_SIZES 16 24 32 48 64 128 256 512)
set(icon_files)
foreach(size ${CARDIVO_ICON_SIZES})
  list(APPEND icon_files ${pkg}/icons/${size}x${size}/apps/${CARDIVO_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
                   COMMAND cardivo_icon_painter ${pkg}/icons ${CARDIVO_APP_ID} ${CARDIVO_ICON_SIZES}
                   DEPENDS cardivo_icon_painter COMMENT "Painting the icons")

# Screenshots for the metainfo, made by the game itself headless: the menu, and a match under
# way (a short play script).
set(shots ${pkg}/screenshots/menu.png ${pkg}/screenshots/match.png)
add_custom_command(OUTPUT ${shots}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg}/screenshots
                   COMMAND cardivo --headless --seconds 3 --data-dir ${pkg}/shot-data
                           --screenshot ${pkg}/screenshots/menu.png
                   COMMAND cardivo --headless
                           --script ${CMAKE_CURRENT_SOURCE_DIR}/packaging/screenshot-match.txt
                           --screenshot ${pkg}/screenshots/match.png > /dev/null
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${pkg}/shot-data
                   DEPENDS cardivo cardivo-services packaging/screenshot-match.txt
                   COMMENT "Taking the screenshots")

configure_file(packaging/${CARDIVO_APP_ID}.metainfo.xml.in
               ${pkg}/${CARDIVO_APP_ID}.metainfo.xml @ONLY)

# Debian wants a changelog and the copyright in each package's doc folder, the changelog and
# the man pages packed with gzip -9n (no name, no time: the same bytes every build). What a
# build without them lacks is left out of an install (scripts/check-packages misses it).
configure_file(packaging/changelog.in ${pkg}/changelog @ONLY)
add_custom_command(OUTPUT ${pkg}/changelog.gz
                   COMMAND gzip -9nc ${pkg}/changelog > ${pkg}/changelog.gz
                   DEPENDS ${pkg}/changelog)
set(manuals)
find_program(HELP2MAN help2man)
if(HELP2MAN)
  # The man pages are the programs' own --help and --version, with the sections help2man
  # cannot read from them.
  foreach(page "cardivo;6;cardivo;game" "cardivo-services;8;cardivo-services;services")
    list(GET page 0 program)
    list(GET page 1 section)
    list(GET page 2 target)
    list(GET page 3 component)
    set(out ${pkg}/${program}.${section}.gz)
    add_custom_command(OUTPUT ${out}
                       COMMAND ${HELP2MAN} --no-info --section=${section}
                               --include=${CMAKE_CURRENT_SOURCE_DIR}/packaging/${program}.h2m
                               --source=Cardivo --output=${pkg}/${program}.${section}
                               $<TARGET_FILE:${target}>
                       COMMAND gzip -9nf ${pkg}/${program}.${section}
                       DEPENDS ${target} packaging/${program}.h2m
                       COMMENT "Writing the man page ${program}(${section})")
    list(APPEND manuals ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            COMPONENT ${component} OPTIONAL)
  endforeach()
else()
  message(STATUS "help2man not found: no man pages (scripts/setup --for-tests installs it)")
endif()
if(CARDIVO_PACKAGE_FILES)
  set(all ALL)
endif()
add_custom_target(cardivo_package_files ${all}
                  DEPENDS ${icon_files} ${shots} ${pkg}/changelog.gz ${manuals})

foreach(size ${CARDIVO_ICON_SIZES})
  install(FILES ${pkg}/icons/${size}x${size}/apps/${CARDIVO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game
          OPTIONAL)
endforeach()
install(FILES packaging/${CARDIVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${pkg}/${CARDIVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${shots} DESTINATION ${CMAKE_INSTALL_DATADIR}/cardivo/screenshots COMPONENT game
        OPTIONAL)
install(FILES packaging/cardivo-services.service DESTINATION lib/systemd/system
        COMPONENT services)
foreach(component game services)
  set(name cardivo)
  if(component STREQUAL services)
    set(name cardivo-services)
  endif()
  install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name}
          COMPONENT ${component})
  install(FILES ${pkg}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name}
          COMPONENT ${component} OPTIONAL)
endforeach()

# The Debian packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cardivo)
set(CPACK_PACKAGE_VENDOR "The Cardivo developers")
set(CPACK_PACKAGE_CONTACT "The Cardivo developers <${CARDIVO_MAINTAINER_MAIL}>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game services)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CARDIVO_HOMEPAGE})
# What the binaries link, found by dpkg-shlibdeps; and the stripped debug symbols in -dbgsym
# packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)

# The libraries the game opens by file name when it first needs them (engine/Library.h): no
# linker sees them, so they are named here, as the packages that hold the files the game opens
# (the sonames of the headers it was built with).
pkg_get_variable(AVFORMAT_LIBDIR libavformat libdir)
set(dlopened)
foreach(lib avformat avcodec swscale swresample avutil)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_lib${lib}_VERSION}")
  list(APPEND dlopened lib${lib}.so.${major})
endforeach()
list(APPEND dlopened libSDL2_image-2.0.so.0 libSDL2_mixer-2.0.so.0)
set(runtime_packages)
foreach(soname ${dlopened})
  execute_process(COMMAND dpkg-query -S ${AVFORMAT_LIBDIR}/${soname} OUTPUT_VARIABLE owner
                  RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(STATUS "No package holds ${AVFORMAT_LIBDIR}/${soname}: the game package will not "
                   "name it")
    continue()
  endif()
  string(REGEX REPLACE "[:,].*" "" owner "${owner}")
  list(APPEND runtime_packages ${owner})
endforeach()
list(REMOVE_DUPLICATES runtime_packages)
# The game's embedded services replay matches in the cardivo-services beside it; its letters
# are DejaVu Sans.
list(APPEND runtime_packages "cardivo-services (= ${PROJECT_VERSION})" fonts-dejavu-core)
string(JOIN ", " game_depends ${runtime_packages})

set(CPACK_DEBIAN_GAME_PACKAGE_NAME cardivo)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "${game_depends}")
set(CPACK_DEBIAN_GAME_DESCRIPTION "tournament-style blackjack solitaire
Turn the stock and place each card on one of three lanes; make 21s against a
180-second clock. Every match belongs to a tournament that deals the same deck
to every entrant, with a board of the scores and a replay that proves each one.
The game runs its own services on the computer it runs on.")
set(CPACK_DEBIAN_SERVICES_PACKAGE_NAME cardivo-services)
set(CPACK_DEBIAN_SERVICES_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVICES_DESCRIPTION "online back end of the Cardivo game
An HTTP server with the tree database, players, file store, time endpoint and
tournaments of Cardivo, on SQLite or PostgreSQL. It verifies each reported
score by replaying the match. A systemd unit runs it as a sandboxed service.")
include(CPack)
