# How the game installs, Linux-game style: the executable is named for the game
# and goes to games/, its data to share/games/<name>/, with a menu entry,
# icons and AppStream metadata; `cpack -G DEB` packs the same tree. The
# executable finds its data relative to itself, so any prefix works.
include(GNUInstallDirs)

set(CATGAME_APP_NAME whisker-beat)
set(CATGAME_APP_ID org.whiskerbeat.WhiskerBeat)
set(CATGAME_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(CATGAME_INSTALL_GAMEDIR games CACHE STRING "Where the game's executable installs, under the prefix")
set(CATGAME_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/${CATGAME_APP_NAME}
    CACHE STRING "Where the game's resources, demo content and fonts install, under the prefix")

file(RELATIVE_PATH data_from_bin /${CATGAME_INSTALL_GAMEDIR} /${CATGAME_INSTALL_DATADIR})
target_compile_definitions(catgame_app_lib PUBLIC CATGAME_INSTALLED_DATA="${data_from_bin}")

install(PROGRAMS $<TARGET_FILE:catgame> DESTINATION ${CATGAME_INSTALL_GAMEDIR}
        RENAME ${CATGAME_APP_NAME})
# The built-in resources and the generated ones (sound effects) become one folder.
install(DIRECTORY ${CATGAME_RESOURCE_DIR}/ ${CATGAME_GENERATED_DIR}/resources/
        DESTINATION ${CATGAME_INSTALL_DATADIR}/resources)
install(DIRECTORY ${CATGAME_GENERATED_DIR}/content/ DESTINATION ${CATGAME_INSTALL_DATADIR}/content)
install(FILES ${PROJECT_SOURCE_DIR}/tools/scripts/demo.json DESTINATION ${CATGAME_INSTALL_DATADIR}/scripts)

# The fonts are the system's (the package depends on them); links beside the
# resources let the game find them from where it is installed.
set(CATGAME_SYSTEM_FONT_DIR /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    install(CODE "
        set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CATGAME_INSTALL_DATADIR}/resources/fonts\")
        file(MAKE_DIRECTORY \"\${dir}\")
        file(CREATE_LINK ${CATGAME_SYSTEM_FONT_DIR}/${font} \"\${dir}/${font}\" SYMBOLIC)")
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/packaging/${CATGAME_APP_ID}.desktop
               ${PROJECT_BINARY_DIR}/packaging/${CATGAME_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${CATGAME_APP_ID}.metainfo.xml
               ${PROJECT_BINARY_DIR}/packaging/${CATGAME_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${CATGAME_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${CATGAME_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${CATGAME_APP_NAME})
set(CPACK_PACKAGE_VENDOR "The Whisker Beat team")
set(CPACK_PACKAGE_CONTACT "The Whisker Beat team <team@whiskerbeat.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-thumb music game with two cats")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${CATGAME_APP_NAME})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-nanum)
include(CPack)
