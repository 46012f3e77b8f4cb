# Desktop integration and the Debian package: `cmake --install` puts the programs in bin, the
# menu entry in share/applications and the icon in the hicolor theme; `cpack -G DEB` in the build
# directory wraps the same tree into a package.
include(GNUInstallDirs)

install(FILES "${PROJECT_SOURCE_DIR}/packaging/qx40tool.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/resources/qx40tool.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps")

set(CPACK_PACKAGE_NAME "qx40tool")
set(CPACK_PACKAGE_VENDOR "QX40 tool developers")
set(CPACK_PACKAGE_CONTACT "QX40 tool developers <qx40tool@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Commissioning tool for the QX40-K thermocouple transmitter module")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads the eight channel temperatures, offsets, thermocouple types, station address and baud \
setting of a QX40-K module over a Modbus-RTU serial line, writes them, and finds the port and rate \
at which a module answers. Includes the module simulator qx40sim.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
# The libraries the programs link (libqt6core6, libqt6gui6, libqt6widgets6, libqt6serialport6 and
# the C and C++ runtime) are found by dpkg-shlibdeps; what is loaded at run time is named here:
# the window-system plugins and a Song-style CJK font for the Chinese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-arphic-uming")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
