# Installation and the Debian package: `cmake --install` puts the programs in bin with their
# manual pages, the menu entry in share/applications, the icon in the hicolor theme, and the
# copyright file and the changelog in share/doc/qx40tool; `cpack -G DEB` in the build directory
# wraps the same tree into a package.
include(GNUInstallDirs)

# The installed programs; each has its manual page packaging/man/<program>.1.
set(QX40_INSTALLED_PROGRAMS qx40tool qx40ctl)
if(TARGET qx40sim) # built only where there are pseudo-terminals
    list(APPEND QX40_INSTALLED_PROGRAMS qx40sim)
endif()

# Debian keeps manual pages and changelogs compressed with gzip -9, without a time stamp (-n) so
# that a rebuild gives the same bytes.
set(QX40_GZIPPED_DIR "${PROJECT_BINARY_DIR}/gzipped")
function(qx40_gzip source name output_variable)
    set(output "${QX40_GZIPPED_DIR}/${name}.gz")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${QX40_GZIPPED_DIR}/${name}"
        COMMAND gzip -9nf "${QX40_GZIPPED_DIR}/${name}"
        DEPENDS "${source}"
        VERBATIM)
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

set(QX40_GZIPPED_FILES)
foreach(program IN LISTS QX40_INSTALLED_PROGRAMS)
    install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    qx40_gzip("${PROJECT_SOURCE_DIR}/packaging/man/${program}.1" "${program}.1" manual_page)
    install(FILES "${manual_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    list(APPEND QX40_GZIPPED_FILES "${manual_page}")
endforeach()

# The package's version is the project's; the changelog's newest entry must name it.
file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/changelog" changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^qx40tool \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()
# A package without a Debian revision is native: its changelog is changelog.gz.
qx40_gzip("${PROJECT_SOURCE_DIR}/packaging/changelog" changelog changelog)
list(APPEND QX40_GZIPPED_FILES "${changelog}")
add_custom_target(qx40_gzipped ALL DEPENDS ${QX40_GZIPPED_FILES})

install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${changelog}"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/qx40tool.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/resources/qx40tool.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps")

set(CPACK_PACKAGE_NAME "qx40tool")
set(CPACK_PACKAGE_VENDOR "QX40 tool developers")
set(CPACK_PACKAGE_CONTACT "QX40 tool developers <qx40tool@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Commissioning tool for the QX40-K thermocouple transmitter module")
# Lines of at most 80 characters; CPack indents them for the control file.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Reads and sets a QX40-K eight-channel thermocouple transmitter module over a\n"
    "Modbus-RTU serial line (RS-485): the channel temperatures, the module\n"
    "temperature, the offset and thermocouple type of each channel, the station\n"
    "address and the baud setting. A monitor box shows every frame in\n"
    "hexadecimal, and a search finds the port and rate at which a module answers.\n"
    "\n"
    "Includes qx40ctl, the same on the command line for scripts, test benches and\n"
    "production lines: reads, writes, search and profiles, with JSON output.\n"
    "\n"
    "Includes qx40sim, a simulator of the module on a pseudo-terminal, to try the\n"
    "tool without hardware.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
# The libraries the programs link (libqt6core6, libqt6gui6, libqt6widgets6, libqt6serialport6, libqt6network6,
# libqt6charts6 and the C and C++ runtime) are found by dpkg-shlibdeps; what is loaded at run time
# is named here: the window-system plugins, a Song-style CJK font for the Chinese texts and Qt's
# own Chinese translation (the file dialogs' and context menus' texts).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-arphic-uming, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
