# What `cmake --install` puts under the prefix, and the Debian package made of it with CPack.
# The program finds its data in ../share/velmur/ beside its bin/ folder: the folders are fixed
# rather than taken from GNUInstallDirs.

# The icon is the program's own picture of the sample building, drawn without a display at each
# size a desktop asks for.
set(VELMUR_ICON_SIZES 48 64 128 256)
set(icon_files)
foreach(size ${VELMUR_ICON_SIZES})
    set(icon ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/velmur.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
        COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:velmur-addshape> --render ${PROJECT_SOURCE_DIR}/data/sample-house.sav
                ${icon} --size ${size}x${size}
        DEPENDS velmur-addshape ${PROJECT_SOURCE_DIR}/data/sample-house.sav
        COMMENT "Drawing the ${size}x${size} icon"
        VERBATIM)
    list(APPEND icon_files ${icon})
endforeach()
add_custom_target(velmur-icons ALL DEPENDS ${icon_files})

install(TARGETS velmur-addshape RUNTIME DESTINATION bin)
install(DIRECTORY data/Shaders DESTINATION share/velmur)
install(FILES data/config.def data/sample-house.sav data/vox-default-palette.txt
        DESTINATION share/velmur)
install(FILES data/velmur.desktop DESTINATION share/applications)
install(FILES data/velmur.xml DESTINATION share/mime/packages)
install(FILES data/velmur-addshape.1 DESTINATION share/man/man1)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor DESTINATION share/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmur)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "voxel-building editor")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Build with blocks in a sparse voxel grid: place and remove nine block shapes in\n"
    "24 orientations by picking faces with the mouse, undo and redo, and never lose\n"
    "an edit to a crash. Buildings are exchanged as OBJ, MagicaVoxel .vox or a\n"
    "picture drawn without a display, and edited by Lua scripts.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "velmur maintainers <maintainers@users.noreply.c-seed-c8597888.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries it links are found by dpkg-shlibdeps; what it opens at run time is named: the
# GUI's font, libGL for the panels' OpenGL loader, and EGL with Mesa's drivers for drawing
# without a display.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libegl1, libegl-mesa0, libgl1, libgl1-mesa-dri")
include(CPack)
