# What `cmake --install` puts under the prefix, and the Debian package `cpack -G DEB` makes of it:
# the program, its built-in level, a desktop entry, the icon in the usual sizes, AppStream
# metadata and a man page made from --help.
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

# The man page is the program's own --help and --version, with the exit codes and files added.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(TOVI_INSTALLED_BUILTIN_PATH ${CMAKE_INSTALL_PREFIX}/${TOVI_INSTALLED_BUILTIN})
configure_file(assets/desktop/toviplayer.h2m ${CMAKE_BINARY_DIR}/toviplayer.h2m @ONLY)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/toviplayer.6.gz
    COMMAND ${HELP2MAN} --no-info --section=6 --source=ToviPlayer
        "--name=chart player for a touch rhythm game" --include=${CMAKE_BINARY_DIR}/toviplayer.h2m
        --output=${CMAKE_BINARY_DIR}/toviplayer.6 $<TARGET_FILE:toviplayer>
    COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/toviplayer.6
    DEPENDS toviplayer ${CMAKE_BINARY_DIR}/toviplayer.h2m
    COMMENT "Making the man page from --help"
)
add_custom_target(tovi_man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/toviplayer.6.gz)
install(FILES ${CMAKE_BINARY_DIR}/toviplayer.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME toviplayer)
set(CPACK_PACKAGE_VENDOR "ToviPlayer developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chart player for a touch rhythm game")
set(CPACK_PACKAGE_CONTACT "ToviPlayer developers <toviplayer@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Drawn text needs a font with Chinese characters, found through fontconfig.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, fontconfig")
set(CPACK_PACKAGE_DESCRIPTION "Plays charts of a touch rhythm game in four formats in time with their music.")
include(CPack)
