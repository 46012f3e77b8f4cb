# Precompiled headers: the Qt and standard headers that most files of a family of targets read,
# parsed once for the family instead of once a file. A family shares one precompiled header, built
# with its first target and reused (REUSE_FROM) by the others, which compile with the same flags;
# every macro the first target defines must be defined alike for the others (gcc refuses the header
# otherwise, and the test, sanitizer and fuzz builds fail on -Winvalid-pch), so a target that reuses
# may define more, and a definition of the first target's own goes on its source file instead.
# A file still includes what it uses: -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them.

# The programs compile position-independent code as the libraries do (-fPIC rather than -fPIE),
# since a precompiled header holds for one of the two only; they still link as position-independent
# executables.
set(CMAKE_CXX_COMPILE_OPTIONS_PIE ${CMAKE_CXX_COMPILE_OPTIONS_PIC})

# ccache caches a file compiled with a precompiled header only where it may trust the header's
# macros and time stamps (its sloppiness pch_defines,time_macros), and clang's header then must not
# carry its own time stamp. Without these every such file would be compiled anew each time, so a
# ccache launcher is run with them added to the sloppiness it is configured with.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache" AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    list(GET CMAKE_CXX_COMPILER_LAUNCHER 0 ccache)
    execute_process(COMMAND ${ccache} --get-config sloppiness OUTPUT_VARIABLE sloppiness
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(NOT failed)
        string(REPLACE "," ";" sloppiness "${sloppiness}")
        list(APPEND sloppiness pch_defines time_macros)
        list(REMOVE_DUPLICATES sloppiness)
        list(JOIN sloppiness "," sloppiness)
        set(CMAKE_CXX_COMPILER_LAUNCHER
            ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=${sloppiness} ${CMAKE_CXX_COMPILER_LAUNCHER})
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()
endif()

set(QX40_CORE_PCH
    <QByteArray> <QCoreApplication> <QDateTime> <QFile> <QFileInfo> <QList> <QLocale> <QObject>
    <QPointer> <QSettings> <QString> <QStringList> <QTimer> <QVector> <QtGlobal>
    <algorithm> <array> <functional> <memory> <optional> <utility> <vector>)

set(QX40_WIDGETS_PCH ${QX40_CORE_PCH}
    <QApplication> <QCheckBox> <QComboBox> <QGroupBox> <QLabel> <QLineEdit> <QPainter>
    <QPlainTextEdit> <QPushButton> <QWidget>)

set(QX40_TESTS_PCH ${QX40_WIDGETS_PCH} <QSignalSpy> <QTemporaryDir> <QTest>)

# Builds the precompiled header of the list named `headers` with `first` and reuses it in the
# other targets named (those not built in this configuration left out).
function(qx40_share_precompiled_headers first headers)
    if(NOT TARGET ${first})
        return()
    endif()
    target_precompile_headers(${first} PRIVATE ${${headers}})
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            target_precompile_headers(${target} REUSE_FROM ${first})
        endif()
    endforeach()
endfunction()

# The executables defined in the folder `dir`.
function(qx40_executables_of dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    set(executables)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            list(APPEND executables ${target})
        endif()
    endforeach()
    set(${out} "${executables}" PARENT_SCOPE)
endfunction()
