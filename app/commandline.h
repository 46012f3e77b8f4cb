#pragma once

#include "platform/language.h"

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

// What the command line chooses for a window it lets come up.
struct CommandLineChoices {
    // --language zh|en; none leaves the choice to the settings file and the system.
    std::optional<Language> language;
};

// Reads qx40tool's arguments (the program's name first): --help (-h) and --version are answered
// and an unknown option or any other argument is refused, both without a display; none when the
// program is to bring up its window, with `choices` then set. Qt's own options (-platform NAME,
// -display DISPLAY, -style STYLE and the others every Qt program takes) are left to Qt.
std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments,
                                                   CommandLineChoices& choices);

// Answers the command line on stdout and stderr; the exit code when the program is to end.
std::optional<int> answerCommandLine(int argc, char** argv, CommandLineChoices& choices);

} // namespace Module1
