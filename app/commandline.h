#pragma once

#include <QStringList>

#include <optional>

namespace Module1 {

// What the command line asks before any window system is started.
struct CommandLineAnswer {
    // Printed on stdout: the help or the version.
    QString out;
    // Printed on stderr: what is wrong, and where the options are listed.
    QString err;
    int exitCode = 0;
};

// Reads qx40tool's arguments (the program's name first): --help (-h) and --version are answered
// and an unknown option or any other argument is refused, both without a display; none when the
// program is to bring up its window. Qt's own options (-platform NAME, -display DISPLAY,
// -style STYLE and the others every Qt program takes) are left to Qt.
std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments);

// Answers the command line on stdout and stderr; the exit code when the program is to end.
std::optional<int> answerCommandLine(int argc, char** argv);

} // namespace Module1
