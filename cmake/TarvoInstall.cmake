# Installation: "cmake --install build --prefix <prefix>" lays out
#   <prefix>/<libdir>/tarvo-video-converter/   the program's folder: the
#       program, the crash notice, every shared library of ours (found through
#       the run path $ORIGIN) and the resources beside them, as in build/bin;
#   <prefix>/bin/tarvo-video-converter          a link to the program;
#   <prefix>/share/applications/tarvo-video-converter.desktop
#   <prefix>/share/icons/hicolor/.../apps/tarvo-video-converter.{svg,png}
# The program reads no command-line arguments, so the desktop entry starts it
# without files and claims no file types.
include(GNUInstallDirs)

set(TARVO_DESKTOP_ID tarvo-video-converter)
set(TARVO_INSTALL_APPDIR ${CMAKE_INSTALL_LIBDIR}/${TARVO_DESKTOP_ID})

# Every shared or module library below dir, except the tests', benchmarks'
# and build tools'.
function(tarvo_collect_libraries dir result)
    set(found ${${result}})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        if(NOT subdir MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench|tools)(/|$)")
            tarvo_collect_libraries(${subdir} found)
        endif()
    endforeach()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

set(TARVO_INSTALL_LIBRARIES)
tarvo_collect_libraries(${CMAKE_SOURCE_DIR} TARVO_INSTALL_LIBRARIES)
install(TARGETS VideoConverter CrashNotice ${TARVO_INSTALL_LIBRARIES}
    RUNTIME DESTINATION ${TARVO_INSTALL_APPDIR}
    LIBRARY DESTINATION ${TARVO_INSTALL_APPDIR})

install(FILES
    ${TARVO_BIN_DIR}/appconfig.xml ${TARVO_BIN_DIR}/appconfig.key ${TARVO_BIN_DIR}/setup.ini
    ${TARVO_BIN_DIR}/fonts.conf ${TARVO_BIN_DIR}/all_profile.xml
    DESTINATION ${TARVO_INSTALL_APPDIR})
install(DIRECTORY
    ${TARVO_BIN_DIR}/skin ${TARVO_BIN_DIR}/languages ${TARVO_BIN_DIR}/sound
    ${TARVO_BIN_DIR}/profile ${TARVO_BIN_DIR}/ICON
    DESTINATION ${TARVO_INSTALL_APPDIR})

# The desktop icon, drawn once and rendered at the usual sizes.
set(TARVO_ICON_SOURCE ${CMAKE_SOURCE_DIR}/VideoConverter/skin/skin_default/logo.svg)
set(TARVO_ICON_FILES)
foreach(size 48 128 256)
    set(png ${CMAKE_BINARY_DIR}/desktop/${size}/${TARVO_DESKTOP_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop/${size}
        COMMAND svg_to_png ${TARVO_ICON_SOURCE} ${png} ${size}
        DEPENDS ${TARVO_ICON_SOURCE} svg_to_png)
    list(APPEND TARVO_ICON_FILES ${png})
    install(FILES ${png}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${TARVO_ICON_FILES})
install(FILES ${TARVO_ICON_SOURCE}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${TARVO_DESKTOP_ID}.svg)

# The link and the desktop entry name the prefix the files are installed
# under, which "--prefix" may choose only at install time.
file(RELATIVE_PATH TARVO_LINK_TARGET /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${TARVO_INSTALL_APPDIR}/VideoConverter)
set(TARVO_DESKTOP_TEMPLATE
    ${CMAKE_SOURCE_DIR}/VideoConverter/desktop/${TARVO_DESKTOP_ID}.desktop.in)
install(CODE "
    set(TARVO_DESKTOP_ID \"${TARVO_DESKTOP_ID}\")
    set(TARVO_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(TARVO_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    set(TARVO_LINK_TARGET \"${TARVO_LINK_TARGET}\")
    set(TARVO_DESKTOP_TEMPLATE \"${TARVO_DESKTOP_TEMPLATE}\")
")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/TarvoInstallDesktop.cmake)
