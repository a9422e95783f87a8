# What `cmake --install` puts under the prefix, and the Debian package `cpack -G DEB` makes of it:
# the program, its built-in level, a desktop entry, the icon in the usual sizes, AppStream
# metadata, a man page made from --help-all and the copyright file.
set(TOVI_APP_ID org.toviplayer.ToviPlayer)

install(TARGETS toviplayer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${TOVI_BUILTIN_DIR}/ DESTINATION ${TOVI_INSTALLED_BUILTIN})
install(FILES assets/desktop/${TOVI_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS TOVI_ICON_SIZES)
    install(FILES ${TOVI_ICON_DIR}/${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TOVI_APP_ID}.png)
endforeach()

configure_file(assets/desktop/${TOVI_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${TOVI_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${TOVI_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page is made as it is installed, so that the files it names lie under the prefix of that
# install, a package's or cmake --install's: the program's --help-all (every command with every
# option) and --version, with the exit codes and files added.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
install(CODE "
    set(TOVI_HELP2MAN \"${HELP2MAN}\")
    set(TOVI_GZIP \"${GZIP}\")
    set(TOVI_PROGRAM \"$<TARGET_FILE:toviplayer>\")
    set(TOVI_H2M_TEMPLATE \"${PROJECT_SOURCE_DIR}/assets/desktop/toviplayer.h2m\")
    set(TOVI_MAN_WORK_DIR \"${CMAKE_BINARY_DIR}/man\")
    set(TOVI_INSTALLED_BUILTIN \"${TOVI_INSTALLED_BUILTIN}\")
    set(TOVI_MAN_DIR \"${CMAKE_INSTALL_MANDIR}/man6\")
")
install(SCRIPT cmake/ManPage.cmake)

# The package's maintainer, as Debian's own tools take it from DEBFULLNAME and DEBEMAIL when they
# are set.
set(tovi_maintainer_name "ToviPlayer developers")
set(tovi_maintainer_email "maintainers@toviplayer.invalid")
if(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(tovi_maintainer_name "$ENV{DEBFULLNAME}")
endif()
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
    set(tovi_maintainer_email "$ENV{DEBEMAIL}")
endif()
set(TOVI_PACKAGE_MAINTAINER_NAME "${tovi_maintainer_name}" CACHE STRING "Maintainer of the Debian package: name")
set(TOVI_PACKAGE_MAINTAINER_EMAIL "${tovi_maintainer_email}" CACHE STRING
    "Maintainer of the Debian package: e-mail address")
set(TOVI_PACKAGE_COPYRIGHT "ToviPlayer developers" CACHE STRING "Copyright holder named in the package")
set(TOVI_PACKAGE_LICENSE "other" CACHE STRING "Licence of the package: a Debian short name")
set(TOVI_PACKAGE_LICENSE_TEXT "No licence has been chosen for ToviPlayer yet; ask its developers before passing it on."
    CACHE STRING "Licence of the package: its text, or where it is found")
string(TIMESTAMP tovi_year "%Y" UTC)
configure_file(assets/desktop/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
# Debian keeps it under the package's own name.
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/toviplayer)

set(CPACK_PACKAGE_NAME toviplayer)
set(CPACK_PACKAGE_VENDOR "ToviPlayer developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chart player for a touch rhythm game")
set(CPACK_PACKAGE_CONTACT "${TOVI_PACKAGE_MAINTAINER_NAME} <${TOVI_PACKAGE_MAINTAINER_EMAIL}>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Drawn text needs a font with Chinese characters, found through fontconfig. GL is reached through
# the dispatch libraries, which need a driver behind them: Mesa's (its software rasteriser where
# there is no GPU) is the one every machine can have.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, fontconfig, libegl-mesa0, libgl1-mesa-dri")
set(CPACK_PACKAGE_DESCRIPTION "Plays charts of a touch rhythm game in four formats in time with their music.")
include(CPack)
